/*
 * Finds the single differing span of two texts by trimming their common start and end, and turns
 * it into an edit for the parser's tree. The constructor settles the two trimmed lengths, edit
 * derives bytes and points from them, and fits checks the result against both texts.
 */
#include "TextChange.h"

#include <algorithm>
#include <cstring>

namespace {

bool continuesCharacter(const QByteArray &text, int offset)
{
    // UTF-8 continuation bytes have the form 10xxxxxx; the end of the text counts as a boundary.
    return offset < text.size() && (uchar(text.at(offset)) & 0xC0) == 0x80;
}

// The point `to` bytes into the text, counted on from the point of `from`.
TSPoint pointAfter(const QByteArray &text, int from, TSPoint point, int to)
{
    const char *data = text.constData();
    for (int i = from; i < to; ++i) {
        if (data[i] == '\n') {
            ++point.row;
            point.column = 0;
        } else {
            ++point.column;
        }
    }
    return point;
}

// The byte the point names in the text, or -1 past the text's rows or past its row's end.
qint64 offsetOf(const QByteArray &text, TSPoint point)
{
    int rowStart = 0;
    for (uint32_t row = 0; row < point.row; ++row) {
        const int lineEnd = text.indexOf('\n', rowStart);
        if (lineEnd < 0)
            return -1;
        rowStart = lineEnd + 1;
    }
    int rowEnd = text.indexOf('\n', rowStart);
    if (rowEnd < 0)
        rowEnd = text.size();
    // A column equal to the row's length is allowed: it names the line feed or the end of the
    // text.
    if (point.column > uint32_t(rowEnd - rowStart))
        return -1;
    return qint64(rowStart) + point.column;
}

} // namespace

TextChange::TextChange(const QByteArray &before, const QByteArray &after) : before(before), after(after)
{
    const int oldSize = before.size();
    const int newSize = after.size();
    const int shorter = std::min(oldSize, newSize);
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    // The limit keeps prefix and suffix from overlapping: for aa and aaa the prefix is 2 and the
    // suffix stays 0.
    while (suffix < shorter - prefix && before.at(oldSize - 1 - suffix) == after.at(newSize - 1 - suffix))
        ++suffix;
    // Changing é to è leaves the lead byte C3 shared, so the prefix falls back from 1 to 0 to take
    // in the whole character.
    while (prefix > 0 && continuesCharacter(after, prefix))
        --prefix;
    while (suffix > 0 && continuesCharacter(after, newSize - suffix))
        --suffix;
}

int TextChange::changedBytes() const
{
    return std::max(before.size(), after.size()) - prefix - suffix;
}

bool TextChange::edit(TSInputEdit *edit) const
{
    const int oldEnd = before.size() - suffix;
    const int newEnd = after.size() - suffix;
    edit->start_byte = uint32_t(prefix);
    edit->old_end_byte = uint32_t(oldEnd);
    edit->new_end_byte = uint32_t(newEnd);
    // Removing the line feed between a and b gives start (0,1), old end (1,0) and new end (0,1).
    edit->start_point = pointAfter(before, 0, {0, 0}, prefix);
    edit->old_end_point = pointAfter(before, prefix, edit->start_point, oldEnd);
    edit->new_end_point = pointAfter(after, prefix, edit->start_point, newEnd);
    return fits(*edit, before, after);
}

bool TextChange::fits(const TSInputEdit &edit, const QByteArray &before, const QByteArray &after)
{
    const qint64 start = edit.start_byte;
    const qint64 oldEnd = edit.old_end_byte;
    const qint64 newEnd = edit.new_end_byte;
    // Has to come first: the comparisons below take their lengths from these offsets.
    if (start > oldEnd || start > newEnd || oldEnd > before.size() || newEnd > after.size()
        || before.size() - oldEnd != after.size() - newEnd)
        return false;
    if (std::memcmp(before.constData(), after.constData(), size_t(start)) != 0
        || std::memcmp(before.constData() + oldEnd, after.constData() + newEnd, size_t(before.size() - oldEnd)) != 0)
        return false;
    return offsetOf(before, edit.start_point) == start && offsetOf(after, edit.start_point) == start
           && offsetOf(before, edit.old_end_point) == oldEnd && offsetOf(after, edit.new_end_point) == newEnd;
}
