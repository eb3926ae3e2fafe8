#include "mrs/hydconvui/message_windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/text_format.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/button_row.h"
#include "mrs/ui/window_place.h"

namespace mrs::hyd::ui {
namespace {

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    mrs::ui::fitWidth(b, {b->text()}, 75);
    return b;
}

QLineEdit* readOnlyText(const QString& text, const char* name, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    mrs::ui::fitWidth(e, {text}, 260);
    e->setMaximumWidth(std::max(e->minimumWidth(), 900));
    e->setCursorPosition(0);
    return e;
}

}  // namespace

TFHydError::TFHydError(QWidget* parent, const QString& text) : QDialog(parent) {
    setObjectName(QStringLiteral("TFHydError"));
    setWindowTitle(QStringLiteral("Error"));
    setModal(true);
    LMessage = new QLabel(text, this);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setAlignment(Qt::AlignCenter);
    LMessage->setMinimumWidth(mrs::ui::scaledPx(this, 240));
    BOK = button("OK", "BOK", this);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMessage);
    layout->addLayout(mrs::ui::centredRow({BOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

void TFHydError::showMessage(QWidget* parent, const std::string& text) {
    if (mrs::ui::ConversionError::isConversionMessage(text)) {
        mrs::ui::ConversionError::show(parent, text);
        return;
    }
    TFHydError window(parent, QString::fromStdString(text));
    window.exec();
}

TFHydOpenFile::TFHydOpenFile(QWidget* parent, const QString& path)
    : MessageWindow(parent, QStringLiteral("Could not Open File"), path, QStringLiteral("EFileName")) {
    setObjectName(QStringLiteral("TFHydOpenFile"));
}

void TFHydOpenFile::showPath(QWidget* parent, const std::string& path, const std::string& detail) {
    TFHydOpenFile window(parent, QString::fromStdString(path));
    if (!detail.empty()) window.EMessage->setToolTip(QString::fromStdString(detail));
    window.exec();
}

TFHydWarning::TFHydWarning(QWidget* parent, const QString& text) : QDialog(parent) {
    setObjectName(QStringLiteral("TFHydWarning"));
    setWindowTitle(QStringLiteral("Warning"));
    setModal(true);
    EMessage = readOnlyText(text, "EMessage", this);
    BOK = button("OK", "BOK", this);
    BCancel = button("Cancel", "BCancel", this);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, [this] {
        cancelled_ = false;
        accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EMessage);
    layout->addLayout(mrs::ui::centredRow({BOK, BCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

bool TFHydWarning::ask(QWidget* parent, const std::string& text, const std::string& detail) {
    TFHydWarning window(parent, QString::fromStdString(text));
    if (!detail.empty()) window.EMessage->setToolTip(QString::fromStdString(detail));
    window.exec();
    return !window.cancelled();
}

TFAddNoise::TFAddNoise(QWidget* parent, double amplitudeNv) : QDialog(parent), amplitude_(amplitudeNv) {
    setObjectName(QStringLiteral("TFAddNoise"));
    setWindowTitle(QStringLiteral("Add Noise"));
    setModal(true);
    ENoise = new QLineEdit(QString::fromStdString(formatFloat(amplitudeNv, "0.0")), this);
    ENoise->setObjectName(QStringLiteral("ENoise"));
    ENoise->setToolTip(QStringLiteral("Amplitude of a random noise"));
    ENoise->setAlignment(Qt::AlignRight);
    mrs::ui::fitWidth(ENoise, {QStringLiteral("00000.00")}, 80);
    BOK = button("OK", "BOK", this);
    BCancel = button("Cancel", "BCancel", this);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &TFAddNoise::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* field = new QHBoxLayout;
    field->addStretch();
    field->addWidget(ENoise);
    field->addWidget(new QLabel(QStringLiteral("nV"), this));
    field->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(mrs::ui::centredRow({BOK, BCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

void TFAddNoise::BOKClick() {
    const std::string text = ENoise->text().toStdString();
    const std::optional<double> value = editTextToFloat(text);
    if (!value) {
        mrs::ui::ConversionError::show(this, notAValidFloatMessage(text));
        return;
    }
    amplitude_ = *value;
    accept();
}

}  // namespace mrs::hyd::ui
