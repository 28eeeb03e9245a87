#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reads a JSON object whose text may stop anywhere: what was complete before
// the cut is handed out, the member or element that was cut is dropped.
// The text belongs to the caller and must outlive the scanner. Every read
// skips white space first; on failure the position stays where it failed.
// Objects and arrays nest at most kMaxDepth deep: a deeper value fails as a
// cut one does, so a reply of brackets alone cannot exhaust the stack.
class TolerantJsonScanner
{
public:
    static constexpr int kMaxDepth = 256;

    TolerantJsonScanner(const QString &text, int position) : m_text(text), m_pos(position) {}

    int position() const { return m_pos; }

    bool parseValue(QJsonValue *out = nullptr);
    // Writes out also when it fails: the members completed before the cut.
    // With lenientElements an "elements" array keeps its complete objects.
    bool parseObject(QJsonObject *out = nullptr, bool lenientElements = false);
    bool parseArray(QJsonArray *out = nullptr);
    // An array of objects; writes out also when it fails, without the cut object.
    bool parseElementArray(QJsonArray *out = nullptr);
    bool parseString(QString *out = nullptr);
    bool parseLiteral(QJsonValue *out = nullptr);
    bool parseNumber(QJsonValue *out = nullptr);

private:
    enum class Next { TextEnded, Closed, Item };
    // Enters one more object or array; false (nothing entered) past kMaxDepth.
    bool enter();
    struct Leave
    {
        int &depth;
        ~Leave() { --depth; }
    };
    // Past blanks and commas (which may stand anywhere) to the next item or the closing character.
    Next nextItem(QChar close);
    void skipSpace();
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar current() const { return m_text.at(m_pos); }
    // After the opening quote; false when the text ends first or right after a backslash.
    bool readRawString(QString *raw);

    const QString &m_text;
    int m_pos = 0;
    int m_depth = 0;
};
