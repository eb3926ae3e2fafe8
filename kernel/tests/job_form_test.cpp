#include "mrs/kernel/job_form.h"

#include <functional>

#include <gtest/gtest.h>

#include "mrs/kernel/parameter_file.h"
#include "test_files.h"
#include "test_jobs.h"

namespace mrs::kernel {
namespace {

using namespace mrs::kernel::testing;
using CP = ComputingParameters;

// ---- ShowJob -------------------------------------------------------------------------

TEST(ShowJob, ShowsTheJobInOneDecimalWithTheFromColumnFollowingTo) {
    KernelJob job = validJob();
    job.computing.v = {2345.678, -60, 100, 40.04, 10000, 0, 1};
    job.section.v = {3, 5.25, 100, 30, 20.05, 150, 500, 0, 0, 0, 0, 0, 0};
    job.frequencyShift.v = {1, 100, 2000, 1000, 2010};
    JobForm form = ShowJob(job);

    EXPECT_EQ(form.ELarmFreq, "2345.7");
    EXPECT_EQ(form.EPulsDur, "40.0");
    EXPECT_EQ(form.EMaxPulse, "10000.0");
    EXPECT_EQ(form.EMaxDepth, "100.0");
    EXPECT_FALSE(form.SingleDepthMode);
    EXPECT_TRUE(form.CBElP);
    EXPECT_TRUE(form.CBFreqShift);
    EXPECT_EQ(form.frequencyShift, job.frequencyShift);
    EXPECT_EQ(form.transmitter, job.transmitter);
    const std::vector<LayerRow> rows = {
        {"0.0", "5.3", "100.0"}, {"5.3", "30.0", "20.1"}, {"30.0", "150.0", "500.0"}};
    EXPECT_EQ(form.SGData, rows);
    EXPECT_TRUE(form.notices.empty());
}

TEST(ShowJob, SignOfTheInclinationSelectsTheHemisphere) {
    struct Row {
        double stored;
        bool north;
        const char* shown;
    };
    const Row rows[] = {{-60, true, "60.0"}, {60, false, "60.0"}, {0, false, "0.0"},
                        {-0.04, true, "0.0"}, {-89.96, true, "90.0"}};
    for (const Row& r : rows) {
        KernelJob job = validJob();
        job.computing[CP::Inclination] = r.stored;
        JobForm form = ShowJob(job);
        EXPECT_EQ(form.RBNorth, r.north) << r.stored;
        EXPECT_EQ(form.EInclin, r.shown) << r.stored;
    }
}

TEST(ShowJob, NegativeDepthSwitchesSingleDepthModeOnAndPositiveLeavesItAlone) {
    KernelJob job = validJob();
    job.computing[CP::MaxDepth] = -0.05;
    JobForm single = ShowJob(job);
    EXPECT_TRUE(single.SingleDepthMode);
    EXPECT_EQ(single.EMaxDepth, "0.1");  // "0.0" format, the sign removed

    job.computing[CP::MaxDepth] = 100;
    EXPECT_TRUE(ShowJob(job, true).SingleDepthMode);
    EXPECT_FALSE(ShowJob(job, false).SingleDepthMode);
}

TEST(ShowJob, LayerCountOutsideOneToSixShowsOneLayer) {
    struct Row {
        double count;
        std::size_t rows;
        bool notice;
    };
    // 7 or more is the documented reset; 0 and below would leave the grid without a row.
    const Row table[] = {{1, 1, false}, {6, 6, false},   {2.9, 2, false}, {7, 1, true},
                         {1e9, 1, true}, {1e300, 1, true}, {0, 1, true},  {-3, 1, true}};
    for (const Row& r : table) {
        KernelJob job = validJob();
        job.section[0] = r.count;
        JobForm form = ShowJob(job);
        ASSERT_EQ(form.SGData.size(), r.rows) << r.count;
        EXPECT_EQ(form.SGData[0].From, "0.0");
        EXPECT_EQ(form.SGData[0].To, "5.0");
        EXPECT_EQ(!form.notices.empty(), r.notice) << r.count;
    }
    KernelJob job = validJob();
    job.section[0] = 1e9;
    EXPECT_EQ(ShowJob(job).notices.at(0),
              "The cross-section holds 1000000000 layers (1 to 6 are possible); "
              "one layer is shown");
}

TEST(ShowJob, FrequencyShiftBoxFollowsTheZoneCountAndRefusesImpossibleCounts) {
    KernelJob job = validJob();
    job.frequencyShift.v = {0, 100, 2000};
    EXPECT_FALSE(ShowJob(job).CBFreqShift);
    job.frequencyShift[0] = 9;
    EXPECT_TRUE(ShowJob(job).CBFreqShift);
    // A count beyond the table's ten rows from a damaged file: the option is shown off
    // and the table emptied, so that no dialog or computation walks past its end.
    for (double count : {10.0, 1e9, -1.0}) {
        job.frequencyShift[0] = count;
        JobForm form = ShowJob(job);
        EXPECT_FALSE(form.CBFreqShift) << count;
        EXPECT_EQ(form.frequencyShift, FrequencyShiftTable{}) << count;
        ASSERT_EQ(form.notices.size(), 1u) << count;
        EXPECT_NE(form.notices[0].find("frequency shift is off"), std::string::npos);
    }
}

TEST(LayerCounter, AddsAndRemovesRowsAtTheEndAndFromFollowsTo) {
    JobForm form = ShowJob(validJob());  // rows end at 5, 30 and 150 m
    setLayerCount(form, 5);
    const std::vector<LayerRow> five = {{"0.0", "5.0", "100.0"},  {"5.0", "30.0", "20.0"},
                                        {"30.0", "150.0", "500.0"}, {"150.0", "0.0", "0.0"},
                                        {"0.0", "0.0", "0.0"}};
    EXPECT_EQ(form.SGData, five);
    setLayerCount(form, 9);  // the counter stops at 6
    EXPECT_EQ(form.SGData.size(), 6u);
    setLayerCount(form, 2);
    EXPECT_EQ(form.SGData, std::vector<LayerRow>(five.begin(), five.begin() + 2));
    setLayerCount(form, 0);
    EXPECT_EQ(form.SGData.size(), 1u);

    setLayerCount(form, 3);
    ASSERT_EQ(form.SGData.size(), 3u);
    form.SGData[0].To = "7.5";
    form.SGData[1].To = "12.0";
    form.SGData[0].From = "typed";
    followFromColumn(form);
    EXPECT_EQ(form.SGData[0].From, "typed");
    EXPECT_EQ(form.SGData[1].From, "7.5");
    EXPECT_EQ(form.SGData[2].From, "12.0");
}

// ---- ValidateJob: the checks --------------------------------------------------------

using Edit = std::function<void(JobForm&)>;

JobForm validForm() { return ShowJob(validJob()); }

void setRows(JobForm& f, std::vector<std::pair<const char*, const char*>> rows) {
    f.SGData.clear();
    for (auto [to, resistivity] : rows) {
        f.SGData.push_back({f.SGData.empty() ? "0.0" : f.SGData.back().To, to, resistivity});
    }
}

struct CheckRow {
    const char* name;
    Edit edit;
    const char* message;  // "" when the job must pass
};

const char* const Frequency = "Frequency is wrong (500Hz < frequency < 3000Hz)";
const char* const Inclination = "GMF inclination is wrong (0\u00b0 < inclination < 90\u00b0)";
const char* const SingleDepth = "Max. depth is wrong (0.05m < depth < 500m)";
const char* const Depth = "Max. depth is wrong (5m < depth < 500m)";
const char* const PulseDuration = "Pulse duration is wrong (5ms < duration < 80ms)";
const char* const PulseMoment = "Max. pulse moment is wrong (50A-ms < duration < 1.e6A-ms)";
const char* const FirstBottom = "Bottom of the first layer is wrong (depth > 0.04m)";
const char* const Resistivity = "Resistivity is wrong (0.1ohm-m < R < 1.e4ohm-m)";
const char* const Thickness = "Thickness of conductive layers is wrong (thickness > 0.1m)";
const char* const TxType = "Select Tx loop";
const char* const TxSize = "Tx size is wrong (0.1m < size < 500m)";
const char* const TxTurns = "Tx number of turns is wrong (1 < turns < 50000)";

void runChecks(const std::vector<CheckRow>& rows) {
    for (const CheckRow& row : rows) {
        JobForm form = validForm();
        row.edit(form);
        KernelJob job = validJob();
        JobForm formBefore = form;
        KernelJob jobBefore = job;
        JobCheck check = ValidateJob(form, job);
        EXPECT_EQ(check.message, row.message) << row.name;
        if (!check.ok()) {
            EXPECT_EQ(form, formBefore) << row.name << ": a failed check changed the form";
            EXPECT_EQ(job, jobBefore) << row.name << ": a failed check changed the job";
        }
    }
}

TEST(ValidateJob, EveryBoundIsInclusiveAndEveryMessageIsReached) {
    auto tx = [](std::size_t i, double v) { return [=](JobForm& f) { f.transmitter[i] = v; }; };
    runChecks({
        {"valid", [](JobForm&) {}, ""},
        {"frequency 500", [](JobForm& f) { f.ELarmFreq = "500"; }, ""},
        {"frequency 3000", [](JobForm& f) { f.ELarmFreq = "3000"; }, ""},
        {"frequency 499.99", [](JobForm& f) { f.ELarmFreq = "499.99"; }, Frequency},
        {"frequency 3000.01", [](JobForm& f) { f.ELarmFreq = "3000.01"; }, Frequency},
        {"inclination 0", [](JobForm& f) { f.EInclin = "0"; }, ""},
        {"inclination 90", [](JobForm& f) { f.EInclin = "90"; }, ""},
        {"inclination -1", [](JobForm& f) { f.EInclin = "-1"; }, Inclination},
        {"inclination 90.1", [](JobForm& f) { f.EInclin = "90.1"; }, Inclination},
        {"depth 5", [](JobForm& f) { f.EMaxDepth = "5"; }, ""},
        {"depth 500", [](JobForm& f) { f.EMaxDepth = "500"; }, ""},
        {"depth 0.05 without single-depth mode", [](JobForm& f) { f.EMaxDepth = "0.05"; }, Depth},
        {"depth 4.99", [](JobForm& f) { f.EMaxDepth = "4.99"; }, Depth},
        {"depth 500.01", [](JobForm& f) { f.EMaxDepth = "500.01"; }, Depth},
        {"single depth 0.05",
         [](JobForm& f) { f.SingleDepthMode = true; f.EMaxDepth = "0.05"; }, ""},
        {"single depth 500",
         [](JobForm& f) { f.SingleDepthMode = true; f.EMaxDepth = "500"; }, ""},
        {"single depth 0.049",
         [](JobForm& f) { f.SingleDepthMode = true; f.EMaxDepth = "0.049"; }, SingleDepth},
        {"single depth 501",
         [](JobForm& f) { f.SingleDepthMode = true; f.EMaxDepth = "501"; }, SingleDepth},
        {"pulse 5", [](JobForm& f) { f.EPulsDur = "5"; }, ""},
        {"pulse 80", [](JobForm& f) { f.EPulsDur = "80"; }, ""},
        {"pulse 4.9", [](JobForm& f) { f.EPulsDur = "4.9"; }, PulseDuration},
        {"pulse 80.1", [](JobForm& f) { f.EPulsDur = "80.1"; }, PulseDuration},
        {"moment 50", [](JobForm& f) { f.EMaxPulse = "50"; }, ""},
        {"moment 1e6", [](JobForm& f) { f.EMaxPulse = "1e6"; }, ""},
        {"moment 49.9", [](JobForm& f) { f.EMaxPulse = "49.9"; }, PulseMoment},
        {"moment 1000001", [](JobForm& f) { f.EMaxPulse = "1000001"; }, PulseMoment},
        {"resistivity 0.1 and 1e4",
         [](JobForm& f) { setRows(f, {{"5", "0.1"}, {"30", "10000"}, {"150", "1"}}); }, ""},
        {"resistivity 0.09 in the first row",
         [](JobForm& f) { f.SGData[0].Resistivity = "0.09"; }, Resistivity},
        {"resistivity 10001 in the last row",
         [](JobForm& f) { f.SGData[2].Resistivity = "10001"; }, Resistivity},
        {"type 4", tx(LoopSpec::Type, 4), ""},
        {"type 0", tx(LoopSpec::Type, 0), TxType},
        {"type 7 from a damaged file", tx(LoopSpec::Type, 7), TxType},
        {"type -1", tx(LoopSpec::Type, -1), TxType},
        {"size 0.1", tx(LoopSpec::Size, 0.1), ""},
        {"size 500", tx(LoopSpec::Size, 500), ""},
        {"size 0.09", tx(LoopSpec::Size, 0.09), TxSize},
        {"size 500.5", tx(LoopSpec::Size, 500.5), TxSize},
        {"turns 1", tx(LoopSpec::Turns, 1), ""},
        {"turns 50000", tx(LoopSpec::Turns, 50000), ""},
        {"turns 0.5", tx(LoopSpec::Turns, 0.5), TxTurns},
        {"turns 50001", tx(LoopSpec::Turns, 50001), TxTurns},
        // The receiver is never checked: validation makes it the transmitter.
        {"receiver of type 9 and size 0", [](JobForm& f) { f.receiver.v = {9, 0, 0, 0}; }, ""},
    });
}

TEST(ValidateJob, FirstLayerBottomRuleAppliesFromThreeLayers) {
    runChecks({
        {"two layers, first ends at 0.01",
         [](JobForm& f) { setRows(f, {{"0.01", "100"}, {"150", "10"}}); }, ""},
        {"three layers, first ends at 0.01",
         [](JobForm& f) { setRows(f, {{"0.01", "100"}, {"30", "10"}, {"150", "1"}}); },
         FirstBottom},
        {"three layers, first ends at 0.04",
         [](JobForm& f) { setRows(f, {{"0.04", "100"}, {"30", "10"}, {"150", "1"}}); }, ""},
        {"six layers, first ends at 0.039",
         [](JobForm& f) {
             setRows(f, {{"0.039", "1"}, {"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "1"},
                         {"150", "1"}});
         },
         FirstBottom},
    });
}

TEST(ValidateJob, ThicknessComparesConsecutiveToValues) {
    runChecks({
        {"equal To values",
         [](JobForm& f) { setRows(f, {{"5", "100"}, {"5", "10"}, {"150", "1"}}); }, Thickness},
        {"decreasing To values",
         [](JobForm& f) { setRows(f, {{"5", "100"}, {"30", "10"}, {"20", "1"}}); }, Thickness},
        {"0.09 m thick",
         [](JobForm& f) { setRows(f, {{"0.2", "100"}, {"0.29", "10"}, {"150", "1"}}); },
         Thickness},
        // 0.3 - 0.2 is 0.09999999999999998 in binary; the bound is inclusive.
        {"exactly 0.1 m thick",
         [](JobForm& f) { setRows(f, {{"0.2", "100"}, {"0.3", "10"}, {"150", "1"}}); }, ""},
        // The resistivity of a row is checked before the thickness below it.
        {"resistivity before thickness",
         [](JobForm& f) { setRows(f, {{"5", "100"}, {"5", "0"}, {"150", "1"}}); }, Thickness},
        {"resistivity of the next row after the thickness",
         [](JobForm& f) { setRows(f, {{"5", "0"}, {"5", "10"}}); }, Resistivity},
    });
}

TEST(ValidateJob, TheFirstFailingCheckWins) {
    runChecks({
        {"everything wrong",
         [](JobForm& f) {
             f.ELarmFreq = "1";
             f.EInclin = "100";
             f.EMaxDepth = "1";
             f.transmitter[LoopSpec::Type] = 0;
         },
         Frequency},
        {"inclination before depth",
         [](JobForm& f) { f.EInclin = "100"; f.EMaxDepth = "1"; }, Inclination},
        {"pulse moment before the layers",
         [](JobForm& f) { f.EMaxPulse = "1"; f.SGData[0].Resistivity = "0"; }, PulseMoment},
        {"layers before the loop",
         [](JobForm& f) { f.SGData[1].Resistivity = "0"; f.transmitter[LoopSpec::Type] = 0; },
         Resistivity},
        {"type before size", [](JobForm& f) { f.transmitter.v = {0, 0, 0, 0}; }, TxType},
        {"size before turns",
         [](JobForm& f) { f.transmitter[LoopSpec::Size] = 0; f.transmitter[LoopSpec::Turns] = 0; },
         TxSize},
        // A text is converted only when its check runs.
        {"wrong frequency before a non-numeric inclination",
         [](JobForm& f) { f.ELarmFreq = "10"; f.EInclin = "abc"; }, Frequency},
    });
}

TEST(ValidateJob, TextThatIsNotANumberStopsWithTheConversionMessage) {
    runChecks({
        {"frequency", [](JobForm& f) { f.ELarmFreq = "2OOO"; },
         "'2OOO' is not a valid floating point value"},
        {"inclination", [](JobForm& f) { f.EInclin = ""; }, "'' is not a valid floating point value"},
        {"depth", [](JobForm& f) { f.EMaxDepth = "1,5"; }, "'1,5' is not a valid floating point value"},
        {"pulse", [](JobForm& f) { f.EPulsDur = "40ms"; }, "'40ms' is not a valid floating point value"},
        {"moment", [](JobForm& f) { f.EMaxPulse = "1e"; }, "'1e' is not a valid floating point value"},
        {"first bottom of three", [](JobForm& f) { f.SGData[0].To = "x"; },
         "'x' is not a valid floating point value"},
        {"resistivity", [](JobForm& f) { f.SGData[2].Resistivity = "high"; },
         "'high' is not a valid floating point value"},
        {"lower To", [](JobForm& f) { f.SGData[2].To = "deep"; },
         "'deep' is not a valid floating point value"},
        // A single layer's To is first read while gathering; the failure still changes nothing.
        {"single layer To", [](JobForm& f) { setRows(f, {{"bottom", "100"}}); },
         "'bottom' is not a valid floating point value"},
        // The From column is never read.
        {"From cell", [](JobForm& f) { f.SGData[1].From = "?"; }, ""},
        {"spaces around a number", [](JobForm& f) { f.ELarmFreq = " 2000 "; }, ""},
    });
}

TEST(ValidateJob, AFormWithoutRowsOrWithTooManyIsRefused) {
    runChecks({
        {"no rows", [](JobForm& f) { f.SGData.clear(); },
         "Number of layers is wrong (1 <= layers <= 6)"},
        {"seven rows",
         [](JobForm& f) {
             setRows(f, {{"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "1"}, {"5", "1"}, {"6", "1"},
                         {"150", "1"}});
         },
         "Number of layers is wrong (1 <= layers <= 6)"},
    });
}

// ---- ValidateJob: the gathering step ------------------------------------------------

TEST(ValidateJob, GatheringFillsTheJobFromTheForm) {
    JobForm form = validForm();
    form.ELarmFreq = "2100.5";
    form.EInclin = "60";
    form.RBNorth = true;
    form.EMaxDepth = "100";
    form.CBElP = true;
    setRows(form, {{"5", "100"}, {"10", "20"}, {"20", "500"}});
    form.receiver.v = {2, 50, 10, 3, 0, 0, 0};  // as read from a file
    form.frequencyShift.v = {1, 100, 2000, 1000, 2010};
    form.CBFreqShift = true;

    KernelJob job = goldenJob();  // reserved blocks and path strings set
    ASSERT_TRUE(ValidateJob(form, job).ok());

    EXPECT_EQ(job.computing.v, (std::array<double, 7>{2100.5, -60, 100, 40, 10000, 0, 1}));
    // A last layer ending at 20 m over a 100 m sounding reaches 150 m, in grid and section.
    EXPECT_EQ(form.SGData[2].To, "150.0");
    EXPECT_EQ(job.section.v,
              (std::array<double, 13>{3, 5, 100, 10, 20, 150, 500, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(form.receiver[LoopSpec::Type], 0.0);
    EXPECT_EQ(job.receiver.v, (std::array<double, 7>{0, 50, 10, 3, 0, 0, 0}));
    EXPECT_EQ(job.transmitter, form.transmitter);
    EXPECT_EQ(job.frequencyShift, form.frequencyShift);
    EXPECT_EQ(job.frequencyShift[4], 2010.0);
    EXPECT_EQ(job.reservedA, ReservedBlockA{});
    EXPECT_EQ(job.reservedB, ReservedBlockB{});
    EXPECT_EQ(job.parameterFilePath, "/home/survey/site 7/job.qmc");

    // South keeps the sign; single-depth mode stores the depth negative and extends the
    // half-space to 1.5 x |depth| in "0.0"; the shift table is cleared with the box off.
    form.RBNorth = false;
    form.SingleDepthMode = true;
    form.EMaxDepth = "0.05";
    form.CBElP = false;
    form.CBFreqShift = false;
    setRows(form, {{"0.01", "100"}});
    ASSERT_TRUE(ValidateJob(form, job).ok());
    EXPECT_EQ(job.computing.v, (std::array<double, 7>{2100.5, 60, -0.05, 40, 10000, 0, 0}));
    EXPECT_EQ(form.SGData[0].To, "0.1");  // 0.075 shown in "0.0"
    EXPECT_EQ(job.section.v, (std::array<double, 13>{1, 0.1, 100}));
    EXPECT_EQ(job.frequencyShift, FrequencyShiftTable{});
    EXPECT_EQ(form.frequencyShift, FrequencyShiftTable{});
}

TEST(ValidateJob, ALastLayerDeepEnoughIsKeptAsTyped) {
    JobForm form = validForm();
    setRows(form, {{"5", "100"}, {"150", "20"}});
    KernelJob job = validJob();
    ASSERT_TRUE(ValidateJob(form, job).ok());
    EXPECT_EQ(form.SGData[1].To, "150");
    setRows(form, {{"5", "100"}, {"149.9", "20"}});
    ASSERT_TRUE(ValidateJob(form, job).ok());
    EXPECT_EQ(form.SGData[1].To, "150.0");
    EXPECT_EQ(job.section[3], 150.0);
}

// ---- Through the files --------------------------------------------------------------

TEST(KernelJobFiles, InclinationNorthIsStoredNegativeAndShownAgainAsNorth) {
    std::string folder = freshFolder();
    JobForm form = validForm();
    form.EInclin = "60";
    form.RBNorth = true;
    form.EPulsDur = "40.456";
    form.receiver[LoopSpec::Type] = 2;
    KernelJob job = initialJob();
    ASSERT_TRUE(ValidateJob(form, job).ok());
    ASSERT_TRUE(WriteParameters(job, folder + "/north.qmc", ParameterMode::JobFile).ok());

    std::string text = contentOf(folder + "/north.qmc");
    EXPECT_NE(text.find("\n 2000.00   -60.00   100.00    40.46 10000.00     0.00     0.00 \n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1, 9), "    0.00 ") << "receiver type";

    KernelJob loaded = initialJob();
    ASSERT_TRUE(ReadParameters(loaded, folder + "/north.qmc", ParameterMode::JobFile).ok());
    EXPECT_EQ(loaded.computing[CP::PulseDuration], 40.46);
    JobForm shown = ShowJob(loaded);
    EXPECT_TRUE(shown.RBNorth);
    EXPECT_EQ(shown.EInclin, "60.0");
    EXPECT_EQ(shown.EPulsDur, "40.5");
}

TEST(KernelJobFiles, ALayerCountOfABillionIsShownAsOneLayerAndValidates) {
    std::string folder = freshFolder();
    KernelJob job = validJob();
    ASSERT_TRUE(WriteParameters(job, folder + "/many.qmc", ParameterMode::JobFile).ok());
    std::string text = contentOf(folder + "/many.qmc");
    std::size_t line4 = 0;
    for (int i = 0; i < 3; ++i) line4 = text.find('\n', line4) + 1;
    text.replace(line4, 9, "1e9      ");
    writeText(folder + "/many.qmc", text);

    KernelJob loaded = initialJob();
    ParameterFileResult read = ReadParameters(loaded, folder + "/many.qmc", ParameterMode::JobFile);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(loaded.section[0], 1e9);
    JobForm form = ShowJob(loaded);
    ASSERT_EQ(form.SGData.size(), 1u);
    EXPECT_EQ(form.notices.size(), 1u);
    ASSERT_TRUE(ValidateJob(form, loaded).ok());
    EXPECT_EQ(loaded.section.v, (std::array<double, 13>{1, 150, 100}));
}

}  // namespace
}  // namespace mrs::kernel
