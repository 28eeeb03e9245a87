/*
 * Plain value types that carry a question to the engine and its answer back, declared to Qt's
 * metatype system so that they fit into a QVariant and into queued signals.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Hmi {

enum DataQueryType : int {
    QuerySession = 0,
    QueryTags = 1,
    QueryAlarms = 2,
    QueryConnections = 3,
    QueryScreen = 4,
    QueryHealth = 5,
    QueryIndex = 6,
    QueryTheme = 7,
    QueryCatalog = 8,
    QueryLocales = 9,
    QueryDiag = 10,
    QueryAudit = 11,
    QueryAuditExport = 12,
    QueryReports = 13,
    QueryReportExport = 14,
    QueryTrend = 15,
    QueryTrendExport = 16,
    QueryAlarmHistory = 17,
    QueryResource = 18,
};

// A question to the engine from the web gateway ("net") or the local screens.
struct DataQuery
{
    quint64 requestId = 0;
    DataQueryType type = QuerySession;
    QString channel;
    QString target;
    QVariantMap params;
};

// Has the question's id, type, channel and target, so it can be matched on its own. `ok` starts as
// true: a failure must clear it.
struct DataQueryResult
{
    quint64 requestId = 0;
    DataQueryType type = QuerySession;
    QString channel;
    QString target;
    bool ok = true;
    QVariant result;
    QString errorText;
};

} // namespace Hmi

Q_DECLARE_METATYPE(Hmi::DataQuery)
Q_DECLARE_METATYPE(Hmi::DataQueryResult)
Q_DECLARE_METATYPE(Hmi::DataQueryType)
