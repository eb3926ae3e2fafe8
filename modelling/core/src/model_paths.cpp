#include "mrs/modelling/model_paths.h"

#include "mrs/file_io.h"
#include "mrs/text_reader.h"

namespace mrs::modelling {

bool loadModelPaths(const std::string& path, ModelPaths& paths) {
    std::optional<std::string> text = readWholeFile(path, nullptr, 1u << 16);
    if (!text || looksBinary(*text)) return false;
    TokenReader in(*text);
    ModelPaths read;
    std::string* lines[] = {&read.matrixPath, &read.modelPath, &read.dataPath};
    for (std::string* line : lines) {
        if (!in.readLine(*line)) line->clear();
    }
    paths = read;
    return true;
}

bool saveModelPaths(const std::string& path, const ModelPaths& paths, std::string* error) {
    return writeFileAtomic(path, paths.matrixPath + "\n" + paths.modelPath + "\n" +
                                     paths.dataPath + "\n", error);
}

}  // namespace mrs::modelling
