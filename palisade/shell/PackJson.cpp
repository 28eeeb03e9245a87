#include "PackJson.h"

#include "RuntimeLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace Hmi {

bool PackJsonBudget::take(int values)
{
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
        return true;
    };
    if (file.size() > kMaxPackJsonBytes)
        return refuse(QStringLiteral("%1 bytes, more than %2").arg(file.size()).arg(kMaxPackJsonBytes));
    // Read one byte past the bound: a file that grew since its size was taken is refused too.
    const QByteArray text = file.read(kMaxPackJsonBytes + 1);
    int values = 0;
    const QString fault = packJsonBoundFault(text, &values);
    if (!fault.isEmpty())
        return refuse(fault);
    if (budget && !budget->take(values))
        return refuse(QStringLiteral("%1 values, more than the %2 left of the pack's %3")
                          .arg(values).arg(budget->left()).arg(kMaxPackJsonValuesTotal));
    const QJsonDocument doc = QJsonDocument::fromJson(text);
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
    if (error)
        *error = !opened ? cannotOpen : refusal.isEmpty() ? notObject : refusal;
    return false;
}

} // namespace Hmi
