#include "SourceOperand.h"

#include "ConstantSyntax.h"
#include "TypeCompatibility.h"
#include "ValueLiteral.h"

bool SourceOperand::isConstantLiteral() const
{
    if (!m_constant)
        m_constant = ::isConstantLiteral(m_text);
    return *m_constant;
}

bool SourceOperand::isRealLiteral() const
{
    if (!m_real)
        m_real = ::isRealLiteral(m_text);
    return *m_real;
}

bool SourceOperand::integerValue(qint64 *value) const
{
    if (!m_integer)
        m_integer = parseIntegerLiteral(m_text, &m_value);
    if (*m_integer)
        *value = m_value;
    return *m_integer;
}
