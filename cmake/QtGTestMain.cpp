#include <QApplication>
#include <gtest/gtest.h>

// GUI and event-loop tests need an application object; every test program gets one.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the IDE does at start: a web view (the welcome page of a real main
    // window) needs shared contexts set before the application, and renders
    // in software without a display server.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
