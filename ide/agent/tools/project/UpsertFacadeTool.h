#pragma once

#include <agent/tools/BaseTool.h>

// The "Upsert" tool: entries merged by id into an existing path; it never creates.
class UpsertFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

};
