/*
 * Runs Python scripts for the tests as a child process and reports success with the text printed.
 */
#include "Openpyxl.h"

#include <QProcess>

bool runPython(const QString &script, const QStringList &args, QString *output)
{
    QProcess process;
    // openpyxl is a module of Debian's own python3, not of one earlier on PATH.
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // False also when the interpreter can't start; output is then left untouched. A script past 60
    // seconds is killed and waited for before the process object goes.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitCode() != 0)
        *output += QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool haveOpenpyxl()
{
    QString out;
    return runPython(QStringLiteral("import openpyxl"), {}, &out);
}
