/*
 * Recognises device operands such as M0, D10 or K4M100 in text, takes them apart and compares
 * them, and cuts instruction lines into tokens. Most recognisers first drop the scope with
 * nameWithoutScope and then read the characters by hand or run a pattern behind a cheap
 * first-character test. Number reading goes through numberPartOf and readTrailingNumber, which
 * treat X and Y as octal, and the comparisons and the lookup key build on it. Apart from the
 * patterns, which are built once, nothing is kept between calls, so the functions can be called in
 * any order.
 */
#include "OperandSyntax.h"

#include "PLC_DataType.h"
#include "PlcVocabulary.h"

#include <QCoreApplication>
#include <algorithm>
#include <QRegularExpression>

namespace {

using namespace PlcVocabulary;

bool fullMatch(const QRegularExpression &pattern, const QString &text)
{
    // hasMatch alone would accept a match in the middle of the text, so a pattern passed here must
    // carry its own ^ and $.
    return pattern.match(text).hasMatch();
}

// The function-local static puts off building the pattern until the first call, and C++11 runs
// that initialisation once even when several threads arrive together.
#define STATIC_PATTERN(name, text)                          \
    const QRegularExpression &name()                        \
    {                                                       \
        static const QRegularExpression pattern(QStringLiteral(text)); \
        return pattern;                                     \
    }

STATIC_PATTERN(bPattern, "^B\\d{1,5}$")
STATIC_PATTERN(interruptPattern, "^I[0-9]{1,3}$")
STATIC_PATTERN(fbMemberPattern, "^@([0-9]{1,3})\\.([0-9]{1,3})$")
STATIC_PATTERN(wordBitPartsPattern, "^(D8|SD|D)(\\d+)\\.([0-9a-fA-F])$")

#undef STATIC_PATTERN

int firstDigitIndex(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            return i;
    }
    return -1;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Steps shared by operandNumber and operandNumberForCompare.
QString numberPartOf(QString text)
{
    // The bit suffix has to go first, otherwise the trailing number of D100.5 would read as 5
    // instead of 100.
    if (isWordBitOperand(text))
        text = text.left(text.indexOf(QLatin1Char('.')));
    const int v = text.indexOf(QLatin1Char('V'));
    const int z = text.indexOf(QLatin1Char('Z'));
    int cut = -1;
    // With both letters present the earlier one cuts; with one present qMax picks it, since the
    // missing one is -1. D10V2 is cut at 3 and leaves D10.
    if (v >= 0 && z >= 0)
        cut = qMin(v, z);
    else
        cut = qMax(v, z);
    if (cut >= 0)
        text = text.left(cut);
    return text;
}

// Reads the digits at the end of the text. The two flags differ for a text such as X8: it has
// digits, but 8 is not octal, so converted is false and the value 0. A number too large for 32
// bits ends the same way.
qint32 readTrailingNumber(const QString &text, bool *hasDigits, bool *converted)
{
    int start = text.size();
    while (start > 0 && isAsciiDigit(text.at(start - 1)))
        --start;
    *hasDigits = start < text.size();
    if (!*hasDigits) {
        *converted = false;
        return 0;
    }
    // An X or Y anywhere makes the number octal, so X17 gives 15 and K2X10 gives 8. A scope still
    // in front of the name could therefore change the result.
    const bool octal = text.contains(QLatin1Char('X')) || text.contains(QLatin1Char('Y'));
    const qint32 value = text.mid(start).toInt(converted, octal ? 8 : 10);
    return *converted ? value : 0;
}

bool isAsciiHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Whether the text goes on from 'from' with one to maxDigits digits no higher than 'highest' up
// to its end (or a final newline, which a pattern's '$' lets through).
bool digitRunToEnd(const QString &t, int from, int maxDigits, char highest)
{
    const int end = t.endsWith(QLatin1Char('\n')) ? t.size() - 1 : t.size();
    // An empty run fails as well, so a bare M is no operand.
    if (end - from < 1 || end - from > maxDigits)
        return false;
    for (int i = from; i < end; ++i) {
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char(highest))
            return false;
    }
    return true;
}

enum class RegisterShape { None, Word, WordBit };

// A word register is D or SD with one to four digits, one of its bits adds '.' and a hex digit.
// Read by hand rather than by pattern: every variable address is tested for both.
RegisterShape registerShape(const QString &t)
{
    // The value is both the length of the area letters and the index of the first digit; 0 means
    // the text is no register.
    int at = t.startsWith(QLatin1String("SD")) ? 2 : t.startsWith(QLatin1Char('D')) ? 1 : 0;
    if (at == 0)
        return RegisterShape::None;
    // '$' also matches before a final newline.
    const int end = t.endsWith(QLatin1Char('\n')) ? t.size() - 1 : t.size();
    const int digits = at;
    while (at < end && isAsciiDigit(t.at(at)))
        ++at;
    // D alone and D10000 both end here, the first for want of digits and the second for having
    // five.
    if (at == digits || at - digits > 4)
        return RegisterShape::None;
    if (at == end)
        return RegisterShape::Word;
    // Exactly two characters must be left: for D10.F the digits stop at 3 and the end is 5.
    if (at + 2 == end && t.at(at) == QLatin1Char('.') && isAsciiHexDigit(t.at(at + 1)))
        return RegisterShape::WordBit;
    return RegisterShape::None;
}

// The modes are only compared with one another, and 0 means that the operand takes no part in the
// addressing rule. Expects a name without scope blanks, as the recognisers do not trim.
int addressingMode(const QString &operand)
{
    if (isBitOperand(operand))
        return 1;
    if (isWordBitOperand(operand))
        return 2;
    if (isWordOperand(operand))
        return 3;
    return 0;
}

} // namespace

QString nameWithoutScope(const QString &text)
{
    // Most operands carry no scope; a character search is far cheaper than the substring one.
    if (!text.contains(QLatin1Char(':')))
        return text;
    // The last separator counts, so A::B::M0 gives M0. A lone colon passes the quick test above
    // but leaves the text whole.
    const int at = text.lastIndexOf(QLatin1String("::"));
    return at < 0 ? text : text.mid(at + 2);
}

bool startsWithOneOf(const QString &text, QLatin1String firsts)
{
    // Compared one character at a time: a search of the Latin-1 text goes through a substring
    // search, which costs more than the test saves.
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    for (int i = 0; i < firsts.size(); ++i) {
        if (first == firsts.at(i))
            return true;
    }
    return false;
}

QString scopeOfName(const QString &text)
{
    const int at = text.lastIndexOf(QLatin1String("::"));
    return at < 0 ? QString() : text.left(at);
}

// Keeps a scope that the name already has, whereas joinScopedName replaces it: with the scope
// Main, Sub::M0 stays as it is here and becomes Main::M0 there.
QString qualifyName(const QString &name, const QString &scope)
{
    if (scopeOfName(name).isEmpty())
        return scope + QLatin1String("::") + name;
    return name;
}

QString joinScopedName(const QString &scope, const QString &name)
{
    const QString s = scope.trimmed();
    const QString n = nameWithoutScope(name).trimmed();
    // Without a scope the bare name is returned, so no leading separator appears.
    if (s.isEmpty())
        return n;
    return s + QLatin1String("::") + n;
}

namespace {

// Calls cut(start, length) for each token of the trimmed line s: tokens are cut from the line
// rather than built a character at a time, as every line of every program passes through here.
template<typename Cut>
void cutOperands(const QString &s, Cut cut)
{
    // A null character means that the scan is outside quotes. Spaces split only there and outside
    // brackets and parentheses, so MOV D0[1 + 2] "a b" gives three tokens.
    QChar quote;
    int brackets = 0;
    int parens = 0;
    int start = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            // Only the kind of quote that opened the text closes it, so an apostrophe between
            // double quotes is plain text. An unclosed quote makes the rest of the line one token.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++brackets;
        } else if (c == QLatin1Char(']')) {
            // The floor at zero keeps a stray closing bracket from driving the depth negative,
            // which would stop later spaces from splitting.
            brackets = qMax(0, brackets - 1);
        } else if (c == QLatin1Char('(')) {
            ++parens;
        } else if (c == QLatin1Char(')')) {
            parens = qMax(0, parens - 1);
        } else if (c.isSpace() && brackets == 0 && parens == 0) {
            // A start of -1 means that no token is open, so a run of several spaces yields no
            // empty tokens.
            if (start >= 0)
                cut(start, i - start);
            start = -1;
            continue;
        }
        if (start < 0)
            start = i;
    }
    // Tokens are closed by a space, and a trimmed line does not end in one, so the last token is
    // still open here.
    if (start >= 0)
        cut(start, s.size() - start);
}

} // namespace

QStringList splitOperands(const QString &line)
{
    QStringList tokens;
    const QString s = line.trimmed();
    cutOperands(s, [&](int start, int length) { tokens.append(s.mid(start, length)); });
    return tokens;
}

int splitOperands(const QString &line, QVector<QString> &pool)
{
    const QString s = line.trimmed();
    int count = 0;
    cutOperands(s, [&](int start, int length) {
        // The pool only grows. Entries past the returned count still hold tokens of earlier lines,
        // so a caller must go by the count and not by the pool's size.
        if (count == pool.size()) {
            pool.append(s.mid(start, length));
        } else {
            // A string no one else holds keeps its storage through the resize.
            QString &token = pool[count];
            token.resize(length);
            // The non-const data() gives the token storage of its own if it was shared, so a copy
            // taken from the pool earlier is not overwritten.
            std::copy(s.constData() + start, s.constData() + start + length, token.data());
        }
        ++count;
    });
    return count;
}

QStringList operandScopes(const QString &line)
{
    QStringList scopes;
    const QStringList tokens = splitOperands(line);
    // The first token is the mnemonic and is left out. An operand without scope adds an empty
    // string, which keeps entry i in step with token i + 1.
    for (int i = 1; i < tokens.size(); ++i)
        scopes.append(scopeOfName(tokens.at(i)));
    return scopes;
}

QString stripOperandScopes(const QString &line)
{
    QStringList tokens = splitOperands(line);
    for (QString &token : tokens)
        token = nameWithoutScope(token);
    // The tokens are joined by one space, so the original spacing of the line is not preserved.
    return tokens.join(QLatin1Char(' '));
}

bool isBitOperand(const QString &text)
{
    // SM, M and S with up to four digits, X or Y with up to four octal ones (X1777 ends a 1024-point
    // area); read by hand as every variable address is tested.
    const QString t = nameWithoutScope(text);
    // X17 passes and X18 does not, as 8 is no octal digit. The comparison is case-sensitive, here
    // and in the other recognisers that do not change the case themselves.
    return (t.startsWith(QLatin1String("SM")) && digitRunToEnd(t, 2, 4, '9'))
           || (startsWithOneOf(t, QLatin1String("XY")) && digitRunToEnd(t, 1, 4, '7'))
           || (startsWithOneOf(t, QLatin1String("MS")) && digitRunToEnd(t, 1, 4, '9'));
}

bool isWordOperand(const QString &text)
{
    return registerShape(nameWithoutScope(text)) == RegisterShape::Word;
}

// A text has one shape only, so it cannot be a word operand too: D10 is a word and D10.A one of
// its bits.
bool isWordBitOperand(const QString &text)
{
    return registerShape(nameWithoutScope(text)) == RegisterShape::WordBit;
}

bool isBRegisterOperand(const QString &text)
{
    const QString t = nameWithoutScope(text);
    return startsWithOneOf(t, QLatin1String("B")) && fullMatch(bPattern(), t);
}

bool isTimerCounterOperand(const QString &text)
{
    const QString t = nameWithoutScope(text);
    return startsWithOneOf(t, QLatin1String("TC")) && digitRunToEnd(t, 1, 3, '9');
}

bool isKnOperand(const QString &text)
{
    // K1..K8, then X or Y with up to four octal digits or M or S with up to four; read by hand as
    // every K constant is tested too.
    const QString t = nameWithoutScope(text);
    // The length is tested first because the character reads after it need three characters.
    // K4M100 goes on with M as the device, while K9M0 fails on its group digit.
    if (t.size() < 3 || t.at(0) != QLatin1Char('K') || t.at(1) < QLatin1Char('1') || t.at(1) > QLatin1Char('8'))
        return false;
    const QChar device = t.at(2);
    if (device == QLatin1Char('X') || device == QLatin1Char('Y'))
        return digitRunToEnd(t, 3, 4, '7');
    return (device == QLatin1Char('M') || device == QLatin1Char('S')) && digitRunToEnd(t, 3, 4, '9');
}

bool isLabelOperand(const QString &text)
{
    const QString t = nameWithoutScope(text);
    // The pattern settles the form and the comparison the range, so P256 is refused whatever the
    // pattern allows.
    return startsWithOneOf(t, QLatin1String("P")) && fullMatch(labelPattern(), t) && t.midRef(1).toInt() < 256;
}

bool isInterruptOperand(const QString &text)
{
    // Up to three digits fit the pattern, but only numbers below 128 pass: I127 is accepted and
    // I128 is not.
    const QString t = nameWithoutScope(text);
    return startsWithOneOf(t, QLatin1String("I")) && fullMatch(interruptPattern(), t)
           && t.midRef(1).toInt() < 128;
}

bool hasVIndex(const QString &text)
{
    // The text is matched as it stands, with its scope if it has one; the search for the letter
    // only spares pattern matches.
    return text.contains(QLatin1Char('V')) && fullMatch(vIndexPattern(), text);
}

bool hasZIndex(const QString &text)
{
    return text.contains(QLatin1Char('Z')) && fullMatch(zIndexPattern(), text);
}

bool isVarIdOperand(const QString &text)
{
    return startsWithOneOf(text, QLatin1String("#")) && fullMatch(varIdOperandPattern(), text);
}

// Drops a scope before matching, which isVarIdOperand does not do.
bool isVarIdElement(const QString &text)
{
    const QString t = nameWithoutScope(text);
    return t.startsWith(QLatin1Char('#')) && fullMatch(varIdElementPattern(), t);
}

// Takes one to three digits on either side of the dot, as in @12.3; a scope in front makes the
// match fail.
bool isFbMemberAddress(const QString &text)
{
    return fullMatch(fbMemberPattern(), text);
}

// Trims and upper-cases the text first, so a lower-case d10 is accepted here although
// isWordOperand alone refuses it. Kn groups, labels and interrupts do not count as devices here.
bool isDeviceOperand(const QString &text)
{
    const QString t = nameWithoutScope(text).trimmed().toUpper();
    if (t.isEmpty())
        return false;
    return isBitOperand(t) || isWordOperand(t) || isBRegisterOperand(t) || isWordBitOperand(t)
           || isTimerCounterOperand(t) || fullMatch(zIndexPattern(), t) || fullMatch(vIndexPattern(), t);
}

QString operandArea(const QString &text)
{
    const QString t = nameWithoutScope(text);
    const int digit = firstDigitIndex(t);
    // SD10 gives SD and K4M100 gives K. A text without digits, or one that begins with a digit,
    // has no area.
    return digit <= 0 ? QString() : t.left(digit);
}

// Here ok only says that digits were found. X8 thus gives 0 with ok true, while
// operandNumberForCompare reports false for it.
qint32 operandNumber(const QString &text, bool *ok)
{
    bool hasDigits = false;
    bool converted = false;
    const qint32 value = readTrailingNumber(numberPartOf(nameWithoutScope(text)), &hasDigits, &converted);
    if (ok)
        *ok = hasDigits;
    return value;
}

// Does not drop the scope, so callers pass a bare name; letters of a scope could otherwise switch
// the number to octal or cut the text short.
qint32 operandNumberForCompare(const QString &text, bool *ok)
{
    bool hasDigits = false;
    bool converted = false;
    const qint32 value = readTrailingNumber(numberPartOf(text), &hasDigits, &converted);
    if (ok)
        *ok = hasDigits && converted;
    return value;
}

// Reads decimal whatever the first character is, sign included: K-5 gives -5. An empty text or one
// that is no number gives 0.
qint32 numberAfterFirstChar(const QString &text)
{
    return text.mid(1).toInt();
}

// Looks only at the second character, so K4M100 gives 4; the leading K is not checked.
qint32 knGroupCount(const QString &text)
{
    if (text.size() < 2 || !isAsciiDigit(text.at(1)))
        return 0;
    return text.at(1).digitValue();
}

// D10.A gives word 10 and bit 10. A text that does not match gives the same pair as D0.0, and a
// scope prevents a match, so the caller has to test and strip the operand beforehand.
QPair<quint16, quint16> parseWordBitOperand(const QString &text)
{
    const QRegularExpressionMatch match = wordBitPartsPattern().match(text);
    if (!match.hasMatch())
        return {0, 0};
    bool ok = false;
    const qlonglong word = match.captured(2).toLongLong(&ok);
    const quint16 bit = quint16(match.captured(3).toUShort(nullptr, 16));
    return {quint16(ok && word <= 65535 ? word : 0), bit};
}

// Yields two parts for a group, K4 and M100 for K4M100, and a single part for a constant such as
// K100. When it returns false, parts is empty.
bool splitKnOperand(const QString &text, QStringList &parts)
{
    parts.clear();
    if (!text.startsWith(QLatin1Char('K')) || text.size() <= 1)
        return false;
    int capitals = 0;
    int capitalAt = -1;
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i) >= QLatin1Char('A') && text.at(i) <= QLatin1Char('Z')) {
            ++capitals;
            capitalAt = i;
        }
    }
    // Only capitals after the K are counted, so a group on a two-letter area such as K4SM0 is
    // refused.
    if (capitals > 1)
        return false;
    if (capitals == 1) {
        if (capitalAt <= 1 || !isAsciiDigit(text.at(1)))
            return false;
        parts << QStringLiteral("K") + text.at(1) << text.mid(capitalAt);
        return !parts.at(0).isEmpty() && !parts.at(1).isEmpty();
    }
    // Without a further capital only digits may follow, so K-5 and lower-case letters are refused.
    for (int i = 1; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            return false;
    }
    parts << text;
    return true;
}

// A bit of a word counts as Bool, so D10.A and D10 differ in kind. Timers, counters and Kn groups
// have no kind here and give Invalid.
quint16 operandTypeKind(const QString &text)
{
    const QString t = nameWithoutScope(text).trimmed();
    if (t.isEmpty())
        return PLC_TypeKind::Invalid;
    if (isBitOperand(t) || isWordBitOperand(t))
        return PLC_TypeKind::Bool;
    if (isBRegisterOperand(t))
        return PLC_TypeKind::Byte;
    if (isWordOperand(t))
        return PLC_TypeKind::Word;
    return PLC_TypeKind::Invalid;
}

bool sameDeviceOperand(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // The scopes must be equal as well, so Main::M0 and Sub::M0 are different operands.
    if (scopeOfName(a) != scopeOfName(b))
        return false;
    const QString ua = nameWithoutScope(a);
    const QString ub = nameWithoutScope(b);
    const int da = firstDigitIndex(ua);
    const int db = firstDigitIndex(ub);
    if (da < 1 || db < 1 || ua.left(da) != ub.left(db))
        return false;
    bool okA = false;
    bool okB = false;
    const qint32 na = operandNumberForCompare(ua, &okA);
    const qint32 nb = operandNumberForCompare(ub, &okB);
    // Comparing numbers lets M1 equal M01. Both must convert: X8 and X08 would otherwise meet at
    // the fallback value 0.
    return okA && okB && na == nb;
}

bool operandsEqual(const QString &a, const QString &b)
{
    const QString ua = a.toUpper();
    const QString ub = b.toUpper();
    if (ua.isEmpty() || ub.isEmpty())
        return false;
    if (ua == ub)
        return true;
    if (scopeOfName(ua) != scopeOfName(ub))
        return false;
    const QString na = nameWithoutScope(ua);
    const QString nb = nameWithoutScope(ub);
    // A K operand has two numbers, so its parts are compared in pairs: K4M10 equals K4M010. A
    // constant and a group differ in the count of parts and are never equal.
    if (na.startsWith(QLatin1Char('K')) && nb.startsWith(QLatin1Char('K'))) {
        QStringList pa;
        QStringList pb;
        if (!splitKnOperand(na, pa) || !splitKnOperand(nb, pb) || pa.size() != pb.size())
            return false;
        for (int i = 0; i < pa.size(); ++i) {
            if (!sameDeviceOperand(pa.at(i), pb.at(i)))
                return false;
        }
        return true;
    }
    return sameDeviceOperand(ua, ub);
}

namespace {

// The device area and number of an upper-case operand without scope, as sameDeviceOperand reads them.
QString deviceOperandKey(const QString &bare)
{
    // M010 gives M#10 and X010 gives X#8. A text without an area or a valid number is its own key.
    const int digit = firstDigitIndex(bare);
    bool ok = false;
    const qint32 number = digit >= 1 ? operandNumberForCompare(bare, &ok) : 0;
    return ok ? bare.left(digit) + QLatin1Char('#') + QString::number(number) : bare;
}

} // namespace

// Drops scopes, so Main::M0 and Sub::M0 share the key M#0; a hit still needs operandsEqual to
// confirm it. For K4M010 the key is KK#4|M#10.
QString operandLookupKey(const QString &operand)
{
    const QString bare = nameWithoutScope(operand.toUpper());
    QStringList parts;
    if (!bare.startsWith(QLatin1Char('K')) || !splitKnOperand(bare, parts))
        return deviceOperandKey(bare);
    for (QString &part : parts)
        part = deviceOperandKey(nameWithoutScope(part));
    return QLatin1Char('K') + parts.join(QLatin1Char('|'));
}

bool isZrstOrDeco(const QString &mnemonic)
{
    QString m = mnemonic.trimmed().toUpper();
    // The trailing P marks the pulse form, so ZRSTP is recognised like ZRST.
    if (m.size() > 1 && m.endsWith(QLatin1Char('P')))
        m.chop(1);
    return m == QLatin1String("ZRST") || m == QLatin1String("DECO");
}

bool isEdgeModifierMnemonic(const QString &mnemonic)
{
    return edgeModifierMnemonics().contains(mnemonic.toUpper());
}

bool isUnconditionalMnemonic(const QString &mnemonic)
{
    return unconditionalMnemonics().contains(mnemonic.toUpper());
}

bool checkSameAddressingMode(const QStringList &operands, QString *first, QString *other)
{
    int mode = 0;
    QString remembered;
    for (const QString &operand : operands) {
        const QString trimmed = operand.trimmed();
        const int m = addressingMode(nameWithoutScope(trimmed));
        // Constants, timers and names have no mode and are passed over. In M0, K5, D10 the first
        // mode is 1, K5 is skipped and D10 has mode 3, so M0 and D10 are reported.
        if (m == 0)
            continue;
        if (mode == 0) {
            mode = m;
            remembered = trimmed;
        } else if (m != mode) {
            if (first)
                *first = remembered;
            if (other)
                *other = trimmed;
            return false;
        }
    }
    // An empty list passes too, and first and other are then left untouched.
    return true;
}

QString mixedAddressingMessage(const QString &first, const QString &other)
{
    // The two-argument arg() fills both places in one pass, so a percent sign within an operand is
    // not taken for a placeholder.
    return QCoreApplication::translate(
               "PlcOperandSyntax",
               "Operands must use the same addressing mode: both bit addresses (e.g. D0.1 and D0.5, or M0 and "
               "M100), or both word registers (e.g. D0 and D10). Mixed use of %1 and %2 is not allowed.")
        .arg(first, other);
}
