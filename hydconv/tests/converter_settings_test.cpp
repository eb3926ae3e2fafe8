#include "mrs/hydconv/converter_settings.h"

#include <gtest/gtest.h>

#include "hydrus_fixtures.h"
#include "mrs/file_io.h"

namespace mrs::hyd {
namespace {

TEST(ConverterSettings, DefaultsAreWrittenWhenTheFileIsMissing) {
    const std::string path = testing::scratchFolder("settings_default") + "/Brv_HYD_conv.cnf";
    bool existed = true;
    const ConverterSettings s = loadConverterSettings(path, &existed);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(s.positionAuto());
    EXPECT_TRUE(s.positionsUnset());
    EXPECT_EQ(*readWholeFile(path),
              "c:\nc:\nc:\nc:\nc:\n"
              " 0   6.60  1  0  0   0.00   0.00    0.00 NULL NULL\n"
              "   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00"
              "   0.00   0.00   0.00   0.00   0.00   0.00   0.00 NULL NULL NULL NULL NULL NULL\n"
              "    0    0    0    0    0    0    0    0    0    0    0    0    0    0    0\n"
              " NULL NULL NULL NULL NULL NULL NULL NULL NULL NULL NULL NULL\n");
}

TEST(ConverterSettings, RoundTripAndTheVersionRule) {
    ConverterSettings s;
    s.hydrusPath = "/data/run 1/Obs_Node.out";
    s.fitPath = "/data/run 1/Fit.in";
    s.resultsIndexPath = "/data/mrs.bhm";
    s.exportIndexPath = "/data/out.bhm";
    s.matrixPath = "/data/k.mrm";
    s.fromModel = true;
    s.modelVersion = 12.0;
    s.cascade = false;
    s.editor3d = true;
    s.view3d = 2;
    s.ztopM = 1.5;
    s.zbotM = 12.25;
    s.timeStep3d = 3;
    for (std::size_t i = 0; i < s.editorRanges.size(); ++i) s.editorRanges[i] = 0.5 * static_cast<double>(i);
    for (std::size_t i = 0; i < s.positions.size(); ++i) s.positions[i] = static_cast<int>(i + 1) * 10;
    const std::string text = formatConverterSettings(s);
    EXPECT_NE(text.find("\n 1  12.00  0  1  2   1.50  12.25    3.00 NULL NULL\n"), std::string::npos);
    const ConverterSettings r = parseConverterSettings(text);
    EXPECT_EQ(formatConverterSettings(r), text);
    EXPECT_EQ(r.hydrusPath, s.hydrusPath);
    EXPECT_TRUE(r.version12());
    EXPECT_FALSE(r.positionAuto());

    // 6.6, or any value below 12, selects the older layout.
    for (const auto& [token, v12] : {std::pair{"6.6", false}, {"11.99", false}, {"12.0", true}, {"13", true}}) {
        const std::string file =
            std::string("c:\nc:\nc:\nc:\nc:\n 0 ") + token + " 1 0 0 0 0 0 NULL NULL\n";
        EXPECT_EQ(parseConverterSettings(file).version12(), v12) << token;
    }
}

// A file written on Windows: the path lines come back with their own ends, byte for byte.
TEST(ConverterSettings, PathLinesKeepTheirEnds) {
    EXPECT_STREQ(kConverterSettingsName, "Brv_HYD_conv.cnf");
    const std::string text =
        "C:\\HYDRUS\\EVAPOR\\Obs_Node.out\r\n/data/Fit.in\nc:\r\nc:\r\n/m/loop.mrm  \r\n"
        " 1  12.00  0  1  2   1.50  12.25    3.00 NULL NULL\r\n";
    const ConverterSettings s = parseConverterSettings(text);
    EXPECT_EQ(s.hydrusPath, "C:\\HYDRUS\\EVAPOR\\Obs_Node.out");
    EXPECT_EQ(s.matrixPath, "/m/loop.mrm  ");
    EXPECT_DOUBLE_EQ(s.zbotM, 12.25);
    const std::string written = formatConverterSettings(s);
    EXPECT_EQ(written.substr(0, 67),
              "C:\\HYDRUS\\EVAPOR\\Obs_Node.out\r\n/data/Fit.in\nc:\r\nc:\r\n/m/loop.mrm  \r\n");
}

}  // namespace
}  // namespace mrs::hyd
