#pragma once

#include <QString>

namespace AgentV2 {

// A tool call as the model asked for it.
struct ToolCall
{
    QString id;
    QString name;
    QString arguments;  // the argument JSON text
};

} // namespace AgentV2
