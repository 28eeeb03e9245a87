#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <map>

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
