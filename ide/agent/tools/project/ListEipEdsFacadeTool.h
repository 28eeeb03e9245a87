#pragma once

#include <agent/tools/BaseTool.h>

// The "ListEipEds" tool: devices of the EDS library of an EtherNet/IP master, by exact
// catalogue names or by keywords, asked of the master's plug-in frame.
class ListEipEdsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

    // The query the frame gets: catalogue names win over keywords; one term
    // goes under the single key, several under the list key.
    static QJsonObject libraryQuery(const QStringList &catalogNames, const QStringList &keywords);
};
