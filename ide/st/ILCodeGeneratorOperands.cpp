// Literal tokens as the operands of expressions.
#include "ILCodeGenerator.h"

#include "StConstants.h"
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/ValueLiteral.h>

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

} // namespace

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
    if (ctx->REAL_LITERAL())
        return typed(text, PLC_TypeKind::Real);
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
    if (ctx->DATE_LITERAL())
        return typed(text, PLC_TypeKind::Date);
    if (ctx->TIME_OF_DAY_LITERAL())
        return typed(text, PLC_TypeKind::Tod);
    if (ctx->DATE_AND_TIME_LITERAL())
        return typed(text, PLC_TypeKind::Dt);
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
    if (ctx->BINARY_LITERAL()) {
        const quint64 number = text.mid(2).remove(QLatin1Char('_')).toULongLong(&ok, 2);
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
    if (ctx->STRING_LITERAL() || ctx->WSTRING_LITERAL())
        return makeValueResult(makeStringConstant(text));
    reportError(QStringLiteral("Error"), tr("Unsupported constant type"), sourceLine(ctx));
    return makeValueResult(nullptr);
}
