#include "mrs/inversionui/tf_view.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/file_io.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/button_row.h"

namespace mrs::inversionui {
namespace {

QString captionOf(TFView::Mode mode) {
    switch (mode) {
        case TFView::Mode::Matrix: return QStringLiteral("Matrix ");
        case TFView::Mode::Data: return QStringLiteral("Data Set ");
        case TFView::Mode::Blacklist: return QStringLiteral("Blacklist of measurements ");
    }
    return {};
}

}  // namespace

TFView::TFView(QWidget* parent, Mode mode, const std::string& path)
    : QDialog(parent), mode_(mode), path_(path) {
    setObjectName(QStringLiteral("TFView"));
    setWindowTitle(captionOf(mode));
    setModal(true);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Data and blacklist lines are columns of numbers: a fixed-pitch font keeps them aligned.
    if (mode != Mode::Matrix) ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    std::vector<std::string> text;
    if (mode == Mode::Matrix) {
        text = inversion::matrixViewLines(path);
    } else {
        const std::optional<std::string> content = readWholeFile(path);
        fileRead_ = content && !looksBinary(*content);
        if (fileRead_) text = inversion::fileViewLines(path);
    }
    QStringList shown;
    for (const std::string& line : text) shown << QString::fromStdString(line);
    ListBox1->addItems(shown);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFView::ListBox1DblClick);

    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &TFView::BOKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(mrs::ui::centredRow({BOK}));

    // Wide enough for the longest line (within reason), about twenty lines high.
    const int widest = mrs::ui::fittedWidth(ListBox1, shown, mrs::ui::scaledPx(this, 360));
    const int scroll = ListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(std::min(widest + scroll + mrs::ui::scaledPx(this, 30), 1000),
           mrs::ui::scaledPx(this, 420));
}

std::vector<std::string> TFView::lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < ListBox1->count(); ++i) out.push_back(ListBox1->item(i)->text().toStdString());
    return out;
}

void TFView::ListBox1DblClick(QListWidgetItem* item) {
    if (mode_ != Mode::Blacklist || !item) return;
    std::string line = item->text().toStdString();
    inversion::toggleBlacklistLine(line);
    item->setText(QString::fromStdString(line));
}

void TFView::BOKClick() {
    if (mode_ == Mode::Blacklist && fileRead_) {
        std::string error;
        if (!inversion::writeBlacklistLines(path_, lines(), &error)) {
            mrs::ui::TFErr1::showMessage(this, "could not write " + error);
            return;  // the list stays up with the user's changes
        }
    }
    accept();
}

}  // namespace mrs::inversionui
