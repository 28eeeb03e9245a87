/*
 * Runs Python scripts in a child process for the tests and writes test files to disk.
 */
#include "TestJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

int runPython(const QString &script, const QStringList &args, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!process.waitForStarted(10000))
        return -1;
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return -2;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    // Failures of the run itself are negative, so they can't be taken for a script's own exit
    // code: -1 not started, -2 killed after 60 seconds, -3 crashed.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

bool writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
