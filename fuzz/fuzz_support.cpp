#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mrs/paths.h"

namespace fs = std::filesystem;

namespace mrs::fuzz {
namespace {

std::string makeScratchFolder() {
    std::string base;
    if (const char* env = std::getenv("MRS_FUZZ_SCRATCH"); env != nullptr && *env != '\0') {
        base = env;
    } else if (access("/dev/shm", W_OK) == 0) {
        base = "/dev/shm";
    } else {
        base = "/tmp";
    }
    std::string pattern = base + "/mrs-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror(("mrs fuzz: cannot make a scratch folder in " + base).c_str());
        std::abort();
    }
    return pattern;
}

struct Scratch {
    std::string folder = makeScratchFolder();
    Scratch() {
        std::error_code ec;
        fs::current_path(folder, ec);
        setStartFolder(folder);
    }
    ~Scratch() {
        std::error_code ec;
        fs::current_path("/", ec);
        fs::remove_all(folder, ec);
    }
};

}  // namespace

std::vector<std::string_view> splitFiles(std::string_view input) {
    std::vector<std::string_view> files;
    std::size_t start = 0;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = input.find(kFileSeparator, from);
        if (at == std::string_view::npos) break;
        if (at == 0 || input[at - 1] == '\n') {
            files.push_back(input.substr(start, at - start));
            start = at + kFileSeparator.size();
        }
        from = at + 1;
    }
    files.push_back(input.substr(start));
    return files;
}

const std::string& scratchFolder() {
    static Scratch scratch;
    return scratch.folder;
}

void clearScratch() {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratchFolder(), ec)) {
        fs::remove_all(entry.path(), ec);
    }
}

std::string writeScratchFile(const std::string& name, std::string_view text) {
    const fs::path path = fs::path(scratchFolder()) / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        std::fprintf(stderr, "mrs fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path.string();
}

std::string safeName(std::string_view token) {
    std::string name;
    for (char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (ok) name += c;
        if (name.size() == 40) break;
    }
    if (name == "." || name == "..") name.clear();
    return name;
}

}  // namespace mrs::fuzz
