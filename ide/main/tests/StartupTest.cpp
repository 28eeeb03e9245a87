/*
 * Runs the built IDE as a child process in throwaway folders and judges it by its printed output,
 * its exit and the files it leaves behind. Tests that launch it directly first lay out a temporary
 * folder, then call startIde, which collects output until the main window is reported, and then
 * endIde, which sends SIGTERM and returns the rest; the two pieces joined are the whole log. The
 * simulator test drives both programs from a shell script in its own network namespace instead.
 * The remaining tests start no IDE: they read the program's symbols, or call its functions inside
 * the test process, where changed process-wide state has to be put back.
 */
#include <app/Global_Param.h>
#include <main/IdeStartup.h>
#include <online/link/PLCConnect.h>
#include <project/ProgramBlockClipboard.h>

#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Starts the IDE offscreen with its own home, runtime and temporary
// folders; its output until the main window is shown.
QByteArray startIde(QProcess &ide, const QString &home, const QString &runtime, const QString &shared,
                    const QString &program, bool webSandboxOff = true)
{
    // The child inherits the caller's environment, and the entries below override what would lead
    // it to the real user's folders, display or language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), shared);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // There are three outcomes. Root with the default argument gets the variable set; a caller
    // passing false has any inherited value removed, so the IDE meets root without it; an ordinary
    // user with the default argument keeps whatever the environment already held.
    if (geteuid() == 0 && webSandboxOff)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    else if (!webSandboxOff)
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    ide.setProcessEnvironment(env);
    // With both channels merged into one stream, a single readAll sees everything, and the
    // positions of two messages in the output can be compared.
    ide.setProcessChannelMode(QProcess::MergedChannels);
    ide.start(program, QStringList());
    QByteArray output;
    // A program that cannot be started yields an empty output, so the caller's check for the main
    // window message fails.
    if (!ide.waitForStarted(10000))
        return output;
    // The loop runs at most 300 rounds of up to 100 ms, about 30 seconds for a silent program. A
    // round ends early when output arrives, so a talkative one uses its rounds up faster. The
    // search covers the accumulated output, so a message split over two reads is still found.
    for (int i = 0; i < 300 && !output.contains("main window shown"); ++i) {
        ide.waitForReadyRead(100);
        output += ide.readAll();
        // The state is looked at after reading, so what a program printed just before it died is
        // still in the output shown with the failure.
        if (ide.state() == QProcess::NotRunning)
            break;
    }
    return output;
}

// Ends the IDE as the desktop would and hands back the rest of its output.
QByteArray endIde(QProcess &ide)
{
    ::kill(static_cast<pid_t>(ide.processId()), SIGTERM);
    // The wait comes before the read so that messages printed during shutdown are included. Its
    // result is not reported: after 20 seconds the process may still be running, and a caller that
    // depends on the exit has to look at the state or the exit code itself.
    ide.waitForFinished(20000);
    return ide.readAll();
}

// Creates the missing parent folders and then a file of one byte, emptying a file that already
// exists. The result is false when the file cannot be opened or the byte is not taken.
bool makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

TEST(IdeProgram, StartsOffscreenAndEndsCleanlyOnTermination)
{
    // Declared before the process, so it is destroyed after it: even when an assertion leaves the
    // test early, QProcess ends the child before the folder is removed.
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString runtime = box.filePath(QStringLiteral("run"));
    const QString shared = box.filePath(QStringLiteral("tmp"));
    QDir().mkpath(runtime);
    // Mode 0700 is what the XDG base directory specification demands of a runtime folder.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The same relative path is planted under both roots. Only the entry in the runtime folder may
    // be gone at the end, which shows which of the two the IDE treats as its own.
    const QString privateEntry = runtime + QStringLiteral("/Quorvantis/subfun_clipboard/old.xml");
    const QString sharedEntry = shared + QStringLiteral("/Quorvantis/subfun_clipboard/other.xml");
    ASSERT_TRUE(makeFile(privateEntry));
    ASSERT_TRUE(makeFile(sharedEntry));

    QProcess ide;
    QByteArray output = startIde(ide, box.path(), runtime, shared, QStringLiteral(QUORVANTIS_PROGRAM));
    ASSERT_TRUE(output.contains("main window shown")) << output.constData();
    EXPECT_TRUE(output.contains("IDE catalogue: Eng_EN")) << output.constData();
    EXPECT_FALSE(output.contains("Qt catalogue")) << output.constData();
    // indexOf gives -1 for a missing message, and -1 would pass the "comes before" comparison
    // below, so presence is checked separately.
    const int plugins = output.indexOf("fieldbus plug-ins loaded:");
    EXPECT_GE(plugins, 0) << output.constData();
    EXPECT_LT(plugins, output.indexOf("main window shown")) << "plug-ins load before the main window";

    output += endIde(ide);
    EXPECT_TRUE(output.contains("fieldbus plug-ins unloaded")) << output.constData();
    // Exit status and code mean something only once the process has ended, hence the hard stop
    // here.
    ASSERT_EQ(ide.state(), QProcess::NotRunning);
    // QProcess reports death by an unhandled signal as a crash, so a normal exit with code 0 shows
    // that the IDE caught SIGTERM and shut down by itself.
    EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(ide.exitCode(), 0) << output.constData();

    EXPECT_FALSE(QFile::exists(privateEntry));
    EXPECT_TRUE(QFile::exists(sharedEntry)) << "nothing under the shared temporary folder is removed";
}

// The build's program folder is laid out as an installation: the IDE started from it loads every
// fieldbus plug-in of its plug-in folder, and the PLC node offers the EtherNet/IP master.
// The private copies of saves live in the runtime folder, else the temporary one; those no running process
// holds (a killed IDE's, an earlier IDE's that held none) go at the next start with their marks, those a running
// IDE holds (one in another PID namespace too, whatever its id names here) and other folders stay.
TEST(IdeProgram, StartSweepsTheCopiesOfSavesAKilledIdeLeft)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString runtime = box.filePath(QStringLiteral("run"));
    const QString shared = box.filePath(QStringLiteral("tmp"));
    // The id of this test process, which is certainly running during the test. Names carrying it
    // appear among both the swept and the held copies, and so does the id 1, so a sweep that
    // judged by the id in the name would fail either way.
    const QString live = QString::number(QCoreApplication::applicationPid());
    const QStringList swept = {runtime + "/qv-saving-" + live + "-aB3dE9/PRJ/Project.xml",
                               runtime + "/qv-snapshot-1-Zz81Qa/PLC_0/Main.xml",
                               runtime + "/qv-saving-xY12ab/PRJ/Project.xml", // an earlier IDE's, without a mark
                               shared + "/qv-saving-" + live + "-Qw12Er/PRJ/Project.xml"};
    const QStringList held = {runtime + "/qv-saving-1-Ab12Cd/PRJ/Project.xml", runtime + "/qv-snapshot-" + live + "-Cd34Ef/PRJ/Project.xml"};
    // Two near misses join the held copies: a folder with the qv- prefix but another word after
    // it, and a plain file whose name merely begins like a copy's.
    const QStringList kept = held + QStringList{runtime + "/qv-notes/a.txt", shared + "/qv-saving-report.txt"};
    // The last mark has no folder beside it, so marks left alone must be swept too. The copy named
    // without an id has no mark in this list.
    const QStringList marksSwept = {runtime + "/qv-saving-" + live + "-aB3dE9.qv-live", runtime + "/qv-snapshot-1-Zz81Qa.qv-live",
                                    shared + "/qv-saving-" + live + "-Qw12Er.qv-live", runtime + "/qv-saving-1-gone99.qv-live"};
    for (const QString &file : swept + kept + marksSwept)
        ASSERT_TRUE(makeFile(file)) << file.toStdString();
    // What a running save holds: the lock on its copy's mark, which this process takes.
    std::vector<int> locks;
    for (const QString &file : held) {
        // The mark lies beside the copy's top folder, not inside it. For
        // "run/qv-saving-1-Ab12Cd/PRJ/Project.xml", path() drops the file name, section() drops
        // "PRJ", and the suffix gives "run/qv-saving-1-Ab12Cd.qv-live". This relies on held files
        // lying exactly one folder deep in their copy.
        const QString mark = QFileInfo(file).path().section(QLatin1Char('/'), 0, -2) + QStringLiteral(".qv-live");
        ASSERT_TRUE(makeFile(mark));
        // An flock belongs to the open file description, which a child would share through an
        // inherited descriptor. Close-on-exec keeps the IDE started below from holding these locks
        // itself.
        const int descriptor = ::open(QFile::encodeName(mark).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(descriptor, 0) << mark.toStdString();
        ASSERT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
        // The descriptor has to stay open, since closing it gives the lock up.
        locks.push_back(descriptor);
    }
    // The permissions are set only now because makeFile has created the folder along the way, with
    // default ones.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess ide;
    QByteArray output = startIde(ide, box.path(), runtime, shared, QStringLiteral(QUORVANTIS_PROGRAM));
    ASSERT_TRUE(output.contains("main window shown")) << output.constData();
    output += endIde(ide);
    // The locks are released only after the IDE has ended, so they are held during its whole run.
    for (const int descriptor : locks)
        ::close(descriptor);
    for (const QString &file : swept)
        EXPECT_FALSE(QDir(QFileInfo(file).path()).exists()) << file.toStdString();
    for (const QString &file : marksSwept)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString &file : kept)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// Takes the number of libraries in the program's plug-in folder as the expected count, so a new
// plug-in needs no change here.
TEST(IdeProgram, LoadsEveryFieldbusPlugInOfItsProgramFolder)
{
    const QDir folder(QFileInfo(QStringLiteral(QUORVANTIS_PROGRAM)).absolutePath() +
                      QStringLiteral("/plugins/Fieldbusplugins"));
    const QStringList libraries = folder.entryList({QStringLiteral("*.so")}, QDir::Files);
    // A known library and two data paths are required first; otherwise an empty folder would let a
    // count of zero match.
    ASSERT_TRUE(libraries.contains(QStringLiteral("libferrule.so"))) << qPrintable(folder.path());
    ASSERT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("../EtherNetIP_EDS"))));
    ASSERT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("../Tessor_Data/ModuleParameter/Devicestype.xml"))));

    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString runtime = box.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess ide;
    QByteArray output = startIde(ide, box.path(), runtime, box.filePath(QStringLiteral("tmp")),
                                 QStringLiteral(QUORVANTIS_PROGRAM));
    ASSERT_TRUE(output.contains("main window shown")) << output.constData();
    output += endIde(ide);
    EXPECT_TRUE(output.contains(QByteArray("fieldbus plug-ins loaded: ") + QByteArray::number(libraries.size())))
        << output.constData();
    EXPECT_TRUE(output.contains("fieldbus plug-in: EthernetIP_Master offers Add EthernetIP Master")) << output.constData();
    // Any message carrying this tag fails the test, even when the count is right.
    EXPECT_FALSE(output.contains("[FieldbusPlugin]")) << output.constData();
}

// Passes false to startIde, so the sandbox variable is absent even if the caller's environment
// sets it. The IDE must then still show its window, say that it goes without the web view, and
// exit with 0.
TEST(IdeProgram, StartsAsRootWithoutTheWebEngineSandboxSwitchedOff)
{
    if (geteuid() != 0)
        QUORVANTIS_MISSING_PEER("only root meets the web engine's refusal");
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
    EXPECT_TRUE(output.contains("without its web view")) << output.constData();
}

// The simulator and the IDE meet on the simulator's fixed control port. The
// test runs both in a network namespace of their own (loopback only), so the
// port is the test's alone however many tests run beside it.
TEST(IdeProgram, EndingTheIdeShutsTheSimulatorDown)
{
    // The tools are looked for before the probe, so a missing tool is reported as such and not as
    // a refused namespace.
    for (const char *tool : {"unshare", "ip"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QUORVANTIS_MISSING_PEER(tool << " is not installed (util-linux, iproute2)");
    }
    // The probe does in small what the script needs: it creates a network namespace and brings its
    // loopback up. The namespace vanishes with the probe.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("ip"), QStringLiteral("link"),
                                            QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
    // The tools are there; a machine that refuses a user a network namespace cannot run the test.
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QUORVANTIS_MISSING_PEER("no private network namespace for this user: " << probe.readAllStandardError().toStdString());

    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString runtime = box.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(box.filePath(QStringLiteral("tmp")));
    // Every wait is a bounded poll of a condition: the listening socket, the
    // IDE's "main window shown", the simulator's exit.
    const QByteArray script = R"(
ip link set lo up || exit 70
"$SIM" --server --control-port 47890 > "$BOX/sim.log" 2>&1 &
sim=$!
i=0
until cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | grep -Eq ':BB12 [0-9A-F]+:0000 0A'; do
    i=$((i+1)); kill -0 $sim 2>/dev/null || exit 71
    [ $i -lt 1200 ] || { kill $sim; exit 72; }
    sleep 0.1
done
"$IDE" > "$BOX/ide.log" 2>&1 &
ide=$!
i=0
until grep -q 'main window shown' "$BOX/ide.log"; do
    i=$((i+1)); kill -0 $ide 2>/dev/null || { kill $sim; exit 73; }
    [ $i -lt 1200 ] || { kill $ide $sim; exit 74; }
    sleep 0.1
done
kill -TERM $ide
wait $ide
echo "ide exit $?"
i=0
while kill -0 $sim 2>/dev/null; do
    i=$((i+1)); [ $i -lt 600 ] || { kill -9 $sim; exit 75; }
    sleep 0.1
done
wait $sim
echo "sim exit $?"
)";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), box.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("HOME"), box.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // The paths reach the script as variables that it expands within quotes, so spaces in them do
    // no harm.
    env.insert(QStringLiteral("SIM"), QStringLiteral(QUORVANTIS_SIM_PROGRAM));
    env.insert(QStringLiteral("IDE"), QStringLiteral(QUORVANTIS_PROGRAM));
    env.insert(QStringLiteral("BOX"), box.path());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                                          QString::fromUtf8(script)});
    ASSERT_TRUE(run.waitForFinished(300000));
    const QByteArray output = run.readAll();
    // A log that was never created reads as empty, for example when the script stops before
    // starting the IDE; the checks below then fail with what there is.
    const auto log = [&box](const char *name) {
        QFile file(box.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray all = output + "\n--- ide\n" + log("ide.log") + "\n--- sim\n" + log("sim.log");
    EXPECT_EQ(run.exitCode(), 0) << all.constData();
    // The script finishes with an echo, so its own code is 0 even when one of the programs ended
    // badly. The codes of the two programs are therefore checked in the printed lines.
    EXPECT_TRUE(output.contains("ide exit 0")) << all.constData();
    EXPECT_TRUE(output.contains("sim exit 0")) << all.constData();
    // Both ends of the message are checked, since an exit code of 0 alone would not show why the
    // simulator stopped.
    EXPECT_TRUE(log("sim.log").contains("SHUTDOWN received")) << all.constData();
    EXPECT_TRUE(log("ide.log").contains("SHUTDOWN sent to QuorvantisSIM")) << all.constData();
}

// Looks at the dynamic symbol table without running the program. In nm's output, T marks a global
// symbol defined in the code section, so the name has to be exported and not merely referenced.
TEST(IdeProgram, ExportsItsBuildIdentifier)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(QUORVANTIS_PROGRAM)});
    if (!nm.waitForStarted(5000))
        QUORVANTIS_MISSING_PEER("nm is not installed");
    ASSERT_TRUE(nm.waitForFinished(20000));
    EXPECT_TRUE(nm.readAllStandardOutput().contains(" T ModuleGetVersion"));
}

TEST(IdeProgram, CatalogueTagsAndClipboardFolder)
{
    // Settings 1 and 2 share one IDE catalogue; they differ in whether Qt's own catalogue is
    // loaded too, which LanguageSettingChoosesTheCatalogues covers.
    EXPECT_EQ(ideCatalogueTag(0), QStringLiteral("Eng_EN"));
    EXPECT_EQ(ideCatalogueTag(1), QStringLiteral("zh_CN"));
    EXPECT_EQ(ideCatalogueTag(2), QStringLiteral("zh_CN"));
    // In the user's own folders, never the shared temporary folder (the test's home may lie in the latter).
    EXPECT_TRUE(programBlockClipboardFolder().startsWith(QDir::homePath() + QLatin1Char('/')));
    EXPECT_TRUE(programBlockClipboardFolder().endsWith(QStringLiteral("/Quorvantis/subfun_clipboard")));
}

// The scrambler key is shared by the whole process, so this test remembers it first and restores
// it last. The loop uses only EXPECT checks, which do not leave the test, so a wrong case does not
// skip the restoring.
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
        // Whether the key is accepted. The first has eight printable characters; the last also has
        // eight, but one is a tab, so the right length alone is not enough.
        bool taken;
    } cases[] = {{"Site42Ky", true}, {"short", false}, {"", false}, {"Tab\tKey8", false}};
    for (const auto &c : cases) {
        (void)params.setValue(QStringLiteral("LINK_SCRAMBLER_KEY"), QString::fromLatin1(c.key));
        // Read anew in each round, because the accepted first case changes the key: the refused
        // ones after it must leave that key in force, not the built-in one.
        const QByteArray before = PLCConnect::defaultScramblerKey();
        EXPECT_EQ(applyLinkScramblerKey(params), c.taken) << c.key;
        EXPECT_EQ(PLCConnect::defaultScramblerKey(), c.taken ? QByteArray(c.key) : before) << c.key;
    }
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
        // A fresh folder for each case, so the user settings written in one run cannot decide the
        // language of the next.
        QTemporaryDir box;
        ASSERT_TRUE(box.isValid());
        const QString program = box.filePath(QStringLiteral("bin/Quorvantis"));
        ASSERT_TRUE(QDir().mkpath(box.filePath(QStringLiteral("bin"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANTIS_PROGRAM), program));
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString installed = box.filePath(QStringLiteral("bin/setting/global_params.xml"));
        Global_Param settings(installed);
        // The value has to be in the file by the time this returns, since the file is opened right
        // below and then read by the IDE.
        ASSERT_TRUE(settings.setValue(QStringLiteral("LANGUAGE"), c.language).ok());
        QFile installedFile(installed);
        ASSERT_TRUE(installedFile.open(QIODevice::ReadOnly));
        // Kept for the comparison after the run, which shows that the IDE left the file in the
        // program folder unchanged.
        const QByteArray installedBytes = installedFile.readAll();
        installedFile.close();
        const QString runtime = box.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess ide;
        QByteArray output = startIde(ide, box.path(), runtime, box.filePath(QStringLiteral("tmp")), program);
        ASSERT_TRUE(output.contains("main window shown")) << c.language << output.constData();
        output += endIde(ide);
        EXPECT_TRUE(output.contains(QByteArray("IDE catalogue: ") + c.ide)) << c.language << output.constData();
        // The program folder's file gave the defaults; the user's own file lies in the user's configuration.
        ASSERT_TRUE(installedFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(installedFile.readAll(), installedBytes);
        installedFile.close();
        // startIde points XDG_CONFIG_HOME at ".config" under the home folder, here the box, so the
        // user's own settings are expected there. Finding the case's language in them shows that
        // the installed value was carried over.
        Global_Param own(box.filePath(QStringLiteral(".config/Tessor/Quorvantis/global_params.xml")));
        EXPECT_TRUE(own.load().ok());
        EXPECT_EQ(own.value(QStringLiteral("LANGUAGE")).toInt(), c.language);
        const bool qtCatalogue = output.contains("Qt catalogue: zh_CN");
        // A missing message is excused only if the case expects Qt's catalogue and Qt's
        // translation folder lacks the file. Language 2 never takes this way out: its run must not
        // mention the catalogue at all.
        if (c.qt && !qtCatalogue && !QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) +
                                                    QStringLiteral("/qtbase_zh_CN.qm")))
            continue;  // Qt's own catalogues are not installed here
        EXPECT_EQ(qtCatalogue, c.qt) << c.language << output.constData();
    }
}
