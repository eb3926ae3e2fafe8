#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

#include <filesystem>
#include <sstream>

#include "commands.h"
#include "mrs/appraisal_file.h"
#include "mrs/file_io.h"
#include "mrs/results_file.h"

#ifdef MRS_HAVE_QT_CANVAS
#include <QImage>
#include <QSet>
#endif

namespace mrs::cli {
namespace {

const std::string kSite = std::string(MRS_GRAPHS_DATA_DIR) + "/site.qov";

// Pictures go to a folder of their own under the test's temporary folder.
std::string scratch(const std::string& name) { return mrs::testing::scratchPath(name); }

int run(const Args& args, std::string* errText = nullptr) {
    std::ostringstream out, err;
    const int rc = runTool(args, out, err);
    if (errText) *errText = err.str();
    return rc;
}

#ifdef MRS_HAVE_QT_CANVAS
TEST(PlotCommand, DrawsTheSixDefaultWindowsIntoOnePicture) {
    std::remove(scratch("site_plot.png").c_str());
    std::string err;
    ASSERT_EQ(run({"plot", kSite, scratch("site_plot.png"), "--size", "1024x768"}, &err), 0) << err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(scratch("site_plot.png"))));
    EXPECT_EQ(image.size(), QSize(1024, 768));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 10);  // grid, curves, bars of several colours, text

    ASSERT_EQ(run({"plot", kSite, scratch("site_plot.pdf"), "--kinds", "21,24"}, &err), 0) << err;
    EXPECT_EQ(readWholeFile(scratch("site_plot.pdf"))->substr(0, 5), "%PDF-");
    ASSERT_EQ(run({"plot", kSite, scratch("site_plot.svg"), "--size", "800x600"}, &err), 0) << err;
    EXPECT_NE(readWholeFile(scratch("site_plot.svg"))->find("<svg"), std::string::npos);
}

// An appraisal beside the results puts its band and depth of investigation on the
// water-content and T2* graphs; without one, or with one of other layers, there is none.
TEST(PlotCommand, DrawsTheAppraisalBandWhenItBelongsToTheResults) {
    const std::string base = scratch("banded");
    for (const char* ext : {".qov", ".qid"}) {
        std::filesystem::copy_file(std::string(MRS_GRAPHS_DATA_DIR) + "/site" + ext, base + ext,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::optional<ResultsFile> results = readResultsFile(*readWholeFile(base + ".qov"));
    ASSERT_TRUE(results);
    AppraisalFile appraisal;
    appraisal.depthOfInvestigationM = 0.6 * results->layers.back().bottomM;
    for (const ResultsLayer& l : results->layers) {
        AppraisalRow row;
        row.topM = l.topM;
        row.bottomM = l.bottomM;
        row.wMedian = l.waterCorrectedPercent;
        row.wP05 = 0.7 * l.waterCorrectedPercent;
        row.wP95 = 1.3 * l.waterCorrectedPercent + 1.0;
        row.t2Median = l.t2StarMs;
        row.t2P05 = 0.8 * l.t2StarMs;
        row.t2P95 = 1.2 * l.t2StarMs + 10.0;
        appraisal.rows.push_back(row);
    }
    // Pixels of the band's fill and of the depth line.
    auto counts = [&](const std::string& picture, std::string* err) {
        EXPECT_EQ(run({"plot", base + ".qov", picture, "--kinds", "19,20"}, err), 0) << *err;
        QImage image;
        EXPECT_TRUE(image.load(QString::fromStdString(picture)));
        std::pair<int, int> n{0, 0};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                n.first += image.pixel(x, y) == qRgb(190, 215, 245);
                n.second += image.pixel(x, y) == qRgb(200, 90, 0);
            }
        }
        return n;
    };
    std::string err;
    std::filesystem::remove(base + "_appraisal.txt");
    std::filesystem::remove(base + ".qset");
    EXPECT_EQ(counts(scratch("plain.png"), &err), std::make_pair(0, 0));

    ASSERT_TRUE(writeFileAtomic(base + "_appraisal.txt", formatAppraisalFile(appraisal)));
    const std::pair<int, int> banded = counts(scratch("banded.png"), &err);
    EXPECT_GT(banded.first, 2000) << "band fill";
    EXPECT_GT(banded.second, 200) << "depth of investigation";
    EXPECT_EQ(err, "");

    appraisal.rows.pop_back();
    ASSERT_TRUE(writeFileAtomic(base + "_appraisal.txt", formatAppraisalFile(appraisal)));
    EXPECT_EQ(counts(scratch("other.png"), &err), std::make_pair(0, 0));
    EXPECT_NE(err.find("its layers are not those of"), std::string::npos) << err;

    // Results with a manifest: the band only from the appraisal it names as of their set.
    const std::string qov = *readWholeFile(base + ".qov"), qid = *readWholeFile(base + ".qid");
    appraisal.rows.clear();
    for (const ResultsLayer& l : results->layers) {
        appraisal.rows.push_back({});
        AppraisalRow& row = appraisal.rows.back();
        row.topM = l.topM;
        row.bottomM = l.bottomM;
        row.wP05 = 0.7 * l.waterCorrectedPercent;
        row.wP95 = 1.3 * l.waterCorrectedPercent + 1.0;
    }
    FileSet set;
    set.setManifest(base + ".qset");
    set.add(base + ".qov", qov);
    set.add(base + ".qid", qid);
    set.add(base + "_appraisal.txt", formatAppraisalFile(appraisal));
    ASSERT_TRUE(set.commit());
    EXPECT_GT(counts(scratch("named.png"), &err).first, 2000) << err;
    EXPECT_EQ(err, "");
    struct Row {
        const char* name;
        bool named;  // the manifest names the appraisal (but not as it is now)
    };
    for (const Row& row : {Row{"replaced", true}, Row{"unnamed", false}}) {
        SCOPED_TRACE(row.name);
        if (!row.named) {
            set.setManifest(base + ".qset");
            set.add(base + ".qov", qov);
            set.removeWithSet(base + "_appraisal.txt");
            ASSERT_TRUE(set.commit());
        }
        appraisal.rows.front().wP95 += 1.0;
        ASSERT_TRUE(writeFileAtomic(base + "_appraisal.txt", formatAppraisalFile(appraisal)));
        EXPECT_EQ(counts(scratch(std::string(row.name) + ".png"), &err), std::make_pair(0, 0));
        EXPECT_NE(err.find("_appraisal.txt: not of the run that wrote"), std::string::npos) << err;
    }
    std::filesystem::remove(base + ".qset");
}

// The picture is the screen of the asked size with every window at its place: the six
// tiles of (1280 - 95) / 3 = 395 by (800 - 65) / 2 = 367 pixels from (5, 35), outlined up to
// and including x = 1190 and y = 769, leave the rest white.
TEST(PlotCommand, PictureHasExactlyTheSizeAskedWithUncoveredPartsWhite) {
    std::string err;
    ASSERT_EQ(run({"plot", kSite, scratch("size.png"), "--size", "1280x800"}, &err), 0) << err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(scratch("size.png"))));
    EXPECT_EQ(image.size(), QSize(1280, 800));
    auto allWhite = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(allWhite(QRect(0, 0, 1280, 35)));           // above the tiles
    EXPECT_TRUE(allWhite(QRect(0, 0, 5, 800)));             // left of them
    EXPECT_TRUE(allWhite(QRect(1191, 0, 89, 800)));         // right of them
    EXPECT_TRUE(allWhite(QRect(0, 770, 1280, 30)));         // below them
    // Each tile is outlined in black along its drawing area.
    EXPECT_EQ(image.pixel(5, 35), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(5 + 2 * 395, 35 + 367), qRgb(0, 0, 0));

    std::ostringstream out, help;
    ASSERT_EQ(runTool({"plot", "--help"}, out, help), 0);
    EXPECT_NE(out.str().find("--size is the screen the windows are tiled on and the picture's "
                             "exact size in pixels"),
              std::string::npos);
}

TEST(PlotCommand, ReportsFilesItCannotUse) {
    std::string err;
    EXPECT_EQ(run({"plot", "missing.qov", scratch("x.png")}, &err), 2);
    EXPECT_EQ(err, "mrs plot: missing.qov: Could not open QUARN data files\n");
    EXPECT_EQ(run({"plot", kSite, scratch("x.gif")}, &err), 2);
    EXPECT_NE(err.find("must be a .png, .bmp, .svg or .pdf file"), std::string::npos);
    EXPECT_FALSE(fileExists(scratch("x.gif")));
}
#endif

TEST(PlotCommand, UsageErrors) {
    std::string err;
    EXPECT_EQ(run({"plot", kSite}, &err), 2);
    EXPECT_NE(err.find("give the results file and the picture file"), std::string::npos);
    EXPECT_EQ(run({"plot", kSite, scratch("x.png"), "--kinds", "5,99"}, &err), 2);
    EXPECT_EQ(run({"plot", kSite, scratch("x.png"), "--kinds", "1,2,3,4,5,6,7"}, &err), 2);
    EXPECT_EQ(run({"plot", kSite, scratch("x.png"), "--size", "big"}, &err), 2);
    EXPECT_EQ(run({"plot", kSite, scratch("x.png"), "--size"}, &err), 2);
    EXPECT_EQ(run({"plot", kSite, scratch("x.png"), "--colour"}, &err), 2);
    EXPECT_FALSE(fileExists(scratch("x.png")));
}

}  // namespace
}  // namespace mrs::cli
