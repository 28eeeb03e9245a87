#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "UnansweredDialogWatch.h"

#include <memory>

#ifdef QUORVANTIS_ASAN_SUPPRESSIONS
// In the AddressSanitizer build: a global defined in two modules of a test program is a fault whatever
// its size, two classes of one name among them, but for the data-model objects the file names. The
// options are the runtime's defaults, so they hold for the test listing too; ASAN_OPTIONS overrides them.
extern "C" const char *__asan_default_options()
{
    return "detect_odr_violation=2:suppressions=" QUORVANTIS_ASAN_SUPPRESSIONS;
}
#endif

namespace {

// Every test program runs with a HOME and XDG folders of its own, so that no test reads or writes the
// user's settings, chats and caches and no earlier run's settings reach a later test. The programs a test
// starts inherit them; a test program started by another test keeps its parent's folders. They lie in the
// build folder, not the temporary folder, because tests check that user data never lands in the latter.
std::unique_ptr<QTemporaryDir> privateUserFolders()
{
    if (!qEnvironmentVariableIsEmpty("QUORVANTIS_TEST_HOME"))
        return nullptr;
    const QString homes = QStringLiteral(QUORVANTIS_TEST_HOMES);
    QDir().mkpath(homes);
    auto home = std::make_unique<QTemporaryDir>(homes + QStringLiteral("/home-XXXXXX"));
    if (!home->isValid())
        return nullptr;
    const QString root = home->path();
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {{"XDG_CONFIG_HOME", ".config"},
                   {"XDG_DATA_HOME", ".local/share"},
                   {"XDG_STATE_HOME", ".local/state"},
                   {"XDG_CACHE_HOME", ".cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &f : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("QUORVANTIS_TEST_HOME", QFile::encodeName(root));
    return home;
}

} // namespace

// GUI and event-loop tests need an application object; every test program gets one.
int main(int argc, char **argv)
{
    const std::unique_ptr<QTemporaryDir> home = privateUserFolders();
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
