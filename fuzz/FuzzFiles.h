#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// A folder for the files one fuzz target writes, removed when the process ends.
inline QTemporaryDir &fuzzFolder()
{
    static QTemporaryDir *folder = [] {
        auto *made = new QTemporaryDir;
        std::atexit([] { fuzzFolder().remove(); });
        return made;
    }();
    return *folder;
}

inline bool fuzzWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
