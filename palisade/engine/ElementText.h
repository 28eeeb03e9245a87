#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <array>

namespace Hmi {

// The web form of one element view: compact JSON with sorted members, without
// what stays on the panel and without the member naming its layer, which a
// display adds at `layerAt` (the screen and a popup show the same views).
struct ElementText
{
    QByteArray json;
    int layerAt = 1;
    // Where the values of the members a tag change rewrites sit in `json` ([begin, end), -1 when absent):
    // "quality", "text", "value", "writeError", "writeFailed".
    std::array<int, 5> valueBegin{-1, -1, -1, -1, -1};
    std::array<int, 5> valueEnd{-1, -1, -1, -1, -1};
};

// The web forms of a layer's elements in their order, with their ids.
struct ElementTexts
{
    QStringList ids;
    QVector<ElementText> elements;
};

ElementText elementText(const QVariantMap &view);
// The element with its layer member, as in every other answer.
void appendElementText(QByteArray &out, const ElementText &text, const char *layer);
// Keeps `text`'s bytes when they equal the view's, so an unchanged element stays shared.
void updateElementText(ElementText &text, const QVariantMap &view);
// As `updateElementText` for a view that differs from the one `text` was written from at most in
// "quality", "text", "value", "writeError" and "writeFailed": only those values are written again.
void updateElementValues(ElementText &text, const QVariantMap &view);

} // namespace Hmi
