/*
 * Runs the built IDE as a child process and judges it by the marker texts in its output, its exit
 * code and the files it leaves; a few startup helpers are also called directly. startIde gives the
 * program folders of its own and collects output until the main window is reported, then endIde
 * terminates it and returns the rest. Tests join both parts before searching for messages that may
 * come at any time.
 */
#include <app/Global_Param.h>
#include <app/main/IdeStartup.h>
#include <online/link/PLCConnect.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QLibraryInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace {

// Starts the IDE offscreen with its own home, runtime and temporary
// folders; its output until the main window is shown.
QByteArray startIde(QProcess &ide, const QString &home, const QString &runtime, const QString &shared,
                    const QString &program, bool webSandboxOff = true)
{
    // Starts from the inherited environment so that the program still gets settings such as PATH;
    // the values below replace the user's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), shared);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // Chromium refuses to run as root with its sandbox on, so root gets the switch by default.
    // When false is passed the variable is removed, even if it was inherited.
    if (geteuid() == 0 && webSandboxOff)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    else if (!webSandboxOff)
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    ide.setProcessEnvironment(env);
    // Merged, because the markers are searched in one byte array, whichever stream they come on.
    ide.setProcessChannelMode(QProcess::MergedChannels);
    ide.start(program, QStringList());
    QByteArray output;
    if (!ide.waitForStarted(10000))
        return output;
    // At most 300 waits of 100 ms, about 30 seconds. The search covers all output so far, so a
    // marker split between two reads is still found.
    for (int i = 0; i < 300 && !output.contains("main window shown"); ++i) {
        ide.waitForReadyRead(100);
        // Read before the state is tested, so the last words of a program that ended early reach
        // the failure message.
        output += ide.readAll();
        if (ide.state() == QProcess::NotRunning)
            break;
    }
    return output;
}

// Ends the IDE as the desktop would and hands back the rest of its output.
QByteArray endIde(QProcess &ide)
{
    ::kill(static_cast<pid_t>(ide.processId()), SIGTERM);
    ide.waitForFinished(20000);
    return ide.readAll();
}

bool makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

TEST(IdeProgram, StartsOffscreenAndEndsCleanlyOnTermination)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString runtime = box.filePath(QStringLiteral("run"));
    const QString shared = box.filePath(QStringLiteral("tmp"));
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder to be accessible to its owner alone.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString privateEntry = runtime + QStringLiteral("/Quorvantis/subfun_clipboard/old.xml");
    // The same relative path lies under both folders: only the entry below the runtime folder may
    // be gone after the run.
    const QString sharedEntry = shared + QStringLiteral("/Quorvantis/subfun_clipboard/other.xml");
    ASSERT_TRUE(makeFile(privateEntry));
    ASSERT_TRUE(makeFile(sharedEntry));

    QProcess ide;
    QByteArray output = startIde(ide, box.path(), runtime, shared, QStringLiteral(QUORVANTIS_PROGRAM));
    ASSERT_TRUE(output.contains("main window shown")) << output.constData();
    EXPECT_TRUE(output.contains("IDE catalogue: Eng_EN")) << output.constData();
    EXPECT_FALSE(output.contains("Qt catalogue")) << output.constData();

    output += endIde(ide);
    ASSERT_EQ(ide.state(), QProcess::NotRunning);
    // A SIGTERM that the program did not handle would show as CrashExit, so this tells an orderly
    // quit from a kill.
    EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(ide.exitCode(), 0) << output.constData();

    EXPECT_FALSE(QFile::exists(privateEntry));
    EXPECT_TRUE(QFile::exists(sharedEntry)) << "nothing under the shared temporary folder is removed";
}

TEST(IdeProgram, StartsAsRootWithoutTheWebEngineSandboxSwitchedOff)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root meets the web engine's refusal";
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString runtime = box.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess ide;
    QByteArray output = startIde(ide, box.path(), runtime, box.filePath(QStringLiteral("tmp")),
                                 QStringLiteral(QUORVANTIS_PROGRAM), false);
    ASSERT_TRUE(output.contains("main window shown")) << output.constData();
    output += endIde(ide);
    EXPECT_EQ(ide.exitCode(), 0) << output.constData();
    // The search runs over the output of start and end together, so it does not matter when the
    // message is written.
    EXPECT_TRUE(output.contains("without its web view")) << output.constData();
}

TEST(IdeProgram, ExportsItsBuildIdentifier)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(QUORVANTIS_PROGRAM)});
    if (!nm.waitForStarted(5000))
        GTEST_SKIP() << "nm is not installed";
    ASSERT_TRUE(nm.waitForFinished(20000));
    // nm marks a global function in the code section with T. The plain name directly after it
    // needs C linkage, as a C++ name would be mangled.
    EXPECT_TRUE(nm.readAllStandardOutput().contains(" T ModuleGetVersion"));
}

TEST(IdeProgram, CatalogueTagsAndClipboardFolder)
{
    EXPECT_EQ(ideCatalogueTag(0), QStringLiteral("Eng_EN"));
    EXPECT_EQ(ideCatalogueTag(1), QStringLiteral("zh_CN"));
    EXPECT_EQ(ideCatalogueTag(2), QStringLiteral("zh_CN"));
    EXPECT_FALSE(subfunClipboardFolder().startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_TRUE(subfunClipboardFolder().endsWith(QStringLiteral("/Quorvantis/subfun_clipboard")));
}

TEST(IdeProgram, LinkScramblerKeyComesFromTheSettings)
{
    QTemporaryDir box;
    Global_Param params;
    params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    const QByteArray builtIn = PLCConnect::defaultScramblerKey();
    EXPECT_EQ(params.value(QStringLiteral("LINK_SCRAMBLER_KEY")).toString().toLatin1(), builtIn)
        << "the setting starts with the built-in key";
    EXPECT_TRUE(applyLinkScramblerKey(params));

    // The key with the tab is as long as the accepted one, eight characters, so its length is not
    // the reason for the refusal.
    const struct
    {
        const char *key;
        bool taken;
    } cases[] = {{"Site42Ky", true}, {"short", false}, {"", false}, {"Tab\tKey8", false}};
    for (const auto &c : cases) {
        (void)params.setValue(QStringLiteral("LINK_SCRAMBLER_KEY"), QString::fromLatin1(c.key));
        // Read anew for each case, as an accepted key stays in force: the refused ones must leave
        // the first case's key in place.
        const QByteArray before = PLCConnect::defaultScramblerKey();
        EXPECT_EQ(applyLinkScramblerKey(params), c.taken) << c.key;
        EXPECT_EQ(PLCConnect::defaultScramblerKey(), c.taken ? QByteArray(c.key) : before) << c.key;
    }
    // The key belongs to the whole process, so later tests need the built-in one back.
    ASSERT_TRUE(PLCConnect::setDefaultScramblerKey(builtIn));
}

// The program reads its settings beside itself: each case runs a copy of it.
TEST(IdeProgram, LanguageSettingChoosesTheCatalogues)
{
    const struct
    {
        int language;
        const char *ide;
        bool qt;
    } cases[] = {{1, "zh_CN", true}, {2, "zh_CN", false}};
    for (const auto &c : cases) {
        QTemporaryDir box;
        ASSERT_TRUE(box.isValid());
        const QString program = box.filePath(QStringLiteral("bin/Quorvantis"));
        ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("bin"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANTIS_PROGRAM), program));
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        Global_Param settings(box.filePath(QStringLiteral("bin/setting/global_params.xml")));
        ASSERT_TRUE(settings.setValue(QStringLiteral("LANGUAGE"), c.language).ok());
        const QString runtime = box.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess ide;
        QByteArray output = startIde(ide, box.path(), runtime, box.filePath(QStringLiteral("tmp")), program);
        ASSERT_TRUE(output.contains("main window shown")) << c.language << output.constData();
        output += endIde(ide);
        EXPECT_TRUE(output.contains(QByteArray("IDE catalogue: ") + c.ide)) << c.language << output.constData();
        const bool qtCatalogue = output.contains("Qt catalogue: zh_CN");
        // Skips just the case where Qt's catalogue is expected, was not loaded and its file is not
        // installed. With the file present, a missing catalogue still fails below, and language 2
        // is checked everywhere.
        if (c.qt && !qtCatalogue && !QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) +
                                                    QStringLiteral("/qtbase_zh_CN.qm")))
            continue;  // Qt's own catalogues are not installed here
        EXPECT_EQ(qtCatalogue, c.qt) << c.language << output.constData();
    }
}
