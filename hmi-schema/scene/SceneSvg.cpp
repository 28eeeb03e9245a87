/*
 * Turns an SVG drawing and a list of driver values into the drawing as it looks at one moment.
 * sceneRender first freezes the animations, then streams the XML through and lets
 * sceneApplyDriversToElement edit the elements whose id a value names. The values come from
 * hmiSceneDriverValues, which scales raw readings to 0..1 and eases them through a
 * SceneSmoothState that must be kept from one call to the next. Beside that path stand the checks
 * on drawings, driver lists and names, and sceneDriverChangesNode, which tries an edit on one
 * element's attributes without writing a drawing.
 */
#include "SceneSvg.h"
#include "ScenePatterns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace Hmi {

namespace {

constexpr int kMaxSvgBytes = 512 * 1024;
constexpr double kEpsilon = 0.000001;

QString fixed3(double v)
{
    return QString::number(v, 'f', 3);
}

SceneAttrList attributesOf(const QXmlStreamReader &xml)
{
    SceneAttrList list;
    for (const QXmlStreamAttribute &a : xml.attributes())
        list.pairs.append(qMakePair(a.name().toString(), a.value().toString()));
    return list;
}

// Reads whatever is there and always returns true; the callers decide from the empty fields
// whether the entry counts.
bool readDriver(const QJsonObject &o, SceneDriver *d)
{
    auto text = [&o](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString().trimmed() : QString();
    };
    d->node = text("node");
    d->var = text("var");
    if (d->var.isEmpty())
        d->var = text("varName");
    d->map = text("map").toLower();
    const QJsonValue min = o.value(QLatin1String("min")), max = o.value(QLatin1String("max"));
    d->min = min.isDouble() ? min.toDouble() : 0;
    d->max = max.isDouble() ? max.toDouble() : 100;
    // Lifts max when the range is empty or reversed: min 150 without a max meets the default 100
    // and becomes 150..151.
    if (!(d->min < d->max))
        d->max = d->min + 1;
    return true;
}

} // namespace

// The first test that fails sets the error and ends the check; on success the caller's error
// string is left as it was.
bool sceneSvgIsSafe(const QByteArray &svg, QString *error)
{
    auto fail = [error](const char *message) {
        if (error)
            *error = QString::fromLatin1(message);
        return false;
    };
    if (svg.size() > kMaxSvgBytes)
        return fail("SVG is larger than 512 KB");
    const QString text = QString::fromUtf8(svg);
    if (!text.contains(QLatin1String("<svg"), Qt::CaseInsensitive))
        return fail("Not an SVG document");
    // Searches the raw text, not parsed elements, so these words refuse a drawing even inside a
    // comment or a label.
    for (const char *word : {"<script", "javascript:", "<foreignObject", "<?xml-stylesheet"}) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return fail("SVG must not contain script, style sheets, or foreignObject");
    }
    static const QRegularExpression handler(QStringLiteral("\\son[a-z]+\\s*="), QRegularExpression::CaseInsensitiveOption);
    if (handler.match(text).hasMatch())
        return fail("SVG must not contain event handlers");
    static const QRegularExpression external(QStringLiteral("(?:xlink:)?href\\s*=\\s*['\"]\\s*(?:https?:|//|file:)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (external.match(text).hasMatch())
        return fail("SVG must not reference external files");
    return true;
}

QStringList sceneSvgNodeIds(const QByteArray &svg)
{
    QStringList ids;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement())
            continue;
        const QString id = attributesOf(xml).value(QStringLiteral("id")).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Lower-case names, each matched by a branch in sceneApplyDriversToElement; a new map needs both
// an entry here and a branch there.
QStringList sceneAllowedMaps()
{
    return {QStringLiteral("height"), QStringLiteral("width"), QStringLiteral("x"),   QStringLiteral("y"),
            QStringLiteral("opacity"), QStringLiteral("spin"), QStringLiteral("swap")};
}

// Accepts an array, a single object, or a string holding a JSON array; anything else gives an
// empty list.
QVector<SceneDriver> parseSceneDrivers(const QJsonValue &value)
{
    QVector<SceneDriver> out;
    QJsonValue v = value;
    if (v.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().trimmed().toUtf8());
        if (!doc.isArray())
            return out;
        v = doc.array();
    }
    if (v.isArray()) {
        for (const QJsonValue &item : v.toArray()) {
            SceneDriver d;
            // In an array one filled field among node, var and map is enough to keep the entry; a
            // range alone is not.
            if (item.isObject() && readDriver(item.toObject(), &d)
                && !(d.node.isEmpty() && d.var.isEmpty() && d.map.isEmpty()))
                out.append(d);
        }
    } else if (v.isObject()) {
        SceneDriver d;
        // A lone object needs a node or a variable; a map by itself does not make it a driver.
        if (readDriver(v.toObject(), &d) && !(d.node.isEmpty() && d.var.isEmpty()))
            out.append(d);
    }
    return out;
}

bool sceneIsAllowedMap(const QString &map)
{
    return sceneAllowedMaps().contains(map.trimmed().toLower());
}

bool sceneIsPlainIdentifier(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Steps by whole code points, so a letter stored as a surrogate pair is judged as one
    // character. Letters and digits of every script pass, and a digit may come first: "2nd_pump"
    // is accepted.
    for (const uint c : t.toUcs4()) {
        if (c != '_' && !QChar::isLetterOrNumber(c))
            return false;
    }
    return true;
}

QString sceneFullVarName(const QString &prefix, const QString &var)
{
    return prefix.trimmed() + var.trimmed();
}

// Scales v to 0..1 and clamps it: 25 in 0..100 gives 0.25, 130 gives 1.
double sceneNormalize(double v, double min, double max)
{
    if (min < max) {
        const double r = (v - min) / (max - min);
        return std::isnan(r) ? 0 : qBound(0.0, r, 1.0);
    }
    // Without a usable range the value acts as a switch: anything but zero, NaN included, is 1.
    return v != 0 || std::isnan(v) ? 1 : 0;
}

// Moves in a straight line from the last value returned for the key to the target. With 250 ms, a
// change from 0 to 1 first seen at 1000 gives 0 at 1000, 0.5 at 1125 and 1 from 1250 on.
double sceneSmooth(SceneSmoothState *state, const QString &key, double target, qint64 nowMs, int durationMs)
{
    if (!state)
        return target;
    if (!state->target.contains(key) || std::fabs(state->target.value(key) - target) > kEpsilon) {
        // A key seen for the first time starts at its target and so does not move. On a change of
        // target midway the last result becomes the new start, which avoids a jump.
        const double start = state->current.value(key, target);
        state->from[key] = start;
        state->current[key] = start;
        state->target[key] = target;
        state->startMs[key] = nowMs;
    }
    const double duration = durationMs <= 0 ? 1 : durationMs;
    double progress = double(nowMs - state->startMs.value(key)) / duration;
    progress = qBound(0.0, progress, 1.0);
    const double from = state->from.value(key);
    const double result = from + (target - from) * progress;
    state->current[key] = result;
    return result;
}

bool sceneHasAnimations(const QByteArray &svg)
{
    return svg.toLower().contains("<animate");
}

// Looks for the centre in four places and takes the first that yields two numbers: the present
// rotation, transform-origin, cx and cy, and the middle of the box.
void sceneSetRotation(SceneAttrList &attrs, double angle)
{
    const QString t = attrs.value(QStringLiteral("transform"));
    const QRegularExpressionMatch m = sceneRotatePattern().match(t);
    double cx = 0, cy = 0;
    bool centre = false;
    if (m.hasMatch() && !m.captured(2).isEmpty() && !m.captured(3).isEmpty()) {
        centre = sceneParseNumber(m.captured(2), &cx) && sceneParseNumber(m.captured(3), &cy);
    }
    if (!centre) {
        QStringList origin;
        for (const QString &piece : attrs.value(QStringLiteral("transform-origin")).split(sceneListSeparator(), Qt::SkipEmptyParts))
            origin.append(QString(piece).remove(QStringLiteral("px"), Qt::CaseInsensitive));
        centre = origin.size() >= 2 && sceneParseNumber(origin.at(0), &cx) && sceneParseNumber(origin.at(1), &cy);
    }
    if (!centre)
        centre = attrs.number(QStringLiteral("cx"), &cx) && attrs.number(QStringLiteral("cy"), &cy);
    if (!centre) {
        double x, y, w, h;
        if (attrs.number(QStringLiteral("x"), &x) && attrs.number(QStringLiteral("y"), &y)
            && attrs.number(QStringLiteral("width"), &w) && attrs.number(QStringLiteral("height"), &h)) {
            cx = x + w / 2;
            cy = y + h / 2;
            centre = true;
        }
    }
    // Replacing the first rotation (or appending one) is the animation edit's rule as well.
    sceneSetRotationAbout(attrs, angle, centre, cx, cy);
}

bool sceneSetTranslationAxis(SceneAttrList &attrs, QChar axis, double value)
{
    QString t = attrs.value(QStringLiteral("transform"));
    const QRegularExpressionMatch m = sceneTranslatePattern().match(t);
    if (std::fabs(value) <= kEpsilon) {
        if (!m.hasMatch())
            return false;
        t.remove(m.capturedStart(), m.capturedLength());
        t = t.trimmed();
        if (t.isEmpty())
            attrs.removeLast(QStringLiteral("transform"));
        else
            attrs.set(QStringLiteral("transform"), t);
        return true;
    }
    // Starts from the present translation so that setting one axis keeps the other: "translate(5
    // 7)" with x set to 20 gives 20 and 7.
    double tx = 0, ty = 0;
    if (m.hasMatch()) {
        sceneParseNumber(m.captured(1), &tx);
        if (!m.captured(2).isEmpty())
            sceneParseNumber(m.captured(2), &ty);
    }
    if (axis == QLatin1Char('x'))
        tx = value;
    else
        ty = value;
    sceneSetTranslation(attrs, tx, ty);
    return true;
}

// Applies the values in list order to the same attributes, so a later one works on what an earlier
// one wrote: two height values of 0.5 leave a quarter. The result is true once any of them wrote
// something.
bool sceneApplyDriversToElement(const QString &name, SceneAttrList &attrs, const QVector<SceneDriverValue> &values,
                                quint64 nowMs)
{
    const QString id = attrs.value(QStringLiteral("id"));
    bool wrote = false;
    for (const SceneDriverValue &r : values) {
        if (r.node != id)
            continue;
        const QString m = r.map.trimmed().toLower();
        const double f = qBound(0.0, std::isnan(r.value) ? 0.0 : r.value, 1.0);
        const double mapped = r.max > r.min ? r.min + f * (r.max - r.min) : f;
        const double offset = mapped - r.min;
        if (m == QLatin1String("height")) {
            double h = 0, y = 0;
            if (attrs.number(QStringLiteral("height"), &h)) {
                // Moves y down by what the height loses, so the bottom edge stays: height 80 at y
                // 10 with f 0.25 becomes height 20 at y 70.
                const double nh = h * f;
                if (std::fabs(nh - h) > kEpsilon) {
                    attrs.set(QStringLiteral("height"), fixed3(nh));
                    wrote = true;
                    if (attrs.number(QStringLiteral("y"), &y))
                        attrs.set(QStringLiteral("y"), fixed3(y + (h - nh)));
                }
            }
        } else if (m == QLatin1String("width")) {
            double w = 0;
            if (attrs.number(QStringLiteral("width"), &w) && std::fabs(w * f - w) > kEpsilon) {
                attrs.set(QStringLiteral("width"), fixed3(w * f));
                wrote = true;
            }
        } else if (m == QLatin1String("x") || m == QLatin1String("y")) {
            // Own x or y comes first, then cx or cy, and both shift by the offset. A group, or an
            // element that already has a transform, gets a translation set to mapped instead.
            // Anything else stays unchanged.
            const QString p = m, c = QLatin1Char('c') + m;
            double v = 0;
            if (attrs.number(p, &v)) {
                if (std::fabs(offset) > kEpsilon) {
                    attrs.set(p, fixed3(v + offset));
                    wrote = true;
                }
            } else if (attrs.number(c, &v)) {
                if (std::fabs(offset) > kEpsilon) {
                    attrs.set(c, fixed3(v + offset));
                    wrote = true;
                }
            } else if (name.compare(QLatin1String("g"), Qt::CaseInsensitive) == 0
                       || !attrs.value(QStringLiteral("transform")).trimmed().isEmpty()) {
                // The call stands before the || so that it runs even when wrote is already true.
                wrote = sceneSetTranslationAxis(attrs, m.at(0), mapped) || wrote;
            }
        } else if (m == QLatin1String("opacity")) {
            attrs.set(QStringLiteral("opacity"), fixed3(f));
            wrote = true;
        } else if (m == QLatin1String("spin")) {
            double angle = 0;
            // A range no wider than 1 makes the value a speed; a wider one makes it an angle. At
            // full speed 0.18 degrees per ms is one turn in 2 s, so f 0.5 at 1000 ms stands at 90
            // degrees. The small excess over 1 absorbs rounding in max - min.
            if (r.max - r.min <= 1.000000001) {
                double s = f;
                bool still = false;
                // A zero speed with on set means full speed; without on the element stands at
                // angle 0.
                if (s <= 0) {
                    if (r.on)
                        s = 1;
                    else
                        still = true;
                }
                const qint64 t = qint64(nowMs) < 0 ? 0 : qint64(nowMs);
                angle = still ? 0 : std::fmod(double(t) * 0.18 * s, 360.0);
            } else {
                angle = mapped;
            }
            sceneSetRotation(attrs, angle);
            wrote = true;
        } else if (m == QLatin1String("swap")) {
            if (!r.on) {
                attrs.set(QStringLiteral("opacity"), QStringLiteral("0.35"));
                wrote = true;
            }
        }
    }
    return wrote;
}

QByteArray sceneRender(const QByteArray &svg, const QVector<SceneDriverValue> &values, quint64 nowMs)
{
    if (svg.isEmpty())
        return svg;
    const bool animated = sceneHasAnimations(svg);
    if (values.isEmpty() && !animated)
        return svg;
    const QByteArray frozen = animated ? sceneFreezeAnimations(svg, nowMs) : svg;
    if (values.isEmpty())
        return frozen;

    QByteArray out;
    QXmlStreamReader xml(frozen);
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartDocument) {
            w.writeStartDocument(QStringLiteral("1.0"));
            continue;
        }
        if (token == QXmlStreamReader::EndDocument) {
            w.writeEndDocument();
            continue;
        }
        if (token == QXmlStreamReader::StartElement) {
            SceneAttrList attrs = attributesOf(xml);
            const QString id = attrs.value(QStringLiteral("id"));
            bool driven = false;
            for (const SceneDriverValue &v : values)
                driven = driven || (attrs.has(QStringLiteral("id")) && v.node == id);
            if (driven) {
                for (const QXmlStreamNamespaceDeclaration &ns : xml.namespaceDeclarations())
                    w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
                sceneApplyDriversToElement(xml.name().toString(), attrs, values, nowMs);
                if (xml.namespaceUri().isEmpty())
                    w.writeStartElement(xml.name().toString());
                else
                    w.writeStartElement(xml.namespaceUri().toString(), xml.name().toString());
                for (const auto &p : attrs.pairs)
                    w.writeAttribute(p.first, p.second);
                // Children and the end tag follow later through writeCurrentToken; only the start
                // tag is rewritten.
                continue;
            }
        }
        w.writeCurrentToken(xml);
    }
    // A half-written document never leaves: on a parse error the frozen drawing is returned
    // without the drivers.
    if (xml.hasError() || out.isEmpty())
        return frozen;
    return out;
}

// Tries one probe value on the first element with the id and reports whether an attribute edit
// came of it. A height probe on a circle without a height, say, gives false.
bool sceneDriverChangesNode(const QByteArray &svg, const QString &node, const QString &map)
{
    const QString n = node.trimmed();
    const QString m = map.trimmed().toLower();
    if (svg.isEmpty() || n.isEmpty() || !sceneAllowedMaps().contains(m))
        return false;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement())
            continue;
        SceneAttrList attrs = attributesOf(xml);
        if (attrs.value(QStringLiteral("id")).trimmed() != n)
            continue;
        // The default value 0 shrinks height and width to nothing, and on stays false for swap so
        // that it dims. x and y shift by 50, and spin turns to 45 degrees.
        SceneDriverValue probe;
        probe.node = n;
        probe.map = m;
        probe.on = m == QLatin1String("spin");
        if (m == QLatin1String("opacity") || m == QLatin1String("x") || m == QLatin1String("y"))
            probe.value = 0.5;
        if (m == QLatin1String("spin")) {
            probe.value = 0.5;
            probe.max = 90;
        }
        return sceneApplyDriversToElement(xml.name().toString(), attrs, QVector<SceneDriverValue>{probe}, 1000);
    }
    return false;
}

QVector<SceneDriverValue> hmiSceneDriverValues(const QVariantList &drivers, SceneSmoothState *state, qint64 nowMs)
{
    QVector<SceneDriverValue> values;
    for (const QVariant &entry : drivers) {
        const QVariantMap d = entry.toMap();
        SceneDriverValue v;
        v.node = d.value(QStringLiteral("node")).toString();
        v.map = d.value(QStringLiteral("map")).toString().toLower();
        const QVariant on = d.value(QStringLiteral("on"));
        v.on = on.toBool() || on.toString() == QLatin1String("true");
        v.min = d.contains(QStringLiteral("min")) ? d.value(QStringLiteral("min")).toDouble() : 0;
        v.max = d.contains(QStringLiteral("max")) ? d.value(QStringLiteral("max")).toDouble() : 100;
        const double target = sceneNormalize(d.value(QStringLiteral("value")).toDouble(), v.min, v.max);
        if (v.map == QLatin1String("spin") || v.map == QLatin1String("swap"))
            v.value = target;
        else
            v.value = sceneSmooth(state, v.node + QLatin1Char('/') + v.map, target, nowMs, 250);
        values.append(v);
    }
    return values;
}

} // namespace Hmi
