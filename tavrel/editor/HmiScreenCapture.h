#pragma once

// Draws one screen with its template into an image, without a canvas or a
// window: thumbnails and the layout checks of the assistant.

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QVector>

class HmiCatalog;
class QPainter;
class QRectF;
struct HmiTheme;

// Every pointer is borrowed; all but the document may be null.
struct TAVREL_EXPORT HmiScreenCaptureRequest
{
    const HmiDocument *document = nullptr;
    const HmiDocument *templateDocument = nullptr;
    const HmiCatalog *catalog = nullptr;
    const HmiTheme *theme = nullptr;
    const QHash<QString, QByteArray> *assets = nullptr;
    const QVector<HmiAlarmDef> *alarms = nullptr;
    const QVector<HmiRecipe> *recipes = nullptr;
    const QVector<HmiTrendDef> *trends = nullptr;
    const HmiNav *nav = nullptr;
    const QVector<HmiUser> *users = nullptr;
    const HmiUserSettings *userSettings = nullptr;
    const QVector<HmiTag> *tags = nullptr;
    const HmiRuntimeSettings *runtime = nullptr;
    const HmiLocales *locales = nullptr;
    const QVector<HmiAlarmRecord> *alarmHistory = nullptr;
    int maxSide = 0; // 0 or less: 1280
};

// A null image on failure, with "missing_document", "invalid_size",
// "alloc_failed" or "painter_failed" in *error when error is not null.
TAVREL_EXPORT QImage hmiCaptureScreenImage(const HmiScreenCaptureRequest &request, QString *error = nullptr);

// What stands in for an element whose type has no renderer.
TAVREL_EXPORT void hmiPaintElementPlaceholder(QPainter *painter, const QRectF &rect, const QString &type,
                                              const QColor &fill = QColor(40, 40, 40, 180));
