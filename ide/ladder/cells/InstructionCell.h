#pragma once

#include "Element.h"

#include <plcmodel/PLCFun.h>

#include <QMap>

// The instruction box: one instruction or system function with its operands,
// the mnemonic in the head column and one column per operand.
class InstructionCell : public Element
{
public:
    InstructionCell(int col = 0, int row = 0, int width = 1);

    bool checkOperands(PLC *plc) override;
    bool setOperands(const QStringList &operands) override;
    void setInstruction(const QString &text) override;
    void bindOperands(PLC *plc) override;
    void clone(Element **out) override;

    QStringList cachedOperands();

    InstructionDef *definition = nullptr;
    QStringList operandCache;
    bool cacheValid = false;
    QMap<QString, PLC_DataType> operandTypes;

protected:
    // finishClone with the operand types the check found.
    void finishInstructionClone(Element **out, InstructionCell *copy) const;

private:
    bool fail(int code, const QString &message);
    bool checkJump(PLC *plc);
    bool checkAddress(PLC *plc);
    bool checkRange(PLC *plc);
    bool checkConversion(PLC *plc);
    bool checkGeneral(PLC *plc);
    PLC_DataType bindingType(const QString &operand, const QList<PLC_DataType> &types) const;
};

// Pins and interface variables in the order a call passes them: inputs,
// in-outs, outputs, then return values; other kinds are left out.
template<class T, class Attribute>
QList<T> orderForCall(const QList<T> &items, Attribute attributeOf)
{
    QList<T> ordered;
    for (int wanted : {0, 2, 1, 7}) {
        for (const T &item : items) {
            if (attributeOf(item) == wanted)
                ordered << item;
        }
    }
    return ordered;
}
