// Temporary registers (SM bits, SD words) and the typed move of one value into another.
#include "ILCodeGenerator.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/ValueLiteral.h>

#include <QHash>

#include <vector>

namespace {

constexpr int kNoPlcTempStart = 812;
constexpr int kNoPlcTempEnd = 2000;

} // namespace

namespace {

QString moveOfForm(PLC_TypeKind::InstructionForm form)
{
    using F = PLC_TypeKind::InstructionForm;
    switch (form) {
    case F::Bit: return QStringLiteral("SET");
    // The byte move: the word move reads and writes two bytes, more than a byte value holds.
    case F::Byte: return QStringLiteral("MOVE@(id:37216)");
    case F::Word: return QStringLiteral("MOV");
    case F::DoubleWord: return QStringLiteral("DMOV");
    case F::Floating: return QStringLiteral("DEMOV");
    case F::Text: return QStringLiteral("$MOV");
    case F::None: break;
    }
    return QString();
}

} // namespace

const QHash<qint32, QString> &moveMnemonicTable()
{
    static const QHash<qint32, QString> table = [] {
        QHash<qint32, QString> moves;
        for (const PLC_TypeKind::KindTraits &row : PLC_TypeKind::traits_rows::kRows) {
            const QString move = moveOfForm(row.form);
            if (!move.isEmpty())
                moves.insert(row.kind, move);
        }
        return moves;
    }();
    return table;
}

namespace {

struct TemporaryTexts
{
    QString name;
    QString address;
};

const QString &temporaryArea(bool flag)
{
    static const QString areas[2] = {QStringLiteral("SD"), QStringLiteral("SM")};
    return areas[flag ? 1 : 0];
}

// The name and the address of a temporary ("FLAG_3" at "SM3", "TEMP_3" at "SD3"). Every operator
// and call result takes one, and the same few numbers come back in every block: each pair is
// written once per thread.
const TemporaryTexts &temporaryTexts(bool flag, int number)
{
    constexpr int kMostRemembered = 1 << 16;
    thread_local std::vector<TemporaryTexts> remembered[2];
    thread_local TemporaryTexts unremembered;
    std::vector<TemporaryTexts> &table = remembered[flag ? 1 : 0];
    TemporaryTexts *texts = &unremembered;
    if (number >= 0 && number < kMostRemembered) {
        if (size_t(number) >= table.size())
            table.resize(size_t(number) + 1);
        texts = &table[size_t(number)];
        if (!texts->name.isEmpty())
            return *texts;
    }
    texts->name = flag ? QStringLiteral("FLAG_") : QStringLiteral("TEMP_");
    appendDecimal(texts->name, number);
    texts->address = temporaryArea(flag);
    appendDecimal(texts->address, number);
    return *texts;
}

} // namespace

PLC_VAR_PTR ILCodeGenerator::makeTemporary(bool flag, int number, const PLC_DataType &type) const
{
    const TemporaryTexts &texts = temporaryTexts(flag, number);
    PLC_VAR_PTR temporary = newPlcVar(texts.name, PLC_VarKind::Temp, type);
    // Only a constant's and a Kn group's address reads differently.
    if (type.kind() == PLC_TypeKind::Const || type.kind() == PLC_TypeKind::Kn)
        temporary->setAddress(texts.address);
    else
        temporary->setAddress(texts.address, temporaryArea(flag), number);
    return temporary;
}

void ILCodeGenerator::reportTemporaryShortage(const QString &what, int stLine)
{
    temporariesRanOut = true;
    if (openStatements < 2) {
        reportError(QStringLiteral("Error"), what, stLine);
        return;
    }
    reportError(QStringLiteral("Error"),
                tr("%1: the statement lies inside %2 nested IF, CASE, FOR, WHILE or REPEAT statements, each holding "
                   "its temporaries; nest them less deeply")
                    .arg(what)
                    .arg(openStatements),
                stLine);
}

PLC_VAR_PTR ILCodeGenerator::allocTempFlag(int stLine)
{
    if (!generateCode)
        return nullptr;
    int number = -1;
    if (plc) {
        number = plc->allocTempFlag();
    } else if (tempFlagCursor >= kNoPlcTempStart && tempFlagCursor + 1 <= kNoPlcTempEnd) {
        number = tempFlagCursor++;
    }
    if (number < 0) {
        reportTemporaryShortage(tr("Temporary flag register allocation out of range"), stLine);
        return nullptr;
    }
    return makeTemporary(true, number, typeForKind(PLC_TypeKind::Bool));
}

namespace {

// A run of words from the PLC's cursor or from the generator's own; -1 when none is left.
int takeWords(PLC *plc, int &cursor, int words)
{
    if (plc)
        return plc->allocTempRegisters(words);
    if (cursor < kNoPlcTempStart || cursor + words > kNoPlcTempEnd)
        return -1;
    const int number = cursor;
    cursor += words;
    return number;
}

} // namespace

PLC_VAR_PTR ILCodeGenerator::allocTemp(const PLC_DataType &type, int stLine)
{
    if (!generateCode)
        return nullptr;
    const PLC_DataType valueType = type.kind() == PLC_TypeKind::Reference ? elementTypeOf(type) : type;
    int words = type.wordCount();
    if (words < 1) {
        reportError(QStringLiteral("Error"), tr("Temporary SD register allocation out of range"), stLine);
        words = 1;
    }
    const int number = takeWords(plc, tempWordCursor, words);
    if (number < 0) {
        reportTemporaryShortage(tr("Temporary SD register allocation out of range"), stLine);
        return nullptr;
    }
    return makeTemporary(false, number, valueType);
}

PLC_VAR_PTR ILCodeGenerator::allocTempOfKind(qint32 kind, int stLine)
{
    if (!generateCode)
        return nullptr;
    const PLC_DataType type = typeForKind(kind);
    const int number = takeWords(plc, tempWordCursor, qMax(1, type.wordCount()));
    if (number < 0) {
        reportTemporaryShortage(tr("Temporary SD register allocation out of range"), stLine);
        return nullptr;
    }
    return makeTemporary(false, number, type);
}

QString ILCodeGenerator::moveInstruction(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int stLine)
{
    if (!source || !destination) {
        reportError(QStringLiteral("Error"), tr("Variable is null"), stLine);
        return QString();
    }
    qint32 kind = destination->typeKind();
    if (kind == PLC_TypeKind::Reference)
        kind = elementTypeOf(destination->dataType()).kind();
    if (kind == PLC_TypeKind::Enum)
        kind = PLC_TypeKind::Dint;

    if (kind == PLC_TypeKind::Bool) {
        qint64 value = 0;
        if (!parseIntegerLiteral(source->address(), &value)) {
            reportError(QStringLiteral("Error"),
                        tr("Invalid data type assigning to ") + destination->name() + tr(" from ") + source->name(),
                        stLine);
            return QString();
        }
        // "SET " or "RST ", a blank, the operand: the blank doubled as it always was.
        return (value != 0 ? QLatin1String("SET  ") : QLatin1String("RST  ")) + operandText(destination, stLine);
    }

    // The machine's integer constants have 32 bits: a wider one is refused here, not by the assembler.
    if (hasConstantValue(source) && isIntegerLike(*source)
        && !inConstantRange(constIntValue(source), PLC_TypeKind::Dint)
        && !inConstantRange(constIntValue(source), PLC_TypeKind::Udint) && kindStandardBits(kind) <= 32) {
        reportError(QStringLiteral("Error"),
                    tr("Constant value %1 is out of range for target type %2")
                        .arg(constIntValue(source))
                        .arg(typeDisplayName(destination->dataType())),
                    stLine);
        return QString();
    }
    QString reason;
    const int score = checkTypeCompatibility(source->dataType(), destination->dataType(), source->address(), &reason);
    if (score == 0) {
        reportError(QStringLiteral("Error"),
                    reason.isEmpty() ? tr("Unsupported type conversion for move instruction") : reason, stLine);
        return QString();
    }
    if (score == 10) {
        const auto mnemonic = moveMnemonicTable().constFind(kind);
        if (PLC_TypeKind::isContainer(kind) || mnemonic == moveMnemonicTable().constEnd()) {
            reportError(QStringLiteral("Error"), tr("Unsupported data type for move instruction"), stLine);
            return QString();
        }
        const QString from = operandText(source, stLine);
        const QString to = operandText(destination, stLine);
        QString line;
        line.reserve(mnemonic.value().size() + from.size() + to.size() + 2);
        line += mnemonic.value();
        line += QLatin1Char(' ');
        line += from;
        line += QLatin1Char(' ');
        line += to;
        return line;
    }

    reportError(QStringLiteral("warning"), reason, stLine);
    const QString to = operandText(destination, stLine);
    const QString from = operandText(source, stLine);
    QString warning;
    const QString conversion = buildAnyToConversion(source->dataType(), destination->dataType(), from, to, &warning);
    if (!warning.isEmpty())
        reportError(QStringLiteral("warning"), warning, stLine);
    if (conversion.isEmpty()) {
        reportError(QStringLiteral("Error"),
                    reason.isEmpty() ? tr("Unsupported type conversion for move instruction") : reason, stLine);
        return QString();
    }
    return conversion;
}

QString ILCodeGenerator::operandText(const PLC_VAR_PTR &variable, int stLine)
{
    if (!variable) {
        reportError(QStringLiteral("Error"), tr("Variable is null"), stLine);
        return QString();
    }
    if (variable->typeKind() != PLC_TypeKind::Reference)
        return variable->address();
    if (isFbMemberAddress(variable->address())) {
        PLC_VAR_PTR pointer = allocTempOfKind(PLC_TypeKind::Dint, stLine);
        if (!pointer)
            return QString();
        emitLine(QStringLiteral("DMOV %1 %2").arg(variable->address(), pointer->address()), stLine);
        return QStringLiteral("*") + pointer->address();
    }
    return QStringLiteral("*") + variable->address();
}

QString ILCodeGenerator::argumentOperand(const PLC_VAR_PTR &variable, const PLC_DataType &parameterType, int stLine)
{
    if (variable && variable->typeKind() == PLC_TypeKind::Reference && parameterType.kind() == PLC_TypeKind::Reference)
        return variable->address();
    return operandText(variable, stLine);
}

// A block call's binding reads no pointer that a variable of the unit holds (*#n): that pointer goes
// through a temporary of its own (*SDn), which the binding reads as the place it points to. Nor does
// it take a text constant: a STRING literal is written into a temporary of the input's type, by the
// assignment's rules of length, and the binding reads that. A STRING longer than the input it is
// copied into is refused as its assignment is: the copy would fill the input without the 0 that ends
// its text.
QString ILCodeGenerator::parameterOperand(const PLC_VAR_PTR &variable, const PLC_DataType &parameterType, bool copied,
                                          int stLine)
{
    if (variable && effectiveTypeKind(*variable) == PLC_TypeKind::String && hasConstantValue(variable)) {
        const PLC_VAR_PTR text = allocTemp(parameterType, stLine);
        return text && emitAssign(variable, text, stLine) ? text->address() : QString();
    }
    QString reason;
    if (copied && variable && effectiveTypeKind(*variable) == PLC_TypeKind::String
        && parameterType.kind() == PLC_TypeKind::String
        && checkTypeCompatibility(variable->dataType(), parameterType, variable->address(), &reason)
               == CompatibilityScore::Refused) {
        reportError(QStringLiteral("Error"), reason, stLine);
        return QString();
    }
    const QString operand = argumentOperand(variable, parameterType, stLine);
    if (!operand.startsWith(QLatin1String("*#")))
        return operand;
    const PLC_VAR_PTR pointer = allocTempOfKind(PLC_TypeKind::Dint, stLine);
    if (!pointer)
        return QString();
    emitLine(QStringLiteral("DMOV %1 %2").arg(operand.mid(1), pointer->address()), stLine);
    return QStringLiteral("*") + pointer->address();
}
