#pragma once

#include "PLC_DataType.h"

#include <QList>
#include <QString>
#include <QStringList>

// One parameter (operand or pin) of an instruction, function block or
// function definition of the instruction catalogue.
class InstructionParam
{
public:
    InstructionParam() = default;
    InstructionParam(const QString &name, const QString &rangeText, const QString &typeText,
                     const QString &elementText, const QString &attribute);
    // With the accepted types already read from the type text.
    InstructionParam(const QString &name, const QString &rangeText, const QList<PLC_DataType> &acceptedTypes,
                     const QString &elementText, const QString &attribute);

    QString name() const { return m_name; }
    QString rangeText() const { return m_rangeText; }
    QString elementText() const { return m_elementText; }
    QStringList rangeTokens() const { return m_rangeTokens; }
    qint32 attribute() const { return m_attribute; }
    void setAttribute(qint32 attribute) { m_attribute = attribute; }
    bool isPin() const { return m_attribute >= 0 && m_attribute <= 2; }
    const QList<PLC_DataType> &acceptedTypes() const { return m_acceptedTypes; }
    void setAcceptedTypes(const QList<PLC_DataType> &types) { m_acceptedTypes = types; }
    QString defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QString &text) { m_defaultValue = text; }

    bool checkOperand(const QString &operand) const;
    QString operandRangeToken(const QString &operand) const;

private:
    bool hasToken(const char *token) const;

    QString m_name;
    QString m_rangeText;
    QString m_elementText;
    QStringList m_rangeTokens;
    qint32 m_attribute = 255;
    QList<PLC_DataType> m_acceptedTypes;
    QString m_defaultValue;
};

// The accepted types of a catalogue type text ("INT, ARRAY[0..1] OF REAL");
// unreadable pieces become the invalid type unless dropInvalid is set.
QList<PLC_DataType> typesFromCatalogueText(const QString &text, bool dropInvalid);
