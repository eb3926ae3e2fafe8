#include "mrs/modellingui/tview.h"

#include <algorithm>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/file_io.h"
#include "mrs/text_reader.h"

namespace mrs::modelling::ui {

TView::TView(QWidget* parent, const QString& caption, const QString& hint,
             const std::vector<std::string>& lines)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TView"));
    setWindowTitle(caption);
    setToolTip(hint);
    setModal(true);
    LBView = new QListWidget(this);
    LBView->setObjectName(QStringLiteral("LBView"));
    // Reports line their numbers up in columns.
    LBView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    int widest = 0;
    for (const std::string& line : lines) {
        const QString text = QString::fromStdString(line);
        LBView->addItem(text);
        widest = std::max(widest, LBView->fontMetrics().horizontalAdvance(text));
    }
    LBView->setMinimumSize(std::clamp(widest + 40, 360, 900),
                           std::clamp(LBView->sizeHintForRow(0) * 22, 240, 640));
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LBView, 1);
    layout->addLayout(buttons);
}

std::vector<std::string> textFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::optional<std::string> text = readWholeFile(path, nullptr, 1u << 22);
    if (!text || looksBinary(*text)) return lines;
    TokenReader in(*text);
    std::string line;
    while (in.readLine(line)) lines.push_back(line);
    return lines;
}

}  // namespace mrs::modelling::ui
