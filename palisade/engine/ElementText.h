#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <array>

namespace Hmi {

// The web form of one element view: compact JSON with sorted members, without
// what stays on the panel and without the member naming its layer, which a
// display adds at `layerAt` (the screen and a popup show the same views). A
// password input's value is written as its dots (`displayedView`).
struct ElementText
{
    QByteArray json;
    int layerAt = 1;
    // Where the values of the members a tag change rewrites sit in `json` ([begin, end), -1 when absent):
    // "quality", "text", "value", "writeError", "writeFailed".
    std::array<int, 5> valueBegin{-1, -1, -1, -1, -1};
    std::array<int, 5> valueEnd{-1, -1, -1, -1, -1};
    // Whether the view has a drawing: a "svgText" that is not empty.
    bool drawing = false;
};

// The web forms of a layer's elements in their order, with their ids.
struct ElementTexts
{
    QStringList ids;
    QVector<ElementText> elements;
    // The engine's list these forms are (0: none) and its revision, with the positions whose form
    // changed from the revision before: a display that saw that one needs to look only at those.
    quint64 serial = 0;
    quint64 revision = 0;
    QVector<int> changed;
};

// Whether the view is a password input, whose value the displays draw as dots.
bool isPasswordInput(const QVariantMap &view);
// What a display is given of a password input's value: the dots it draws for an input of
// this type (StringInput: 8, or 16 past eight characters; Numeric and Input: 8, so that a PIN's
// digits are not counted), never the characters. An empty or absent value stays as it is.
QVariant passwordDots(const QString &type, const QVariant &value);
// The view as a display may see it: a password input's "value" and "text" become its dots.
QVariantMap displayedView(const QVariantMap &view);

ElementText elementText(const QVariantMap &view);
// The element with its layer member, as in every other answer.
void appendElementText(QByteArray &out, const ElementText &text, const char *layer);
// Keeps `text`'s bytes when they equal the view's, so an unchanged element stays shared.
void updateElementText(ElementText &text, const QVariantMap &view);
// As `updateElementText` for a view that differs from the one `text` was written from at most in
// "quality", "text", "value", "writeError" and "writeFailed": only those values are written again.
void updateElementValues(ElementText &text, const QVariantMap &view);

} // namespace Hmi
