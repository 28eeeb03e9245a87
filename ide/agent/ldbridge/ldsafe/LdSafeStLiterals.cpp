/*
 * Classifies operand and operator texts for the ST parser by pattern and table lookup, without a
 * syntax tree and without state that changes between calls. The date and kind tests first drop a
 * scope prefix and outer blanks, so a scoped name is judged by its last part. literalTypeKind and
 * arithResultKind give the types from which LdSafeStParser derives those of its arithmetic
 * temporaries. splitBinaryArithmetic builds on findArithmeticOperator for the position and on
 * isSimpleArithOperand for both sides. The name lookups are case sensitive and leave their output
 * untouched when they return false.
 */
#include "LdSafeStLiterals.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QRegularExpression>

namespace K = PLC_TypeKind;

namespace {

using RE = QRegularExpression;

QString literalPart(const QString &text)
{
    return nameWithoutScope(text).trimmed();
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

bool isDateLiteral(const QString &text)
{
    // Digit counts are tested, not calendar ranges. DT# does not match here because # has to
    // follow D or DATE directly.
    static const RE pattern(QStringLiteral("^(D|DATE)#([0-9]{4})-([0-9]{2})-([0-9]{2})$"), RE::CaseInsensitiveOption);
    return pattern.match(literalPart(text)).hasMatch();
}

bool isDateTimeLiteral(const QString &text)
{
    static const RE pattern(QStringLiteral("^(DT|DATE_AND_TIME)#([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2}):([0-9]{2}):"
                                           "([0-9]{2})(\\.[0-9]{3})?$"),
                            RE::CaseInsensitiveOption);
    return pattern.match(literalPart(text)).hasMatch();
}

bool isTimeOfDayLiteral(const QString &text)
{
    static const RE pattern(QStringLiteral("^(TOD|TIME_OF_DAY)#([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]+)?$"),
                            RE::CaseInsensitiveOption);
    return pattern.match(literalPart(text)).hasMatch();
}

quint32 literalTypeKind(const QString &text)
{
    const QString t = literalPart(text);
    if (isNumberLiteral(t))
        return isRealLiteral(t) ? K::Real : K::Int;
    if (isStringLiteral(t))
        return K::String;
    if (isDateLiteral(t))
        return K::Date;
    if (isDateTimeLiteral(t))
        return K::Dt;
    if (isTimeOfDayLiteral(t))
        return K::Tod;
    // The tests above have taken the D#, DT# and full TOD# forms, so what is left of the time
    // literals is split by prefix: T#5s is TIME, other spellings are TOD.
    if (isTimeLiteral(t)) {
        const QString upper = t.toUpper();
        return upper.startsWith(QLatin1String("T#")) || upper.startsWith(QLatin1String("TIME#")) ? K::Time : K::Tod;
    }
    return K::Int;
}

bool isNonNumericLiteral(const QString &text)
{
    const QString t = literalPart(text);
    return !t.isEmpty()
           && (isTimeLiteral(t) || isStringLiteral(t) || isTypedConstant(t) || isDateLiteral(t) || isDateTimeLiteral(t));
}

bool isBoolConstantText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("TRUE") || t == QLatin1String("FALSE") || t == QLatin1String("1")
           || t == QLatin1String("0") || t == QLatin1String("SM0") || t == QLatin1String("SM1");
}

bool isWideIntegerKind(quint32 kind)
{
    return kind == K::Dword || kind == K::Lword || kind == K::Dint || kind == K::Udint || kind == K::Lint
           || kind == K::Ulint;
}

quint32 arithResultKind(quint32 a, quint32 b)
{
    // The order matters: LREAL with LINT gives REAL, since the real test comes before the wide
    // one. The result is one of REAL, DINT and INT, also for LREAL or LWORD operands.
    if (a == K::Real || a == K::Lreal || b == K::Real || b == K::Lreal)
        return K::Real;
    if (isWideIntegerKind(a) || isWideIntegerKind(b))
        return K::Dint;
    return K::Int;
}

bool findArithmeticOperator(const QString &text, int *position, int *length, QString *name)
{
    const QString t = text.trimmed();
    // Parentheses would need a tree to tell which operator is outermost, so such texts are
    // refused.
    if (t.contains(QLatin1Char('(')) || t.contains(QLatin1Char(')')))
        return false;
    int count = 0;
    int foundAt = -1;
    int foundLength = 0;
    QString foundName;
    // The nearest non-blank character before the scan position.
    QChar before;
    auto record = [&](int at, int size, const char *op) {
        ++count;
        foundAt = at;
        foundLength = size;
        foundName = QLatin1String(op);
    };
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isSpace())
            continue;
        // MOD counts only as a whole word, so MODE and xMOD are names. Near the end of the text
        // the piece compared is shorter than three characters and cannot match.
        const bool modHere = t.midRef(i, 3).compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0
                             && (i == 0 || !isWordChar(t.at(i - 1)))
                             && (i + 3 >= t.size() || !isWordChar(t.at(i + 3)));
        if (modHere) {
            record(i, 3, "MOD");
            // Together with the loop's own step this passes the three letters.
            i += 2;
            // After an operator a "-" is a sign.
            before = QLatin1Char('*');
            continue;
        }
        // A minus is SUB only after an operand: a - 5 has one operator, while a * -5 has just MUL
        // because the minus follows *.
        if (c == QLatin1Char('*'))
            record(i, 1, "MUL");
        else if (c == QLatin1Char('/'))
            record(i, 1, "DIV");
        else if (c == QLatin1Char('+'))
            record(i, 1, "ADD");
        else if (c == QLatin1Char('-') && (before.isLetterOrNumber() || before == QLatin1Char(']')))
            record(i, 1, "SUB");
        before = c;
    }
    // a + b + c counts two and a lone a counts none; both are refused, so the values recorded last
    // are not used.
    if (count != 1)
        return false;
    if (position)
        *position = foundAt;
    if (length)
        *length = foundLength;
    if (name)
        *name = foundName;
    return true;
}

bool isSimpleArithOperand(const QString &text)
{
    static const RE path(QStringLiteral("^[A-Za-z_]\\w*(\\.[A-Za-z_]\\w*|\\[\\d+\\])*$"));
    static const RE operatorChars(QStringLiteral("[+\\-*/]"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Literals have to be tested before the operator characters: D#2024-01-02 holds minus signs
    // and would be refused below.
    if (isNumberLiteral(t) || isNonNumericLiteral(t))
        return true;
    if (t.contains(QLatin1Char('(')) || t.contains(QLatin1Char(')')) || t.contains(operatorChars)
        || t.contains(QLatin1String("MOD"), Qt::CaseInsensitive))
        return false;
    // An index must be digits: a[3].b passes, a[i] does not.
    return path.match(t).hasMatch();
}

bool splitBinaryArithmetic(const QString &text, QString *left, QString *operation, QString *right)
{
    int position = 0;
    int length = 0;
    QString name;
    if (!findArithmeticOperator(text, &position, &length, &name))
        return false;
    // The position refers to the trimmed text, so the same trimming is repeated. For x MOD 3 it is
    // 2 with length 3, which leaves x and 3.
    const QString t = text.trimmed();
    const QString l = t.left(position).trimmed();
    const QString r = t.mid(position + length).trimmed();
    if (!isSimpleArithOperand(l) || !isSimpleArithOperand(r))
        return false;
    if (left)
        *left = l;
    if (operation)
        *operation = name;
    if (right)
        *right = r;
    return true;
}

bool edgeFunctionKind(const QString &name, int &kind)
{
    if (name == QLatin1String("R_EDGE") || name == QLatin1String("RISING_EDGE"))
        kind = 1;
    else if (name == QLatin1String("F_EDGE") || name == QLatin1String("FALLING_EDGE"))
        kind = 2;
    else
        return false;
    return true;
}

bool arithFunctionOperator(const QString &name, QString &op)
{
    static const QMap<QString, QString> table = {
        {"ADD", "+"}, {"SUB", "-"}, {"MUL", "*"}, {"DIV", "/"}, {"MOD", "MOD"}};
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    op = it.value();
    return true;
}

bool compareFunctionCode(const QString &name, int &code)
{
    // EQ has code 0, so callers must test the return value and not the code.
    static const QMap<QString, int> table = {{"EQ", 0}, {"NE", 1}, {"GT", 2}, {"LT", 3}, {"GE", 4}, {"LE", 5}};
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    code = it.value();
    return true;
}

bool isSelectionFunction(const QString &name)
{
    return name == QLatin1String("SEL") || name == QLatin1String("MUX") || name == QLatin1String("LIMIT")
           || name == QLatin1String("MAX") || name == QLatin1String("MIN");
}

bool hasOutBinding(const QString &text)
{
    // The word boundary keeps a pin such as TOUT => from matching.
    static const RE pattern(QStringLiteral("\\bOUT\\s*=>"), RE::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}
