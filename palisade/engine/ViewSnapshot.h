#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

namespace Hmi {

// Everything one display channel draws, built on request on the engine thread.
struct ViewSnapshot
{
    quint64 requestId = 0;
    QString channel;
    bool packOk = false;
    QString packError;
    QString fontFamily;
    int radius = 0;
    QVariantMap screen;
    QVariantMap popup;
    QJsonObject sessionInfo;
    QJsonArray tags;
    QJsonArray alarms;
    QStringList viewTags;
    bool trendInView = false;
};

} // namespace Hmi

Q_DECLARE_METATYPE(Hmi::ViewSnapshot)
