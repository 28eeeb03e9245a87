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
    return v.type() == QVariant::Bool ? !v.toBool() : v.toString() == QLatin1String("false");
}

} // namespace

void SceneDrawings::follow(const QString &channel, const ViewSnapshot &snapshot)
{
    QHash<QString, Drawing> &drawings = m_channels[channel];
    QHash<QString, Drawing> kept;
    for (const QVariantMap *layer : {&snapshot.screen, &snapshot.popup}) {
        for (const QVariant &entry : layer->value(QStringLiteral("elements")).toList()) {
            const QVariantMap element = entry.toMap();
            const QString svg = element.value(QStringLiteral("svgText")).toString();
            if (svg.isEmpty())
                continue;
            const QString id = element.value(QStringLiteral("id")).toString();
            Drawing drawing = drawings.take(id);
            drawing.svgText = svg;
            drawing.drivers = element.value(QStringLiteral("drivers")).toList();
            drawing.box = QSize(qBound(1, int(std::ceil(element.value(QStringLiteral("w")).toDouble())), 2048),
                                qBound(1, int(std::ceil(element.value(QStringLiteral("h")).toDouble())), 2048));
            drawing.scene = isSceneType(element.value(QStringLiteral("type")).toString());
            drawing.keepAspect = !isFalse(element.value(QStringLiteral("keepAspect")));
            kept.insert(id, drawing);
        }
    }
    if (kept.isEmpty())
        m_channels.remove(channel);
    else
        drawings = kept;
}

void SceneDrawings::forget(const QString &channel)
{
    m_channels.remove(channel);
    m_channelOfKey.remove(m_keys.take(channel));
}

QString SceneDrawings::keyOf(const QString &channel)
{
    QString &key = m_keys[channel];
    if (key.isEmpty()) {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        key = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
        m_channelOfKey.insert(key, channel);
    }
    return key;
}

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
    job->svg = sceneRender(d->svgText.toUtf8(), hmiSceneDriverValues(d->drivers, &d->smoothing, nowMs), quint64(nowMs));
    job->box = d->box;
    job->scene = d->scene;
    job->keepAspect = d->keepAspect;
    *png = job->svg == d->drawnSvg && job->box == d->drawnBox ? d->drawnPng : QByteArray();
    return true;
}

void SceneDrawings::remember(const QString &key, const QString &elementId, const DrawingJob &job, const QByteArray &png)
{
    if (Drawing *d = find(key, elementId)) {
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
    if (!job.scene && job.keepAspect && valid && !renderer.defaultSize().isEmpty())
        size = renderer.defaultSize().scaled(job.box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (valid) {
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
