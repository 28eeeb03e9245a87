#include "PaliTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct ProgramRun
{
    bool finished = false;
    bool stoppedCleanly = false;
    int exitCode = -1;
    QString out;
};

// Starts the program with the sandbox's log and runtime folder; returns once
// it ended, or once the log shows the awaited line (then it is stopped).
ProgramRun runProgram(const LogSandbox &box, const QStringList &args, const QString &awaited = QString(),
               const QMap<QString, QString> &extraEnv = {}, const QString &program = QStringLiteral(PALISADE_PROGRAM))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HMI_LOG"), box.logPath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral("run")));
    QDir().mkpath(box.path(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), box.path(QStringLiteral("tmp")));
    env.remove(QStringLiteral("HMI_PACK"));
    env.remove(QStringLiteral("HMI_PACK_SLOT"));
    env.remove(QStringLiteral("HMI_LOG_LEVEL"));
    for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    for (int i = 0; i < 300; ++i) {
        if (process.waitForFinished(100)) {
            run.finished = true;
            run.exitCode = process.exitCode();
            break;
        }
        if (!awaited.isEmpty() && box.logged(awaited))
            break;
    }
    if (!run.finished) {
        process.terminate();
        run.stoppedCleanly = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
        if (!run.stoppedCleanly) {
            process.kill();
            process.waitForFinished(10000);
        }
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

QString privateFolder(const LogSandbox &box)
{
    return box.path(QStringLiteral("run/QuorvantisHMI"));
}

QString binaryWithoutResources(const LogSandbox &box)
{
    const QString copy = box.path(QStringLiteral("bare-bin/palisade"));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    QFile::copy(QStringLiteral(PALISADE_PROGRAM), copy);
    return copy;
}

} // namespace

TEST(Program, BothDisplaysOffEndsBeforeAnyEngine)
{
    LogSandbox box;
    const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--no-net")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("both local and network disabled")));
    EXPECT_FALSE(box.logged(QStringLiteral("log file ")));
    EXPECT_FALSE(box.logged(QStringLiteral("pack ok")));
}

TEST(Program, HelpListsTheOptions)
{
    LogSandbox box;
    const ProgramRun run = runProgram(box, {QStringLiteral("--help")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    for (const char *text : {"HMI Runtime", "--pack <path>", "hmi-pack directory", "--sim",
                             "force fake-data SimProvider (no drivers)", "--offline",
                             "offline preview: skip ethernet/serial drivers; keep trying local SHM", "--no-local",
                             "disable local HDMI/window", "--no-net", "disable network display", "--debug-hud",
                             "show simulation HUD", "--fullscreen", "local fullscreen", "--transfer-port <port>",
                             "FILE_TR listen port", "display.network.bind", "HMI_TRANSFER_KEY"})
        EXPECT_TRUE(run.out.simplified().contains(QLatin1String(text))) << text;
}

TEST(Program, DefaultPackIsSeededIntoThePrivateFolderOnce)
{
    LogSandbox box;
    const ProgramRun first = runProgram(box, {QStringLiteral("--no-local")}, QStringLiteral("pack ok"));
    EXPECT_FALSE(first.finished) << first.out.toStdString();
    const QString zip = privateFolder(box) + QStringLiteral("/HMI");
    const QString seed = QFileInfo(QStringLiteral(PALISADE_PROGRAM)).absolutePath() + QStringLiteral("/res/golden");
    EXPECT_TRUE(box.logged(QStringLiteral("seeded sim pack %1 from %2").arg(zip, seed)));
    EXPECT_TRUE(box.logged(QStringLiteral("log file %1").arg(box.logPath())));
    EXPECT_TRUE(box.logged(QStringLiteral("pack=%1 local=0 net=1 offline=0 provider=auto").arg(zip)));
    EXPECT_TRUE(box.logged(QStringLiteral("pack ok screens=1 startup=main")));
    // Stopped by SIGTERM, the runtime tears down and removes the extracted pack.
    EXPECT_TRUE(first.stoppedCleanly);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(box.logged(QStringLiteral("runtime exit code=0")));
    EXPECT_TRUE(box.logged(QStringLiteral("extracted HMI zip %1").arg(zip)));
    EXPECT_TRUE(QDir(box.path(QStringLiteral("tmp"))).entryList({QStringLiteral("palisade-pack-*")}, QDir::Dirs).isEmpty());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(privateFolder(box)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A valid default zip is never refreshed.
    QFile::remove(box.logPath());
    const QByteArray bytes = readText(zip);
    const ProgramRun second = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--sim")}, QStringLiteral("pack ok"));
    EXPECT_FALSE(second.finished);
    EXPECT_FALSE(box.logged(QStringLiteral("seeded sim pack")));
    EXPECT_TRUE(box.logged(QStringLiteral("provider=sim")));
    EXPECT_EQ(readText(zip), bytes);
}

TEST(Program, MissingSeedFolderAndIdleSlot)
{
    LogSandbox box;
    const QString bare = binaryWithoutResources(box);
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);
    const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), slot},
                               QStringLiteral("no downloaded project, idle screen"),
                               {{QStringLiteral("HMI_PACK_SLOT"), QString()}}, bare);
    EXPECT_FALSE(run.finished) << run.out.toStdString();
    // The slot does not name the default pack, so no seeding is tried.
    EXPECT_FALSE(box.logged(QStringLiteral("sim pack seed skipped")));
    EXPECT_TRUE(box.logged(QStringLiteral("pack=(none) local=0 net=1")));
    EXPECT_FALSE(box.logged(QStringLiteral("no project package")));

    QFile::remove(box.logPath());
    const ProgramRun seedless = runProgram(box, {QStringLiteral("--no-local")}, QStringLiteral("pack path missing"), {}, bare);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("sim pack seed skipped (no res/golden; use IDE download)")));
}

TEST(Program, SlotTakesTheDefaultPack)
{
    LogSandbox box;
    runProgram(box, {QStringLiteral("--no-local")}, QStringLiteral("pack ok"));
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);
    QFile::remove(box.logPath());
    const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), slot},
                               QStringLiteral("pack ok"), {{QStringLiteral("HMI_PACK_SLOT"), QString()}});
    EXPECT_FALSE(run.finished) << run.out.toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("persisted project %1/HMI").arg(slot)));
    EXPECT_EQ(readText(slot + QStringLiteral("/HMI")), readText(privateFolder(box) + QStringLiteral("/HMI")));
}

TEST(Program, DeviceZipBesideIndexReadsNoRuntimeJsonAtStart)
{
    LogSandbox box;
    const QString dev = box.path(QStringLiteral("dev"));
    writePack(dev, {QStringLiteral("main")}, {QStringLiteral("runtime.json={\"display\":{\"network\":{\"enabled\":false}}}")});
    ASSERT_TRUE(writeZip(QDir(dev).filePath(QStringLiteral("HMI")),
                         {QStringLiteral("index.json={\"schemaVersion\":1}")}));

    const ProgramRun folder = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), dev});
    ASSERT_TRUE(folder.finished);
    EXPECT_EQ(folder.exitCode, 2);

    QFile::remove(box.logPath());
    const ProgramRun zip = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), dev + QStringLiteral("/HMI")},
                               QStringLiteral("pack ok"));
    EXPECT_FALSE(zip.finished) << zip.out.toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("local=0 net=1")));
}

TEST(Program, LogLevelFromTheEnvironment)
{
    LogSandbox box;
    const QString missing = box.path(QStringLiteral("missing"));
    runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), missing},
               QStringLiteral("pack path missing"), {{QStringLiteral("HMI_LOG_LEVEL"), QStringLiteral(" Error ")}});
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("pack path missing: %1").arg(missing)));
    EXPECT_FALSE(box.logged(QStringLiteral("[info]")));

    QFile::remove(box.logPath());
    runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), missing},
               QStringLiteral("pack path missing"), {{QStringLiteral("HMI_LOG_LEVEL"), QStringLiteral("warning")}});
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("log file %1").arg(box.logPath())));
}
