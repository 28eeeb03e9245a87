#pragma once

#include <QString>
#include <QVector>

#include <functional>

// Fast companions of TolerantJsonScanner for texts that are plain JSON up to
// where they stop: they read without building anything, so a strict parser
// can build the salvaged object in one pass.
namespace PlainJsonPrefix {

// True when the text ends inside a string or with a bracket open: no JSON
// parser accepts it, so trying one is wasted.
bool endsCut(const QString &text);

// The object that opens at position, cut back to its last complete member or
// to the last complete object of its "elements" array and closed again: the
// text a strict parser reads to what TolerantJsonScanner::parseObject(out,
// true) gives. Empty where the text strays from plain JSON (extra or missing
// commas, exponents, integers past 15 digits, odd escapes or surrogates, an
// element that is not an object), which only the tolerant scanner reads.
QString closedObject(const QString &text, int position);

// Where the complete objects of a cut "elements" array lie in the text.
struct ElementSpans
{
    int open = -1;  // the array's "["
    QVector<int> starts;
    QVector<int> ends;  // one past each object's "}"
};

// What closedObject gives, before it is copied out: the characters kept from
// position (-1: none) and what closes them; spans when the cut fell inside
// "elements".
struct Closing
{
    int kept = -1;
    QLatin1String tail;
    ElementSpans spans;
};
// Told of a top-level "elements" array as it is read: where it opens and
// each complete object in it, before the reading goes on.
struct ElementObserver
{
    std::function<void(int open)> opened;
    std::function<void(int start, int end)> element;
};
Closing closing(const QString &text, int position, const ElementObserver *observer = nullptr);

} // namespace PlainJsonPrefix
