#include "ElementText.h"

#include <foundation/json/JsonText.h>

#include <algorithm>
#include <iterator>

namespace Hmi {

namespace {

// Writes the view into `out` from its start; returns where the layer's member belongs.
int writeElementText(QByteArray &out, const QVariantMap &view)
{
    static const QString hidden[] = {QStringLiteral("actions"), QStringLiteral("layer"), QStringLiteral("scripts"),
                                     QStringLiteral("source")};
    const QString layerKey = QStringLiteral("layer");
    int layerAt = -1;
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
        appendJsonText(out, it.value());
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
    text.layerAt = writeElementText(scratch, view);
    text.json = QByteArray(scratch.constData(), scratch.size());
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
    const int layerAt = writeElementText(scratch, view);
    if (layerAt == text.layerAt && scratch == text.json)
        return;
    text.json = QByteArray(scratch.constData(), scratch.size());
    text.layerAt = layerAt;
}

} // namespace Hmi
