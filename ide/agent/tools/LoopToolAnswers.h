#pragma once

#include "ToolJson.h"

#include <QCoreApplication>

// The answer of a tool whose work the agent loop does.
inline QString handledByAgentLoop(const char *note)
{
    return compactJson(QJsonObject{{QStringLiteral("status"), QStringLiteral("handled_by_agent_loop")},
                                   {QStringLiteral("note"), QCoreApplication::translate("QObject", note)}});
}
