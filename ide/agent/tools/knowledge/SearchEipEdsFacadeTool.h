#pragma once

#include <agent/tools/BaseTool.h>

// The "SearchEipEds" tool: the EDS knowledge index's best chunks for a question about EtherNet/IP products.
class SearchEipEdsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
    static QString snippetOf(const QString &text, int maxChars);
};
