#include <QApplication>
#include <gtest/gtest.h>

#include "AsanTestOptions.h"
#include "PrivateUserFolders.h"
#include "UnansweredDialogWatch.h"

#include <memory>

// GUI and event-loop tests need an application object; every test program gets one.
int main(int argc, char **argv)
{
    // The user folders of the run lie in the build folder, not the temporary folder, because tests check
    // that user data never lands in the latter.
    const std::unique_ptr<QTemporaryDir> home = privateUserFolders(QStringLiteral(QUORVANTIS_TEST_HOMES));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the IDE does at start: a web view (the welcome page of a real main
    // window) needs shared contexts set before the application, and renders
    // in software without a display server.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    // A dialog a test missed fails that test with its text instead of running into ctest's time-out.
    const UnansweredDialogWatch dialogWatch(60000, [](const QString &dialog) {
        ADD_FAILURE() << "a dialog nobody answered was open for a minute: " << dialog.toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
