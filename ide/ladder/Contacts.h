#pragma once

#include "ElementItem.h"

// The contact cells: one Boolean operand, one grid cell.
class ContactElement : public PlainCellItem
{
public:
    bool setOperands(const QStringList &operands) override;
    void setInstruction(const QString &text) override;
    void bindOperands(PLC *plc) override;
    void drawText(QPainter *painter) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The operand's monitored state: that bit of a bit-of-word operand, the
    // output of a timer or counter, else bit 0 of the value.
    bool monitoredState() const;
    // Whether the monitor box is drawn at all.
    bool showsMonitorBox() const;

protected:
    ContactElement(int col, int row, int typeCode, const char *mnemonic);
    // LD and LDP show a set operand green, LDI and LDF a cleared one.
    virtual bool greenWhenSet() const { return true; }
    virtual void drawSymbol(QPainter *, int, int, int, int, int) const {}
    // The falling-edge contact binds a qualified operand only when the
    // qualifier names no PLC of the project.
    virtual bool bindsUnknownQualifier() const { return false; }
};

class LD_Element : public ContactElement
{
public:
    LD_Element(int col = 0, int row = 0);
    void clone(Element **out) override;
};

class LDI_Element : public ContactElement
{
public:
    LDI_Element(int col = 0, int row = 0);
    void clone(Element **out) override;

protected:
    bool greenWhenSet() const override { return false; }
    void drawSymbol(QPainter *painter, int l, int r, int t, int b, int c) const override;
};

class LDP_Element : public ContactElement
{
public:
    LDP_Element(int col = 0, int row = 0);
    void clone(Element **out) override;

protected:
    void drawSymbol(QPainter *painter, int l, int r, int t, int b, int c) const override;
};

class LDF_Element : public ContactElement
{
public:
    LDF_Element(int col = 0, int row = 0);
    void clone(Element **out) override;

protected:
    bool greenWhenSet() const override { return false; }
    void drawSymbol(QPainter *painter, int l, int r, int t, int b, int c) const override;
};

// The state a bit operand's variable shows: a bit of a word, a timer's or
// counter's output, else bit 0.
bool operandBitState(const PLC_VAR_PTR &var, const QString &operand);
