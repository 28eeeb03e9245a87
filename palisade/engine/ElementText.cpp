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
constexpr int kValueMemberCount = int(std::size(kValueMembers));
static_assert(kValueMemberCount == std::tuple_size<decltype(ElementText::valueBegin)>::value, "one span per member");

struct ValueSpans
{
    std::array<int, kValueMemberCount> begin;
    std::array<int, kValueMemberCount> end;
};

// Writes the view into `out` from its start; returns where the layer's member belongs.
int writeElementText(QByteArray &out, const QVariantMap &view, ValueSpans &spans)
{
    static const QString hidden[] = {QStringLiteral("actions"), QStringLiteral("layer"), QStringLiteral("scripts"),
                                     QStringLiteral("source")};
    const QString layerKey = QStringLiteral("layer");
    int layerAt = -1;
    int member = 0;
    spans.begin.fill(-1);
    spans.end.fill(-1);
    out.resize(0);
    out += '{';
    for (auto it = view.cbegin(); it != view.cend(); ++it) {
        if (layerAt < 0 && layerKey < it.key())
            layerAt = out.size();
        if (std::find(std::begin(hidden), std::end(hidden), it.key()) != std::end(hidden))
            continue;
        if (out.size() > 1)
            out += ',';
        appendJsonString(out, it.key());
        out += ':';
        while (member < kValueMemberCount && kValueMembers[member] < it.key())
            ++member;
        const bool valueMember = member < kValueMemberCount && kValueMembers[member] == it.key();
        if (valueMember)
            spans.begin[member] = out.size();
        appendJsonText(out, it.value());
        if (valueMember)
            spans.end[member] = out.size();
    }
    if (layerAt < 0)
        layerAt = out.size();
    out += '}';
    return layerAt;
}

} // namespace

ElementText elementText(const QVariantMap &view)
{
    ElementText text;
    QByteArray scratch;
    ValueSpans spans;
    text.layerAt = writeElementText(scratch, view, spans);
    text.json = QByteArray(scratch.constData(), scratch.size());
    text.valueBegin = spans.begin;
    text.valueEnd = spans.end;
    return text;
}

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
    thread_local QByteArray scratch;
    ValueSpans spans;
    const int layerAt = writeElementText(scratch, view, spans);
    if (layerAt == text.layerAt && scratch == text.json)
        return;
    text.json = QByteArray(scratch.constData(), scratch.size());
    text.layerAt = layerAt;
    text.valueBegin = spans.begin;
    text.valueEnd = spans.end;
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
    thread_local QByteArray scratch;
    thread_local QByteArray value;
    const QByteArray &json = text.json;
    ValueSpans spans;
    scratch.resize(0);
    int copied = 0;
    bool changed = false;
    for (int m = 0; m < kValueMemberCount; ++m) {
        spans.begin[m] = spans.end[m] = -1;
        if (text.valueBegin[m] < 0)
            continue;
        value.resize(0);
        appendJsonText(value, values[m].value());
        const int oldSize = text.valueEnd[m] - text.valueBegin[m];
        changed = changed || value.size() != oldSize
                  || std::memcmp(value.constData(), json.constData() + text.valueBegin[m], oldSize) != 0;
        scratch.append(json.constData() + copied, text.valueBegin[m] - copied);
        spans.begin[m] = scratch.size();
        scratch.append(value);
        spans.end[m] = scratch.size();
        copied = text.valueEnd[m];
    }
    if (!changed)
        return;
    scratch.append(json.constData() + copied, json.size() - copied);
    text.json = QByteArray(scratch.constData(), scratch.size());
    text.valueBegin = spans.begin;
    text.valueEnd = spans.end;
}

} // namespace Hmi
