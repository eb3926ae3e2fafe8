#include "mrs/model_file.h"

#include <clocale>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"

namespace mrs {
namespace {

ModelFile twoLayers() {
    ModelFile f;
    f.timing.ms = {240, 40, 240, 20, 40, 240, 0, 0};
    f.noiseOptions.v = {1, 25.5, 150, 30, 1.25, 2000, 1, 60};
    f.pulseCount = 24;
    f.qmaxAms = 9000;
    f.randomNoise = true;
    f.randomAmplitudeNv = 20;
    f.fileNoise = true;
    f.attenuation = 0.125;
    f.model.layers = {{5, 12, 0.15, 0.15, 0, 0.4}, {25, 45, 0.3, 0.3, -1.5, 0.7}};
    f.noisePath = "/data/noise/site.inp";
    f.comment = "test";
    return f;
}

TEST(ModelFileText, ModellingLayoutLineByLine) {
    EXPECT_EQ(formatModelFile(twoLayers()),
              "  240    40   240    20    40   240     0     0 \n"
              " 1  25.50 150.00 30.0   1.25 2000.00  1  60.00\n"
              " 2 24   9000.0  1    20.00  1  0.12500\n"
              " 5.0 12.0 0.1500 0.1500 0.000 0.4000\n"
              "25.0 45.0 0.3000 0.3000 -1.500 0.7000\n"
              "/data/noise/site.inp\n"
              "Model: test\n");
}

TEST(ModelFileText, WrittenTheSameUnderADecimalCommaLocale) {
    const std::string expected = formatModelFile(twoLayers());
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    const std::string text = formatModelFile(twoLayers());
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, expected);
}

TEST(ModelFileText, UpsideDownLayerIsWrittenWithItsBottomBelowTheTop) {
    ModelFile f;
    f.model.layers = {{20, 10, 0.1, 0.1, 0, 0.5}};
    const std::string text = formatModelFile(f);
    EXPECT_NE(text.find("\n20.0 20.1 0.1000 0.1000 0.000 0.5000\n"), std::string::npos) << text;
}

TEST(ModelFileRead, RoundTripKeepsEveryValueAndTheBlankOfTheComment) {
    const ModelFile f = twoLayers();
    std::string error;
    std::optional<ModelFile> back = parseModelFile(formatModelFile(f), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->layout, ModelLayout::Modelling);
    EXPECT_EQ(back->timing, f.timing);
    EXPECT_EQ(back->noiseOptions, f.noiseOptions);
    EXPECT_EQ(back->pulseCount, 24);
    EXPECT_EQ(back->qmaxAms, 9000);
    EXPECT_TRUE(back->randomNoise);
    EXPECT_EQ(back->randomAmplitudeNv, 20);
    EXPECT_TRUE(back->fileNoise);
    EXPECT_EQ(back->attenuation, 0.125);
    EXPECT_EQ(back->model, f.model);
    EXPECT_EQ(back->noisePath, "/data/noise/site.inp");
    // "Model: test" reads back as " test": the rest of the line after the word "Model:".
    EXPECT_EQ(back->comment, " test");
}

TEST(ModelFileRead, WindowsLineEndsAndRealsWhereIntegersStand) {
    const std::string text =
        "240.7 40 240 20 40 240 0 0\r\n0 0 0 0 0 2000 0 50\r\n1 16.9 10000 0 0 0 0\r\n"
        "10 30 0.3 0.2 0 0.5\r\nC:\\noise\\n.inp\r\nModel: with CR\r\n";
    std::string error;
    std::optional<ModelFile> f = parseModelFile(text, &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->timing[0], 240);
    EXPECT_EQ(f->pulseCount, 16);  // strtol of "16.9"
    EXPECT_EQ(f->noisePath, "C:\\noise\\n.inp");
    EXPECT_EQ(f->comment, " with CR");
}

TEST(ModelFileRead, NoiseFlagsBeyondTheIntegerRangeAreTruncatedWithoutOverflow) {
    // A flag is set when it truncates to a nonzero integer; values far outside the int
    // range saturate instead of overflowing the conversion (a flag "nan" refuses the file,
    // as every value that is not finite does: RefusedFilesSayWhy).
    const struct {
        const char* flag;
        bool set;
    } cases[] = {{"1", true}, {"0.9", false}, {"-1", true}, {"1e30", true},
                 {"-2.41e29", true}};
    for (const auto& c : cases) {
        const std::string text = std::string("240 40 240 20 40 240 0 0\n") + c.flag +
                                 " 0 0 0 0 2000 " + c.flag + " 50\n0 16 10000 0 0 0 0\n";
        std::string error;
        std::optional<ModelFile> f = parseModelFile(text, &error);
        ASSERT_TRUE(f) << c.flag << ": " << error;
        EXPECT_EQ(f->noiseOptions.manualSignal(), c.set) << c.flag;
        EXPECT_EQ(f->noiseOptions.notch(), c.set) << c.flag;
    }
}

TEST(ModelFileRead, ModelWithoutLayersAndWithoutComment) {
    std::string error;
    std::optional<ModelFile> f =
        parseModelFile("240 40 240 20 40 240 0 0\n0 0 0 0 0 0 0 50\n0 16 10000 0 0 0 0\nc:\\\n", &error);
    ASSERT_TRUE(f) << error;
    EXPECT_TRUE(f->model.layers.empty());
    EXPECT_EQ(f->noisePath, "c:\\");
    EXPECT_EQ(f->comment, "");
}

std::string withLayerLines(int announced, int lines) {
    std::string s = "240 40 240 20 40 240 0 0\n0 0 0 0 0 2000 0 50\n" + std::to_string(announced) +
                    " 16 10000 0 0 0 0\n";
    for (int i = 0; i < lines; ++i) s += std::to_string(i) + " " + std::to_string(i + 1) + " 0.1 0.2 0 0.5\n";
    return s + "c:\\\nModel: x\n";
}

TEST(ModelFileRead, RefusedFilesSayWhy) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"200 layers", withLayerLines(200, 200),
         "model file announces 200 layers; a model file holds at most 40"},
        {"negative count", withLayerLines(-3, 0), "model file gives a negative layer count (-3)"},
        {"short of layer lines", withLayerLines(5, 2), "model file ends in layer line 3 of 5"},
        {"empty", "", "model file is empty"},
        {"binary", std::string("240\0\x01\x02", 6), "model file is not a text file"},
        {"line 1 of five values", "1 2 3 4 5\n", "model file line 1 holds 5 values; a model file begins with 8 timing values (or 11 header values)"},
        {"line 3 missing", "240 40 240 20 40 240 0 0\n0 0 0 0 0 2000 0 50\n", "model file ends in line 3"},
        // Numbers that are not finite, wherever they stand: timing, noise, q, layers.
        {"T2* of layer 2 is nan", [] {
             std::string t = withLayerLines(3, 3);
             t.replace(t.find("1 2 0.1 0.2"), 11, "1 2 0.1 nan");
             return t;
         }(), "model file, line 5: 'nan' is not a finite number"},
        {"timing inf", "240 inf 240 20 40 240 0 0\n", "model file, line 1: 'inf' is not a finite number"},
        {"noise flag nan", "240 40 240 20 40 240 0 0\nnan 0 0 0 0 2000 0 50\n0 16 10000 0 0 0 0\n",
         "model file, line 2: 'nan' is not a finite number"},
        {"noise amplitude 1e400", [] {
             std::string t = withLayerLines(1, 1);
             t.replace(t.find(" 16 10000 0 0 0"), 15, " 16 10000 1 1e400 0");
             return t;
         }(), "model file, line 3: '1e400' is not a finite number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseModelFile(c.text, &error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
    // 40 layers is the most a file holds and is read.
    std::string error;
    std::optional<ModelFile> f = parseModelFile(withLayerLines(40, 40), &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->model.layers.size(), 40u);
}

TEST(ModelFileWrite, MoreLayersThanTheFileHoldsAreRefusedNotCut) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("model_file_write_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "many.mod").string();
    std::filesystem::remove(path);
    ModelFile f;
    f.model.layers.assign(41, {1, 2, 0.1, 0.1, 0, 0.5});
    std::string error;
    EXPECT_FALSE(writeModelFile(path, f, &error));
    EXPECT_EQ(error, path + ": model file announces 41 layers; a model file holds at most 40");
    EXPECT_FALSE(fileExists(path));
    f.model.layers.resize(40);
    EXPECT_TRUE(writeModelFile(path, f, &error)) << error;
    std::optional<ModelFile> back = readModelFile(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->model.layers.size(), 40u);
}

TEST(ConverterLayout, WrittenAndReadInItsOwnUnits) {
    ModelFile f;
    f.header = RecordHeader{{120, 112, 20, 320, 120, 160, 20, 320, 120, 0, 0}};
    f.pulseCount = 20;
    f.qminAms = 20;
    f.qmaxAms = 10000;
    f.model.layers = {{0, 0.5, 0.25, 0.2, 0, 0.4}, {0.5, 1.0, 0.125, 0.2, 0, 0.4}};
    f.noisePath = "c:";
    f.comment = "HYDRUS provided water content data";
    const std::string text = formatConverterModelFile(f);
    EXPECT_EQ(text,
              "  120   112    20   320   120   160    20   320   120     0     0 \n"
              "   0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
              " 2.00  20.00  20.00  10000.00   0.00     0.00     0.00 0.000210  0\n"
              " 0.0  0.5 25.0000 200.0000 0.000 400.0000 \n"
              " 0.5  1.0 12.5000 200.0000 0.000 400.0000 \n"
              "c:\n"
              "Model : HYDRUS provided water content data\n");
    std::string error;
    std::optional<ModelFile> back = parseModelFile(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->layout, ModelLayout::Converter);
    EXPECT_EQ(back->header, f.header);
    EXPECT_EQ(back->pulseCount, 20);
    EXPECT_EQ(back->qminAms, 20);
    EXPECT_EQ(back->qmaxAms, 10000);
    ASSERT_EQ(back->model.layers.size(), 2u);
    EXPECT_DOUBLE_EQ(back->model.layers[1].water, 0.125);
    EXPECT_DOUBLE_EQ(back->model.layers[1].t2StarS, 0.2);
    EXPECT_DOUBLE_EQ(back->model.layers[1].t1S, 0.4);
    EXPECT_EQ(back->noisePath, "c:");
    EXPECT_EQ(back->comment, " HYDRUS provided water content data");
}

}  // namespace
}  // namespace mrs
