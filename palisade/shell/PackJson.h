#pragma once

#include <hmi-schema/HmiPackBounds.h>
#include <hmi-schema/HmiPackScreens.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace Hmi {

// What the JSON files read for one pack may parse to together: each file's
// values are taken from it before the file is parsed.
class PackJsonBudget
{
public:
    // packRoot: the folder of the pack, by which a refusal names its files (never the runtime's own
    // folders, which the sender does not know).
    explicit PackJsonBudget(const QString &packRoot = QString()) : m_root(packRoot) {}
    // False, taking nothing, when fewer are left.
    [[nodiscard]] bool take(int values);
    qint64 left() const { return m_left; }
    // The file as the pack names it: its path below the pack's folder, else the path given.
    QString packName(const QString &path) const;

private:
    qint64 m_left = kMaxPackJsonValuesTotal;
    QString m_root;
};

// The whole file parsed as JSON; false when it cannot be opened. A parse
// error, or a file past the pack bounds or what is left of the budget (the
// reason logged and given in refusal), leaves an undefined document.
bool readJsonFile(const QString &path, QJsonValue &document, PackJsonBudget *budget = nullptr,
                  QString *refusal = nullptr);

// A file that must hold one JSON object: false with "cannot open %1", the
// refusal of a file past the bounds, or the given text when it holds anything else.
bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error, PackJsonBudget *budget = nullptr);

} // namespace Hmi
