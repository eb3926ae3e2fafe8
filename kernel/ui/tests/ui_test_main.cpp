// The GUI tests run with an application object on the offscreen platform unless the
// environment names another.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "mrs/locale_guard.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::temp().filePath(QStringLiteral("mrs-ui-runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // The file dialogs keep their history in the configuration folder, which would otherwise
    // follow HOME into each test's folder after that folder is gone.
    const QString config = QDir::temp().filePath(QStringLiteral("mrs-ui-config"));
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    QApplication::setApplicationName(QStringLiteral("mrskernel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
