// The page of the printouts: paper and orientation, chosen with "printer setup" and used by
// every print of the session (landscape until then). Where the platform has a printer its
// own page dialog is shown; elsewhere (printing goes to PDF files, whose printer the
// platform's dialog refuses) a small dialog of our own: paper size and orientation.
#pragma once

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace mrs::ui {

// The session's page: the platform printer's paper and margins, landscape, until changed.
QPageLayout& sessionPageLayout();

// "printer setup": confirmed, the chosen page becomes the session's; returns whether it was.
bool setUpPage(QWidget* parent);

class TFPageSetup : public QDialog {
    Q_OBJECT
public:
    TFPageSetup(const QPageLayout& layout, QWidget* parent);
    QPageLayout pageLayout() const;

    QComboBox* CBPaper = nullptr;
    QRadioButton* RBPortrait = nullptr;
    QRadioButton* RBLandscape = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    QPageLayout layout_;
};

}  // namespace mrs::ui
