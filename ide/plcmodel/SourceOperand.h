#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The text of a type check's source operand with its literal tests done at most once: a call
// check tests one argument against every accepted type of every overload.
class SourceOperand
{
public:
    explicit SourceOperand(const QString &text) : m_text(text) {}

    const QString &text() const { return m_text; }
    bool isConstantLiteral() const;
    bool isRealLiteral() const;
    // The integer the text spells, as parseIntegerLiteral reads it.
    bool integerValue(qint64 *value) const;

private:
    QString m_text;
    mutable std::optional<bool> m_constant;
    mutable std::optional<bool> m_real;
    mutable std::optional<bool> m_integer;
    mutable qint64 m_value = 0;
};
