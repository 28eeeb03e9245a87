#include "PaliTestSupport.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiPrivateFolder.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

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
    qputenv("HMI_LOG", nested.toLocal8Bit());
    Hmi::logError(QStringLiteral("first line"));
    Hmi::logInfo(QStringLiteral("two\nparts"));
    const QString text = QString::fromUtf8(readText(nested));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[error\\] first line\\n"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[info] two\nparts\n")));
}

TEST(RuntimeLog, RotatesOnlyPastOneMebibyte)
{
    LogSandbox box;
    const QString log = box.logPath();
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

TEST(RuntimeLog, ConcurrentWritersLeaveWholeLines)
{
    LogSandbox box;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back(QThread::create([t]() {
            for (int i = 0; i < 50; ++i)
                Hmi::logError(QStringLiteral("writer %1 line %2 %3").arg(t).arg(i).arg(QString(40, QLatin1Char('z'))));
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    const QStringList lines = box.logLines();
    ASSERT_EQ(lines.size(), 400);
    const QRegularExpression whole(QStringLiteral("^\\S+ \\S+ \\[error\\] writer \\d line \\d+ z{40}$"));
    for (const QString &line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST(RuntimeLog, EmptyVariableUsesPrivateDefault)
{
    LogSandbox box;
    qputenv("HMI_LOG", "");
    const QString path = Hmi::logFilePath();
    EXPECT_EQ(path, Hmi::privatePackFolderPath() + QStringLiteral("/palisade.log"));
    EXPECT_FALSE(path.startsWith(QStringLiteral("/tmp/QuorvantisHMI")));
    Hmi::logError(QStringLiteral("default path line"));
    ASSERT_TRUE(QFileInfo(path).isFile());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
