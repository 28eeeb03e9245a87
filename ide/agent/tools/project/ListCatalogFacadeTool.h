#pragma once

#include <agent/tools/BaseTool.h>

// The "ListCatalog" tool: fuzzy catalogue look-ups of keywords over the standard library and the project.
class ListCatalogFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
