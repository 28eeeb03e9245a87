#pragma once

#include "ElementItem.h"
#include <ladder/cells/UserCallCell.h>
#include <ladder/cells/userFunInfo.h>

#include <plcmodel/PLC_DataType.h>

#include <QRectF>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class LDEditbaseForm;
class LDSceneOwner;
class PLCFun;
class ProjectMag;
class QFont;
class QFontMetricsF;
class QMenu;
class QGraphicsProxyWidget;
class QGraphicsSceneMouseEvent;
class UserFunc_NameEdit;
class UserFunc_VarEdit;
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
// on the left, outputs and a return value on the right.
class UserFunc_Element : public PlainCellItem, public UserCallCell
{
    Q_OBJECT
public:
    UserFunc_Element(int callKind, int col, int row, int widthCells, int heightCells);
    ~UserFunc_Element() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    bool checkOperands(PLC *plc) override;
    void bindOperands(PLC *plc) override;
    void clone(Element **out) override;

    // UserCallCell
    QString callInstanceName() const override { return userFunInfo->instname; }
    QString callBlockPath() const override { return userFunInfo->funpath; }
    QVector<UserCallPin> callPins() const override;

    QString functionName() const;
    userfunbase *calledBlock(ProjectMag *project) const;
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
    int callSiteStatus(ProjectMag *project) const;
    int syncStatus() const;

    // Undoable change of one pin's operand: the cell is replaced by an edited clone.
    // With moveToNext the pin editor opens on the next pin afterwards.
    bool setPinOperand(const PortPtr &pin, const QString &text, bool moveToNext = false);
    // The commit of a typed operand: as typed, as an enumeration member or
    // refused with a message (the pin keeps its operand then).
    bool commitPinText(const PortPtr &pin, const QString &typed, QString *refusal = nullptr, bool moveToNext = false);
    QRectF operandRectOf(const PortPtr &pin) const;
    // The pin whose operand text lies under a point of the cell, else null.
    PortPtr pinAtOperand(const QPointF &cellPos) const;
    // Binds one pin to a variable (null: unbound) as operand binding does.
    void bindPort(const PortPtr &pin, const PLC_VAR_PTR &var);
    // A variable dragged over or dropped on an operand: whether a pin there takes it, and its undoable binding.
    bool canDropOperand(const QPointF &scenePos, const QString &text) const;
    bool dropOperand(const QPointF &scenePos, const QString &text);

    bool writeBackOperand(PLC *plc, QString &operand, const PLC_DataType &type, int wordBound, int bitBound,
                          bool inOut, QStringList *ilBefore, QStringList *ilAfter, QString *errorOut) const;
    bool checkPinOperand(PLC *plc, QString &operand, const PLC_DataType &type, QStringList *ilBefore,
                         QStringList *ilAfter, int attribute);

    void reportCallError(int code, const QString &message);
    void reportCallWarning(const QString &message);

    // The pin context menu of 6.205: its entries, and the signal of extensible inputs.
    QStringList pinMenuEntries(const PortPtr &pin) const;
    void triggerPinMenu(const PortPtr &pin, const QString &entry);
    // The pin name under a point of the cell, else null.
    PortPtr pinAtName(const QPointF &cellPos) const;
    // A right click on a pin name runs its menu; true when an entry was chosen.
    bool pinContextMenu(QGraphicsSceneMouseEvent *event);
    // The overload selector's menu entries, and the choice of one (no undo step).
    void fillOverloadMenu(QMenu *menu) const;
    void chooseOverload(const QString &choice);
    // The hover flags for a position in the cell; true when one changed.
    bool updateHover(const QPointF &cellPos);
    void showPinProperties(const PortPtr &pin);
    // A double click on an operand opens the pin editor, on the instance name the name editor.
    bool pinDoubleClick(QGraphicsSceneMouseEvent *event);
    bool editAt(const QPointF &cellPos);
    void openPinEditor(const QRectF &rect, const PortPtr &pin);
    UserFunc_VarEdit *pinEditor() const;
    UserFunc_NameEdit *nameEditor() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

public slots:
    void onLineEditFocusOut();
    void onNameEditFocusOut();

signals:
    void sigExtendInputParamClick(QString &currentVarName, bool isAdd, bool isUpDown);
    void sigProperties();

public:
    bool hasOverloads = false;
    bool extensibleInputs = false;
    QRectF extendButtonRect;
    bool extendButtonHovered = false;
    QStringList overloadChoices;
    QString selectedOverloadType;
    QRectF overloadSelectorRect;
    bool overloadSelectorHovered = false;
    QString titleSuffix;
    std::shared_ptr<::userFunInfo> userFunInfo;
    QRectF instanceNameRect;
    int callKind = 0;
    std::map<const userFuncPortItem *, QRectF> operandRects;
    std::map<const userFuncPortItem *, QRectF> outputOperandRects;
    std::map<const userFuncPortItem *, QRectF> pinNameRects;
    PortPtr hoveredPin;
    std::vector<PortPtr> inputPins;
    std::vector<PortPtr> inOutPins;
    std::vector<PortPtr> outputPins;
    std::map<const userFuncPortItem *, PLC_VAR_PTR> pinBindings;
    // A box whose block could not be found when it was read: it keeps its
    // record and pins and reports the missing block until it is resolved.
    bool unresolved = false;
    QGraphicsProxyWidget *pinEditorProxy = nullptr;
    QGraphicsProxyWidget *nameEditorProxy = nullptr;

private:
    // The network of the scene the box stands in, shown or not; null outside one.
    const LDSceneOwner *sceneOwner() const;
    void restoreSceneFilter();
    PLC_DataType matchingTypeOf(const PLC *plc, const PortPtr &pin) const;
    QString acceptableDrop(const PortPtr &pin, const QString &dropped) const;
    void openNextPinEditor(UserFunc_Element *target, size_t next);
    QPoint overloadMenuPos(const QPoint &fallback) const;
    void paintPinName(QPainter *painter, const PortPtr &pin, const QRectF &nameRect, Qt::Alignment side);
    // The live values of the bound pins, while monitored.
    void paintMonitorValues(QPainter *painter, const QFont &font);
    void paintOverloadSelector(QPainter *painter, const QRectF &header, const QFontMetricsF &metrics,
                               const QString &title);
    void paintExtendButton(QPainter *painter, const QRectF &lastName);
};
