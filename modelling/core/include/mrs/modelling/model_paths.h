// The parameter file of mrsmodel, qua_ipar.qim in the start folder: three lines, the paths
// of the kernel matrix, of the model file and of the data set (a results file) last used.
#pragma once

#include <string>

namespace mrs::modelling {

inline constexpr const char* kModelParameterFileName = "\\qua_ipar.qim";

struct ModelPaths {
    std::string matrixPath = "c:\\";
    std::string modelPath = "c:\\";
    std::string dataPath = "c:\\";
};

// Reads the three paths (line ends removed). False when the file cannot be read; the paths
// then stay as they were ("c:\" for a fresh ModelPaths, meaning no file chosen yet).
bool loadModelPaths(const std::string& path, ModelPaths& paths);
// Writes the three lines, each followed by "\n".
bool saveModelPaths(const std::string& path, const ModelPaths& paths, std::string* error);

}  // namespace mrs::modelling
