#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace Hmi {

// The web form of one element view: compact JSON with sorted members, without
// what stays on the panel and without the member naming its layer, which a
// display adds at `layerAt` (the screen and a popup show the same views).
struct ElementText
{
    QByteArray json;
    int layerAt = 1;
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

} // namespace Hmi
