#pragma once

#include <hmi-schema/scene/SceneSvg.h>
#include <palisade/engine/ViewSnapshot.h>

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>
#include <QVariantList>

namespace Hmi {

// The drawings of the scenes and symbols a channel shows, kept from its latest view so
// that its page can fetch them as pictures. A drawing that passed the scene check is not
// sanitised, so the browser is given its pixels only, rasterised here as the runtime
// window rasterises its own. A channel's drawings are fetched by a random key its page
// is given, not by the channel's name, which other clients could guess.
class SceneDrawings
{
public:
    void follow(const QString &channel, const ViewSnapshot &snapshot);
    void forget(const QString &channel);
    // The key of the channel's drawings, made on first use.
    QString keyOf(const QString &channel);
    // The PNG of the element's drawing at the time, driven and animated; empty when the
    // channel of that key shows no drawing of that element.
    QByteArray png(const QString &key, const QString &elementId, qint64 nowMs);

private:
    struct Drawing
    {
        QByteArray svg;
        QVariantList drivers;
        QSize box;
        bool scene = false;
        bool keepAspect = true;
        SceneSmoothState smoothing;
        QByteArray drawnSvg;
        QSize drawnSize;
        QByteArray drawnPng;
    };
    QHash<QString, QHash<QString, Drawing>> m_channels;
    QHash<QString, QString> m_keys;
    QHash<QString, QString> m_channelOfKey;
};

} // namespace Hmi
