#pragma once

#include <hmi-schema/scene/SceneSvg.h>
#include <palisade/engine/ViewSnapshot.h>

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace Hmi {

// One drawing to rasterise: the driven SVG and the element's box.
struct DrawingJob
{
    QByteArray svg;
    QSize box;
    bool scene = false;
    bool keepAspect = true;
};

// The drawings of the scenes and symbols a channel shows, kept from its latest view so
// that its page can fetch them as pictures. A drawing that passed the scene check is not
// sanitised, so the browser is given its pixels only, rasterised as the runtime window
// rasterises its own. A channel's drawings are fetched by a random key its page is given,
// not by the channel's name, which other clients could guess.
class SceneDrawings
{
public:
    void follow(const QString &channel, const ViewSnapshot &snapshot);
    void forget(const QString &channel);
    // The key of the channel's drawings, made on first use.
    QString keyOf(const QString &channel);
    // The element's drawing at the time, driven and animated: false when the channel of
    // that key shows no drawing of that element. *png is the picture drawn last when
    // nothing changed since, else empty and the job is to be rasterised.
    bool prepare(const QString &key, const QString &elementId, qint64 nowMs, DrawingJob *job, QByteArray *png);
    // Keeps what a job gave for the next unchanged request.
    void remember(const QString &key, const QString &elementId, const DrawingJob &job, const QByteArray &png);
    // The PNG of a job: a scene fills its box; a symbol's drawing is fitted into it, as an
    // image of the window is loaded at its size. Safe on any thread.
    static QByteArray rasterise(const DrawingJob &job);

private:
    struct Drawing
    {
        // As the view gives it: a view that did not change it shares it, and it is encoded only when drawn.
        QString svgText;
        QVariantList drivers;
        QSize box;
        bool scene = false;
        bool keepAspect = true;
        SceneSmoothState smoothing;
        QByteArray drawnSvg;
        QSize drawnBox;
        QByteArray drawnPng;
    };
    Drawing *find(const QString &key, const QString &elementId);
    // The views of the snapshot's elements that carry a drawing, in order.
    const QVector<QVariantMap> &drawingViews(const ViewSnapshot &snapshot);

    // Which elements of the view followed last carry a drawing, shared by every channel of that
    // view. When the engine tells which web forms changed since the ones followed last, only those
    // elements are looked at, so a change costs what changed, not the whole screen.
    struct Followed
    {
        quint64 viewId = 0;
        bool known = false;
        QStringList screenIds;
        QStringList popupIds;
        quint64 screenSerial = 0;
        quint64 screenRevision = 0;
        quint64 popupSerial = 0;
        quint64 popupRevision = 0;
        QVector<bool> drawn;
        QVector<QVariantMap> views;
    };
    Followed m_followed;
    QHash<QString, QHash<QString, Drawing>> m_channels;
    QHash<QString, QString> m_keys;
    QHash<QString, QString> m_channelOfKey;
};

} // namespace Hmi
