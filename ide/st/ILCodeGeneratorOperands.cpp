// Literal tokens as the operands of expressions.
#include "ILCodeGenerator.h"

#include "StConstants.h"
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/ValueLiteral.h>

#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

// An integer literal is of its value's kind, whatever its base: INT where INT holds the value;
// past DINT and within 32 bits only UDINT holds it (a DINT target refuses it); DINT otherwise.
qint32 integerLiteralKind(quint64 value)
{
    if (value <= 32767)
        return PLC_TypeKind::Int;
    if (value > 2147483647ULL && value <= 4294967295ULL)
        return PLC_TypeKind::Udint;
    return PLC_TypeKind::Dint;
}

// The escapes of a STRING literal resolved ($$, $', $L, $N, $P, $R, $T, $hh): the text the
// variable holds. Empty with ok false where a character could not stand between the quotes of
// the PLC's code: a quote, a line end or a NUL.
QString resolvedStringText(const QString &literal)
{
    const QString body = literal.mid(1, literal.size() - 2);
    QString text;
    for (int i = 0; i < body.size(); ++i) {
        if (body.at(i) != QLatin1Char('$') || i + 1 >= body.size()) {
            text += body.at(i);
            continue;
        }
        const QChar next = body.at(++i).toUpper();
        bool hex = false;
        const int code = body.mid(i, 2).toInt(&hex, 16);
        if (next == QLatin1Char('L') || next == QLatin1Char('N'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('P'))
            text += QLatin1Char('\f');
        else if (next == QLatin1Char('R'))
            text += QLatin1Char('\r');
        else if (next == QLatin1Char('T'))
            text += QLatin1Char('\t');
        else if (hex && i + 1 < body.size()) {
            text += QChar(code);
            ++i;
        } else
            text += body.at(i);  // $$, $' and $"
    }
    return text;
}

// The quote the code's constant of the text is written in: the literal's own, or the other one where
// the text holds that; none where the text holds both, a line end or a NUL, which no constant holds.
QChar constantQuote(const QString &text, QChar own)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0)))
        return QChar();
    const QChar other = own == QLatin1Char('\'') ? QLatin1Char('"') : QLatin1Char('\'');
    return !text.contains(own) ? own : !text.contains(other) ? other : QChar();
}

} // namespace

// A REAL constant the PLC's code holds: 0.0 or one that rounds to a normal REAL; what rounds to a
// subnormal or past the largest REAL is refused at its line, as the code words hold neither.
PLC_VAR_PTR ILCodeGenerator::realConstantOrRefusal(double value, const QString &written, int line)
{
    if (!realConstantFits(value)) {
        if (std::isfinite(float(value)))
            reportError(QStringLiteral("Error"),
                        tr("REAL constant %1 lies below the smallest normal REAL 1.17549435E-38: write 0.0 or a "
                           "value of at least that magnitude").arg(written),
                        line);
        else
            reportError(QStringLiteral("Error"),
                        tr("REAL constant %1 lies past the largest REAL 3.40282347E+38").arg(written), line);
        return nullptr;
    }
    return makeRealConstant(value, PLC_TypeKind::Real);
}

antlrcpp::Any ILCodeGenerator::visitConstant(STParser::ConstantContext *ctx)
{
    if (!ctx) {
        reportError(QStringLiteral("Error"), tr("Null constant context"), 0);
        return makeValueResult(nullptr);
    }
    // A literal is one token: its text is read without the rule's concatenation of its children.
    const QString text = QString::fromStdString(ctx->children.size() == 1 ? ctx->children.front()->getText()
                                                                          : ctx->getText());
    qint64 value = 0;
    bool ok = false;

    // None of these kinds reads an address differently from a variable without a type, so the
    // constant is made with its type and then given the address.
    auto typed = [&](const QString &address, qint32 kind) {
        PLC_VAR_PTR constant = newPlcVar(QString(), PLC_VarKind::Constant, typeForKind(kind));
        constant->setAddress(address);
        return makeValueResult(constant);
    };

    if (ctx->INT_LITERAL()) {
        const bool read = parseIntegerLiteral(text, &value) && value >= 0;
        return typed(text, read ? integerLiteralKind(quint64(value)) : PLC_TypeKind::Dint);
    }
    // The code words read a REAL by its point: 2E3 is written 2000.0.
    if (ctx->REAL_LITERAL())
        return makeValueResult(realConstantOrRefusal(text.toDouble(), text, sourceLine(ctx)));
    if (ctx->BOOL_LITERAL())
        return typed(parseIntegerLiteral(text, &value) && value != 0 ? QStringLiteral("1") : QStringLiteral("0"),
                     PLC_TypeKind::Bool);
    if (ctx->TIME_LITERAL()) {
        bool fits = true;
        (void)timeLiteralToMs(text, &fits);
        if (!fits) {
            reportError(QStringLiteral("Error"),
                        tr("Constant value %1 is out of range for target type TIME").arg(text), sourceLine(ctx));
            return makeValueResult(nullptr);
        }
        // The PLC reads TIME constants from T#0ms up.
        if (text.section(QLatin1Char('#'), 1).trimmed().startsWith(QLatin1Char('-'))) {
            reportError(QStringLiteral("Error"),
                        tr("TIME constant %1 is negative: the PLC takes TIME constants from T#0ms up").arg(text),
                        sourceLine(ctx));
            return makeValueResult(nullptr);
        }
        return typed(text, PLC_TypeKind::Time);
    }
    // A DATE is its day count from D#1970-01-01, a TOD its milliseconds from midnight.
    if (ctx->DATE_LITERAL()) {
        bool read = false;
        const QByteArray days = parseValueLiteral(text, typeForKind(PLC_TypeKind::Date), &read);
        if (!read || days.size() != 4) {
            reportError(QStringLiteral("Error"),
                        tr("DATE constant %1 is no date from D#1970-01-01 to D#2100-12-31").arg(text),
                        sourceLine(ctx));
            return makeValueResult(nullptr);
        }
        return typed(QStringLiteral("K%1").arg(qFromLittleEndian<quint32>(days.constData())), PLC_TypeKind::Date);
    }
    if (ctx->TIME_OF_DAY_LITERAL()) {
        const quint32 ms = timeLiteralToMs(text);
        static const QRegularExpression midnight(QStringLiteral("#[0:.]+$"));
        if (ms == 0 && !midnight.match(text).hasMatch()) {
            reportError(QStringLiteral("Error"),
                        tr("TOD constant %1 is no time of day from TOD#00:00:00 to TOD#23:59:59.999").arg(text),
                        sourceLine(ctx));
            return makeValueResult(nullptr);
        }
        return typed(QStringLiteral("K%1").arg(ms), PLC_TypeKind::Tod);
    }
    if (ctx->DATE_AND_TIME_LITERAL()) {
        reportError(QStringLiteral("Error"),
                    tr("DT constant %1 is not taken: the PLC holds no DATE_AND_TIME constant; keep the date in a "
                       "DATE and the time in a TOD").arg(text),
                    sourceLine(ctx));
        return makeValueResult(nullptr);
    }
    if (ctx->HEX_LITERAL()) {
        QString digits;
        if (text.startsWith(QLatin1String("16#")) && text.size() > 3)
            digits = text.mid(3);
        else if (text.size() > 2)
            digits = text.mid(2);
        const quint64 number = QString(digits).remove(QLatin1Char('_')).toULongLong(&ok, 16);
        // The checks read a hex text of at most 32 bits: one past them is given as its decimal
        // value, so that it is refused or folded where the decimal literal is.
        if (ok && number > 0xFFFFFFFFULL)
            return typed(QString::number(number), integerLiteralKind(number));
        return typed(digits.isEmpty() ? QString() : QStringLiteral("H") + digits,
                     ok ? integerLiteralKind(number) : PLC_TypeKind::Int);
    }
    if (ctx->BINARY_LITERAL() || ctx->OCTAL_LITERAL()) {
        const quint64 number = text.mid(2).remove(QLatin1Char('_')).toULongLong(&ok, ctx->BINARY_LITERAL() ? 2 : 8);
        if (!ok)
            return typed(QStringLiteral("0"), PLC_TypeKind::Int);
        return typed(QString::number(number), integerLiteralKind(number));
    }
    if (ctx->OCTAL_ADDRESS()) {
        const quint64 number = text.toULongLong(&ok, 8);
        return typed(ok ? QString::number(number) : QStringLiteral("0"), PLC_TypeKind::Int);
    }
    if (ctx->DECIMAL_ADDRESS())
        return typed(QStringLiteral("K") + text, PLC_TypeKind::Int);
    if (ctx->STRING_LITERAL() || ctx->WSTRING_LITERAL()) {
        const QString resolved = resolvedStringText(text);
        const QChar quote = constantQuote(resolved, text.at(0));
        if (quote.isNull()) {
            reportError(QStringLiteral("Error"),
                        tr("STRING constant %1 holds both quotes, a line end or a NUL, which the PLC's code cannot "
                           "hold in a constant").arg(text),
                        sourceLine(ctx));
            return makeValueResult(nullptr);
        }
        return makeValueResult(makeStringConstant(quote + resolved + quote));
    }
    reportError(QStringLiteral("Error"), tr("Unsupported constant type"), sourceLine(ctx));
    return makeValueResult(nullptr);
}
