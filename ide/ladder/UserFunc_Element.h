#pragma once

#include "ElementItem.h"
#include <ladder/doc/CallBoxCell.h>

#include <QRectF>
#include <QStringList>

#include <map>

class QFont;
class QFontMetricsF;
class QMenu;
class QGraphicsProxyWidget;
class QGraphicsSceneMouseEvent;
class UserFunc_NameEdit;
class UserFunc_VarEdit;

// The call box as the editor shows it: its pins, title and instance name
// drawn, the pin and name editors, the pin and overload menus, the hover
// marks and the undoable pin edits.
class UserFunc_Element : public QObject, public DrawnCell<CallBoxCell>
{
    Q_OBJECT
public:
    explicit UserFunc_Element(CallBoxCell *box);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The pins were made afresh: the areas kept of the old ones go.
    void cellChanged() override;

    // Undoable change of one pin's operand: the cell is replaced by an edited clone.
    // With moveToNext the pin editor opens on the next pin afterwards.
    bool setPinOperand(const PortPtr &pin, const QString &text, bool moveToNext = false);
    // The commit of a typed operand: as typed, as an enumeration member or
    // refused with a message (the pin keeps its operand then).
    bool commitPinText(const PortPtr &pin, const QString &typed, QString *refusal = nullptr, bool moveToNext = false);
    QRectF operandRectOf(const PortPtr &pin) const;
    // The pin whose operand text lies under a point of the cell, else null.
    PortPtr pinAtOperand(const QPointF &cellPos) const;
    // A variable dragged over or dropped on an operand: whether a pin there takes it, and its undoable binding.
    bool canDropOperand(const QPointF &scenePos, const QString &text) const;
    bool dropOperand(const QPointF &scenePos, const QString &text);

    // The pin context menu: its entries, and the signal of extensible inputs.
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
    QRectF extendButtonRect;
    bool extendButtonHovered = false;
    QRectF overloadSelectorRect;
    bool overloadSelectorHovered = false;
    QRectF instanceNameRect;
    std::map<const userFuncPortItem *, QRectF> operandRects;
    std::map<const userFuncPortItem *, QRectF> outputOperandRects;
    std::map<const userFuncPortItem *, QRectF> pinNameRects;
    PortPtr hoveredPin;
    QGraphicsProxyWidget *pinEditorProxy = nullptr;
    QGraphicsProxyWidget *nameEditorProxy = nullptr;

private:
    void restoreSceneFilter();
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
