#pragma once

#include <tavrel/TavrelPaintExport.h>
#include <tavrel/model/HmiModel.h>

#include <hmi-schema/HmiSchema.h>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVector>

class QPainter;
struct HmiComponentInfo;
struct HmiTheme;

// Everything one renderer call may draw from. Every pointer is borrowed for
// the duration of the call; null means "not known here".
struct TAVREL_PAINT_EXPORT HmiPaintCtx
{
    QPainter *painter = nullptr;
    QRectF rect;
    const HmiElement *element = nullptr;
    const HmiComponentInfo *info = nullptr;
    const HmiTheme *theme = nullptr;
    const QHash<QString, QString> *previewValues = nullptr;
    const QHash<QString, QByteArray> *assetLookup = nullptr;
    const QVector<HmiAlarmDef> *alarms = nullptr;
    const QVector<HmiRecipe> *recipes = nullptr;
    const QVector<HmiTrendDef> *trends = nullptr;
    const HmiNav *nav = nullptr;
    const QVector<HmiUser> *users = nullptr;
    const HmiUserSettings *userSettings = nullptr;
    const QString *previewUserId = nullptr;
    const QVector<HmiTag> *tags = nullptr;
    const HmiRuntimeSettings *runtime = nullptr;
    const HmiLocales *locales = nullptr;
    const QString *previewLang = nullptr;
    const QVector<HmiAlarmRecord> *alarmHistory = nullptr;
    const QHash<QString, QVector<double>> *trendHistory = nullptr;
    const QSet<QString> *ackedAlarms = nullptr;
    bool previewMode = false;
    bool pressed = false;
    bool enabled = true;
    double scale = 1.0;
    QString activeScreenId;

    // Whether the other draws from the same tables and states (its painter, rect, element, catalogue entry
    // and theme aside): a table added above belongs here too.
    bool sameTables(const HmiPaintCtx &other) const;
    // The live value of the prop's variable ("---" when its quality is bad);
    // the fallback for a bound prop without a live value; else the prop itself.
    QString boundValue(const QString &prop, const QString &fallback) const;
    // True only for "true" in any case or exactly "1".
    bool boundBool(const QString &prop, bool fallback) const;
    double boundNumber(const QString &prop, double fallback) const;
    QString localeText(const QString &key, const QString &fallback) const;
};

TAVREL_PAINT_EXPORT bool hmiPropIsTrue(const HmiElement &element, const QString &prop);
TAVREL_PAINT_EXPORT bool hmiResolveStateAppearance(const HmiPaintCtx &ctx, QString *color, QString *image, QString *text);
TAVREL_PAINT_EXPORT QColor hmiValueBandColor(const HmiTheme *theme, const HmiElement &element, double value,
                                       const QColor &fallback);
TAVREL_PAINT_EXPORT QColor hmiStateColor(const HmiTheme *theme, const HmiElement &element, bool on, const QString &onDefault,
                                   const QString &offDefault);
TAVREL_PAINT_EXPORT QColor hmiJarLevelColor(const HmiTheme *theme, const HmiElement &element, double level);
TAVREL_PAINT_EXPORT QColor hmiSeverityColor(const QString &severity);
TAVREL_PAINT_EXPORT QVector<HmiAlarmDef> hmiCollectAlarmRows(const HmiElement &element,
                                                       const QVector<HmiAlarmDef> *definitions,
                                                       const QHash<QString, QString> *values,
                                                       const QSet<QString> *acknowledged, bool live);
TAVREL_PAINT_EXPORT QVector<Hmi::NameValue> hmiResolveTrendPens(const HmiElement &element,
                                                          const QVector<HmiTrendDef> *trends, double *low,
                                                          double *high);
TAVREL_PAINT_EXPORT QVector<Hmi::NameValue> hmiResolveNavItems(const HmiElement &element, const HmiNav *nav);
TAVREL_PAINT_EXPORT const HmiRecipe *hmiFindRecipe(const QVector<HmiRecipe> *recipes, const QString &id);
