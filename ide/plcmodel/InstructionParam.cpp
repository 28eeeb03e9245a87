#include "InstructionParam.h"
#include "TextMemo.h"

#include "ConstantSyntax.h"
#include "OperandSyntax.h"
#include "PLC_Var.h"
#include "TypeText.h"

#include <QHash>

#include <algorithm>

namespace K = PLC_TypeKind;

namespace {

// The white space a range text loses: ASCII tab, line feed, vertical tab, form feed, carriage
// return and space.
bool isRangeSpace(QChar c)
{
    return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13);
}

QString withoutRangeSpaces(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isRangeSpace))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (!isRangeSpace(c))
            kept.append(c);
    }
    return kept;
}

} // namespace

QList<PLC_DataType> typesFromCatalogueText(const QString &text, bool dropInvalid)
{
    QList<PLC_DataType> types;
    for (const QString &piece : splitTopLevelCommas(text.trimmed())) {
        const PLC_DataType type = PLC_DataType::fromDeclarationText(piece.trimmed());
        if (type.isValid() || !dropInvalid)
            types.append(type);
    }
    return types;
}

InstructionParam::InstructionParam(const QString &name, const QString &rangeText, const QString &typeText,
                                   const QString &elementText, const QString &attribute)
    : InstructionParam(name, rangeText, typesFromCatalogueText(typeText, false), elementText, attribute)
{
}

InstructionParam::InstructionParam(const QString &name, const QString &rangeText,
                                   const QList<PLC_DataType> &acceptedTypes, const QString &elementText,
                                   const QString &attribute)
    : m_name(name.trimmed()), m_elementText(elementText.trimmed()),
      m_attribute(varKindFromSectionName(attribute)), m_acceptedTypes(acceptedTypes)
{
    // A catalogue gives a few dozen range texts to its hundreds of pins: each text read on this
    // thread is kept with its tokens, which the pins then share. A null text is no key of its own
    // (it reads as the empty one but stays null), so it is not kept.
    struct Range
    {
        QString text;
        QStringList tokens;
    };
    thread_local TextMemo<Range> read(256);
    if (rangeText.isNull())
        return;
    const Range &range = read.get(rangeText, [&] {
        const QString text = withoutRangeSpaces(rangeText);
        return Range{text, text.isEmpty() ? QStringList() : text.split(QLatin1Char(','))};
    });
    m_rangeText = range.text;
    m_rangeTokens = range.tokens;
}

bool InstructionParam::hasToken(const char *token) const
{
    return m_rangeTokens.contains(QLatin1String(token));
}

static bool valueFitsKind(qint64 value, qint32 kind, bool *known)
{
    *known = true;
    switch (kind) {
    case K::Bool:
        return value == 0 || value == 1;
    case K::Sint:
        return value >= -128 && value <= 127;
    case K::Byte:
    case K::Usint:
        return value >= 0 && value <= 255;
    case K::Int:
        return value >= -32768 && value <= 32767;
    case K::Word:
    case K::Uint:
    case K::Bcd:
        return value >= 0 && value <= 65535;
    case K::Dint:
        return value >= -2147483648LL && value <= 2147483647LL;
    case K::Dword:
    case K::Udint:
        return value >= 0 && value <= 4294967295LL;
    case K::Lint:
        return true;
    case K::Lword:
    case K::Ulint:
        return value >= 0;
    default:
        *known = false;
        return false;
    }
}

bool InstructionParam::checkOperand(const QString &operand) const
{
    if (isNumericConstant(operand)) {
        if (!hasToken("K") && !hasToken("H"))
            return false;
        const qint64 value = parseKHConstant(operand);
        for (const PLC_DataType &type : m_acceptedTypes) {
            bool known = false;
            if (valueFitsKind(value, type.kind(), &known) && known)
                return true;
        }
        return false;
    }
    if (isTimeLiteral(operand))
        return hasToken("TOD");
    if (isLabelOperand(operand))
        return hasToken("P");
    if (isKnOperand(operand)) {
        if (m_acceptedTypes.isEmpty())
            return false;
        const int n = knGroupCount(nameWithoutScope(operand));
        switch (m_acceptedTypes.first().kind()) {
        case K::Word:
        case K::Int:
        case K::Uint:
        case K::Bcd:
            return n >= 1 && n <= 4;
        case K::Dword:
        case K::Dint:
        case K::Udint:
            return true;
        default:
            return false;
        }
    }
    if (isBitOperand(operand))
        return m_rangeTokens.contains(nameWithoutScope(operand).left(1));
    if (isWordBitOperand(operand))
        return hasToken("Db");
    if (isTimerCounterOperand(operand))
        return hasToken("T") || hasToken("C");
    if (isRealLiteral(operand))
        return hasToken("E");
    if (isStringLiteral(operand))
        return hasToken("Str");
    if (hasZIndex(operand) || hasVIndex(operand))
        return hasToken("Mod") || hasToken("Z") || hasToken("V");
    if (isWordOperand(operand))
        return hasToken("D");
    if (isBRegisterOperand(operand))
        return hasToken("D") || hasToken("B");
    return false;
}

QString InstructionParam::operandRangeToken(const QString &operand) const
{
    auto tokenIfPresent = [this](const QString &token) { return m_rangeTokens.contains(token) ? token : QString(); };
    const struct {
        bool (*test)(const QString &);
        const char *token;
    } simple[] = {
        {isDecimalConstant, "K"}, {isHexConstant, "H"}, {isOctalConstant, "O"},
        {isBinaryConstant, "B"},  {isLabelOperand, "P"},
    };
    for (const auto &entry : simple) {
        if (entry.test(operand) && hasToken(entry.token))
            return QLatin1String(entry.token);
    }
    if (isKnOperand(operand) && operand.size() > 2) {
        const QString token = tokenIfPresent(QStringLiteral("Kn") + operand.at(2));
        if (!token.isEmpty())
            return token;
    }
    if (isBitOperand(operand)) {
        if (operand.contains(QLatin1String("SM")) && hasToken("SM"))
            return QStringLiteral("SM");
        const QString token = tokenIfPresent(nameWithoutScope(operand).left(1));
        if (!token.isEmpty())
            return token;
    }
    if (isWordBitOperand(operand) && hasToken("Db"))
        return QStringLiteral("Db");
    if (isTimerCounterOperand(operand) && (hasToken("T") || hasToken("C")))
        return operand.contains(QLatin1Char('T')) ? QStringLiteral("T") : QStringLiteral("C");
    if (isRealLiteral(operand) && hasToken("E"))
        return QStringLiteral("E");
    if (isStringLiteral(operand) && hasToken("Str"))
        return QStringLiteral("Str");
    if (isBRegisterOperand(operand))
        return QStringLiteral("B");
    if (isWordOperand(operand)) {
        if (operand.contains(QLatin1String("SD")) && hasToken("SD"))
            return QStringLiteral("SD");
        return tokenIfPresent(QStringLiteral("D"));
    }
    return QString();
}
