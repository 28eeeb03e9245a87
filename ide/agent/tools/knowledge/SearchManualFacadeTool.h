#pragma once

#include <agent/tools/BaseTool.h>

#include <QJsonArray>

// The "SearchManual" tool: the product manual, the device list and the EDS knowledge, with citations.
class SearchManualFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
    // Up to limit EDS matches appended; the note tells why there are none when the index cannot be searched.
    static int appendEdsMatches(const QString &query, int limit, QJsonArray &matches, QString &note);
};
