/*
 * Works out which single colour lies behind an element of a screen, along with small tests on
 * element types, properties and bindings. hmiBackgroundPlan sorts the elements by z, classes each
 * with hmiElementOwnBackground and files those that may paint into a grid; hmiEffectiveBackground
 * then blends the fills under one element from the page upwards. It gives up whenever the colour
 * is unknown or not the same over the whole element. A plan holds indices and colours of the
 * screen it was built from, so it must be rebuilt once the elements, their order or the theme
 * change.
 */
#include "HmiStoreHelpers.h"

#include <QJsonArray>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

bool sameWord(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A theme resolution of a colour name; invalid when it cannot be resolved.
QColor resolvedColor(const HmiTheme &theme, const QString &name)
{
    const QString text = theme.resolveColorString(name, QString());
    if (text.trimmed().isEmpty())
        return QColor();
    return theme.color(text, QColor());
}

QRect rectOf(const HmiElement &e)
{
    return QRect(e.x, e.y, e.w, e.h);
}

constexpr int kBackgroundCell = 64;
// An element covering more cells than this in either direction is looked at by every element.
constexpr qint64 kMaxCellSpan = 32;

// The grid cells a rectangle covers, or false when it covers too many to list.
bool cellSpan(const QRect &rect, qint64 *left, qint64 *top, qint64 *right, qint64 *bottom)
{
    // An empty rectangle gives false just as an oversized one does, so a caller who cares has to
    // tell them apart, as hmiBackgroundPlan does.
    if (rect.isEmpty())
        return false;
    // Rounds down for negative coordinates too: -1 and -64 give cell -1, and -65 gives -2. Plain
    // division would put -1 into cell 0 together with 0 to 63.
    auto cell = [](qint64 v) { return v >= 0 ? v / kBackgroundCell : (v - kBackgroundCell + 1) / kBackgroundCell; };
    *left = cell(rect.x());
    *top = cell(rect.y());
    *right = cell(qint64(rect.x()) + rect.width() - 1);
    *bottom = cell(qint64(rect.y()) + rect.height() - 1);
    return *right - *left < kMaxCellSpan && *bottom - *top < kMaxCellSpan;
}

quint64 cellKey(qint64 x, qint64 y)
{
    // x fills the upper half and y the lower. Going through quint32 stops a negative y from
    // spreading its sign bits over x: (1, -1) becomes 0x00000001FFFFFFFF.
    return (quint64(quint32(qint32(x))) << 32) | quint32(qint32(y));
}

} // namespace

bool hmiIsTextLikeType(const QString &type)
{
    for (const char *t : {"Label", "EnumText", "Clock", "MovingText", "Line", "Arrow", "Polyline", "Pipe"}) {
        if (sameWord(type, t))
            return true;
    }
    return false;
}

// A missing key, null, an empty container and a blank string count as no content, and so does a
// string holding just "[]" or "{}". Numbers and booleans count as content even when 0 or false.
bool hmiJsonHasContent(const QJsonObject &props, const QString &key)
{
    const QJsonValue v = props.value(key);
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return false;
    case QJsonValue::Array:
        return !v.toArray().isEmpty();
    case QJsonValue::Object:
        return !v.toObject().isEmpty();
    case QJsonValue::String: {
        const QString t = v.toString().trimmed();
        return !t.isEmpty() && t != QLatin1String("[]") && t != QLatin1String("{}");
    }
    default:
        return true;
    }
}

// Returns 0 when the element paints no background, 1 when it paints one known colour, and 2 when
// the colour cannot be told. out is written only with 1. The order of the tests matters: a Label
// gives 0 before its bindings or background are looked at.
int hmiElementOwnBackground(const HmiElement &element, const HmiTheme &theme, QColor *out)
{
    const QString type = element.type.trimmed();
    if (type.isEmpty())
        return 2;
    if (hmiIsTextLikeType(type))
        return 0;
    if (sameWord(type, "Arc") && !sameWord(element.propString(QStringLiteral("pie")), "true"))
        return 0;
    for (const char *picture : {"Image", "Gif", "Scene", "Svg"}) {
        if (sameWord(type, picture))
            return 2;
    }
    if (!element.propString(QStringLiteral("imageOff")).trimmed().isEmpty()
        || !element.propString(QStringLiteral("imageOn")).trimmed().isEmpty())
        return 2;
    // A background bound to a variable has no fixed colour, whatever the property itself says.
    for (const HmiBinding &b : element.bindings) {
        if (sameWord(b.prop, "background") && !b.var.trimmed().isEmpty())
            return 2;
    }
    if (hmiJsonHasContent(element.props, QStringLiteral("ranges")) || hmiJsonHasContent(element.props, QStringLiteral("states")))
        return 2;
    const QString background = element.propString(QStringLiteral("background")).trimmed();
    // No background given is not the same as "transparent": the first leaves the colour unknown,
    // the second is known to paint nothing.
    if (background.isEmpty())
        return 2;
    if (sameWord(background, "transparent"))
        return 0;
    const QColor c = resolvedColor(theme, background);
    if (!c.isValid())
        return 2;
    if (c.alpha() == 0)
        return 0;
    if (out)
        *out = c;
    return 1;
}

// Source-over blending of colours that are not premultiplied, hence the division by the resulting
// alpha. Black at alpha 0.5 over opaque white gives alpha 1 and channels of 0.5. With both fully
// transparent the division would be by zero, so that case returns early.
QColor hmiBlendOver(const QColor &below, const QColor &above)
{
    const double a = above.alphaF();
    const double b = below.alphaF();
    const double alpha = a + b * (1 - a);
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    auto channel = [&](double up, double down) { return (up * a + down * b * (1 - a)) / alpha; };
    QColor out;
    out.setRgbF(channel(above.redF(), below.redF()), channel(above.greenF(), below.greenF()),
                channel(above.blueF(), below.blueF()), alpha);
    return out;
}

HmiBackgroundPlan hmiBackgroundPlan(const HmiDocument &screen, const HmiTheme &theme)
{
    HmiBackgroundPlan plan;
    QString name = screen.background.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("surface");
    plan.page = resolvedColor(theme, name);
    const int count = screen.elements.size();
    plan.order.resize(count);
    for (int i = 0; i < count; ++i)
        plan.order[i] = i;
    // The stable sort leaves elements of equal z in list order. With z values 5, 1, 5 the order is
    // 1, 0, 2, and position, its inverse, puts element 0 at 1, element 1 at 0 and element 2 at 2.
    std::stable_sort(plan.order.begin(), plan.order.end(),
                     [&](int l, int r) { return screen.elements[l].z < screen.elements[r].z; });
    plan.kinds.resize(count);
    plan.fills.resize(count);
    for (int i = 0; i < count; ++i)
        plan.kinds[i] = hmiElementOwnBackground(screen.elements[i], theme, &plan.fills[i]);
    plan.position.resize(count);
    for (int at = 0; at < count; ++at) {
        const int i = plan.order.at(at);
        plan.position[i] = at;
        if (plan.kinds.at(i) == 0)
            continue;
        qint64 left, top, right, bottom;
        if (!cellSpan(rectOf(screen.elements.at(i)), &left, &top, &right, &bottom)) {
            // An element too large for the grid goes to spanning, which every grid lookup adds. An
            // empty one covers nothing and is left out.
            if (!rectOf(screen.elements.at(i)).isEmpty())
                plan.spanning.append(at);
            continue;
        }
        for (qint64 y = top; y <= bottom; ++y) {
            for (qint64 x = left; x <= right; ++x)
                plan.cells[cellKey(x, y)].append(at);
        }
    }
    return plan;
}

bool hmiEffectiveBackground(const HmiDocument &screen, const HmiBackgroundPlan &plan, int elementIndex, QColor *out)
{
    // Comparing sizes catches a plan from a screen with another number of elements, but not one
    // whose elements were edited or reordered since.
    if (elementIndex < 0 || elementIndex >= screen.elements.size() || plan.order.size() != screen.elements.size())
        return false;
    QColor colour = plan.page;
    if (!colour.isValid() || colour.alpha() == 0)
        return false;
    const QRect target = rectOf(screen.elements[elementIndex]);
    const int own = plan.position.value(elementIndex, -1);
    // The positions below the element of those with a background that may overlap it, bottom up.
    QVector<int> below;
    qint64 left, top, right, bottom;
    if (own >= 0 && cellSpan(target, &left, &top, &right, &bottom)) {
        for (qint64 y = top; y <= bottom; ++y) {
            for (qint64 x = left; x <= right; ++x) {
                for (int at : plan.cells.value(cellKey(x, y)))
                    below.append(at);
            }
        }
        below += plan.spanning;
        // An element is listed in each cell it covers, so duplicates have to go or its fill would
        // be blended twice. Sorting also brings back the bottom-up order, and the last cut removes
        // the element itself and all above it.
        std::sort(below.begin(), below.end());
        below.erase(std::unique(below.begin(), below.end()), below.end());
        below.erase(std::lower_bound(below.begin(), below.end(), own), below.end());
    } else {
        // The element is empty or too large for the grid, so every position below it is looked at;
        // those that do not paint are skipped in the loop.
        for (int at = 0; at < qMax(own, 0); ++at)
            below.append(at);
    }
    for (int at : qAsConst(below)) {
        const int i = plan.order.at(at);
        const int kind = plan.kinds[i];
        const QRect under = rectOf(screen.elements[i]);
        if (kind == 0 || !under.intersects(target))
            continue;
        // A fill covering only part of the element would leave it over more than one colour, so
        // there is no single answer.
        if (kind == 2 || !under.contains(target))
            return false;
        colour = hmiBlendOver(colour, plan.fills[i]);
    }
    // The element's own fill lies on top of all those below and is therefore blended last.
    if (own >= 0) {
        if (plan.kinds[elementIndex] == 2)
            return false;
        if (plan.kinds[elementIndex] == 1)
            colour = hmiBlendOver(colour, plan.fills[elementIndex]);
    }
    if (!colour.isValid() || colour.alpha() == 0)
        return false;
    if (out)
        *out = colour;
    return true;
}

// Builds a new plan on each call. To ask about many elements of one screen, build the plan once
// and use the other overload.
bool hmiEffectiveBackground(const HmiDocument &screen, int elementIndex, const HmiTheme &theme, QColor *out)
{
    if (elementIndex < 0 || elementIndex >= screen.elements.size())
        return false;
    return hmiEffectiveBackground(screen, hmiBackgroundPlan(screen, theme), elementIndex, out);
}

// Turns an sRGB channel of 0 to 255 into linear light, clamping values outside that range. 128
// gives about 0.216; channels up to 10 take the straight part of the curve.
double hmiLinearChannel(int channel)
{
    const double x = qBound(0.0, channel / 255.0, 1.0);
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// The match is exact in case, unlike the type and binding tests here.
bool hmiIsColorPropKey(const QString &key)
{
    for (const char *k : {"background", "color", "colorOn", "colorOff", "stroke", "colorLow", "colorNormal",
                          "colorHigh", "flowColor"}) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

bool hmiHasBoundVar(const HmiElement &element, const QString &prop)
{
    for (const HmiBinding &b : element.bindings) {
        // The first binding of the property decides, so one with a blank variable gives false
        // without a look at later ones.
        if (b.prop.compare(prop, Qt::CaseInsensitive) == 0)
            return !b.var.trimmed().isEmpty();
    }
    return false;
}
