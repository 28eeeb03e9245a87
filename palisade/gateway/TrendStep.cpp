#include "TrendStep.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Hmi {

namespace {

// How far into the samples held a pen without times is searched for where the new ones begin: a window moves by the
// samples of one view at a time.
constexpr int kMaxUntimedShift = 256;

bool isTrend(const QByteArray &form)
{
    return form.contains("\"type\":\"Trend\"");
}

// Whether `now` begins with what is left of `held` once its first `drop` are gone.
bool continues(const QJsonArray &held, const QJsonArray &now, int drop)
{
    const int kept = held.size() - drop;
    if (kept > now.size())
        return false;
    for (int i = 0; i < kept; ++i) {
        if (held.at(drop + i) != now.at(i))
            return false;
    }
    return true;
}

// The samples to drop from the front of those held so that the new ones continue them; -1 when none fits. With times,
// the new window's first time tells where it begins among those held.
int dropOf(const QJsonArray &heldValues, const QJsonArray &heldTimes, const QJsonArray &values, const QJsonArray &times,
           bool timed)
{
    if (timed) {
        if (heldTimes.size() != heldValues.size() || times.size() != values.size())
            return -1;
        int drop = heldTimes.size();
        if (!times.isEmpty()) {
            for (int i = 0; i < heldTimes.size(); ++i) {
                if (heldTimes.at(i) == times.at(0)) {
                    drop = i;
                    break;
                }
            }
        }
        return continues(heldTimes, times, drop) && continues(heldValues, values, drop) ? drop : -1;
    }
    for (int drop = 0; drop <= qMin(heldValues.size(), kMaxUntimedShift); ++drop) {
        if (continues(heldValues, values, drop))
            return drop;
    }
    return continues(heldValues, values, heldValues.size()) ? heldValues.size() : -1;
}

QJsonArray tail(const QJsonArray &all, int from)
{
    QJsonArray rest;
    for (int i = from; i < all.size(); ++i)
        rest.append(all.at(i));
    return rest;
}

} // namespace

TrendForm trendForm(const QByteArray &form)
{
    TrendForm taken;
    taken.size = form.size();
    if (!isTrend(form))
        return taken;
    taken.element = QJsonDocument::fromJson(form).object();
    taken.samples = taken.element.take(QStringLiteral("samples"));
    taken.times = taken.element.take(QStringLiteral("sampleTimes"));
    taken.trend = !taken.element.isEmpty();
    return taken;
}

QByteArray trendStep(const TrendForm &before, const TrendForm &now)
{
    if (!before.trend || !now.trend)
        return QByteArray();
    // Only samples and times by pen are followed.
    if (!now.samples.isObject() || (!now.times.isUndefined() && !now.times.isObject()))
        return QByteArray();
    const QJsonObject heldSamples = before.samples.toObject();
    const QJsonObject heldTimes = before.times.toObject();
    const QJsonObject samples = now.samples.toObject();
    const QJsonObject times = now.times.toObject();
    QJsonObject drops;
    QJsonObject added;
    QJsonObject addedTimes;
    for (auto pen = samples.constBegin(); pen != samples.constEnd(); ++pen) {
        const bool timed = times.contains(pen.key());
        const QJsonArray values = pen.value().toArray();
        const QJsonArray stamps = times.value(pen.key()).toArray();
        const QJsonArray heldValues = heldSamples.value(pen.key()).toArray();
        const int drop = dropOf(heldValues, heldTimes.value(pen.key()).toArray(), values, stamps, timed);
        if (drop < 0)
            return QByteArray();
        const int kept = heldValues.size() - drop;
        drops.insert(pen.key(), drop);
        added.insert(pen.key(), tail(values, kept));
        if (timed)
            addedTimes.insert(pen.key(), tail(stamps, kept));
    }
    // Times that name no pen of the samples would be lost.
    for (auto pen = times.constBegin(); pen != times.constEnd(); ++pen) {
        if (!samples.contains(pen.key()))
            return QByteArray();
    }
    QJsonObject step{{QStringLiteral("drop"), drops}, {QStringLiteral("samples"), added}};
    if (!now.times.isUndefined())
        step.insert(QStringLiteral("sampleTimes"), addedTimes);
    QJsonObject element = now.element;
    element.insert(QStringLiteral("sampleStep"), step);
    const QByteArray text = QJsonDocument(element).toJson(QJsonDocument::Compact);
    return text.size() < now.size ? text : QByteArray();
}

} // namespace Hmi
