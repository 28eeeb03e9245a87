#include "ReferenceProgram.h"

#include <algorithm>

QString ReferenceProgram::declarations() const
{
    QString text = QStringLiteral("VAR_GLOBAL\n");
    for (const ReferenceVariable &v : variables) {
        const QString area = v.type == IecType::Bool ? QStringLiteral(" AT %M") : QStringLiteral(" AT %D");
        text += QStringLiteral("    ") + v.name + QStringLiteral(" : ") + iec::name(v.type) + area
                + QString::number(v.address) + QStringLiteral(";\n");
    }
    for (const ReferenceArray &a : arrays)
        text += QStringLiteral("    %1 : ARRAY[%2..%3] OF INT").arg(a.name).arg(a.low).arg(a.high)
                + QStringLiteral(" AT %D") + QString::number(a.address) + QStringLiteral(";\n");
    return text + QStringLiteral("END_VAR");
}

QString ReferenceProgram::localDeclarations() const
{
    QString text = QStringLiteral("VAR\n");
    for (const ReferenceVariable &v : variables)
        text += QStringLiteral("    %1 : %2;\n").arg(v.name, iec::name(v.type));
    for (const ReferenceArray &a : arrays)
        text += QStringLiteral("    %1 : ARRAY[%2..%3] OF INT;\n").arg(a.name).arg(a.low).arg(a.high);
    return text + QStringLiteral("END_VAR");
}

QString ReferenceProgram::body() const
{
    QString text;
    for (const ReferenceStatement &s : statements)
        text += statementText(s) + QLatin1Char('\n');
    return text;
}

QString ReferenceProgram::expressionText(const ExpressionPtr &e) const
{
    switch (e->kind) {
    case ReferenceExpression::Variable:
        return variables[size_t(e->variable)].name;
    case ReferenceExpression::Literal: {
        if (e->type == IecType::Bool)
            return e->value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (e->value < 0)
            return QStringLiteral("(%1)").arg(e->value);
        const QString digits = e->hex ? QStringLiteral("16#") + QString::number(e->value, 16).toUpper()
                                      : QString::number(e->value);
        return e->type == IecType::Untyped ? digits : iec::name(e->type) + QLatin1Char('#') + digits;
    }
    case ReferenceExpression::Binary:
        return QStringLiteral("(%1 %2 %3)").arg(expressionText(e->args[0]), e->op, expressionText(e->args[1]));
    case ReferenceExpression::Not:
        return QStringLiteral("(NOT %1)").arg(expressionText(e->args[0]));
    case ReferenceExpression::Negate:
        return QStringLiteral("(-%1)").arg(expressionText(e->args[0]));
    case ReferenceExpression::Shift:
        return QStringLiteral("%1(%2, %3)").arg(e->op, expressionText(e->args[0]), expressionText(e->args[1]));
    case ReferenceExpression::Conversion:
        return QStringLiteral("%1_TO_%2(%3)").arg(iec::name(e->type), iec::name(e->target), expressionText(e->args[0]));
    }
    return QString();
}

QString ReferenceProgram::statementText(const ReferenceStatement &s) const
{
    auto name = [&](int variable) { return variables[size_t(variable)].name; };
    switch (s.kind) {
    case ReferenceStatement::Assign:
        return QStringLiteral("%1 := %2;").arg(name(s.target), expressionText(s.value));
    case ReferenceStatement::Condition:
        return QStringLiteral("IF %1 THEN %2 := 1; ELSE %2 := 2; END_IF;").arg(expressionText(s.value), name(s.target));
    case ReferenceStatement::ForLoop: {
        QString text = QStringLiteral("%1 := 0; FOR %2 := %3 TO %4").arg(name(s.target), name(s.counter),
                                                                         expressionText(s.value), expressionText(s.to));
        if (s.step)
            text += QStringLiteral(" BY ") + expressionText(s.step);
        text += QStringLiteral(" DO %1 := %1 + 1;").arg(name(s.target));
        if (s.bumpsCounter)
            text += QStringLiteral(" %1 := %1 + 1;").arg(name(s.counter));
        if (s.array >= 0)
            text += QStringLiteral(" %1[%2] := %3;").arg(arrays[size_t(s.array)].name, name(s.counter), name(s.target));
        text += QStringLiteral(" IF %1 >= %2 THEN EXIT; END_IF; END_FOR;").arg(name(s.target)).arg(s.exitAfter);
        if (s.counterAfter >= 0)
            text += QStringLiteral(" %1 := %2;").arg(name(s.counterAfter), name(s.counter));
        return text;
    }
    case ReferenceStatement::ArrayWrite:
        return QStringLiteral("%1[%2] := %3;").arg(arrays[size_t(s.array)].name, expressionText(s.index),
                                                    expressionText(s.value));
    case ReferenceStatement::ArrayRead:
        return QStringLiteral("%1 := -7; %1 := %2[%3];").arg(name(s.target), arrays[size_t(s.array)].name,
                                                             expressionText(s.index));
    }
    return QString();
}

int ReferenceProgram::firstRegister() const
{
    int first = 1 << 30;
    for (const ReferenceVariable &v : variables) {
        if (v.type != IecType::Bool)
            first = std::min(first, v.address);
    }
    for (const ReferenceArray &a : arrays)
        first = std::min(first, a.address - 2);
    return first;
}

int ReferenceProgram::lastRegister() const
{
    int last = 0;
    for (const ReferenceVariable &v : variables) {
        if (v.type != IecType::Bool)
            last = std::max(last, v.address + (iec::bits(v.type) > 16 ? 1 : 0));
    }
    for (const ReferenceArray &a : arrays)
        last = std::max(last, a.address + int(a.high - a.low) + 2);
    return last;
}
