#pragma once

#include <QJsonArray>
#include <QStringList>

namespace AgentV2 {

// The function tools the agent core may offer the model; mode 0 is a read-only chat turn.
class IToolRegistry
{
public:
    virtual ~IToolRegistry() = default;
    // The schemas of the mode, only the named ones when names are given.
    virtual QJsonArray toolSchemas(int mode, const QStringList &names) const = 0;
    virtual bool isWriteTool(const QString &name) const = 0;
    virtual bool hasTool(int mode, const QString &name) const = 0;
};

} // namespace AgentV2
