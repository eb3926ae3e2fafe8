#include "mrs/modelling/model_paths.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"

namespace mrs::modelling {
namespace {

namespace fs = std::filesystem;

TEST(ModelPaths, ThreeLinesWrittenAndReadBack) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("model_paths_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "qua_ipar.qim").string();
    fs::remove(file);

    // Without the file the paths stay "c:\": no file chosen yet.
    ModelPaths paths;
    EXPECT_FALSE(loadModelPaths(file, paths));
    EXPECT_EQ(paths.matrixPath, "c:\\");
    EXPECT_EQ(paths.modelPath, "c:\\");
    EXPECT_EQ(paths.dataPath, "c:\\");

    paths = {"/x/site.mrm", "/x/my model.mod", "/x/site.qov"};
    ASSERT_TRUE(saveModelPaths(file, paths, nullptr));
    EXPECT_EQ(readWholeFile(file).value_or(""), "/x/site.mrm\n/x/my model.mod\n/x/site.qov\n");
    ModelPaths back;
    ASSERT_TRUE(loadModelPaths(file, back));
    EXPECT_EQ(back.matrixPath, "/x/site.mrm");
    EXPECT_EQ(back.modelPath, "/x/my model.mod");
    EXPECT_EQ(back.dataPath, "/x/site.qov");

    // Written on Windows: the line ends go, the blanks inside stay.
    ASSERT_TRUE(writeFileAtomic(file, "C:\\m\\a.mrm\r\nC:\\m\\b c.mod\r\n"));
    ASSERT_TRUE(loadModelPaths(file, back));
    EXPECT_EQ(back.matrixPath, "C:\\m\\a.mrm");
    EXPECT_EQ(back.modelPath, "C:\\m\\b c.mod");
    EXPECT_EQ(back.dataPath, "");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mrs::modelling
