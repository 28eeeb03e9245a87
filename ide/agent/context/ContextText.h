/*
 * Reads message members tolerantly: a missing or non-string member gives an empty string, and
 * roles come back trimmed and in lower case, ready to compare with lower-case literals.
 */
#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

// Small readings shared by the context manager's sources.
namespace AgentV2::ContextText {

inline QString tr(const char *text)
{
    return QCoreApplication::translate("ContextManager", text);
}

inline QString trimmedMember(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

inline QString roleOf(const QJsonObject &message)
{
    return trimmedMember(message, "role").toLower();
}

} // namespace AgentV2::ContextText
