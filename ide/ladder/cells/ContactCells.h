#pragma once

#include "Element.h"

// The contact cells: one Boolean operand, one grid cell.
class ContactCell : public Element
{
public:
    bool setOperands(const QStringList &operands) override;
    void setInstruction(const QString &text) override;
    void bindOperands(PLC *plc) override;

    // The operand's monitored state: that bit of a bit-of-word operand, the
    // output of a timer or counter, else bit 0 of the value.
    bool monitoredState() const;
    // Whether the monitor box is drawn at all.
    bool showsMonitorBox() const;

protected:
    ContactCell(int col, int row, int typeCode, const char *mnemonic);
    // The falling-edge contact binds a qualified operand only when the
    // qualifier names no PLC of the project.
    virtual bool bindsUnknownQualifier() const { return false; }
};

class LdCell : public ContactCell
{
public:
    LdCell(int col = 0, int row = 0);
    void clone(Element **out) override;
};

class LdiCell : public ContactCell
{
public:
    LdiCell(int col = 0, int row = 0);
    void clone(Element **out) override;
};

class LdpCell : public ContactCell
{
public:
    LdpCell(int col = 0, int row = 0);
    void clone(Element **out) override;
};

class LdfCell : public ContactCell
{
public:
    LdfCell(int col = 0, int row = 0);
    void clone(Element **out) override;
};

// The state a bit operand's variable shows: a bit of a word, a timer's or
// counter's output, else bit 0.
bool operandBitState(const PLC_VAR_PTR &var, const QString &operand);
