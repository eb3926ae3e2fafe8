#include "mrs/graphsui/tfuaxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/ui/up_down.h"
#include "mrs/text_reader.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/window_place.h"

namespace mrs::graphsui {
namespace {

constexpr int kUpDownLimit = 32000;

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TFUAxes::TFUAxes(const mrs::graphs::AxesValues& exchange, QWidget* parent)
    : QDialog(parent), exchange_(exchange) {
    setObjectName(QStringLiteral("TFUAxes"));
    setWindowTitle(QStringLiteral("Users Axes"));
    auto panel = [this](const QString& caption, const char* minName, const char* maxName,
                        const char* upMinName, const char* upMaxName, QLineEdit*& minEdit,
                        QLineEdit*& maxEdit, UpDown*& upMin, UpDown*& upMax) {
        auto* box = new QGroupBox(caption, this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (auto [label, name, upName, e, u] :
             {std::tuple{QStringLiteral("min"), minName, upMinName, &minEdit, &upMin},
              std::tuple{QStringLiteral("max"), maxName, upMaxName, &maxEdit, &upMax}}) {
            *e = new QLineEdit(box);
            (*e)->setObjectName(QString::fromLatin1(name));
            (*e)->setAlignment(Qt::AlignRight);
            mrs::ui::fitWidth(*e, {QStringLiteral("-999999.0"), QStringLiteral("-1.0e-10")}, 80);
            *u = new UpDown(-kUpDownLimit, kUpDownLimit, 0, box, QSize(18, 11));
            (*u)->setAutoRepeat(false);
            (*u)->setObjectName(QString::fromLatin1(upName));
            grid->addWidget(new QLabel(label, box), row, 0);
            grid->addWidget(*e, row, 1);
            grid->addWidget(*u, row, 2);
            ++row;
        }
        return box;
    };
    auto* axes = new QHBoxLayout;
    axes->addWidget(panel(QStringLiteral("Axis X"), "ENA_minX", "ENA_maxX", "UpDownX_min",
                          "UpDownX_max", ENA_minX, ENA_maxX, UpDownX_min, UpDownX_max));
    axes->addWidget(panel(QStringLiteral("Axis Y"), "ENA_minY", "ENA_maxY", "UpDownY_min",
                          "UpDownY_max", ENA_minY, ENA_maxY, UpDownY_min, UpDownY_max));
    for (int i = 0; i < 4; ++i) {
        connect(upDown(i), &UpDown::positionChanged, this, [this, i](int p) { UpDownClick(i, p); });
    }
    MNA_Memo = new QPlainTextEdit(this);
    MNA_Memo->setObjectName(QStringLiteral("MNA_Memo"));
    MNA_Memo->setReadOnly(true);
    MNA_Memo->setMinimumWidth(mrs::ui::textAdvance(MNA_Memo, QString::fromLatin1(mrs::graphs::kAxesBothOrder)) + 24);
    MNA_Memo->setFixedHeight(MNA_Memo->fontMetrics().lineSpacing() * 3 + 12);
    BNA_ok = new QPushButton(QStringLiteral("OK"), this);
    BNA_ok->setObjectName(QStringLiteral("BNA_ok"));
    BNA_ok->setDefault(true);
    BNA_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BNA_Cancel->setObjectName(QStringLiteral("BNA_Cancel"));
    connect(BNA_ok, &QPushButton::clicked, this, &TFUAxes::BNA_okClick);
    connect(BNA_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BNA_ok);
    buttons->addWidget(BNA_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(axes);
    layout->addWidget(MNA_Memo);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

double& TFUAxes::value(int i) {
    switch (i) {
        case 0: return exchange_.xmin;
        case 1: return exchange_.xmax;
        case 2: return exchange_.ymin;
        default: return exchange_.ymax;
    }
}

QLineEdit* TFUAxes::edit(int i) const {
    QLineEdit* e[] = {ENA_minX, ENA_maxX, ENA_minY, ENA_maxY};
    return e[i];
}

UpDown* TFUAxes::upDown(int i) const {
    UpDown* u[] = {UpDownX_min, UpDownX_max, UpDownY_min, UpDownY_max};
    return u[i];
}

void TFUAxes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFUAxes::FormActivate() {
    MNA_Memo->clear();
    for (int i = 0; i < 4; ++i) {
        edit(i)->setText(q(mrs::graphs::axesText(value(i))));
        upDown(i)->setPosition(0);
        steps_[static_cast<std::size_t>(i)] = mrs::graphs::axesStep(value(i));
    }
}

void TFUAxes::UpDownClick(int i, int position) {
    edit(i)->setText(q(mrs::graphs::axesText(value(i) + position * steps_[static_cast<std::size_t>(i)])));
}

void TFUAxes::BNA_okClick() {
    double typed[4];
    for (int i = 0; i < 4; ++i) {
        const std::string text = edit(i)->text().trimmed().toStdString();
        if (!mrs::isNumber(text)) {
            mrs::ui::ConversionError::show(this, "'" + edit(i)->text().toStdString() +
                                                     "' is not a valid floating point value");
            return;
        }
        typed[i] = mrs::toDouble(text);
    }
    const mrs::graphs::AxesValues input{typed[0], typed[1], typed[2], typed[3]};
    if (const auto refusal = mrs::graphs::axesRefusal(input)) {
        MNA_Memo->setPlainText(q(*refusal));
        for (int i = 0; i < 4; ++i) {
            steps_[static_cast<std::size_t>(i)] = mrs::graphs::axesStepAfterRefusal(value(i));
        }
        return;
    }
    exchange_ = input;
    accept();
}

}  // namespace mrs::graphsui
