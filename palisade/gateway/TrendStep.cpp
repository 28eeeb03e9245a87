#include "TrendStep.h"

#include <cstring>

namespace Hmi {

namespace {

using Place = TrendForm::Place;
using Series = QVector<Place>;

// How far into the samples held a pen without times is searched for where the new ones begin: a window moves by the
// samples of one view at a time.
constexpr int kMaxUntimedShift = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int skipSpace(const QByteArray &text, int at)
{
    const char *d = text.constData();
    while (at < text.size() && isSpace(d[at]))
        ++at;
    return at;
}

// One past the end of the JSON value that starts at `at`; -1 when none does.
int valueEnd(const QByteArray &text, int at)
{
    const char *d = text.constData();
    const int n = text.size();
    if (at >= n)
        return -1;
    if (d[at] == '"') {
        for (int i = at + 1; i < n; ++i) {
            if (d[i] == '\\')
                ++i;
            else if (d[i] == '"')
                return i + 1;
        }
        return -1;
    }
    if (d[at] == '{' || d[at] == '[') {
        int depth = 0;
        for (int i = at; i < n; ++i) {
            const char c = d[i];
            if (c == '"') {
                i = valueEnd(text, i) - 1;
                if (i < 0)
                    return -1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return -1;
    }
    int i = at;
    while (i < n && d[i] != ',' && d[i] != '}' && d[i] != ']' && !isSpace(d[i]))
        ++i;
    return i > at ? i : -1;
}

// The members of the object or the values of the array written at `at` (its bracket): for an object each key's
// place and its value's, for an array each value's. False when the text is not one there.
bool partsOf(const QByteArray &text, int at, QVector<Place> *keys, QVector<Place> *values)
{
    const bool object = text.at(at) == '{';
    at = skipSpace(text, at + 1);
    if (at < text.size() && text.at(at) == (object ? '}' : ']'))
        return true;
    for (;;) {
        if (object) {
            const int keyEnd = at < text.size() && text.at(at) == '"' ? valueEnd(text, at) : -1;
            if (keyEnd < 0)
                return false;
            keys->append(Place(at, keyEnd - at));
            at = skipSpace(text, keyEnd);
            if (at >= text.size() || text.at(at) != ':')
                return false;
            at = skipSpace(text, at + 1);
        }
        const int end = valueEnd(text, at);
        if (end < 0)
            return false;
        values->append(Place(at, end - at));
        at = skipSpace(text, end);
        if (at >= text.size())
            return false;
        if (text.at(at) == (object ? '}' : ']'))
            return true;
        if (text.at(at) != ',')
            return false;
        at = skipSpace(text, at + 1);
    }
}

QByteArray slice(const QByteArray &text, const Place &place)
{
    return text.mid(place.first, place.second);
}

// The pens of a samples or times object: each pen's values, a pen whose value is no array holding none.
bool pensOf(const QByteArray &text, const Place &value, QVector<QByteArray> *order, QHash<QByteArray, Series> *pens)
{
    if (text.at(value.first) != '{')
        return false;
    QVector<Place> keys;
    QVector<Place> values;
    if (!partsOf(text, value.first, &keys, &values))
        return false;
    for (int i = 0; i < keys.size(); ++i) {
        const QByteArray pen = slice(text, keys.at(i));
        Series series;
        QVector<Place> none;
        if (text.at(values.at(i).first) == '[' && !partsOf(text, values.at(i).first, &none, &series))
            return false;
        if (order)
            order->append(pen);
        pens->insert(pen, series);
    }
    return true;
}

struct Values
{
    const QByteArray &text;
    const Series &places;
    int size() const { return places.size(); }
    bool same(int i, const Values &other, int j) const
    {
        const Place a = places.at(i);
        const Place b = other.places.at(j);
        return a.second == b.second && memcmp(text.constData() + a.first, other.text.constData() + b.first, size_t(a.second)) == 0;
    }
};

// Whether `now` begins with what is left of `held` once its first `drop` are gone.
bool continues(const Values &held, const Values &now, int drop)
{
    const int kept = held.size() - drop;
    if (kept > now.size())
        return false;
    for (int i = 0; i < kept; ++i) {
        if (!held.same(drop + i, now, i))
            return false;
    }
    return true;
}

// The samples to drop from the front of those held so that the new ones continue them; -1 when none fits. With times,
// the new window's first time tells where it begins among those held.
int dropOf(const Values &heldValues, const Values &heldTimes, const Values &values, const Values &times, bool timed)
{
    if (timed) {
        if (heldTimes.size() != heldValues.size() || times.size() != values.size())
            return -1;
        int drop = heldTimes.size();
        if (times.size() > 0) {
            for (int i = 0; i < heldTimes.size(); ++i) {
                if (heldTimes.same(i, times, 0)) {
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

// `"key":[values from `from` on]`.
void appendTail(QByteArray &out, const QByteArray &key, const Values &all, int from)
{
    out += key;
    out += ":[";
    for (int i = from; i < all.size(); ++i) {
        if (i > from)
            out += ',';
        out.append(all.text.constData() + all.places.at(i).first, all.places.at(i).second);
    }
    out += ']';
}

} // namespace

bool isTrendForm(const QByteArray &form)
{
    return form.contains("\"type\":\"Trend\"");
}

TrendForm trendForm(const QByteArray &form)
{
    TrendForm taken;
    taken.text = form;
    const int start = skipSpace(form, 0);
    if (!isTrendForm(form) || start >= form.size() || form.at(start) != '{')
        return taken;
    QVector<Place> keys;
    QVector<Place> values;
    if (!partsOf(form, start, &keys, &values))
        return taken;
    for (int i = 0; i < keys.size(); ++i) {
        const QByteArray key = slice(form, keys.at(i));
        if (key == "\"samples\"") {
            taken.hasSamples = true;
            taken.samplesByPen = pensOf(form, values.at(i), &taken.pens, &taken.samples);
        } else if (key == "\"sampleTimes\"") {
            taken.hasTimes = true;
            taken.timesByPen = pensOf(form, values.at(i), nullptr, &taken.times);
        } else {
            if (!taken.rest.isEmpty())
                taken.rest += ',';
            taken.rest += key + ':' + slice(form, values.at(i));
        }
    }
    taken.trend = true;
    return taken;
}

QByteArray trendStep(const TrendForm &before, const TrendForm &now)
{
    if (!before.trend || !now.trend)
        return QByteArray();
    // Only samples and times by pen are followed.
    if (!now.samplesByPen || (now.hasTimes && !now.timesByPen))
        return QByteArray();
    // Times that name no pen of the samples would be lost.
    for (auto pen = now.times.cbegin(); pen != now.times.cend(); ++pen) {
        if (!now.samples.contains(pen.key()))
            return QByteArray();
    }
    static const Series none;
    QByteArray drops;
    QByteArray added;
    QByteArray addedTimes;
    for (const QByteArray &pen : now.pens) {
        const bool timed = now.times.contains(pen);
        const Values values{now.text, now.samples.value(pen)};
        const Values stamps{now.text, timed ? now.times.value(pen) : none};
        const auto held = before.samples.constFind(pen);
        const auto heldStamps = before.times.constFind(pen);
        const Values heldValues{before.text, held == before.samples.cend() ? none : *held};
        const Values heldTimes{before.text, heldStamps == before.times.cend() ? none : *heldStamps};
        const int drop = dropOf(heldValues, heldTimes, values, stamps, timed);
        if (drop < 0)
            return QByteArray();
        const int kept = heldValues.size() - drop;
        const char *comma = drops.isEmpty() ? "" : ",";
        drops += comma + pen + ':' + QByteArray::number(drop);
        if (!added.isEmpty())
            added += ',';
        appendTail(added, pen, values, kept);
        if (timed) {
            if (!addedTimes.isEmpty())
                addedTimes += ',';
            appendTail(addedTimes, pen, stamps, kept);
        }
    }
    QByteArray text;
    text.reserve(now.rest.size() + drops.size() + added.size() + addedTimes.size() + 64);
    text += '{' + now.rest + (now.rest.isEmpty() ? "" : ",") + "\"sampleStep\":{\"drop\":{" + drops + "},\"samples\":{" + added
            + '}';
    if (now.hasTimes)
        text += ",\"sampleTimes\":{" + addedTimes + '}';
    text += "}}";
    return text.size() < now.text.size() ? text : QByteArray();
}

} // namespace Hmi
