// The GUI tests run with an application object on the offscreen platform unless the
// environment names another.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "mrs/locale_guard.h"
#include "mrs/ui/application_names.h"

#ifndef MRS_UI_TEST_APPLICATION
#define MRS_UI_TEST_APPLICATION "mrs-ui-tests"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::temp().filePath(QStringLiteral("mrs-ui-runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // The file dialogs keep their history in the configuration folder, which would otherwise
    // follow HOME into each test's folder after that folder is gone. One folder per process:
    // tests run side by side must not share (and race on) one settings file.
    const QString config = QDir::temp().filePath(
        QStringLiteral("mrs-ui-config-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    int status = 0;
    {
        QApplication app(argc, argv);
        mrs::useCNumericLocale();
        mrs::ui::nameApplication(QStringLiteral(MRS_UI_TEST_APPLICATION));
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    QDir(config).removeRecursively();
    return status;
}
