#include "mrs/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace mrs {
namespace {
std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }
}  // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::string* error,
                                         std::size_t maxBytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = path + ": is a folder";
        return std::nullopt;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = reason(path);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (content.size() + n > maxBytes) {
            std::fclose(f);
            if (error) *error = path + ": file is too large";
            return std::nullopt;
        }
        content.append(buffer, n);
    }
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        if (error) *error = reason(path);
        return std::nullopt;
    }
    return content;
}

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    static std::atomic<unsigned> counter{0};
    std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        if (error) *error = reason(path);
        return false;
    }
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = (std::fflush(f) == 0) && ok;
    int savedErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        errno = savedErrno ? savedErrno : errno;
        if (error) *error = reason(path);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = reason(path);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool looksBinary(const std::string& content) {
    std::size_t control = 0;
    for (unsigned char c : content) {
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' &&
            c != 0x1a) {
            ++control;
        }
    }
    return control > content.size() / 100 + 1;
}

}  // namespace mrs
