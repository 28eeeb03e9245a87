#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

// Collects the files of one save and puts them into the folder all together:
// each is written under a temporary name beside its target, every byte count
// is checked, and only then are they renamed into place. A failure removes the
// temporaries, so the folder keeps its previous files whole.
class TAVREL_MODEL_EXPORT HmiPackWriter
{
public:
    explicit HmiPackWriter(const QString &folder);

    // relativePath uses '/' separators and must stay inside the folder.
    void add(const QString &relativePath, const QByteArray &bytes, bool ownerOnly = false);
    void addJson(const QString &relativePath, const QJsonObject &object, bool ownerOnly = false);
    bool has(const QString &relativePath) const;

    // error: "Cannot write <folder/relativePath>" for the first file that fails.
    bool commit(QString *error);

private:
    struct Entry
    {
        QString relativePath;
        QByteArray bytes;
        bool ownerOnly = false;
    };
    QString m_folder;
    QVector<Entry> m_entries;
};
