/*
 * Keeps, per channel, the SVG drawings of its latest view and turns them into PNGs on request.
 * follow() must have run for a channel before prepare() finds anything under the key from keyOf().
 * prepare() fills a job and hands back the last picture if it still fits; otherwise the job goes
 * through rasterise() and the result to remember(). The scan for elements with drawings is shared
 * by the channels, while smoothing state and pictures belong to one channel's element.
 */
#include "SceneDrawings.h"

#include <palisade/engine/Engine.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgRenderer>

#include <cmath>

namespace Hmi {

namespace {

bool isFalse(const QVariant &v)
{
    // Only a boolean false or the text "false" counts; a missing value or the number 0 does not,
    // so keepAspect stays on by default.
    return v.type() == QVariant::Bool ? !v.toBool() : v.toString() == QLatin1String("false");
}

bool carriesDrawing(const QVariant &entry)
{
    return !entry.toMap().value(QStringLiteral("svgText")).toString().isEmpty();
}

} // namespace

const QVector<QVariantMap> &SceneDrawings::drawingViews(const ViewSnapshot &snapshot)
{
    Followed &f = m_followed;
    // A view id of 0 identifies no view, so it is never answered from the cache.
    if (f.known && snapshot.viewId != 0 && snapshot.viewId == f.viewId)
        return f.views;
    const QVariantList screen = snapshot.screen.value(QStringLiteral("elements")).toList();
    const QVariantList popup = snapshot.popup.value(QStringLiteral("elements")).toList();
    // The web forms say which elements may have changed; a view handed on without them is looked at whole.
    const bool withTexts = snapshot.screenTexts.elements.size() == screen.size()
                           && snapshot.popupTexts.elements.size() == popup.size();
    const int count = screen.size() + popup.size();
    // Flags are kept by position, so they carry over only while both layers list the same ids in
    // the same order.
    const bool sameLayout = withTexts && f.known && f.drawn.size() == count && snapshot.screenTexts.ids == f.screenIds
                            && snapshot.popupTexts.ids == f.popupIds;
    if (!sameLayout)
        f.drawn = QVector<bool>(count, false);
    bool changed = !sameLayout;
    const auto lookAt = [&](int position, const QVariant &view, const ElementText *text) {
        // The web form knows whether its view has a drawing; a view handed on without its form is looked into.
        const bool drawn = text ? text->drawing : carriesDrawing(view);
        // The list is rebuilt also when an element still has a drawing, as its content may differ,
        // or has just lost it.
        changed = changed || drawn || f.drawn.at(position);
        f.drawn[position] = drawn;
    };
    const auto look = [&](const QVariantList &views, const ElementTexts &now, quint64 &serial, quint64 &revision, int first) {
        // The list of changed forms bridges one revision only. After revision 7, another 7 needs
        // no look, 8 reads that list, and 9 has every element of the layer looked at.
        const bool follows = sameLayout && now.serial != 0 && now.serial == serial
                             && (now.revision == revision || now.revision == revision + 1);
        if (follows) {
            if (now.revision == revision + 1) {
                for (int i : now.changed)
                    lookAt(first + i, views.at(i), &now.elements.at(i));
            }
        } else {
            for (int i = 0; i < views.size(); ++i)
                lookAt(first + i, views.at(i), withTexts ? &now.elements.at(i) : nullptr);
        }
        // Serial 0 makes the next call look at the whole layer.
        serial = withTexts ? now.serial : 0;
        revision = now.revision;
    };
    look(screen, snapshot.screenTexts, f.screenSerial, f.screenRevision, 0);
    // Popup positions follow the screen's: with 10 screen elements, popup element 2 is position
    // 12.
    look(popup, snapshot.popupTexts, f.popupSerial, f.popupRevision, screen.size());
    if (changed) {
        f.views.clear();
        for (int i = 0; i < count; ++i) {
            if (f.drawn.at(i))
                f.views.append((i < screen.size() ? screen.at(i) : popup.at(i - screen.size())).toMap());
        }
    }
    f.viewId = snapshot.viewId;
    f.known = withTexts;
    f.screenIds = snapshot.screenTexts.ids;
    f.popupIds = snapshot.popupTexts.ids;
    return f.views;
}

void SceneDrawings::follow(const QString &channel, const ViewSnapshot &snapshot)
{
    const QVector<QVariantMap> &views = drawingViews(snapshot);
    if (views.isEmpty()) {
        m_channels.remove(channel);
        return;
    }
    QHash<QString, Drawing> &drawings = m_channels[channel];
    QHash<QString, Drawing> kept;
    for (const QVariantMap &element : views) {
        const QString id = element.value(QStringLiteral("id")).toString();
        // Taking over the old entry keeps its smoothing state and last picture across views; a new
        // id starts with an empty one.
        Drawing drawing = drawings.take(id);
        drawing.svgText = element.value(QStringLiteral("svgText")).toString();
        drawing.drivers = element.value(QStringLiteral("drivers")).toList();
        // Sizes are rounded up and held within 1 to 2048: 100.2 becomes 101, 0 becomes 1 and 5000
        // becomes 2048.
        drawing.box = QSize(qBound(1, int(std::ceil(element.value(QStringLiteral("w")).toDouble())), 2048),
                            qBound(1, int(std::ceil(element.value(QStringLiteral("h")).toDouble())), 2048));
        drawing.scene = isSceneType(element.value(QStringLiteral("type")).toString());
        drawing.keepAspect = !isFalse(element.value(QStringLiteral("keepAspect")));
        kept.insert(id, drawing);
    }
    // Elements that no longer carry a drawing were not moved to the new table and go with the old
    // one.
    drawings = kept;
}

void SceneDrawings::forget(const QString &channel)
{
    m_channels.remove(channel);
    // Both key tables are cleared together, so the old key stops working and a later keyOf() makes
    // a new one.
    m_channelOfKey.remove(m_keys.take(channel));
}

QString SceneDrawings::keyOf(const QString &channel)
{
    QString &key = m_keys[channel];
    if (key.isEmpty()) {
        quint32 words[4];
        // Four 32-bit words from the system's generator give a key of 32 hex digits.
        QRandomGenerator::system()->fillRange(words);
        key = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
        m_channelOfKey.insert(key, channel);
    }
    return key;
}

// The pointer leads into the channel's table, so use it before that table changes.
SceneDrawings::Drawing *SceneDrawings::find(const QString &key, const QString &elementId)
{
    const auto found = m_channels.find(m_channelOfKey.value(key));
    if (found == m_channels.end())
        return nullptr;
    const auto it = found->find(elementId);
    return it == found->end() ? nullptr : &*it;
}

bool SceneDrawings::prepare(const QString &key, const QString &elementId, qint64 nowMs, DrawingJob *job, QByteArray *png)
{
    Drawing *d = find(key, elementId);
    if (!d)
        return false;
    // The smoothing state is passed by address, so it lasts from one request to the next.
    job->svg = sceneRender(d->svgText.toUtf8(), hmiSceneDriverValues(d->drivers, &d->smoothing, nowMs), quint64(nowMs));
    job->box = d->box;
    job->scene = d->scene;
    job->keepAspect = d->keepAspect;
    *png = job->svg == d->drawnSvg && job->box == d->drawnBox ? d->drawnPng : QByteArray();
    return true;
}

void SceneDrawings::remember(const QString &key, const QString &elementId, const DrawingJob &job, const QByteArray &png)
{
    // Looked up again because the element may have gone since prepare(); the picture is then
    // dropped.
    if (Drawing *d = find(key, elementId)) {
        // The job's own SVG and box are stored, not the element's current ones, so prepare()
        // compares with what was really drawn.
        d->drawnSvg = job.svg;
        d->drawnBox = job.box;
        d->drawnPng = png;
    }
}

QByteArray SceneDrawings::rasterise(const DrawingJob &job)
{
    QSvgRenderer renderer;
    const bool valid = renderer.load(job.svg) && renderer.isValid();
    QSize size = job.box;
    // A 200x100 symbol in a 50x50 box gives 50x25. A very flat one could scale to height 0, hence
    // the minimum of 1x1.
    if (!job.scene && job.keepAspect && valid && !renderer.defaultSize().isEmpty())
        size = renderer.defaultSize().scaled(job.box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; cleared, an SVG that fails to load yields a transparent
    // picture of the box's size.
    image.fill(Qt::transparent);
    if (valid) {
        // The painter's scope ends before the image is saved, so drawing is finished by then.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        renderer.render(&painter);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return out.data();
}

} // namespace Hmi
