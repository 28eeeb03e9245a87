/*
 * Points the user's data folder at a temporary one, writes files into it and queries databases
 * through the sqlite3 command-line tool.
 */
#include "EdsIndexFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

void EdsIndexTest::SetUp()
{
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
    QCoreApplication::setApplicationName(QStringLiteral("eds"));
}

QString EdsIndexTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = data.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The path is returned even if the file could not be opened.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString EdsIndexTest::sqlite(const QString &database, const QString &statement)
{
    QProcess tool;
    // The tool waits up to 5 s for a locked database. Its error output is not read, so a failed
    // statement looks like an empty answer.
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), database, statement});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}
