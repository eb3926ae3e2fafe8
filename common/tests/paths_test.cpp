#include "mrs/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace mrs {
namespace {

TEST(Paths, SplitIntoDriveFolderNameExtension) {
    struct Row {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* ext;
    };
    const Row rows[] = {
        {"/x/site.inp", "", "/x/", "site", ".inp"},
        {"site.inp", "", "", "site", ".inp"},
        {"/x/a.b/site", "", "/x/a.b/", "site", ""},
        {"c:\\data\\s.inp", "c:", "\\data\\", "s", ".inp"},
        {"/x/archive.tar.gz", "", "/x/", "archive.tar", ".gz"},
    };
    for (const Row& r : rows) {
        PathParts p = splitPath(r.path);
        EXPECT_EQ(p.drive, r.drive) << r.path;
        EXPECT_EQ(p.folder, r.folder) << r.path;
        EXPECT_EQ(p.name, r.name) << r.path;
        EXPECT_EQ(p.extension, r.ext) << r.path;
    }
    EXPECT_EQ(basePath("/x/site.inp"), "/x/site");
    EXPECT_EQ(basePath("/x/site"), "/x/site");
}

TEST(Paths, ReplaceLastThree) {
    EXPECT_EQ(replaceLastThree("/d/job.mrm", "qmc"), "/d/job.qmc");
    EXPECT_EQ(replaceLastThree("/d/job.m", "qmc"), "/d/joqmc");  // the rule is literal
    EXPECT_EQ(replaceLastThree("abc", "dat"), "dat");
    EXPECT_FALSE(replaceLastThree("ab", "dat"));
}

TEST(Paths, ParameterFilesLiveInTheStartFolder) {
    std::string saved = startFolder();
    setStartFolder("/tmp/start/");
    EXPECT_EQ(parameterFilePath("\\qua_ipar.qin"), "/tmp/start/qua_ipar.qin");
    setStartFolder("/tmp/start");
    EXPECT_EQ(parameterFilePath("\\MRS_comp_param.qcc"), "/tmp/start/MRS_comp_param.qcc");
    setStartFolder(saved);
}

TEST(Paths, OldDriveDefaultsMeanTheHomeFolder) {
    for (const char* line : {"c:", "c:\\", "C:/", ""}) {
        EXPECT_TRUE(isUnsetFolder(line)) << line;
        EXPECT_EQ(dialogFolder(line), homeFolder());
    }
    EXPECT_FALSE(isUnsetFolder("/data/x.qmc"));
    fs::path dir = fs::temp_directory_path();
    EXPECT_EQ(dialogFolder((dir / "nothing-here.qmc").string()), dir.string());
    EXPECT_EQ(dialogFolder("/no/such/folder/x.qmc"), homeFolder());
}

TEST(Paths, FindFileIgnoringCase) {
    fs::path dir = fs::temp_directory_path() / ("mrs_paths_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "NOD_INF.OUT") << "x";
    std::ofstream(dir / "Selector.in") << "x";
    EXPECT_EQ(findFileNoCase(dir.string(), "Nod_Inf.out"), (dir / "NOD_INF.OUT").string());
    EXPECT_EQ(findFileNoCase(dir.string(), "SELECTOR.IN"), (dir / "Selector.in").string());
    EXPECT_FALSE(findFileNoCase(dir.string(), "Obs_Node.out"));
    EXPECT_FALSE(findFileNoCase((dir / "missing").string(), "x"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mrs
