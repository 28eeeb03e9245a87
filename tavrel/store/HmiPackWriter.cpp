#include "HmiPackWriter.h"

#include "HmiPackFiles.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cstdio>

HmiPackWriter::HmiPackWriter(const QString &folder)
    : m_folder(folder)
{
}

void HmiPackWriter::add(const QString &relativePath, const QByteArray &bytes, bool ownerOnly)
{
    for (Entry &entry : m_entries) {
        if (entry.relativePath == relativePath) {
            entry.bytes = bytes;
            entry.ownerOnly = ownerOnly;
            return;
        }
    }
    m_entries.push_back({relativePath, bytes, ownerOnly});
}

void HmiPackWriter::addJson(const QString &relativePath, const QJsonObject &object, bool ownerOnly)
{
    add(relativePath, QJsonDocument(object).toJson(QJsonDocument::Indented), ownerOnly);
}

bool HmiPackWriter::has(const QString &relativePath) const
{
    for (const Entry &entry : m_entries) {
        if (entry.relativePath == relativePath)
            return true;
    }
    return false;
}

namespace {

bool writeWhole(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    QFile file(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
    if (!(ownerOnly ? openOwnerOnly(file, mode) : file.open(mode)))
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    // A full disk often shows only when the buffer is flushed.
    return file.flush() && file.error() == QFileDevice::NoError && (file.close(), file.error() == QFileDevice::NoError);
}

} // namespace

bool HmiPackWriter::commit(QString *error)
{
    QDir().mkpath(m_folder);
    QStringList temporaries;
    auto fail = [&](const QString &target) {
        for (const QString &temp : qAsConst(temporaries))
            QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(target);
        return false;
    };
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16);
    for (const Entry &entry : qAsConst(m_entries)) {
        const QString target = m_folder + QLatin1Char('/') + entry.relativePath;
        if (!hmiPackPathIsConfined(m_folder, entry.relativePath))
            return fail(target);
        const QFileInfo info(target);
        // Something that is no file (a folder, say) would only fail at the rename.
        if ((info.exists() && !info.isFile()) || (info.isSymLink() && !info.exists()))
            return fail(target);
        if (!QDir().mkpath(info.absolutePath()))
            return fail(target);
        const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part-") + tag;
        temporaries << temp;
        if (!writeWhole(temp, entry.bytes, entry.ownerOnly))
            return fail(target);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString target = m_folder + QLatin1Char('/') + m_entries.at(i).relativePath;
        // rename(2) replaces the old file in one step (QFile::rename refuses an existing target).
        if (std::rename(QFile::encodeName(temporaries.at(i)).constData(), QFile::encodeName(target).constData()) != 0) {
            temporaries = temporaries.mid(i);
            return fail(target);
        }
    }
    return true;
}
