#include <app/Global_Param.h>
#include <app/main/IdeStartup.h>
#include <online/link/PLCConnect.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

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
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString privateEntry = runtime + QStringLiteral("/Quorvantis/subfun_clipboard/old.xml");
    const QString sharedEntry = shared + QStringLiteral("/Quorvantis/subfun_clipboard/other.xml");
    ASSERT_TRUE(makeFile(privateEntry));
    ASSERT_TRUE(makeFile(sharedEntry));

    QProcess ide;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), shared);
    env.insert(QStringLiteral("HOME"), box.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    ide.setProcessEnvironment(env);
    ide.setProcessChannelMode(QProcess::MergedChannels);
    ide.start(QStringLiteral(QUORVANTIS_PROGRAM), QStringList());
    ASSERT_TRUE(ide.waitForStarted(10000));

    QByteArray output;
    for (int i = 0; i < 200 && !output.contains("main window shown"); ++i) {
        ide.waitForReadyRead(100);
        output += ide.readAll();
        if (ide.state() == QProcess::NotRunning)
            break;
    }
    ASSERT_TRUE(output.contains("main window shown")) << output.constData();
    EXPECT_TRUE(output.contains("IDE catalogue: Eng_EN")) << output.constData();
    EXPECT_FALSE(output.contains("Qt catalogue")) << output.constData();

    ::kill(static_cast<pid_t>(ide.processId()), SIGTERM);
    ASSERT_TRUE(ide.waitForFinished(20000));
    output += ide.readAll();
    EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(ide.exitCode(), 0) << output.constData();

    EXPECT_FALSE(QFile::exists(privateEntry));
    EXPECT_TRUE(QFile::exists(sharedEntry)) << "nothing under the shared temporary folder is removed";
}

TEST(IdeProgram, ExportsItsBuildIdentifier)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(QUORVANTIS_PROGRAM)});
    if (!nm.waitForStarted(5000))
        GTEST_SKIP() << "nm is not installed";
    ASSERT_TRUE(nm.waitForFinished(20000));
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

    const struct
    {
        const char *key;
        bool taken;
    } cases[] = {{"Site42Ky", true}, {"short", false}, {"", false}, {"Tab\tKey8", false}};
    for (const auto &c : cases) {
        (void)params.setValue(QStringLiteral("LINK_SCRAMBLER_KEY"), QString::fromLatin1(c.key));
        const QByteArray before = PLCConnect::defaultScramblerKey();
        EXPECT_EQ(applyLinkScramblerKey(params), c.taken) << c.key;
        EXPECT_EQ(PLCConnect::defaultScramblerKey(), c.taken ? QByteArray(c.key) : before) << c.key;
    }
    ASSERT_TRUE(PLCConnect::setDefaultScramblerKey(builtIn));
}
