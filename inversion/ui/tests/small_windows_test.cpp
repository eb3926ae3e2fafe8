// The small windows of a run show their texts whole at small and large fonts: the error
// window with its longest message, "Could not open file" with a long path, the progress
// window and the notes.
#include <QApplication>

#include "inversion_ui_fixture.h"
#include "mrs/inversionui/t_errors.h"
#include "mrs/inversionui/tf_comput.h"
#include "mrs/inversionui/tf_op_file1.h"
#include "mrs/inversionui/tf_run_notes.h"
#include "mrs/ui/testing/layout_checks.h"

namespace mrs::inversionui::test {
namespace {

TEST(InversionSmallWindows, FitTheirTextsAtSmallAndLargeFonts) {
    for (int points : {8, 14}) {
        SCOPED_TRACE(points);
        mrs::ui::testing::ScopedApplicationFont font(points);
        TErrors errors(nullptr, 2);  // "ERROR 2. Not enough data for inversion "
        TFOpFile1 open(nullptr, QStringLiteral("/home/survey/2024/site7/measurements/site7_repeat.inp"));
        inversion::RunParameters p;  // no inputs: a run started by its timer ends at once
        TFComput progress(p);
        TFRunNotes notes(nullptr, {QStringLiteral("window 5000 ms is limited to 1000 ms")});
        for (QWidget* w : std::initializer_list<QWidget*>{&errors, &open, &notes, &progress}) {
            w->show();
            EXPECT_TRUE(mrs::ui::testing::layoutFits(w)) << w->objectName().toStdString();
            if (w != &notes) {  // the notes are a list to read
                EXPECT_TRUE(mrs::ui::testing::isSmallWindow(w));
            }
        }
        EXPECT_EQ(progress.windowTitle(), "Inversion in progress");
        EXPECT_EQ(errors.windowTitle(), "Error message");
    }
}

}  // namespace
}  // namespace mrs::inversionui::test
