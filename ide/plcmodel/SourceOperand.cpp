/*
 * Fills the cached literal answers of an operand on first demand, from const methods through
 * mutable members.
 */
#include "SourceOperand.h"

#include "ConstantSyntax.h"
#include "TypeCompatibility.h"
#include "ValueLiteral.h"

bool SourceOperand::testConstantLiteral() const
{
    m_constant = ::isConstantLiteral(m_text);
    return *m_constant;
}

bool SourceOperand::testRealLiteral() const
{
    m_real = ::isRealLiteral(m_text);
    return *m_real;
}

bool SourceOperand::integerValue(qint64 *value) const
{
    if (!m_integer)
        m_integer = parseIntegerLiteral(m_text, &m_value);
    // On failure the caller's value stays untouched, and the failure is remembered too.
    if (*m_integer)
        *value = m_value;
    return *m_integer;
}
