#pragma once

#include "ElementText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QSet>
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
    // The web forms of the screen's and the popup's elements.
    ElementTexts screenTexts;
    ElementTexts popupTexts;
    QJsonObject sessionInfo;
    QJsonArray tags;
    QJsonArray alarms;
    QSet<QString> viewTags;
    bool trendInView = false;
    // Before the login the pack requires: the screens' frames without their elements, and no tag.
    bool valuesWithheld = false;
    // Snapshots of one batch with the same number share their screen and popup
    // views, so a display may encode them once.
    quint64 viewId = 0;
};

} // namespace Hmi

Q_DECLARE_METATYPE(Hmi::ViewSnapshot)
