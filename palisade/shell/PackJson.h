#pragma once

#include <hmi-schema/HmiPackBounds.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace Hmi {

// Numbers become doubles, arrays and objects lists and maps, null invalid.
QVariant jsonToVariant(const QJsonValue &value);

// What the JSON files read for one pack may parse to together: each file's
// values are taken from it before the file is parsed.
class PackJsonBudget
{
public:
    // False, taking nothing, when fewer are left.
    [[nodiscard]] bool take(int values);
    qint64 left() const { return m_left; }

private:
    qint64 m_left = kMaxPackJsonValuesTotal;
};

// The whole file parsed as JSON; false when it cannot be opened. A parse
// error, or a file past the pack bounds or what is left of the budget (the
// reason logged), leaves an undefined document.
bool readJsonFile(const QString &path, QJsonValue &document, PackJsonBudget *budget = nullptr);

// A file that must hold one JSON object: false with "cannot open %1" or the
// given text when it holds anything else.
bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error, PackJsonBudget *budget = nullptr);

} // namespace Hmi
