// What the GUI tests of the inversion dialogs share: a start folder per test, a parameter
// file written by hand, a synthetic data set (an aquifer of 30 % water from 15 to 45 m seen
// by the test loop kernel), and small helpers to look at the dialog's controls.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QToolButton>

#include "mrs/inversion/inversion.h"
#include "mrs/inversion/layer_kernel.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/inversionui/trun_inv.h"
#include "mrs/ui/up_down.h"
#include "mrs/ui/testing/modal_script.h"
#include "synthetic_inversion.h"
#include "synthetic_records.h"

namespace mrs::inversionui::test {

using mrs::ui::testing::chooseFile;
using mrs::ui::testing::ModalScript;
using mrs::ui::testing::TestFolder;
using mrs::ui::testing::typeInto;

inline const QColor kSilver(192, 192, 192);

class InversionUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<TestFolder>(
            std::string("inv-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { folder.reset(); }

    std::string qinPath() const { return folder->file("qua_ipar.qin"); }
    void writeQin(const std::string& matrix, const std::string& data, const std::string& numbers) {
        mrs::testing::writeText(qinPath(), matrix + "\n" + data + "\n" + numbers);
    }

    // The data set B.inp, B.1 ... B.n of the aquifer, and the test kernel as matrix.
    void writeDataSet(const std::string& base, int records, double matrixLoopSizeM = 100.0) {
        mrs::testing::LoopKernel loop;
        loop.loopSizeM = matrixLoopSizeM;
        matrixPath = folder->file("m100.mrm");
        mrs::testing::writeMatrix(matrixPath, mrs::testing::makeLoopKernel(loop));
        const KernelMatrix m = mrs::testing::makeLoopKernel({});
        const std::vector<double> q = mrs::testing::logSpaced(50.0, 8000.0, records);
        inversion::LayerGeometry aquifer;
        aquifer.topM = {15.0};
        aquifer.bottomM = {45.0};
        const inversion::LayerKernel G =
            inversion::integrateLayerKernel(m, inversion::kernelAmplitudes(m), q, aquifer);
        const RecordHeader h = mrs::testing::makeHeader(200, 200, 200);
        const double tauMs = inversion::recoveryDelayMs(h, sampleIntervalMs(2000.0));
        std::vector<mrs::testing::SyntheticRecord> set;
        std::vector<int> numbers;
        for (int r = 0; r < records; ++r) {
            mrs::testing::SyntheticRecord rec;
            rec.header = h;
            const double e0 = G.at(r, 0) * 0.30;
            rec.fid1 = {e0, 200.0, 1.5, 20.0};
            rec.fid2 = {e0 * (1.0 - std::exp(-tauMs / 400.0)), 200.0, 1.5, 20.0};
            rec.q1 = rec.q2 = q[static_cast<std::size_t>(r)];
            rec.noiseNv = 5.0;
            rec.seed = static_cast<std::uint64_t>(r + 1);
            set.push_back(rec);
            numbers.push_back(r + 1);
        }
        mrs::testing::writeSounding(base, RawFormat::Dotted, set, numbers);
    }

    std::unique_ptr<TestFolder> folder;
    std::string matrixPath;
};

// An edit as the user sees it: its text, and whether it shows an automatic value (grey and
// read-only) or an editable one (white).
struct EditSeen {
    QString text;
    bool automatic = false;
    bool operator==(const EditSeen&) const = default;
};
inline EditSeen seen(const QLineEdit* e) {
    const QColor base = e->palette().color(QPalette::Base);
    const bool grey = base == kSilver;
    const bool white = base == QColor(Qt::white);
    EditSeen s{e->text(), e->isReadOnly()};
    if (e->isReadOnly() != grey || (!grey && !white)) s.text = QStringLiteral("<colour does not match: ") + e->text() + ">";
    return s;
}
inline void PrintTo(const EditSeen& s, std::ostream* os) {
    *os << "'" << s.text.toStdString() << "'" << (s.automatic ? " (automatic)" : " (editable)");
}

// Line i (from 0) of a text, without its line end.
inline std::string line(const std::string& text, int i) {
    std::size_t start = 0;
    for (int k = 0; k < i && start != std::string::npos; ++k) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start > text.size()) return {};
    return text.substr(start, text.find('\n', start) - start);
}

template <class W>
W* control(QWidget* root, const char* name) {
    W* w = root->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Switches a check box or chooses a radio button as a user does with the keyboard (a mouse
// click on a box of the next dialog at the same place would make a double click of it).
inline void toggle(QAbstractButton* button) {
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

inline void clickArrow(UpDown* arrows, bool up) {
    QTest::mouseClick(up ? arrows->upButton() : arrows->downButton(), Qt::LeftButton);
}

}  // namespace mrs::inversionui::test
