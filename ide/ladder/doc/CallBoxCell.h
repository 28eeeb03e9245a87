#pragma once

#include <ladder/cells/Element.h>
#include <ladder/cells/UserCallCell.h>
#include <ladder/cells/userFunInfo.h>

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class LDSceneOwner;
class PLCFun;
class ProjectLookup;
class userfunbase;

// One pin of a call box.
struct userFuncPortItem
{
    QString name;
    int varattribute = 0;              // 0 input, 1 output, 2 in-out, 7 return value
    std::vector<PLC_DataType> types;   // the first is the declared type
    QString Refvar = QStringLiteral("<??\?>");

    PLC_DataType primaryType() const { return types.empty() ? PLC_DataType() : types.front(); }
};
using PortPtr = std::shared_ptr<userFuncPortItem>;

// The call box of a function block or function of the project or of the
// instruction catalogue: one pin per interface variable, inputs and in-outs
// on the left, outputs and a return value on the right; its record, overload
// choice and operand checks.
class CallBoxCell : public Element, public UserCallCell
{
public:
    CallBoxCell(int callKind, int col, int row, int widthCells, int heightCells);
    ~CallBoxCell() override;

    bool checkOperands(PLC *plc) override;
    void bindOperands(PLC *plc) override;
    void clone(Element **out) override;

    // UserCallCell
    QString callInstanceName() const override { return userFunInfo->instname; }
    QString callBlockPath() const override { return userFunInfo->funpath; }
    QVector<UserCallPin> callPins() const override;

    QString functionName() const;
    userfunbase *calledBlock(const ProjectLookup *project) const;
    bool isLibraryCall() const { return userFunInfo->funpath.startsWith(QLatin1String("INNER")); }
    std::vector<PortPtr> allPortItems() const;
    QList<PortPtr> pinsOfAttribute(int attribute) const;
    QStringList inputArgs() const;
    QString inputArgsText() const { return inputArgs().join(QLatin1Char(',')); }
    QStringList outputArgs() const;
    QString outputArgsText() const { return outputArgs().join(QLatin1Char(',')); }
    // Operands from the texts above, pin by pin in order; pins past the list keep theirs.
    void setInputArgsText(const QString &text);
    void setOutputArgsText(const QString &text);
    PortPtr lastInputPin() const { return inputPins.empty() ? nullptr : inputPins.back(); }
    void addPin(const PortPtr &pin);
    // The operands to the pins in order (inputs, in-outs, outputs) until either runs out.
    void setAllArgs(const QStringList &args);
    void clearPins();
    static PortPtr pinFromVariable(const PLC_VAR_PTR &var);
    // Pins from the interface of a program block (inputs, in-outs, outputs).
    void rebuildPorts(const std::vector<PLC_VAR_PTR> &interfaceVars);
    // Pins, overload choices and the extensible flag afresh from the called
    // block; a catalogue block gives them from its definition.
    void rebuildPorts(userfunbase *block);
    void rebuildLibraryPorts(const PLCFun *definition);
    // The operands of pins read from a file, by pin name; an extensible box
    // takes the stored inputs as they were.
    void restoreStoredPins(const std::vector<PortPtr> &stored);
    // The catalogue definition of a library box (of the PLC when given).
    const PLCFun *libraryDefinition(const PLC *plc) const;
    bool checkLibraryCall(PLC *plc);

    // 0 in sync, 1 the called block is missing, 2 its interface changed.
    int callSiteStatus(const ProjectLookup *project) const;
    int syncStatus() const;

    // Binds one pin to a variable (null: unbound) as operand binding does.
    void bindPort(const PortPtr &pin, const PLC_VAR_PTR &var);

    bool writeBackOperand(PLC *plc, QString &operand, const PLC_DataType &type, int wordBound, int bitBound,
                          bool inOut, QStringList *ilBefore, QStringList *ilAfter, QString *errorOut) const;
    bool checkPinOperand(PLC *plc, QString &operand, const PLC_DataType &type, QStringList *ilBefore,
                         QStringList *ilAfter, int attribute);

    void reportCallError(int code, const QString &message);
    void reportCallWarning(const QString &message);

    bool hasOverloads = false;
    bool extensibleInputs = false;
    QStringList overloadChoices;
    QString selectedOverloadType;
    QString titleSuffix;
    std::shared_ptr<::userFunInfo> userFunInfo;
    int callKind = 0;
    std::vector<PortPtr> inputPins;
    std::vector<PortPtr> inOutPins;
    std::vector<PortPtr> outputPins;
    std::map<const userFuncPortItem *, PLC_VAR_PTR> pinBindings;
    // A box whose block could not be found when it was read: it keeps its
    // record and pins and reports the missing block until it is resolved.
    bool unresolved = false;

    // The network of the scene the box stands in, shown or not; null outside one.
    const LDSceneOwner *sceneOwner() const;

protected:
    // The copy's data as this box's, for the clone of a kind derived from it.
    void copyCallInto(CallBoxCell *copy) const;
    // The pins were made afresh: the drawing is drawn anew.
    virtual void pinsRebuilt() { requestRedraw(); }

private:
    PLC_DataType matchingTypeOf(const PLC *plc, const PortPtr &pin) const;
};
