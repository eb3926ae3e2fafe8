/*
 * Runs a file dialog for opening or saving and returns the choice as a path with a filter index
 * counted from 1. Both entry points go through run and differ in the saving flag and the default
 * suffix. Filters arrive as description and pattern fields separated by '|'; qtFilter turns them
 * into a ';;' list, which run splits again for the dialog.
 */
#include "mrs/ui/file_dialog.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

namespace mrs::ui {
namespace {

FileChoice run(QWidget* parent, const QString& caption, const std::string& filter,
               const std::string& folder, bool saving, const QString& defaultSuffix) {
    QFileDialog dialog(parent, caption, QString::fromStdString(folder));
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog accepts an existing file without asking, so a caller of save gets its path with
    // no sign that it would be overwritten.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = FileDialog::qtFilter(filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
    choice.accepted = true;
    choice.path = dialog.selectedFiles().front().toStdString();
    // The index counts the entries qtFilter kept. A name that is not in the list gives -1 + 1 = 0,
    // which the next line raises to 1.
    choice.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (choice.filterIndex < 1) choice.filterIndex = 1;
    return choice;
}

}  // namespace

QString FileDialog::qtFilter(const std::string& filter) {
    const QStringList fields = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Fields are taken in pairs; a last description without a partner gets an empty pattern list.
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        QString description = fields[i].trimmed();
        QStringList patternList =
            i + 1 < fields.size() ? fields[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                        .replaceInStrings(QStringLiteral(" "), QString())
                                  : QStringList();
        // "*.*" means every file where names always have an extension; here it would hide the
        // files without a dot, so it becomes "*".
        patternList.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")), QStringLiteral("*"));
        const QString patterns = patternList.join(QLatin1Char(' '));
        // Patterns repeated in the description are cut off first: "Text (*.txt)|*.txt" gives "Text
        // (*.txt)" rather than "Text (*.txt) (*.txt)".
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0) description = description.left(open).trimmed();
        }
        // A trailing '|' leaves an empty pair, which must not become a filter entry.
        if (description.isEmpty() && patterns.isEmpty()) continue;
        out << (patterns.isEmpty() ? description
                                   : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

FileChoice FileDialog::save(QWidget* parent, const QString& caption, const std::string& filter,
                            const std::string& folder, const QString& defaultSuffix) {
    return run(parent, caption, filter, folder, true, defaultSuffix);
}

FileChoice FileDialog::open(QWidget* parent, const QString& caption, const std::string& filter,
                            const std::string& folder) {
    return run(parent, caption, filter, folder, false, {});
}

}  // namespace mrs::ui
