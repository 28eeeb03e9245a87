#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

// Every regular file below folder (and every link to one) by its path there, with its bytes: what a test
// compares to say that a folder was left as it was. A FIFO is never opened.
inline std::map<QString, QByteArray> folderFiles(const QString &folder)
{
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        files[root.relativeFilePath(path)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

// An entry as the system has it: its kind, mode and owner, and a link's text or a file's bytes; "absent" for none.
inline QString entryShape(const QString &path)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0)
        return QStringLiteral("absent");
    QString kind = QStringLiteral("file");
    QByteArray content;
    if (S_ISLNK(status.st_mode)) {
        kind = QStringLiteral("link");
        char text[4096];
        const ssize_t length = ::readlink(name.constData(), text, sizeof text);
        content = length < 0 ? QByteArray() : QByteArray(text, int(length));
    } else if (S_ISDIR(status.st_mode)) {
        kind = QStringLiteral("folder");
    } else if (S_ISREG(status.st_mode)) {
        QFile file(path);
        content = file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : QByteArray("unreadable");
    } else {
        kind = QStringLiteral("special");
    }
    return QStringLiteral("%1 %2 %3:%4 %5")
        .arg(kind)
        .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))
        .arg(status.st_uid)
        .arg(status.st_gid)
        .arg(QString::fromLatin1(content));
}

// Every entry below folder, folders and links too (never followed), by its path there with its shape: what a test
// compares to say that a folder kept every entry with its kind, mode, owner, bytes and link text, but those the
// predicate skips.
inline std::map<QString, QString> folderShapes(const QString &folder,
                                               const std::function<bool(const QString &relative)> &skipped = {})
{
    std::map<QString, QString> shapes;
    const QDir root(folder);
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString relative = root.relativeFilePath(it.next());
        if (skipped && skipped(relative))
            continue;
        shapes[relative] = entryShape(it.filePath());
    }
    return shapes;
}
