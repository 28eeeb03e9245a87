#pragma once

#include <agent/tools/BaseTool.h>
#include "CommandAction.h"

// The "Command" tool: every project operation that is not a file operation,
// dispatched by its "action"; the lock actions pass the runtime edit lock first.
class CommandFacadeTool : public BaseTool
{
public:
    explicit CommandFacadeTool(ToolContext *context);
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

private:
    QString supportedHint() const;

    CommandActionRegistry m_registry;
};
