#include "ILLabelResolver.h"

#include <quillon/codewords/FixedInstructions.h>
#include <plcmodel/ConstantSyntax.h>
#include <quillon/IL_compiled.h>

#include <QHash>
#include <QStringList>

#include <vector>

namespace {

bool isLabelLine(const QStringRef &line)
{
    return line.size() > 1 && line.endsWith(QLatin1Char(':')) && !line.contains(QLatin1Char(' '));
}

// The mnemonics whose operands end with a distance in code words.
const QStringList &jumpMnemonics()
{
    static const QStringList names = [] {
        QStringList l;
        for (const CodeWord::FixedInstruction &row : CodeWord::kFixedInstructions) {
            if (row.form == CodeWord::OperandForm::Jump)
                l << QString::fromLatin1(row.mnemonic);
        }
        return l;
    }();
    return names;
}

bool isJumpLine(const QStringRef &line)
{
    for (const QString &name : jumpMnemonics()) {
        if (line.startsWith(name))
            return true;
    }
    return false;
}

struct Jump
{
    QString label;
    QString prefix;  // mnemonic and condition; the resolved line once the distance is known
    int endLine;     // the line after the jump in the marked text
};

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
    // The lines are read in place: the marked text and the output are each built as one string.
    // A label's line and the line after each jump stay in the marked text as empty lines, so that
    // its line numbers are those the resolver always gave the assembler; the assembler tells the
    // code words before each line.
    QString marked;
    marked.reserve(il.size() + il.size() / 4);
    int markedLines = 0;
    auto mark = [&](const auto &text) {
        if (markedLines++ > 0)
            marked += QLatin1Char('\r');
        marked += text;
    };
    // The output lines: a piece of the text, or (with a negative start) the jump of that index.
    struct OutputLine
    {
        int start;
        int length;
    };
    std::vector<OutputLine> output;
    QHash<QString, int> labels;  // label -> its line in the marked text
    std::vector<Jump> jumps;
    for (int from = 0, next = 0; next <= il.size(); from = next) {
        int to = il.indexOf(QLatin1Char('\r'), from);
        if (to < 0)
            to = il.size();
        next = to + 1;
        const QStringRef raw = il.midRef(from, to - from);
        const QStringRef line = raw.trimmed();
        if (isLabelLine(line)) {
            const QString label = line.left(line.size() - 1).toString();
            if (labels.contains(label)) {
                *error = tr("Label %1 is placed twice").arg(label);
                return false;
            }
            labels.insert(label, markedLines);
            mark(QString());
            continue;
        }
        // Only a jump line is split into its words.
        const QVector<QStringRef> parts =
            isJumpLine(line) ? line.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QVector<QStringRef>();
        if (parts.size() == 3 && jumpMnemonics().contains(parts[0].toString())
            && !isDecimalConstant(parts[2].toString())) {
            output.push_back({-1 - int(jumps.size()), 0});
            jumps.push_back({parts[2].toString(), parts[0].toString() + QLatin1Char(' ') + parts[1], markedLines + 1});
            mark(jumps.back().prefix + QLatin1String(" K0"));
            mark(QString());
            continue;
        }
        mark(raw);
        output.push_back({from, to - from});
    }

    QByteArray code;
    std::vector<int> lineStarts;
    lineStarts.reserve(std::size_t(markedLines));
    const IL_compiled measure(plc, marked, code, false, &lineStarts);
    marked.clear();
    if (!measure.succeeded()) {
        *error = measure.errorText();
        return false;
    }
    bool patched = wantCode != nullptr;
    // A place in code words from the start.
    auto placeOf = [&](int markedLine) {
        return markedLine >= 0 && std::size_t(markedLine) < lineStarts.size() ? lineStarts[std::size_t(markedLine)] : 0;
    };
    for (size_t i = 0; i < jumps.size(); ++i) {
        const Jump &jump = jumps[i];
        const auto label = labels.constFind(jump.label);
        if (label == labels.constEnd()) {
            *error = tr("Jump to label %1, which is not placed").arg(jump.label);
            return false;
        }
        const int jumpEnd = placeOf(jump.endLine);
        const int distance = placeOf(label.value()) - jumpEnd;
        if (distance < -32768 || distance > 32767) {
            *error = tr("Jump to label %1 is too far").arg(jump.label);
            return false;
        }
        jumps[i].prefix += QLatin1String(" K") + QString::number(distance);
        patched = patched && putDistance(code, jumpEnd, distance);
    }
    QString text;
    text.reserve(il.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\r');
        const OutputLine &line = output[i];
        if (line.start < 0)
            text += jumps[std::size_t(-1 - line.start)].prefix;
        else
            text += il.midRef(line.start, line.length);
    }
    *resolved = text;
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
