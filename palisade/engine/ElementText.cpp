/*
 * Turns an element's properties into compact JSON and remembers where the changeable values sit in
 * it, so that a tag change can splice in new values instead of writing everything again.
 * writeElementText makes the full pass and updateElementValues the partial one; both build in a
 * buffer of the thread and replace the kept bytes only when they differ. The layer member stays
 * out of the kept bytes, and appendElementText puts it in at its sorted place. A password input's
 * value is turned into dots before it is written.
 */
#include "ElementText.h"

#include <foundation/json/JsonText.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Hmi {

namespace {

// Sorted as the view's keys are.
const QString kValueMembers[] = {QStringLiteral("quality"), QStringLiteral("text"), QStringLiteral("value"),
                                 QStringLiteral("writeError"), QStringLiteral("writeFailed")};
// An index into kValueMembers is also the index into valueBegin and valueEnd. The names must stay
// sorted, because writeElementText walks them in step with the view's keys.
constexpr int kValueMemberCount = int(std::size(kValueMembers));
static_assert(kValueMemberCount == std::tuple_size<decltype(ElementText::valueBegin)>::value, "one span per member");

const QString kValueKey = QStringLiteral("value");
const QString kTextKey = QStringLiteral("text");

bool showsSecret(const QString &member)
{
    return member == kValueKey || member == kTextKey;
}

// Writes the view into `out` from its start, and where its layer and value members go into `text`.
void writeElementText(QByteArray &out, const QVariantMap &view, ElementText &text)
{
    const bool password = isPasswordInput(view);
    const QString type = password ? view.value(QStringLiteral("type")).toString() : QString();
    static const QString hidden[] = {QStringLiteral("actions"), QStringLiteral("layer"), QStringLiteral("scripts"),
                                     QStringLiteral("source")};
    const QString layerKey = QStringLiteral("layer");
    const QString svgKey = QStringLiteral("svgText");
    int layerAt = -1;
    text.drawing = false;
    int member = 0;
    // -1 marks a member as absent, which updateElementValues relies on. The reset is needed
    // because the same ElementText is written again and again.
    text.valueBegin.fill(-1);
    text.valueEnd.fill(-1);
    out.resize(0);
    out += '{';
    for (auto it = view.cbegin(); it != view.cend(); ++it) {
        // The first key that sorts after "layer" fixes the place, taken before its comma is
        // written. For id "a" and a text, `out` is {"id":"a" at that moment, so layerAt is 9.
        if (layerAt < 0 && layerKey < it.key())
            layerAt = out.size();
        if (std::find(std::begin(hidden), std::end(hidden), it.key()) != std::end(hidden))
            continue;
        if (it.key() == svgKey)
            text.drawing = !it.value().toString().isEmpty();
        // More than the brace means that a member was written; counting loop rounds instead would
        // leave a stray comma after a hidden first member.
        if (out.size() > 1)
            out += ',';
        appendJsonString(out, it.key());
        out += ':';
        // Both lists ascend, so `member` only moves forward and one pass finds all the value
        // members.
        while (member < kValueMemberCount && kValueMembers[member] < it.key())
            ++member;
        const bool valueMember = member < kValueMemberCount && kValueMembers[member] == it.key();
        if (valueMember)
            text.valueBegin[member] = out.size();
        appendJsonText(out, password && showsSecret(it.key()) ? passwordDots(type, it.value()) : it.value());
        if (valueMember)
            text.valueEnd[member] = out.size();
    }
    // With no key after "layer" the place is right before the closing brace.
    text.layerAt = layerAt < 0 ? out.size() : layerAt;
    out += '}';
}

} // namespace

bool isPasswordInput(const QVariantMap &view)
{
    const QVariant password = view.value(QStringLiteral("password"));
    if (!password.toBool() && password.toString() != QLatin1String("true"))
        return false;
    const QString type = view.value(QStringLiteral("type")).toString();
    return type == QLatin1String("StringInput") || type == QLatin1String("Numeric") || type == QLatin1String("Input");
}

QVariant passwordDots(const QString &type, const QVariant &value)
{
    const QString characters = value.isNull() ? QString() : value.toString();
    if (characters.isEmpty())
        return value;
    const int dots = type == QLatin1String("StringInput") && characters.size() > 8 ? 16 : 8;
    return QString(dots, QChar(0x2022));
}

QVariantMap displayedView(const QVariantMap &view)
{
    if (!isPasswordInput(view))
        return view;
    // The copy shares its data until `find` detaches it, so the caller's map keeps the real
    // characters.
    QVariantMap shown = view;
    const QString type = view.value(QStringLiteral("type")).toString();
    for (const QString &member : {kValueKey, kTextKey}) {
        const auto it = shown.find(member);
        if (it != shown.end())
            *it = passwordDots(type, *it);
    }
    return shown;
}

ElementText elementText(const QVariantMap &view)
{
    ElementText text;
    updateElementText(text, view);
    return text;
}

// With {"id":"a","text":"x"}, layerAt 9 and the layer "screen" the result is
// {"id":"a","layer":"screen","text":"x"}. The layer's name goes in unescaped, so it must hold no
// quote or backslash.
void appendElementText(QByteArray &out, const ElementText &text, const char *layer)
{
    const QByteArray &json = text.json;
    out.append(json.constData(), text.layerAt);
    if (text.layerAt > 1)
        out += ',';
    out += "\"layer\":\"";
    out += layer;
    out += '"';
    // Members after the layer's start right at `layerAt`, without their comma when none came before.
    if (text.layerAt == 1 && json.size() > 2)
        out += ',';
    out.append(json.constData() + text.layerAt, json.size() - text.layerAt);
}

void updateElementText(ElementText &text, const QVariantMap &view)
{
    // Written into a buffer of each thread that keeps its capacity: only a changed text is allocated.
    // The positions follow from the bytes, so equal bytes leave them as they were.
    thread_local QByteArray scratch;
    writeElementText(scratch, view, text);
    // A deep copy: assigning `scratch` itself would share its buffer, and the next write into it
    // would have to detach first.
    if (scratch != text.json)
        text.json = QByteArray(scratch.constData(), scratch.size());
}

void updateElementValues(ElementText &text, const QVariantMap &view)
{
    // The other members keep their bytes; a value member that came or went moves them, so that is written whole.
    std::array<QVariantMap::const_iterator, kValueMemberCount> values;
    for (int m = 0; m < kValueMemberCount; ++m) {
        values[m] = view.constFind(kValueMembers[m]);
        if ((values[m] != view.cend()) != (text.valueBegin[m] >= 0))
            return updateElementText(text, view);
    }
    const bool password = isPasswordInput(view);
    const QString type = password ? view.value(QStringLiteral("type")).toString() : QString();
    // The positions move with the values; unchanged values leave them as they were.
    thread_local QByteArray scratch;
    thread_local QByteArray value;
    const QByteArray &json = text.json;
    scratch.resize(0);
    // Counts the old bytes already carried over. In {"quality":"good","value":7} the 7 sits at
    // [26, 27); for a new 12 the bytes up to 26 are copied, the span becomes [26, 28) and the
    // closing brace follows from the old position 27.
    int copied = 0;
    bool changed = false;
    for (int m = 0; m < kValueMemberCount; ++m) {
        // Both old positions are read before the new ones overwrite them, since they still cut the
        // old bytes.
        const int begin = text.valueBegin[m];
        const int end = text.valueEnd[m];
        if (begin < 0)
            continue;
        value.resize(0);
        appendJsonText(value, password && showsSecret(kValueMembers[m]) ? passwordDots(type, values[m].value())
                                                                         : values[m].value());
        // The sizes are compared first, so memcmp never reads past the shorter of the two.
        changed = changed || value.size() != end - begin
                  || std::memcmp(value.constData(), json.constData() + begin, end - begin) != 0;
        scratch.append(json.constData() + copied, begin - copied);
        text.valueBegin[m] = scratch.size();
        scratch.append(value);
        text.valueEnd[m] = scratch.size();
        copied = end;
    }
    if (!changed)
        return;
    scratch.append(json.constData() + copied, json.size() - copied);
    // layerAt needs no update: "layer" sorts before all five value members, so its place lies
    // ahead of every byte that moved.
    text.json = QByteArray(scratch.constData(), scratch.size());
}

} // namespace Hmi
