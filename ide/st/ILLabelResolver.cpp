#include "ILLabelResolver.h"

#include <quillon/codewords/FixedInstructions.h>
#include <plcmodel/ConstantSyntax.h>
#include <quillon/ILTextTable.h>
#include <quillon/IL_compiled.h>

#include <QStringView>

#include <algorithm>
#include <vector>

namespace {

// The mnemonics whose operands end with a distance in code words.
const std::vector<QString> &jumpMnemonics()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> l;
        for (const CodeWord::FixedInstruction &row : CodeWord::kFixedInstructions) {
            if (row.form == CodeWord::OperandForm::Jump)
                l.push_back(QString::fromLatin1(row.mnemonic));
        }
        return l;
    }();
    return names;
}

bool isJumpMnemonic(QStringView word)
{
    for (const QString &name : jumpMnemonics()) {
        if (word == name)
            return true;
    }
    return false;
}

bool startsWithJumpMnemonic(QStringView line)
{
    if (line.isEmpty())
        return false;
    // Most lines are told apart by their first character, without a call.
    for (const QString &name : jumpMnemonics()) {
        if (line.front() == name.front() && line.startsWith(name))
            return true;
    }
    return false;
}

bool isLabelLine(QStringView line)
{
    if (line.size() < 2 || line.back() != QLatin1Char(':'))
        return false;
    for (const QChar c : line) {
        if (c == QLatin1Char(' '))
            return false;
    }
    return true;
}

QStringView trimmed(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].isSpace())
        ++from;
    while (to > from && text[to - 1].isSpace())
        --to;
    return text.mid(from, to - from);
}

// The words of a line split at spaces, as long as there are at most `most` of them.
int splitWords(QStringView line, QStringView *words, int most)
{
    int count = 0;
    for (qsizetype at = 0; at < line.size();) {
        if (line[at] == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < line.size() && line[end] != QLatin1Char(' '))
            ++end;
        if (count == most)
            return most + 1;
        words[count++] = line.mid(at, end - at);
        at = end;
    }
    return count;
}

// Whether a jump's last word may be a distance already. A decimal constant is an optional K and
// sign and digits, after its scope if it has one: read from the end, what comes before that is the
// start of the word or the scope's colon. Only such words need the full test.
bool maybeDecimalConstant(QStringView word)
{
    qsizetype at = word.size();
    const bool lineBreak = at > 0 && word[at - 1] == QLatin1Char('\n');   // the full test lets one end it
    while (!lineBreak && at > 0 && word[at - 1] >= QLatin1Char('0') && word[at - 1] <= QLatin1Char('9'))
        --at;
    if (at > 0 && (word[at - 1] == QLatin1Char('+') || word[at - 1] == QLatin1Char('-')))
        --at;
    if (at > 0 && word[at - 1] == QLatin1Char('K'))
        --at;
    const bool possible = lineBreak || at == 0 || word[at - 1] == QLatin1Char(':');
    return possible && isDecimalConstant(QString::fromRawData(word.data(), int(word.size())));
}

struct Jump
{
    QStringView label;
    QStringView mnemonic;
    QStringView condition;
    int endLine;     // the line after the jump in the marked text
    int textAt;      // where its measured line starts in the jumps' text
    int distance = 0;
};

// The text of a distance, " K<distance>", written by hand backwards into a buffer: a formatted
// print costs more than the rest of the line.
struct DistanceText
{
    explicit DistanceText(int distance)
    {
        unsigned magnitude = distance < 0 ? 0u - unsigned(distance) : unsigned(distance);
        do {
            chars[--first] = QLatin1Char(char('0' + magnitude % 10));
            magnitude /= 10;
        } while (magnitude > 0);
        if (distance < 0)
            chars[--first] = QLatin1Char('-');
        chars[--first] = QLatin1Char('K');
        chars[--first] = QLatin1Char(' ');
    }
    int size() const { return Capacity - first; }
    const QChar *begin() const { return chars + first; }
    const QChar *end() const { return chars + Capacity; }

    static constexpr int Capacity = 16;
    QChar chars[Capacity];
    int first = Capacity;
};

int jumpLength(const Jump &jump, const DistanceText &distance)
{
    return int(jump.mnemonic.size()) + 1 + int(jump.condition.size()) + distance.size();
}

// "mnemonic condition K<distance>", the jump's line as the assembler reads it; the end of it.
QChar *writeJump(QChar *out, const Jump &jump, const DistanceText &distance)
{
    out = std::copy(jump.mnemonic.begin(), jump.mnemonic.end(), out);
    *out++ = QLatin1Char(' ');
    out = std::copy(jump.condition.begin(), jump.condition.end(), out);
    return std::copy(distance.begin(), distance.end(), out);
}

void appendJump(QString &text, const Jump &jump, int distance)
{
    const DistanceText written(distance);
    const int at = text.size();
    text.resize(at + jumpLength(jump, written));
    writeJump(text.data() + at, jump, written);
}

// A jump ends with its distance in two constant words, low byte first; measured with K0.
bool putDistance(QByteArray &code, int jumpEnd, int distance)
{
    const int at = (jumpEnd - 2) * 2;
    if (jumpEnd < 2 || jumpEnd * 2 > code.size())
        return false;
    const quint16 zero = CodeWord::word(CodeWord::TagConst, 0);
    const quint16 words[] = {CodeWord::word(CodeWord::TagConst, distance),
                             CodeWord::word(CodeWord::TagConst, distance >> 8)};
    for (int i = 0; i < 2; ++i) {
        char *p = code.data() + at + 2 * i;
        if (quint8(p[0]) != (zero & 0xFF) || quint8(p[1]) != (zero >> 8))
            return false;
        p[0] = char(words[i] & 0xFF);
        p[1] = char(words[i] >> 8);
    }
    return true;
}

} // namespace

bool ILLabelResolver::resolve(PLC *plc, const QString &il, QString *resolved, QString *error, QByteArray *wantCode)
{
    // The lines are read in place. The assembler measures them with a label's line and the line
    // after each jump left empty, so that their numbers are those the resolver always gave it; it
    // tells the code words before each line. The jumps' lines, measured with K0, are written into
    // one text of their own, and viewed once it is complete.
    std::vector<QStringView> marked;
    marked.reserve(std::size_t(il.size() / 16));
    QString jumpLines;
    // The output lines: a piece of the text, or (with a negative start) the jump of that index.
    struct OutputLine
    {
        int start;
        int length;
    };
    std::vector<OutputLine> output;
    output.reserve(std::size_t(il.size() / 16));
    ILTextTable<int> labels(std::size_t(il.size() / 64));  // label -> its line in the marked text
    std::vector<Jump> jumps;
    const QStringView text(il);
    for (int from = 0, next = 0; next <= il.size(); from = next) {
        int to = il.indexOf(QLatin1Char('\r'), from);
        if (to < 0)
            to = il.size();
        next = to + 1;
        const QStringView raw = text.mid(from, to - from);
        const QStringView line = trimmed(raw);
        if (isLabelLine(line)) {
            const QStringView label = line.chopped(1);
            bool added = false;
            int &place = labels.insert(label, &added);
            if (!added) {
                *error = tr("Label %1 is placed twice").arg(label.toString());
                return false;
            }
            place = int(marked.size());
            marked.emplace_back();
            continue;
        }
        // Only a jump line is split into its words.
        QStringView parts[3];
        if (startsWithJumpMnemonic(line) && splitWords(line, parts, 3) == 3 && isJumpMnemonic(parts[0])
            && !maybeDecimalConstant(parts[2])) {
            output.push_back({-1 - int(jumps.size()), 0});
            jumps.push_back({parts[2], parts[0], parts[1], int(marked.size()) + 1, jumpLines.size()});
            appendJump(jumpLines, jumps.back(), 0);
            marked.emplace_back();
            marked.emplace_back();
            continue;
        }
        marked.push_back(raw);
        // Lines kept one after the other are copied as one piece, with their line breaks.
        if (!output.empty() && output.back().start >= 0 && output.back().start + output.back().length + 1 == from)
            output.back().length = to - output.back().start;
        else
            output.push_back({from, to - from});
    }
    for (std::size_t i = 0; i < jumps.size(); ++i) {
        const int end = i + 1 < jumps.size() ? jumps[i + 1].textAt : jumpLines.size();
        marked[std::size_t(jumps[i].endLine - 1)] = QStringView(jumpLines).mid(jumps[i].textAt, end - jumps[i].textAt);
    }

    QByteArray code;
    std::vector<int> lineStarts;
    lineStarts.reserve(marked.size());
    const IL_compiled measure(plc, marked, code, false, &lineStarts);
    if (!measure.succeeded()) {
        *error = measure.errorText();
        return false;
    }
    bool patched = wantCode != nullptr;
    // A place in code words from the start.
    auto placeOf = [&](int markedLine) {
        return markedLine >= 0 && std::size_t(markedLine) < lineStarts.size() ? lineStarts[std::size_t(markedLine)] : 0;
    };
    for (Jump &jump : jumps) {
        const int *label = labels.find(jump.label);
        if (!label) {
            *error = tr("Jump to label %1, which is not placed").arg(jump.label.toString());
            return false;
        }
        const int jumpEnd = placeOf(jump.endLine);
        jump.distance = placeOf(*label) - jumpEnd;
        if (jump.distance < -32768 || jump.distance > 32767) {
            *error = tr("Jump to label %1 is too far: %2 code words, and a jump reaches up to 32767 forward and "
                        "32768 back")
                         .arg(jump.label.toString())
                         .arg(jump.distance);
            return false;
        }
        patched = patched && putDistance(code, jumpEnd, jump.distance);
    }
    // The output in one piece: its length first, then each line copied in.
    int length = output.empty() ? 0 : int(output.size()) - 1;
    for (const OutputLine &line : output) {
        length += line.start < 0 ? jumpLength(jumps[std::size_t(-1 - line.start)],
                                              DistanceText(jumps[std::size_t(-1 - line.start)].distance))
                                 : line.length;
    }
    QString result(length, Qt::Uninitialized);
    QChar *out = result.data();
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (i > 0)
            *out++ = QLatin1Char('\r');
        const OutputLine &line = output[i];
        if (line.start < 0) {
            const Jump &jump = jumps[std::size_t(-1 - line.start)];
            out = writeJump(out, jump, DistanceText(jump.distance));
        } else {
            out = std::copy(il.constData() + line.start, il.constData() + line.start + line.length, out);
        }
    }
    Q_ASSERT(out == result.constData() + result.size());
    *resolved = result;
    if (!wantCode)
        return true;
    if (patched) {
        *wantCode = code;
        return true;
    }
    // A jump not laid out as measured: the resolved text is assembled after all.
    const IL_compiled assembly(plc, *resolved, *wantCode, false);
    if (!assembly.succeeded()) {
        *error = assembly.errorText();
        return false;
    }
    return true;
}
