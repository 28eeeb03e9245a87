/*
 * Scores how well a source operand fits a target type: 10 for a direct fit, 5 for an accepted
 * conversion, 0 for a refusal. The public check wraps an inner scoring function that first settles
 * pointers and arrays, then strips references, and then judges variables by their types and
 * constants by their value. Kinds are normalised so that types with the same representation
 * compare equal. The same kinds feed the warnings and the text of an explicit conversion
 * instruction, and a literal test with a per-thread memo tells constants from variables.
 */
#include "TypeCompatibility.h"
#include "TextMemo.h"

#include "ConstantSyntax.h"
#include "ValueLiteral.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <limits>
#include <optional>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TypeCompatibility", text);
}

// Output texts are optional, and a null pointer drops them. The text argument has already been
// built by then, so costly messages on frequent paths test the pointer themselves.
void setText(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

// The sign and width of an integer kind; rank is the width in bits, so a larger rank means a wider
// type.
struct IntegerClass
{
    bool isSigned;
    int rank;
};

// Expects a kind that normalizeTypeKind has already folded. On false, cls is left unset and must
// not be read.
bool integerClass(qint32 normalizedKind, IntegerClass *cls)
{
    const K::KindTraits &t = K::traits(normalizedKind);
    if (!t.integer || !K::isMachineInteger(normalizedKind))
        return false;
    *cls = {t.isSigned, t.bits};
    return true;
}

bool isFloat(qint32 kind)
{
    return K::traits(kind).floating;
}

qint32 referencedKind(const PLC_DataType &type)
{
    return type.referencedType().kind();
}

bool quoteChar(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool isQuotedText(const QString &text)
{
    // The size test keeps a lone quote from serving as both ends; two quotes with nothing between
    // them are an empty text.
    return text.size() >= 2 && quoteChar(text.front()) && quoteChar(text.back());
}

// The check without the "Type mismatch" wrapping: a score, and for a
// refusal the specific reason.
int scoreTypes(const PLC_DataType &source, const PLC_DataType &target, const SourceOperand &sourceOperand,
               QString *reason)
{
    const QString &operand = sourceOperand.text();
    // A text constant typed by its length still needs the byte that ends it.
    if (source.equals(target) && !(target.kind() == K::String && sourceOperand.isConstantLiteral()))
        return 10;
    if (source.kind() == K::Pointer) {
        if (target.kind() != K::Pointer) {
            setText(reason, tr("Source type is POINTER, but target type is not POINTER"));
            return 0;
        }
        const PLC_DataType sourceBase = elementTypeOf(source);
        const PLC_DataType targetBase = elementTypeOf(target);
        // Only a score of 10 will do. A 5 means that a value can be widened while it is copied,
        // but memory behind a pointer is read as it lies: a pointer to WORD fits a pointer to
        // UINT, a pointer to INT does not fit one to DINT.
        if (checkImplicitIntegerConversion(sourceBase.kind(), targetBase.kind()) == 10)
            return 10;
        setText(reason, tr("Pointer base type mismatch (%1 != %2)")
                            .arg(typeDisplayName(sourceBase), typeDisplayName(targetBase)));
        return 0;
    }
    // 0, the value of a pointer nothing has set, sets a pointer back to none.
    qint64 constant = -1;
    if (target.kind() == K::Pointer && source.kind() != K::Bool && !isFloat(source.kind())
        && sourceOperand.isConstantLiteral() && sourceOperand.integerValue(&constant) && constant == 0)
        return 10;
    if (source.kind() == K::Array) {
        if (target.kind() != K::Array) {
            setText(reason, tr("Source type is ARRAY, but target type is not ARRAY"));
            return 0;
        }
        const PLC_DataType sourceElement = elementTypeOf(source);
        const PLC_DataType targetElement = elementTypeOf(target);
        // As with pointers, the elements need the same representation, and the whole arrays the
        // same size: ten WORD go into ten UINT, but not into twelve.
        if (checkImplicitIntegerConversion(sourceElement.kind(), targetElement.kind()) == 10
            && source.byteSize() == target.byteSize())
            return 10;
        setText(reason, tr("Array base type mismatch (%1 != %2)")
                            .arg(typeDisplayName(sourceElement), typeDisplayName(targetElement)));
        return 0;
    }
    qint32 s = source.kind();
    qint32 d = target.kind();
    // Copied only through a reference, and made only then: every argument of every overload
    // comes here.
    std::optional<PLC_DataType> sourceHeld;
    // Both holders live outside the loop because sourceRef and targetRef point into them and are
    // still read for the STRING sizes further down.
    std::optional<PLC_DataType> targetHeld;
    const PLC_DataType *sourceRef = &source;
    const PLC_DataType *targetRef = &target;
    // Two rounds take off up to two layers of reference on each side. The sides are independent,
    // so a plain source may meet a referenced target.
    for (int round = 0; round < 2; ++round) {
        if (s == K::Reference) {
            sourceHeld = sourceRef->referencedType();
            sourceRef = &*sourceHeld;
            s = sourceRef->kind();
        }
        if (d == K::Reference) {
            targetHeld = targetRef->referencedType();
            targetRef = &*targetHeld;
            d = targetRef->kind();
        }
    }
    // From here on an enum is a 16-bit unsigned value: it matches UINT directly, and a constant
    // for it must lie in 0 to 65535.
    if (s == K::Enum)
        s = K::Word;
    if (d == K::Enum)
        d = K::Word;
    // Built only when asked for: most checks succeed or go unexplained.
    const auto refuse = [&] {
        if (reason)
            *reason = tr("Type conversion between %1 and %2 is not allowed")
                          .arg(typeDisplayName(source), typeDisplayName(target));
        return 0;
    };
    // Variables are judged by type alone in this branch. What passes it by is judged by the
    // spelled value, so a constant 5 typed INT may go into a SINT, while an INT variable is
    // refused as implicit narrowing.
    if (s != K::Const && !sourceOperand.isConstantLiteral()) {
        if (d == K::String && s == K::String) {
            if (sourceRef->byteSize() <= targetRef->byteSize())
                return 10;
            setText(reason, tr("Source STRING length %1 exceeds target STRING length %2")
                                .arg(sourceRef->byteSize()).arg(targetRef->byteSize()));
            return 0;
        }
        const int r = checkImplicitIntegerConversion(s, d, reason);
        if (r != 0)
            return r;
        // A second chance for kinds numbered from Bool to Real, where only the bit sizes count.
        // INT to UINT scores 0 above because of its sign, but 16 bits fit into 16, so it gets 5
        // here if both kinds lie in that span. The test depends on the numbering of the kinds.
        if (s >= K::Bool && s <= K::Real && d >= K::Bool && d <= K::Real && source.bitSize() <= target.bitSize())
            return 5;
        return refuse();
    }
    if (d == K::String) {
        if (!isQuotedText(operand)) {
            setText(reason, tr("Target is STRING, but constant is not a valid quoted string"));
            return 0;
        }
        // The text's 0 byte ends it inside the target: a STRING of n bytes holds n - 1 characters.
        const int length = operand.mid(1, operand.size() - 2).toUtf8().size();
        const int bytes = targetRef->byteSize();
        // The length is in UTF-8 bytes without the quotes, and the comparison is strict to leave
        // room for the ending byte: 'abc' takes 3 and needs at least 4, and an accented letter
        // such as é counts as 2.
        if (length < bytes)
            return 10;
        setText(reason, tr("STRING constant %1 has %2, which a STRING[%3] cannot hold: it holds %4, as a STRING[n] "
                           "holds n - 1 characters, its last byte ending the text")
                            .arg(operand)
                            .arg(length == 1 ? tr("1 character") : tr("%1 characters").arg(length))
                            .arg(bytes)
                            .arg(bytes == 1 ? tr("no character") : tr("at most %1").arg(bytes - 1)));
        return 0;
    }
    // Comes before the integer handling, so a constant with a fraction is never cut down to an
    // integer target.
    if (sourceOperand.isRealLiteral()) {
        if (d == K::Real)
            return 10;
        setText(reason, tr("Floating point constants only support matching to REAL"));
        return 0;
    }
    // Compares kinds by number, like the Bool to Udint test below, so a new kind must be numbered
    // with care.
    if (d >= K::Time && d <= K::Dt)
        return 10;
    qint64 value = 0;
    // The order of the conditions matters little, but value may be used only after integerValue
    // has succeeded. A time literal meant for an INT, which spells no integer, ends here.
    if (!sourceOperand.integerValue(&value) || d < K::Bool || d > K::Udint)
        return refuse();
    // For a USINT, 255 passes and 256 is refused with its value in the message.
    if (!inConstantRange(value, d)) {
        setText(reason, tr("Constant value %1 is out of range for target type").arg(value));
        return 0;
    }
    return 10;
}

} // namespace

// Both bounds are inclusive. No result means that the kind has no integer range, which
// inConstantRange takes as no limit.
std::optional<ConstantRange> constantRangeOf(qint32 kind)
{
    switch (kind) {
    case K::Bool: return ConstantRange{0, 1};
    case K::Byte:
    case K::Usint: return ConstantRange{0, 255};
    case K::Sint: return ConstantRange{-128, 127};
    case K::Word:
    case K::Uint:
    case K::Enum: return ConstantRange{0, 65535};
    case K::Int: return ConstantRange{-32768, 32767};
    case K::Dword:
    case K::Udint: return ConstantRange{0, 4294967295LL};
    case K::Dint: return ConstantRange{-2147483648LL, 2147483647LL};
    // Values travel as qint64, so the upper half of the unsigned 64-bit range cannot be expressed
    // here.
    case K::Lword: return ConstantRange{0, std::numeric_limits<qint64>::max()};
    default: return std::nullopt;
    }
}

bool inConstantRange(qint64 value, qint32 kind)
{
    const std::optional<ConstantRange> range = constantRangeOf(kind);
    return !range || (value >= range->low && value <= range->high);
}

// Folds bit strings, enums and the listed time kinds into the unsigned integer that represents
// them. Two kinds with the same result are interchangeable without conversion, so BYTE to USINT
// and TIME to UDINT both score 10. Kinds not listed stay as they are.
qint32 normalizeTypeKind(qint32 kind)
{
    switch (kind) {
    case K::Byte:
        return K::Usint;
    case K::Word:
    case K::Enum:
        return K::Uint;
    case K::Dword:
    case K::Time:
    case K::Date:
    case K::Tod:
        return K::Udint;
    default:
        return kind;
    }
}

qint32 effectiveTypeKind(const PLC_DataType &type)
{
    qint32 kind = type.kind() == K::Reference ? referencedKind(type) : type.kind();
    // An enum counts as DINT here, whereas scoreTypes treats it as WORD. Changing this value
    // changes the kind numbers written into ANYTO instructions.
    return kind == K::Enum ? qint32(K::Dint) : kind;
}

qint32 effectiveTypeKind(const PLC_Var &variable)
{
    const qint32 kind = variable.typeKind();
    // Only a reference needs the full data type, to reach the kind behind it; otherwise the
    // variable's own kind is enough.
    if (kind == K::Reference)
        return effectiveTypeKind(variable.dataType());
    return kind == K::Enum ? qint32(K::Dint) : kind;
}

int checkImplicitIntegerConversion(qint32 sourceKind, qint32 targetKind, QString *note)
{
    // Clears the note first, so a direct match leaves it empty and no text of an earlier call
    // survives.
    setText(note, QString());
    const qint32 s = normalizeTypeKind(sourceKind);
    const qint32 d = normalizeTypeKind(targetKind);
    // Stands before the integer tests so that equal kinds that are no integers, such as REAL and
    // REAL, also score 10.
    if (s == d)
        return 10;
    // The notes are translated only when asked for; callers that want just the score are many.
    const auto answer = [note](int score, const char *text) {
        if (note)
            *note = tr(text);
        return score;
    };
    // The macro marks the literal for translation but leaves it a plain pointer, which tr() looks
    // up later. Its context must be the same as the one in tr(), or the lookup finds nothing.
    const char *const noRule =
        QT_TRANSLATE_NOOP("TypeCompatibility", "No implicit numeric promotion rule for the given source/target types");
    const char *const unsafe = QT_TRANSLATE_NOOP(
        "TypeCompatibility", "No safe integer promotion: requires narrowing or signed/unsigned-unsafe conversion");
    const char *const toReal =
        QT_TRANSLATE_NOOP("TypeCompatibility", "Implicit numeric promotion: integer source converted to REAL target");
    const char *const signedWidened = QT_TRANSLATE_NOOP(
        "TypeCompatibility", "Implicit integer promotion: signed source widened to wider signed target type");
    const char *const unsignedWidened =
        QT_TRANSLATE_NOOP("TypeCompatibility", "Implicit integer promotion: unsigned source widened to target type");
    IntegerClass source;
    IntegerClass target;
    if (!integerClass(s, &source))
        return answer(0, noRule);
    // REAL is the one non-integer target, open to integer sources of any width. Lost precision is
    // not judged here but in conversionWarnings.
    if (!integerClass(d, &target))
        return d == K::Real ? answer(5, toReal) : answer(0, noRule);
    // The target must be strictly wider, and a signed source needs a signed target. UINT to DINT
    // passes (16 < 32), UINT to INT fails on equal width, and INT to UDINT fails because a
    // negative value has no counterpart.
    if (source.rank >= target.rank || (source.isSigned && !target.isSigned))
        return answer(0, unsafe);
    return answer(5, source.isSigned ? signedWidened : unsignedWidened);
}

// The temporary operand remembers its literal tests for this one call only. To test one argument
// against many targets, build a SourceOperand once and use the other overload.
int checkTypeCompatibility(const PLC_DataType &source, const PLC_DataType &target, const QString &sourceOperand,
                           QString *reason)
{
    return checkTypeCompatibility(source, target, SourceOperand(sourceOperand), reason);
}

int checkTypeCompatibility(const PLC_DataType &source, const PLC_DataType &target, const SourceOperand &sourceOperand,
                           QString *reason)
{
    QString detail;
    const int score = scoreTypes(source, target, sourceOperand, reason ? &detail : nullptr);
    // A text constant's refusal says what is wrong with it: its type is only its length.
    const bool textConstant = isQuotedText(sourceOperand.text()) && target.referencedType().kind() == K::String;
    // An accepted check hands the detail through unchanged, so an INT to DINT promotion reports
    // its note although nothing was refused.
    if (reason) {
        *reason = score == 0 && !textConstant ? tr("Type mismatch: %1 -> %2, reason: %3")
                                   .arg(typeDisplayName(source), typeDisplayName(target), detail)
                             : detail;
    }
    return score;
}

QString conversionWarnings(const PLC_DataType &source, const PLC_DataType &target)
{
    const qint32 d = normalizeTypeKind(effectiveTypeKind(source));
    const qint32 e = normalizeTypeKind(effectiveTypeKind(target));
    // Kinds with the same representation, such as WORD and UINT, lose nothing and need no warning.
    if (d == e)
        return QString();
    const QString from = elementTypeName(source);
    const QString to = elementTypeName(target);
    const qint32 fromBits = elementTypeOf(source).bitSize();
    const qint32 toBits = elementTypeOf(target).bitSize();
    const bool fromInteger = K::isSignedInteger(d) || K::isUnsignedInteger(d);
    const bool toInteger = K::isSignedInteger(e) || K::isUnsignedInteger(e);
    // The tests are independent and their warnings add up: DINT to UINT reports both the change of
    // sign and the narrowing from 32 to 16 bits.
    QStringList warnings;
    if (K::isSignedInteger(d) && K::isUnsignedInteger(e))
        warnings << tr("Type conversion warning: converting signed type %1 to unsigned type %2 may produce unexpected "
                       "values for negative numbers").arg(from, to);
    if (isFloat(d) && toInteger)
        warnings << tr("Type conversion warning: converting floating-point type %1 to integer type %2 may lose the "
                       "fractional part").arg(from, to);
    // A single-precision number holds integers exactly up to 24 bits, a double up to 53. INT to
    // REAL is silent, while DINT to REAL warns, as 16777217 would already be rounded.
    if (fromInteger && isFloat(e) && fromBits > (e == K::Real ? 24 : 53))
        warnings << tr("Type conversion warning: converting integer type %1 to floating-point type %2 may lose "
                       "precision").arg(from, to);
    if ((fromInteger || isFloat(d)) && (toInteger || isFloat(e)) && fromBits > 0 && toBits > 0 && fromBits > toBits)
        warnings << tr("Type conversion warning: narrowing conversion from %1 to %2 may cause data loss or overflow")
                        .arg(from, to);
    return warnings.join(QStringLiteral("; "));
}

QString buildAnyToConversion(const PLC_DataType &source, const PLC_DataType &target, const QString &sourceOperand,
                             const QString &targetOperand, QString *warnings)
{
    const qint32 from = effectiveTypeKind(source);
    const qint32 to = effectiveTypeKind(target);
    // Compares kinds without normalising them, so BYTE to USINT still yields an instruction,
    // though without a warning. An empty result means that no conversion is needed.
    if (from == to) {
        setText(warnings, QString());
        return QString();
    }
    setText(warnings, conversionWarnings(source, target));
    // Both operands go into a single arg() call, which fills %3 and %4 in one pass; in chained
    // calls a "%4" inside the source operand would be replaced as well.
    return QStringLiteral("ANYTO %1 %2 %3 %4").arg(from).arg(to).arg(sourceOperand, targetOperand);
}

namespace {

bool testConstantLiteral(const QString &text)
{
    return isDecimalConstant(text) || isTypedConstant(text) || isHexConstant(text) || isOctalConstant(text)
           || isBinaryConstant(text) || isRealLiteral(text) || isTimeLiteral(text) || isStringLiteral(text);
}

} // namespace

bool isConstantLiteral(const QString &text)
{
    // The type checks of a compile ask about the same few operand texts thousands of times, and
    // the eight tests cost far more than a lookup. The answer depends on the text alone, except
    // for a typed constant, whose enum type is looked up: texts with a '#' are always tested.
    // One table per thread, as variables are checked on the monitor threads too; as large as the
    // table of address parts, for the same reason.
    // The text is short: its characters are read once, in line (a search call costs more).
    bool typed = false;
    bool pointOrScope = false;
    int digits = 0;
    for (const QChar c : text) {
        typed = typed || c == QLatin1Char('#');
        pointOrScope = pointOrScope || c == QLatin1Char('.') || c == QLatin1Char(':');
        digits += c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (typed)
        return testConstantLiteral(text);
    // A device operand (D100, SD812, M5, X17) begins with a letter no literal begins with: told
    // without the table, unless a point or a scope could make it a number or a name.
    if (!pointOrScope && !text.isEmpty()) {
        switch (text.front().unicode()) {
        case 'D': case 'M': case 'S': case 'X': case 'Y':
            return false;
        default:
            break;
        }
    }
    // A decimal integer (an optional K and sign, then up to 18 digits, which 64 bits hold): told
    // without the table, as the decimal form's own test tells it.
    const int afterK = text.startsWith(QLatin1Char('K')) ? 1 : 0;
    const bool withSign =
        text.size() > afterK && (text.at(afterK) == QLatin1Char('+') || text.at(afterK) == QLatin1Char('-'));
    // The digits were counted anywhere in the text, so the sum equals its size only if nothing
    // else follows the prefix. "K-12" gives 1 + 1 + 2 = 4 and passes, "1A2" gives 2 against 3 and
    // goes on to the table, as does an empty text.
    if (digits > 0 && digits <= 18 && afterK + (withSign ? 1 : 0) + digits == text.size())
        return true;
    thread_local TextMemo<bool> remembered(16384);
    return remembered.get(text, [&] { return testConstantLiteral(text); });
}

bool isConstantOperand(const PLC_VAR_PTR &variable, const QString &text)
{
    // Without a variable the answer is false, even if the text spells a literal.
    if (!variable)
        return false;
    return variable->kind() == PLC_VarKind::Constant || variable->typeKind() == K::Const
           || (!text.isEmpty() && isConstantLiteral(text));
}

bool hasConstantValue(const PLC_VAR_PTR &variable)
{
    if (!variable)
        return false;
    // Unlike isConstantOperand, this tests the variable's own address, so a variable whose address
    // is a literal counts as constant.
    return variable->kind() == PLC_VarKind::Constant || variable->typeKind() == K::Const
           || isConstantLiteral(variable->address());
}

QString typeDisplayName(const PLC_DataType &type)
{
    if ((type.kind() == K::Struct || type.kind() == K::Enum) && !type.toText().isEmpty())
        return type.toText();
    // A kind without a name is shown by its number, so a message can still be built for it.
    if (!kindNameTable().contains(type.kind()))
        return QStringLiteral("Type(%1)").arg(type.kind());
    // The number is the size in bytes, including the one that ends the text.
    if (type.kind() == K::String)
        return QStringLiteral("%1(%2)").arg(kindName(K::String)).arg(type.byteSize());
    return kindName(type.kind());
}

QString elementTypeName(const PLC_DataType &type)
{
    // Names the same element type whose bit size conversionWarnings compares, so the text and the
    // widths agree.
    const PLC_DataType element = elementTypeOf(type);
    if ((element.kind() == K::Struct || element.kind() == K::Enum) && !element.toText().isEmpty())
        return element.toText();
    if (!kindNameTable().contains(element.kind()))
        return element.toText();
    return kindName(element.kind());
}

QString displayFormatName(qint32 format)
{
    const QStringList names = displayFormatNames();
    // The format is an index into the names, and at() requires a valid one, so both ends are
    // checked first.
    if (format < 0 || format >= names.size())
        return QStringLiteral("Unknown Format");
    return names.at(format);
}
