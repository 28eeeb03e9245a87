#include "ElementText.h"

#include <foundation/json/JsonText.h>

#include <algorithm>
#include <iterator>

namespace Hmi {

ElementText elementText(const QVariantMap &view)
{
    static const QString hidden[] = {QStringLiteral("actions"), QStringLiteral("layer"), QStringLiteral("scripts"),
                                     QStringLiteral("source")};
    const QString layerKey = QStringLiteral("layer");
    ElementText text;
    QByteArray &out = text.json;
    out.reserve(256);
    out += '{';
    bool layerPlaced = false;
    for (auto it = view.cbegin(); it != view.cend(); ++it) {
        if (!layerPlaced && layerKey < it.key()) {
            text.layerAt = out.size();
            layerPlaced = true;
        }
        if (std::find(std::begin(hidden), std::end(hidden), it.key()) != std::end(hidden))
            continue;
        if (out.size() > 1)
            out += ',';
        appendJsonString(out, it.key());
        out += ':';
        appendJsonText(out, it.value());
    }
    if (!layerPlaced)
        text.layerAt = out.size();
    out += '}';
    out.squeeze();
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
    ElementText fresh = elementText(view);
    if (fresh.json != text.json)
        text = std::move(fresh);
}

} // namespace Hmi
