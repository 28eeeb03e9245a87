#include "ILLabelResolver.h"

#include <quillon/codewords/FixedInstructions.h>
#include <plcmodel/ConstantSyntax.h>
#include <quillon/IL_compiled.h>

#include <QHash>
#include <QStringList>

#include <vector>

namespace {

// The assembler files a comment line that names "Network_..." as a place in its step map; the
// resolver's places are "Network_label<n>" and "Network_jump<n>".
const QLatin1String kLabelPlace("Network_label");
const QLatin1String kJumpPlace("Network_jump");

QString placeMarker(QLatin1String kind, int number)
{
    return QLatin1String("/*") + kind + QString::number(number) + QLatin1String("*/");
}

// The number of a network name the resolver wrote for that kind of place, or -1.
int placeNumber(const QString &network, QLatin1String kind)
{
    const int digits = network.size() - kind.size();
    if (digits < 1 || digits > 9 || !network.startsWith(kind)
        || (digits > 1 && network.at(kind.size()) == QLatin1Char('0')))
        return -1;
    int number = 0;
    for (int i = kind.size(); i < network.size(); ++i) {
        const QChar c = network.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

bool isLabelLine(const QString &line)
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

bool isJumpLine(const QString &line)
{
    for (const QString &name : jumpMnemonics()) {
        if (line.startsWith(name))
            return true;
    }
    return false;
}

struct Jump
{
    int line;        // index in the output lines
    QString label;
    QString prefix;  // mnemonic and condition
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
    QStringList marked;
    QStringList output;
    QHash<QString, int> labels;  // label -> its marker number
    std::vector<Jump> jumps;
    const QStringList lines = il.split(QLatin1Char('\r'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (isLabelLine(line)) {
            const QString label = line.left(line.size() - 1);
            if (labels.contains(label)) {
                *error = tr("Label %1 is placed twice").arg(label);
                return false;
            }
            labels.insert(label, labels.size());
            marked << placeMarker(kLabelPlace, labels.size() - 1);
            continue;
        }
        // Only a jump line is split into its words.
        const QStringList parts = isJumpLine(line) ? line.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
        if (parts.size() == 3 && jumpMnemonics().contains(parts[0]) && !isDecimalConstant(parts[2])) {
            jumps.push_back({int(output.size()), parts[2], parts[0] + QLatin1Char(' ') + parts[1]});
            marked << jumps.back().prefix + QStringLiteral(" K0")
                   << placeMarker(kJumpPlace, int(jumps.size()) - 1);
            output << QString();
            continue;
        }
        marked << raw;
        output << raw;
    }

    QByteArray code;
    const IL_compiled measure(plc, marked.join(QLatin1Char('\r')), code, false);
    if (!measure.succeeded()) {
        *error = measure.errorText();
        return false;
    }
    bool patched = wantCode != nullptr;
    // Each place in code words from the start; 0 for one the assembler did not file.
    std::vector<int> labelPlaces(size_t(labels.size()), 0);
    std::vector<int> jumpEnds(jumps.size(), 0);
    for (const auto &block : measure.getStepMap()) {
        for (const auto &network : block.second.networks) {
            const int place = block.second.start + network.second.start;
            const int label = placeNumber(network.first, kLabelPlace);
            const int jump = label < 0 ? placeNumber(network.first, kJumpPlace) : -1;
            if (label >= 0 && size_t(label) < labelPlaces.size())
                labelPlaces[size_t(label)] = place;
            else if (jump >= 0 && size_t(jump) < jumpEnds.size())
                jumpEnds[size_t(jump)] = place;
        }
    }
    for (size_t i = 0; i < jumps.size(); ++i) {
        const Jump &jump = jumps[i];
        const auto label = labels.constFind(jump.label);
        if (label == labels.constEnd()) {
            *error = tr("Jump to label %1, which is not placed").arg(jump.label);
            return false;
        }
        const int jumpEnd = jumpEnds[i];
        const int distance = labelPlaces[size_t(label.value())] - jumpEnd;
        if (distance < -32768 || distance > 32767) {
            *error = tr("Jump to label %1 is too far").arg(jump.label);
            return false;
        }
        output[jump.line] = jump.prefix + QStringLiteral(" K%1").arg(distance);
        patched = patched && putDistance(code, jumpEnd, distance);
    }
    *resolved = output.join(QLatin1Char('\r'));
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
