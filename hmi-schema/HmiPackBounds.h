#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace Hmi {

// The bounds of one JSON file of a pack, which the runtime checks before it
// parses the file and the designer checks before it writes or sends one: far
// below what a zip entry may unpack to, far above what a panel's largest
// screen needs. Past them the parsed document alone would take gigabytes.
inline constexpr qint64 kMaxPackJsonBytes = 16 * 1024 * 1024;
inline constexpr int kMaxPackJsonContainers = 250000; // objects and arrays
// Keys, values, objects and arrays: numbers, empty strings or keys fill memory
// long before the bytes or the containers reach their bounds.
inline constexpr int kMaxPackJsonValues = 1000000;
// The values of all the JSON files the runtime reads when it loads one pack.
inline constexpr qint64 kMaxPackJsonValuesTotal = 4000000;
// The most elements one screen may hold: above the largest screens panels
// draw, below what the runtime could keep views of.
inline constexpr int kMaxScreenElements = 50000;

struct JsonTokenCounts
{
    int containers = 0; // objects and arrays
    int values = 0;     // keys, values, objects and arrays
};
// The tokens of the text outside its strings, counted in one pass over the
// bytes before any of it is built; counting stops just past either bound.
JsonTokenCounts jsonTokenCounts(const QByteArray &text, int containerBound, int valueBound);

// A JSON value weighed without writing it out: its values and containers as jsonTokenCounts counts them in
// its text, at most how many bytes its indented text takes at that depth (4 spaces a level), and about
// the memory a QJsonValue of it holds.
struct JsonMeasure
{
    qint64 textBound = 0;
    qint64 values = 0;
    qint64 containers = 0;
    qint64 memory = 0;
    JsonMeasure &operator+=(const JsonMeasure &other);
};
JsonMeasure measureJson(const QJsonValue &value, int depth);

// The same of an object or array at that depth taken member by member, so that a value whose members are
// at hand need not be built as a QJsonValue first: a text's or number's member costs next to nothing.
class JsonContainerMeasure
{
public:
    explicit JsonContainerMeasure(int depth);
    void addItem(const QJsonValue &value);
    void addMember(qint64 keyUnits, const QJsonValue &value);
    void addText(qint64 keyUnits, const QString &text);
    void addNumber(qint64 keyUnits);
    const JsonMeasure &result() const { return m_measure; }

private:
    void addKeyed(qint64 keyUnits, const JsonMeasure &inner);
    void addInner(const JsonMeasure &inner, qint64 keyBytes);

    int m_depth;
    JsonMeasure m_measure;
};

// Why the runtime refuses a pack JSON file of that text ("17000000 bytes, more
// than 16777216", "more than 250000 objects and arrays", "more than 1000000
// values"); empty when it reads it, and then its number of values in values.
QString packJsonBoundFault(const QByteArray &text, int *values = nullptr);
// The same of a file weighed without its text: its bytes, containers and values.
QString packJsonBoundFault(qint64 bytes, qint64 containers, qint64 values);

} // namespace Hmi
