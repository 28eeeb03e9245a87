#pragma once

#include <QByteArray>
#include <QString>

namespace Hmi {

// The bounds of one JSON file of a pack, which the runtime checks before it
// parses the file and the designer checks before it writes or sends one: far
// below what a zip entry may unpack to, far above what a panel's largest
// screen needs. Past them the parsed document alone would take gigabytes.
inline constexpr qint64 kMaxPackJsonBytes = 16 * 1024 * 1024;
inline constexpr int kMaxPackJsonContainers = 250000; // objects and arrays
// The most elements one screen may hold: above the largest screens panels
// draw, below what the runtime could keep views of.
inline constexpr int kMaxScreenElements = 50000;

// The objects and arrays the text opens outside its strings, counted in one
// pass over the bytes before any of it is built; the count stops just past bound.
int jsonContainerCount(const QByteArray &text, int bound);

// Why the runtime refuses a pack JSON file of that text ("17000000 bytes, more
// than 16777216", "more than 250000 objects and arrays"); empty when it reads it.
QString packJsonBoundFault(const QByteArray &text);

} // namespace Hmi
