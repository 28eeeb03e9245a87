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
    // Asked many times for one text: answered in place once known.
    bool isConstantLiteral() const { return m_constant ? *m_constant : testConstantLiteral(); }
    bool isRealLiteral() const { return m_real ? *m_real : testRealLiteral(); }
    // The integer the text spells, as parseIntegerLiteral reads it.
    bool integerValue(qint64 *value) const;

private:
    bool testConstantLiteral() const;
    bool testRealLiteral() const;

    QString m_text;
    mutable std::optional<bool> m_constant;
    mutable std::optional<bool> m_real;
    mutable std::optional<bool> m_integer;
    mutable qint64 m_value = 0;
};
