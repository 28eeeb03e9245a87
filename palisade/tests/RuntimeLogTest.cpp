/*
 * Writes lines through the runtime's logging functions and reads back the file, its rotated ".1"
 * neighbour and standard output to check format, rotation and whole lines. The log's path comes
 * from HMI_LOG, which LogSandbox or the test itself sets before the first line. The path, the
 * rotation pause and a noted rotation problem belong to the whole process, so a test that changes
 * the pause has to put it back. Two tests use an append-only file to make renaming fail.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiPrivateFolder.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <foundation/files/tests/FileFaults.h>
#include <MissingPeer.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

// Case and surrounding blanks do not matter. Empty text ends at 2, the level of "info", and so
// does "warning"; only the short "warn" gives 1.
TEST(RuntimeLog, LevelsFromText)
{
    EXPECT_EQ(Hmi::logLevelFromText(QStringLiteral(" Error ")), 0);
    EXPECT_EQ(Hmi::logLevelFromText(QStringLiteral("WARN")), 1);
    EXPECT_EQ(Hmi::logLevelFromText(QStringLiteral("warning")), 2);
    EXPECT_EQ(Hmi::logLevelFromText(QStringLiteral("info")), 2);
    EXPECT_EQ(Hmi::logLevelFromText(QString()), 2);
    EXPECT_EQ(Hmi::logLevelFromText(QStringLiteral("debug")), 3);
}

TEST(RuntimeLog, LineFormatAndMissingFolder)
{
    LogSandbox box;
    const QString nested = box.path(QStringLiteral("a/b/run.log"));
    // Neither a nor b exists yet, so the first line has to create both folders.
    qputenv("HMI_LOG", nested.toLocal8Bit());
    Hmi::logError(QStringLiteral("first line"));
    Hmi::logInfo(QStringLiteral("two\nparts"));
    const QString text = QString::fromUtf8(readText(nested));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[error\\] first line\\n"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    // A message of several lines (a script's error) stays readable; no line but its first reads as a line of its
    // own, and its other control characters are written as their codes.
    EXPECT_TRUE(text.contains(QStringLiteral("[info] two\n    | parts\n")));
    // The bytes c2 85 are U+0085 in UTF-8 and come out as \x85, while U+2028 needs four digits.
    // The zero character is appended by itself because it would end a C string early. The final
    // newline opens an empty continuation line.
    Hmi::logInfo(QString::fromUtf8("tab\tkept, \r\x1b\x7f\xc2\x85 and \xe2\x80\xa8 coded, \xc3\xa9 kept")
                 + QChar(0) + QStringLiteral("\n"));
    EXPECT_TRUE(QString::fromUtf8(readText(nested))
                    .endsWith(QString::fromUtf8("[info] tab\tkept, \\x0D\\x1B\\x7F\\x85 and \\u2028 coded, \xc3\xa9 kept\\x00\n    | \n")))
        << readText(nested).toStdString();
}

TEST(RuntimeLog, RotatesOnlyPastOneMebibyte)
{
    LogSandbox box;
    const QString log = box.logPath();
    // 1048576 bytes is exactly the limit, and the size is looked at before the line is added: the
    // file is not rotated and grows past the limit. One byte more, further down, moves it over the
    // old ".1", and the new log holds a single line.
    writeText(log, QByteArray(1048576, 'x'));
    writeText(log + QStringLiteral(".1"), "older");
    Hmi::logError(QStringLiteral("at the limit"));
    EXPECT_EQ(readText(log + QStringLiteral(".1")), QByteArray("older"));
    EXPECT_GT(QFileInfo(log).size(), 1048576);

    writeText(log, QByteArray(1048577, 'y'));
    Hmi::logError(QStringLiteral("past the limit"));
    EXPECT_EQ(QFileInfo(log + QStringLiteral(".1")).size(), 1048577);
    EXPECT_TRUE(readText(log).endsWith("[error] past the limit\n"));
    EXPECT_LT(QFileInfo(log).size(), 200);
}

// What this process writes to standard output while the scope lasts, kept in a file.
class StandardOutput
{
public:
    // The comma expression flushes before it duplicates the descriptor, so text buffered earlier
    // still goes to the real standard output and not into the file.
    explicit StandardOutput(const QString &file)
        : m_file(file), m_saved((std::fflush(stdout), ::dup(STDOUT_FILENO)))
    {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StandardOutput() { restore(); }
    StandardOutput(const StandardOutput &) = delete;
    StandardOutput &operator=(const StandardOutput &) = delete;
    // Ends the capture before reading, since restoring also flushes the last buffered lines into
    // the file; later output goes to the real standard output again.
    QByteArray taken()
    {
        restore();
        return readText(m_file);
    }

private:
    // May run twice, from taken() and from the destructor: -1 marks that it is done. The flush has
    // to come before dup2(), or text still in the buffer would miss the file.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QString m_file;
    int m_saved;
};

// A log file that may grow but not be renamed (append-only, as a folder that lets the runtime append
// but not rename leaves it) takes no more lines past the hard cap, and standard output says so once.
TEST(RuntimeLog, AFileThatCannotBeRotatedStopsAtTheHardCap)
{
    LogSandbox box;
    const QString log = box.logPath();
    // The file starts 1000 bytes below the cap and each line takes over 130 bytes, so the cap is
    // reached within the first eight or so of the 200 lines.
    writeText(log, QByteArray(int(Hmi::kLogHardCapBytes) - 1000, 'x'));
    // Declared after box, so it is destroyed first: an append-only file cannot be deleted when the
    // sandbox is cleared away.
    const AppendOnlyFile appendOnly(log);
    if (!appendOnly.applied())
        QUORVANTIS_MISSING_PEER("the append-only attribute cannot be set here (root on a file system that has it)");
    StandardOutput out(box.path(QStringLiteral("stdout.txt")));
    for (int i = 0; i < 200; ++i)
        Hmi::logError(QStringLiteral("line %1 %2").arg(i).arg(QString(100, QLatin1Char('z'))));
    const QByteArray told = out.taken();
    // The 200 bytes leave room for one last line that began below the cap.
    EXPECT_LT(QFileInfo(log).size(), Hmi::kLogHardCapBytes + 200);
    EXPECT_EQ(told.count("cannot be rotated"), 1) << told.right(500).constData();
    // The last line is far past the cap, so lines the file refuses still have to reach standard
    // output.
    EXPECT_TRUE(told.contains("line 199 ")) << told.right(500).constData();
    EXPECT_TRUE(Hmi::logHaltReason().contains(log)) << Hmi::logHaltReason().toStdString();
}

// A file that may grow but not be renamed: the failed rotation is noted once
// and shown in the diagnostics, the rotated file before it stays, and the
// rotation is tried again after its pause, not for each line.
TEST(RuntimeLog, AFailedRotationIsNotedOnceAndTriedAgainLater)
{
    LogSandbox box;
    const QString log = box.logPath();
    const QString old = log + QStringLiteral(".1");
    writeText(log, QByteArray(1048577, 'x'));
    writeText(old, "older");
    auto appendOnly = std::make_unique<AppendOnlyFile>(log);
    if (!appendOnly->applied())
        QUORVANTIS_MISSING_PEER("the append-only attribute cannot be set here (root on a file system that has it)");
    Hmi::setLogRotationRetryMs(200);
    StandardOutput out(box.path(QStringLiteral("stdout.txt")));
    for (int i = 0; i < 100; ++i)
        Hmi::logError(QStringLiteral("line %1").arg(i));
    const QByteArray told = out.taken();
    EXPECT_EQ(told.count("could not be renamed"), 1) << told.right(500).constData();
    EXPECT_EQ(readText(log).count("could not be renamed"), 1);
    EXPECT_TRUE(readText(log).endsWith("[error] line 99\n"));
    EXPECT_EQ(readText(old), QByteArray("older"));
    // A new Engine shows the problem too, because the state belongs to the log and not to one
    // engine.
    const QJsonObject shown = Hmi::Engine().diagnostics().value(QStringLiteral("log")).toObject();
    EXPECT_TRUE(shown.value(QStringLiteral("rotation")).toString().startsWith(
        QStringLiteral("log file %1 could not be renamed to %2: ").arg(log, old)))
        << shown.value(QStringLiteral("rotation")).toString().toStdString();
    EXPECT_TRUE(shown.value(QStringLiteral("written")).toBool());

    appendOnly.reset();
    // Rotation is only tried when a line is written, so each round of the wait logs one. A size
    // above 1048576 tells the rotated log from the 5 bytes of "older".
    EXPECT_TRUE(waitFor([&]() {
        Hmi::logError(QStringLiteral("again"));
        return QFileInfo(old).size() > 1048576;
    }));
    EXPECT_TRUE(Hmi::logRotationProblem().isEmpty()) << Hmi::logRotationProblem().toStdString();
    EXPECT_LT(QFileInfo(log).size(), 1000);
    Hmi::setLogRotationRetryMs(Hmi::kLogRotationRetryMs);
}

TEST(RuntimeLog, ConcurrentWritersLeaveWholeLines)
{
    LogSandbox box;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value, since the loop changes it while the threads run.
        threads.emplace_back(QThread::create([t]() {
            for (int i = 0; i < 50; ++i)
                Hmi::logError(QStringLiteral("writer %1 line %2 %3").arg(t).arg(i).arg(QString(40, QLatin1Char('z'))));
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    const QStringList lines = box.logLines();
    // 8 threads with 50 lines each make 400; the pattern is anchored at both ends, so two lines
    // mixed together would fail it.
    ASSERT_EQ(lines.size(), 400);
    const QRegularExpression whole(QStringLiteral("^\\S+ \\S+ \\[error\\] writer \\d line \\d+ z{40}$"));
    for (const QString &line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST(RuntimeLog, EmptyVariableUsesPrivateDefault)
{
    LogSandbox box;
    // An empty variable counts as unset, so the log goes to the private folder.
    qputenv("HMI_LOG", "");
    const QString path = Hmi::logFilePath();
    EXPECT_EQ(path, Hmi::privatePackFolderPath() + QStringLiteral("/palisade.log"));
    EXPECT_FALSE(path.startsWith(QStringLiteral("/tmp/QuorvantisHMI")));
    Hmi::logError(QStringLiteral("default path line"));
    ASSERT_TRUE(QFileInfo(path).isFile());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
    // The mask drops the file type bits; what is left has to give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
