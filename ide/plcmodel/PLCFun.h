#pragma once

#include "InstructionParam.h"
#include "OverloadChoices.h"
#include "PLC_Var.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

// Families of the instruction catalogue; a set of families is the OR of flags.
namespace InstructionFamily {
enum : quint32 {
    Instruction = 1,
    FunctionBlock = 2,
    Function = 4,
    All = 7,
};
}

using PinTypes = QList<QPair<QString, QList<PLC_DataType>>>;  // sorted by pin name

struct InstructionOverload
{
    QString name;
    quint16 code = 0;
    PinTypes pinTypes;
};

// One definition of the instruction catalogue: an instruction, a system
// function block or a function, with its parameters and overloads.
class PLCFun
{
public:
    PLCFun(const QString &groupName, const QString &name, quint16 code, qint32 sNum, quint32 family,
           bool visible);

    quint32 family() const { return m_family; }
    QString groupName() const { return m_groupName; }
    // The group's name as the palettes show it, in the program's language.
    QString groupTitle() const;
    bool visible() const { return m_visible; }
    QString name() const { return m_name; }
    bool pulse() const { return m_pulse; }
    void setPulse(bool on) { m_pulse = on; }
    bool reservedFlag() const { return m_reservedFlag; }
    bool extensible() const { return m_extensible; }
    void setExtensible(bool on)
    {
        m_extensible = on;
        m_choices.clear();
    }
    qint32 sNum() const { return m_sNum; }
    QString comment() const { return m_comment; }
    void setComment(const QString &text) { m_comment = text; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &text) { m_notes = text.trimmed(); }
    QString reservedText() const { return m_reservedText; }
    qint32 step() const { return m_step; }
    void setStep(qint32 step) { m_step = step; }
    QString stText() const { return m_stText; }
    void setStText(const QString &text) { m_stText = text; }
    quint16 code() const { return m_code; }
    void setCode(quint16 code) { m_code = code; }

    const QList<InstructionParam> &params() const { return m_params; }
    int paramCount() const { return m_params.size(); }
    void addParam(const InstructionParam &param);
    void setParams(const QList<InstructionParam> &params);
    // The parameter at index; an index out of range gives a parameter with
    // empty texts and attribute 255, never an exception.
    InstructionParam param(int index) const;
    QList<PLC_DataType> paramTypes(int index) const;
    const QList<InstructionParam> &inputParams() const { return m_pins; }
    int inputParamCount() const { return m_pins.size(); }

    const QList<InstructionOverload> &overloads() const { return m_overloads; }
    void addOverload(const QString &name, quint16 code, const QMap<QString, QList<PLC_DataType>> &pinTypes);
    void setOverloads(const QList<InstructionOverload> &overloads)
    {
        m_overloads = overloads;
        m_choices.clear();
    }
    std::optional<InstructionOverload> findOverload(qint32 code) const;
    const InstructionOverload *overloadById(qint32 code) const;
    void applyOverload(const PinTypes &pinTypes);

    // The type operand i is checked against: bit devices take BOOL where the
    // parameter accepts it, pointers and arrays their element type.
    PLC_DataType operandType(int index, const QString &operand) const;

    // Kept by the call checks: a function of the pins and overloads, emptied when they change.
    OverloadChoices &overloadChoices() const { return m_choices; }

private:
    quint32 m_family = 0;
    QString m_groupName;
    bool m_visible = true;
    QString m_name;
    bool m_pulse = false;
    bool m_reservedFlag = false;
    bool m_extensible = false;
    qint32 m_sNum = 0;
    QString m_comment;
    QString m_notes;
    QString m_reservedText;
    qint32 m_step = 0;
    QString m_stText;
    quint16 m_code = 0;
    QList<InstructionParam> m_params;
    // The parameters that are pins, kept with m_params: every call check reads them.
    QList<InstructionParam> m_pins;
    QList<InstructionOverload> m_overloads;
    mutable OverloadChoices m_choices;

    void refreshPins();
};

using InstructionDef = PLCFun;

// One device area of the PLC (D, X, M ...): numbers lowerBound <= n < value.
struct DeviceParam
{
    QString type;
    qint32 value = 0;
    qint32 lowerBound = 0;
    QString name;
    QList<QString> extra;
};

// The variables of the block a system function block or function is, one per parameter in the
// definition's order (the number of each its place), typed as the overload of that code types
// them (the definition's first types for 0): the members its instances hold on the PLC.
std::vector<PLC_VAR_PTR> catalogueBlockVariables(const PLCFun &definition, qint32 overloadCode);

// The process-wide definition lists, filled by the project manager from the
// installation's catalogue and read-only between load and close.
bool registerInstruction(PLCFun *definition, quint32 families);
QList<PLCFun *> instructionList(quint32 families);
PLCFun *findInstruction(const QString &name, quint32 families);
// Changes whenever a definition is registered or the lists are cleared: what is made from the lists once
// tells by it that it must be made again.
quint64 instructionListsRevision();
PLCFun *findAnyToDefinition();
bool isConversionName(const QString &text);
void clearInstructionDefs();

void addDeviceParam(DeviceParam *param);
const QList<DeviceParam *> &deviceParamList();
QPair<qint32, qint32> deviceParamRange(const QString &operand);
bool isInDeviceRange(const QString &text, qint64 number);
void clearDeviceParams();

bool checkOperandRange(const QString &operand);
