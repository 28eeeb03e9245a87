/*
 * Turns an animated SVG into a still one for a given time. The document is read into a tree; each
 * animation element is taken out, and the value it has at that time is written into its parent's
 * attributes; then the tree is written back as XML. If the input cannot be read whole, it is
 * returned as it came. The attribute list, number, clock and transform helpers at the top serve
 * these steps and are callable from outside as well.
 */
#include "SceneSvg.h"
#include "ScenePatterns.h"

#include <hmi-schema/HmiSchema.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace Hmi {

bool SceneAttrList::has(const QString &name) const
{
    for (const auto &p : pairs) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A missing attribute and an empty one both give an empty string; has() tells them apart.
QString SceneAttrList::value(const QString &name) const
{
    for (const auto &p : pairs) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return QString();
}

// Overwrites the first attribute of that name, keeping its place and its stored spelling, or
// appends a new one.
void SceneAttrList::set(const QString &name, const QString &value)
{
    for (auto &p : pairs) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    pairs.append(qMakePair(name, value));
}

// Removes one entry at most: with duplicates, the earlier ones stay.
void SceneAttrList::removeLast(const QString &name)
{
    for (int i = pairs.size() - 1; i >= 0; --i) {
        if (pairs.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            pairs.remove(i);
            return;
        }
    }
}

bool SceneAttrList::number(const QString &name, double *out) const
{
    if (!has(name))
        return false;
    return sceneParseNumber(value(name), out);
}

bool sceneParseNumber(const QString &text, double *out)
{
    return !text.trimmed().isEmpty() && parseCNumber(text, out);
}

const QRegularExpression &sceneRotatePattern()
{
    // Capture 1 is the angle, captures 2 and 3 the optional centre. The pattern is not anchored,
    // so it finds the first rotate anywhere in a transform list.
    static const QRegularExpression re(
        QStringLiteral("rotate\\s*\\(\\s*([+-]?(?:\\d*\\.?\\d+)(?:[eE][+-]?\\d+)?)(?:[\\s,]+([+-]?(?:\\d*\\.?\\d+)(?:[eE][+-]?\\d+)?)"
                       "(?:[\\s,]+([+-]?(?:\\d*\\.?\\d+)(?:[eE][+-]?\\d+)?))?)?\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &sceneTranslatePattern()
{
    static const QRegularExpression re(
        QStringLiteral("translate\\s*\\(\\s*([+-]?(?:\\d*\\.?\\d+)(?:[eE][+-]?\\d+)?)(?:[\\s,]+([+-]?(?:\\d*\\.?\\d+)(?:[eE][+-]?\\d+)?))?\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &sceneListSeparator()
{
    static const QRegularExpression re(QStringLiteral("[,\\s]+"));
    return re;
}

// Replaces the first rotate in the transform and leaves the others around it alone. Without one,
// the rotation goes at the end, so it acts inside the existing transforms: "translate(5 5)"
// becomes "translate(5 5) rotate(30.00)".
void sceneSetRotationAbout(SceneAttrList &attrs, double angle, bool hasCentre, double cx, double cy)
{
    const QString r = hasCentre ? QStringLiteral("rotate(%1 %2 %3)")
                                      .arg(QString::number(angle, 'f', 2), QString::number(cx, 'f', 2),
                                           QString::number(cy, 'f', 2))
                                : QStringLiteral("rotate(%1)").arg(QString::number(angle, 'f', 2));
    QString t = attrs.value(QStringLiteral("transform"));
    const QRegularExpressionMatch m = sceneRotatePattern().match(t);
    if (m.hasMatch())
        t.replace(m.capturedStart(), m.capturedLength(), r);
    else
        t = t.trimmed().isEmpty() ? r : t.trimmed() + QLatin1Char(' ') + r;
    attrs.set(QStringLiteral("transform"), t);
}

void sceneSetTranslation(SceneAttrList &attrs, double x, double y)
{
    const QString r = QStringLiteral("translate(%1 %2)").arg(QString::number(x, 'f', 3), QString::number(y, 'f', 3));
    QString t = attrs.value(QStringLiteral("transform"));
    const QRegularExpressionMatch m = sceneTranslatePattern().match(t);
    if (m.hasMatch())
        t.replace(m.capturedStart(), m.capturedLength(), r);
    else
        t = t.trimmed().isEmpty() ? r : r + QLatin1Char(' ') + t.trimmed();
    attrs.set(QStringLiteral("transform"), t);
}

// Reads a clock value as milliseconds: "1.5s" and "1.5" give 1500, "2min" gives 120000. Empty or
// unreadable text gives 0.
qint64 sceneClockMs(const QString &clock)
{
    QString t = clock.trimmed().toLower();
    if (t.isEmpty())
        return 0;
    double factor = 1000;
    // Has to come before the test for 's', which "ms" would pass too.
    if (t.endsWith(QLatin1String("ms"))) {
        factor = 1;
        t.chop(2);
    } else if (t.endsWith(QLatin1String("min"))) {
        factor = 60000;
        t.chop(3);
    } else if (t.endsWith(QLatin1Char('s'))) {
        t.chop(1);
    }
    double v = 0;
    if (!sceneParseNumber(t, &v))
        return 0;
    const double ms = v * factor;
    // llround has no defined result for a value outside the 64-bit range, so such values and NaN
    // count as 0.
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e18)
        return 0;
    return qint64(std::llround(ms));
}

// Gives the position within the current run, from 0 to 1. Before the begin time, or without a
// positive duration, it is 0, so the first frame shows; once all runs are over it stays at 1, so
// the last frame holds.
double sceneAnimationProgress(qint64 t, const SceneAttrList &attrs)
{
    const qint64 dur = sceneClockMs(attrs.value(QStringLiteral("dur")));
    if (dur <= 0)
        return 0;
    const qint64 e = t - sceneClockMs(attrs.value(QStringLiteral("begin")));
    if (e < 0)
        return 0;
    const QString repeat = attrs.value(QStringLiteral("repeatCount")).trimmed().toLower();
    if (repeat == QLatin1String("indefinite"))
        return double(e % dur) / double(dur);
    // A missing or unreadable count means one run; zero or less makes the total 0, which ends the
    // animation at once.
    double count = 1;
    double parsed = 0;
    if (!repeat.isEmpty() && sceneParseNumber(repeat, &parsed))
        count = parsed > 0 ? parsed : 0;
    // With a duration of 2000 and a count of 1.5 the total is 3000: at 2500 the progress is 500 /
    // 2000 = 0.25, and from 3000 on it is 1.
    const double total = std::round(double(dur) * count);
    if (total > 0 && double(e) < total)
        return double(e % dur) / double(dur);
    return 1;
}

namespace {

// Deeper documents come back unchanged: the tree is built and written recursively.
constexpr int kMaxDepth = 256;

// Children are held by value in document order, text among them, so the root owns the whole tree.
struct SceneNode
{
    int kind = 0; // 0 element, 1 text
    QString name;
    QString namespaceUri;
    SceneAttrList attributes;
    QString text;
    QVector<SceneNode> children;
};

// The reader must stand on a start tag. On success it is left on the matching end tag, so the
// caller's loop goes on with the next sibling.
bool readElement(QXmlStreamReader &xml, SceneNode &node, int depth)
{
    if (depth > kMaxDepth)
        return false;
    node.kind = 0;
    node.name = xml.name().toString();
    node.namespaceUri = xml.namespaceUri().toString();
    for (const QXmlStreamAttribute &a : xml.attributes())
        node.attributes.pairs.append(qMakePair(a.name().toString(), a.value().toString()));
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            SceneNode child;
            if (!readElement(xml, child, depth + 1))
                return false;
            node.children.append(std::move(child));
            break;
        }
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Characters:
            // Text made up of white space is dropped, and so are comments, through the default
            // branch.
            if (!xml.isWhitespace()) {
                SceneNode text;
                text.kind = 1;
                text.text = xml.text().toString();
                node.children.append(std::move(text));
            }
            break;
        default:
            break;
        }
    }
    // The input ended before this element was closed; the caller then gives the document up.
    return false;
}

// Returns one list of numbers per frame: "0 10 10;360 10 10" gives two frames of three. "from" and
// "to" count when "values" has no pieces. A frame without a readable number is left out, so no
// list in the result is empty, and applyAnimation relies on that when it takes the first number.
QVector<QVector<double>> keyframes(const SceneAttrList &a)
{
    auto numbers = [](const QString &text) {
        QVector<double> out;
        for (const QString &piece : text.split(sceneListSeparator(), Qt::SkipEmptyParts)) {
            double d = 0;
            if (sceneParseNumber(piece, &d))
                out.append(d);
        }
        return out;
    };
    QVector<QVector<double>> frames;
    const QStringList pieces = a.value(QStringLiteral("values")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        for (const char *key : {"from", "to"}) {
            const QVector<double> n = numbers(a.value(QLatin1String(key)));
            if (!n.isEmpty())
                frames.append(n);
        }
        return frames;
    }
    for (const QString &piece : pieces) {
        const QVector<double> n = numbers(piece);
        if (!n.isEmpty())
            frames.append(n);
    }
    return frames;
}

// Blends linearly between evenly spaced frames; k must not be empty. For frames 0, 10, 40 and p =
// 0.75, s is 1.5, so i = 1, f = 0.5 and the result is 25.
QVector<double> interpolate(const QVector<QVector<double>> &k, double p)
{
    const int n = k.size();
    if (n == 1)
        return k.first();
    const double q = qBound(0.0, p, 1.0);
    const double s = (n - 1) * q;
    // The upper bound n - 2 keeps i + 1 valid: at p = 1 the last pair is used with f = 1, which
    // gives the last frame.
    const int i = qBound(0, int(std::floor(s)), n - 2);
    const double f = s - i;
    const QVector<double> &a = k.at(i), &b = k.at(i + 1);
    QVector<double> out(qMax(a.size(), b.size()));
    for (int j = 0; j < out.size(); ++j) {
        // A number missing from the earlier frame counts as 0; one missing from the later frame
        // holds the earlier value.
        const double av = j < a.size() ? a.at(j) : 0;
        const double bv = j < b.size() ? b.at(j) : av;
        out[j] = av + (bv - av) * f;
    }
    return out;
}

void applyAnimation(const SceneNode &anim, SceneNode &parent, quint64 t)
{
    // Motion along a path is not worked out: the parent stays as it is, and freeze still removes
    // the element.
    if (anim.name.compare(QLatin1String("animatemotion"), Qt::CaseInsensitive) == 0)
        return;
    const QVector<QVector<double>> frames = keyframes(anim.attributes);
    if (frames.isEmpty())
        return;
    const QVector<double> v = interpolate(frames, sceneAnimationProgress(qint64(t), anim.attributes));
    const QString type = anim.attributes.value(QStringLiteral("type")).trimmed().toLower();
    const QString target = anim.attributes.value(QStringLiteral("attributeName")).trimmed();
    // A plain animate element aimed at "transform" is handled as a transform too.
    const bool transform = anim.name.compare(QLatin1String("animatetransform"), Qt::CaseInsensitive) == 0
                           || target.compare(QLatin1String("transform"), Qt::CaseInsensitive) == 0;
    if (!transform) {
        // A plain attribute takes the first number of the frame, with three decimals.
        if (!target.isEmpty())
            parent.attributes.set(target, QString::number(v.at(0), 'f', 3));
        return;
    }
    if (type == QLatin1String("translate")) {
        sceneSetTranslation(parent.attributes, v.at(0), v.size() > 1 ? v.at(1) : 0);
    } else if (type == QLatin1String("rotate") || type.isEmpty()) {
        double cx = 0, cy = 0;
        // The centre comes from the frame if it has three numbers, else from the parent's cx and
        // cy if both are readable; otherwise the rotation is about the origin. Types other than
        // translate and rotate leave the parent unchanged.
        if (v.size() >= 3)
            sceneSetRotationAbout(parent.attributes, v.at(0), true, v.at(1), v.at(2));
        else if (parent.attributes.number(QStringLiteral("cx"), &cx) && parent.attributes.number(QStringLiteral("cy"), &cy))
            sceneSetRotationAbout(parent.attributes, v.at(0), true, cx, cy);
        else
            sceneSetRotationAbout(parent.attributes, v.at(0), false, 0, 0);
    }
}

bool isAnimation(const QString &name)
{
    for (const char *a : {"animate", "animatetransform", "animatecolor", "animatemotion"}) {
        if (name.compare(QLatin1String(a), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Applies each animation to its direct parent in document order, so of two that set the same
// attribute the later one wins. The loop may go over node.children meanwhile because
// applyAnimation changes the node's attributes alone.
void freeze(SceneNode &node, quint64 t)
{
    if (node.kind != 0)
        return;
    QVector<SceneNode> kept;
    for (const SceneNode &child : node.children) {
        if (child.kind == 0 && isAnimation(child.name))
            applyAnimation(child, node, t);
        else
            kept.append(child);
    }
    node.children = std::move(kept);
    for (SceneNode &child : node.children)
        freeze(child, t);
}

void write(QXmlStreamWriter &w, const SceneNode &node)
{
    if (node.kind == 1) {
        w.writeCharacters(node.text);
        return;
    }
    w.writeStartElement(node.name);
    // The name was stored without its prefix, so the namespace is stated again as the default one
    // on the element itself.
    if (!node.namespaceUri.isEmpty() && !node.attributes.has(QStringLiteral("xmlns")))
        w.writeAttribute(QStringLiteral("xmlns"), node.namespaceUri);
    for (const auto &p : node.attributes.pairs)
        w.writeAttribute(p.first, p.second);
    for (const SceneNode &child : node.children)
        write(w, child);
    w.writeEndElement();
}

} // namespace

QByteArray sceneFreezeAnimations(const QByteArray &svg, quint64 nowMs)
{
    if (svg.isEmpty())
        return svg;
    QXmlStreamReader xml(svg);
    QVector<SceneNode> roots;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            SceneNode root;
            if (!readElement(xml, root, 1))
                return svg;
            roots.append(std::move(root));
        }
    }
    // The tree may look complete although the reader met an error after the root element, so this
    // is checked before anything is written.
    if (xml.hasError() || roots.isEmpty())
        return svg;
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Indentation would add white space, which can show up inside text elements.
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"));
    for (SceneNode &root : roots) {
        freeze(root, nowMs);
        write(w, root);
    }
    w.writeEndDocument();
    return out.isEmpty() ? svg : out;
}

} // namespace Hmi
