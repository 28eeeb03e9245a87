#pragma once

#include <agent/tools/BaseTool.h>

// The "RestoreProjectBackup" tool: the whole project put back to a turn
// backup. The user confirms every such request in the IDE first; nothing the
// model passes in its arguments stands in for that answer.
class RestoreProjectBackupFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
