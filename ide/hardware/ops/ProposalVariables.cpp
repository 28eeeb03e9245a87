/*
 * Turns a proposal's channel bindings and requested variables into JSON rows for two variable
 * tables. A binding with both a name and an io kind goes to the hardware table unless the kind is
 * a pulse kind, while a named binding without a kind falls back to the user table as REAL. The
 * functions keep no state, and names and kinds are trimmed before any test.
 */
#include "ProposalVariables.h"

#include "ChannelAddresses.h"
#include "HardwareConfigDocument.h"

#include <QJsonObject>
#include <QSet>

namespace {

QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

QString kindOf(const QJsonObject &binding)
{
    return binding.value(k("io_kind")).toString().trimmed();
}

// An explicit type in the binding wins; a missing or blank one is derived from the io kind.
QString typeOf(const QJsonObject &binding)
{
    const QString type = binding.value(k("type")).toString().trimmed();
    return type.isEmpty() ? varTypeForIoKind(kindOf(binding)) : type;
}

} // namespace

QJsonArray hardwareVariableRows(const QJsonArray &bindings)
{
    QJsonArray rows;
    for (const QJsonValue &value : bindings) {
        const QJsonObject binding = value.toObject();
        const QString name = binding.value(k("var_name")).toString().trimmed();
        const QString kind = kindOf(binding);
        if (name.isEmpty() || kind.isEmpty() || isPulseIoKind(kind))
            continue;
        rows.append(QJsonObject{{k("name"), name}, {k("io_kind"), kind}, {k("type"), typeOf(binding)},
                                {k("comment"), commentText(binding)}});
    }
    return rows;
}

QJsonArray userVariableRows(const QJsonArray &userVariables, const QJsonArray &bindings)
{
    // Names are lower-cased, so a request for "motor" is dropped when a binding already holds
    // "Motor". Pulse kinds are collected too, which keeps a pulse-bound name out of both tables.
    QSet<QString> bound;
    for (const QJsonValue &value : bindings) {
        const QJsonObject binding = value.toObject();
        const QString name = binding.value(k("var_name")).toString().trimmed();
        if (!name.isEmpty() && !kindOf(binding).isEmpty())
            bound.insert(name.toLower());
    }
    QJsonArray rows;
    for (const QJsonValue &value : userVariables) {
        // A bare string carries just a name, so it becomes a REAL row without a comment.
        if (value.isString()) {
            const QString name = value.toString().trimmed();
            if (!name.isEmpty() && !bound.contains(name.toLower()))
                rows.append(QJsonObject{{k("name"), name}, {k("type"), QStringLiteral("REAL")}});
            continue;
        }
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(k("name")).toString().trimmed();
        if (!value.isObject() || name.isEmpty() || bound.contains(name.toLower()))
            continue;
        QJsonObject row{{k("name"), name}, {k("type"), varTypeOrReal(entry)}};
        QString comment = entry.value(k("comment")).toString().trimmed();
        if (comment.isEmpty())
            comment = entry.value(k("description")).toString().trimmed();
        // The comment key is left out altogether when both comment and description are blank.
        if (!comment.isEmpty())
            row.insert(k("comment"), comment);
        rows.append(row);
    }
    for (const QJsonValue &value : bindings) {
        const QJsonObject binding = value.toObject();
        const QString name = binding.value(k("var_name")).toString().trimmed();
        if (!name.isEmpty() && kindOf(binding).isEmpty() && !bound.contains(name.toLower()))
            rows.append(QJsonObject{{k("name"), name}, {k("type"), QStringLiteral("REAL")}});
    }
    return rows;
}
