/*
 * Reads JSON files of a pack within limits on size and number of values. readJsonFile checks the
 * size, counts the values, takes them from the shared budget and only then parses;
 * readJsonObjectFile builds on it and picks the error text. An unopened file gives false, while a
 * refused or malformed one gives true with an undefined document, so callers have to check the
 * document too.
 */
#include "PackJson.h"

#include "RuntimeLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace Hmi {

bool PackJsonBudget::take(int values)
{
    // All or nothing: with 100 left, taking 60 leaves 40, and a following 50 is refused and still
    // leaves 40.
    if (values > m_left)
        return false;
    m_left -= values;
    return true;
}

QString PackJsonBudget::packName(const QString &path) const
{
    if (m_root.isEmpty())
        return path;
    const QString relative = QDir(m_root).relativeFilePath(path);
    // A relative path that climbs out of the root, or stays absolute as on another Windows drive,
    // is no name within the pack.
    return relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative) ? path : relative;
}

bool readJsonFile(const QString &path, QJsonValue &document, PackJsonBudget *budget, QString *refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    document = QJsonValue(QJsonValue::Undefined);
    auto refuse = [&path, budget, refusal](const QString &reason) {
        const QString line =
            QStringLiteral("pack file %1 refused: %2").arg(budget ? budget->packName(path) : path, reason);
        logWarn(line);
        if (refusal)
            *refusal = line;
        // True because the file did open; the undefined document carries the refusal.
        return true;
    };
    const qint64 size = file.size();
    if (size > kMaxPackJsonBytes)
        return refuse(QStringLiteral("%1 bytes, more than %2").arg(size).arg(kMaxPackJsonBytes));
    // The file as its size says and one byte more; one that grew since is read on to one byte past the bound, so
    // that it is refused too.
    QByteArray text = file.read(size + 1);
    if (text.size() > size)
        text += file.read(kMaxPackJsonBytes + 1 - text.size());
    int values = 0;
    const QString fault = packJsonBoundFault(text, &values);
    if (!fault.isEmpty())
        return refuse(fault);
    if (budget && !budget->take(values))
        return refuse(QStringLiteral("%1 values, more than the %2 left of the pack's %3")
                          .arg(values).arg(budget->left()).arg(kMaxPackJsonValuesTotal));
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // After a parse error the result is neither object nor array, so the document stays undefined.
    if (doc.isObject())
        document = doc.object();
    else if (doc.isArray())
        document = doc.array();
    return true;
}

bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error, PackJsonBudget *budget)
{
    QJsonValue document;
    QString refusal;
    const bool opened = readJsonFile(path, document, budget, &refusal);
    if (opened && document.isObject()) {
        object = document.toObject();
        return true;
    }
    // The most specific reason wins: not opened, then the refusal, then the text for content that
    // is not an object, which also covers malformed JSON.
    if (error)
        *error = !opened ? cannotOpen : refusal.isEmpty() ? notObject : refusal;
    return false;
}

} // namespace Hmi
