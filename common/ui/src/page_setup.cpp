#include "mrs/ui/page_setup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mrs/ui/button_row.h"
#include "mrs/ui/picture_print.h"
#include "mrs/ui/window_place.h"

namespace mrs::ui {

QPageLayout& sessionPageLayout() {
    static QPageLayout layout = [] {
        QPrinter printer(QPrinter::HighResolution);  // its paper and margins by default
        QPageLayout l = printer.pageLayout();
        l.setOrientation(QPageLayout::Landscape);
        return l;
    }();
    return layout;
}

bool setUpPage(QWidget* parent) {
    if (PicturePrint::hasPrinter()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(sessionPageLayout());
        QPageSetupDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        if (dialog.exec() != QDialog::Accepted) return false;
        sessionPageLayout() = printer.pageLayout();
        return true;
    }
    TFPageSetup dialog(sessionPageLayout(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    sessionPageLayout() = dialog.pageLayout();
    return true;
}

TFPageSetup::TFPageSetup(const QPageLayout& layout, QWidget* parent) : QDialog(parent), layout_(layout) {
    setObjectName(QStringLiteral("TFPageSetup"));
    setWindowTitle(QStringLiteral("Page setup"));
    CBPaper = new QComboBox(this);
    CBPaper->setObjectName(QStringLiteral("CBPaper"));
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal}) {
        CBPaper->addItem(QPageSize::name(id), static_cast<int>(id));
    }
    const int current = CBPaper->findData(static_cast<int>(layout.pageSize().id()));
    CBPaper->setCurrentIndex(current >= 0 ? current : 0);
    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    RBPortrait = new QRadioButton(QStringLiteral("Portrait"), orientation);
    RBPortrait->setObjectName(QStringLiteral("RBPortrait"));
    RBLandscape = new QRadioButton(QStringLiteral("Landscape"), orientation);
    RBLandscape->setObjectName(QStringLiteral("RBLandscape"));
    (layout.orientation() == QPageLayout::Portrait ? RBPortrait : RBLandscape)->setChecked(true);
    auto* ol = new QHBoxLayout(orientation);
    ol->addWidget(RBPortrait);
    ol->addWidget(RBLandscape);
    BOK = okButton(this);
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(CBPaper);
    main->addWidget(orientation);
    main->addLayout(centredRow({BOK, BCancel}));
    main->setSizeConstraint(QLayout::SetFixedSize);
    makeSmallWindow(this);
}

QPageLayout TFPageSetup::pageLayout() const {
    QPageLayout chosen = layout_;
    chosen.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(CBPaper->currentData().toInt())));
    chosen.setOrientation(RBPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    return chosen;
}

}  // namespace mrs::ui
