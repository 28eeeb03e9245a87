#pragma once

#include "ElementItem.h"
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/NetworkPresenter.h>
#include <ladder/doc/OwnedCellsHost.h>

#include <QGraphicsScene>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>

#include <memory>

class CallBoxCell;
class Element;
class DialogCmdInput;
class GroupCmds;
struct InstructionEntry;
class delLDitems;
class LDEditbaseForm;
class LadderNetwork;
class ldeditsForm;
class LDSceneOwner;
class NCRect;
class PLC;
class Point;
class QDomElement;
class QKeyEvent;
class QMenu;
class QMimeData;
class QRubberBand;
class ProjectMag;
class QUndoCommand;
class QUndoStack;
class UserFunc_Element;

// The scene of one ladder network: shows the network's cells with one rail
// cell per row and the cursor cell, and takes the editing input. It answers
// the cells from its owner as the network does, and presents the network it
// shows.
class LDScene : public QGraphicsScene, public OwnedCellsHost, public NetworkPresenter
{
    Q_OBJECT

public:
    // Shows the network's cells, or cells of its own when `cells` is null. The network's
    // cells outlive the scene: it frees only its drawings, its rails and its cursor.
    LDScene(LDSceneOwner *owner, QUndoStack *stack, QObject *parent = nullptr, NetworkCells *cells = nullptr);
    ~LDScene() override;

    // The network's cells, their wiring and checks.
    NetworkCells &cells() { return m_cells; }
    const NetworkCells &cells() const { return m_cells; }

    // Grid queries.
    int rowExtent(int row) const { return m_cells.rowExtent(row); }
    Element *elementAt(int col, int row) const { return m_cells.elementAt(col, row); }
    QList<Element *> elementsInRect(int col1, int col2, int row1, int row2, const QList<int> &kinds = {}) const
    {
        return m_cells.elementsInRect(col1, col2, row1, row2, kinds);
    }
    QList<Element *> elementsAtCell(int col, int row, const QList<int> &kinds = {}) const
    {
        return m_cells.elementsAtCell(col, row, kinds);
    }
    QList<Element *> elementsOfType(int code) const { return m_cells.elementsOfType(code); }
    Element *elementById(int id) const { return m_cells.elementById(id); }
    Element *verticalLineAt(int col, int row) const { return m_cells.verticalLineAt(col, row); }
    QList<Element *> selectedElements() const;
    // The drawing of a cell the scene shows (a rail and the cursor among them), and the
    // shown cell an item draws; null for anything else.
    ElementItem *drawingOf(const Element *cell) const;
    Element *cellOf(QGraphicsItem *item) const;
    int cursorRow() const;
    bool isReadOnly() const { return m_cells.isReadOnly(); }
    static bool isOutputElement(const Element *cell) { return NetworkCells::isOutputElement(cell); }
    // LDEDIT_MAX_COL, or more where a loaded network reaches further.
    int columnLimit() const { return m_cells.columnLimit(); }

    // Read-only switches. While read-only no edit, undo or redo reaches the grid.
    void setLocked(bool on);
    void setMonitoring(bool on);
    void setShowComments(bool on);
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The network's own edits (the undo commands make them on the cells), which the scene shows.
    void addElement(Element *element) { m_cells.addCell(element); }
    void removeElement(Element *element) { m_cells.removeCell(element); }
    void addElements(const QList<Element *> &elements) { m_cells.addCells(elements); }
    void removeElements(const QList<Element *> &elements) { m_cells.removeCells(elements); }
    bool containsElement(Element *element) const { return elementList.contains(element); }
    void insertEmptyRows(int first, int count) { m_cells.insertEmptyRows(first, count); }
    void insertRows(const QList<int> &rows, const QList<Element *> &restored) { m_cells.restoreRows(rows, restored); }
    QList<Element *> removeRows(const QList<int> &rows) { return m_cells.deleteRows(rows).cells; }
    void moveCursor(int row, int col);

    // Placement.
    GroupCmds *makePlaceCommand(QList<Element *> elements, int anchorRow, int anchorCol);
    bool placeElements(const QList<Element *> &elements, int anchorRow, int anchorCol);
    bool placeElement(Element *element);
    void replaceElement(Element *newElement, Element *oldElement);
    // Shows what a read, a load or a rebuild did to the network's cells: the cells that went out go,
    // the rails of new rows and the cells that went in are shown, the rails of rows gone go, a refused
    // logic modifier is told, the cursor goes to the last cell that went in.
    void showLoadedCells(const LoadedCells &loaded) override;
    // Runs a command through the stack, or once without one.
    void pushCommand(QUndoCommand *command);

    // Instruction entry and cell editing.
    struct EntryResult
    {
        int nextColumn = 0;
        int row = 0;
        bool ok = false;
    };
    EntryResult enterInstruction(const QString &mnemonic, const QStringList &operands, const QString &comment);
    void replaceWithInstruction(Element *old, const QString &mnemonic, const QStringList &operands,
                                const QString &comment);
    // Why an instruction line cannot be entered at the cursor, or in place of
    // `replaced`: the refusal the entry would show, checked without placing
    // anything; empty when the line can be entered.
    QString entryRefusal(const QString &mnemonic, const QStringList &operands, const Element *replaced = nullptr);
    bool editElement(Element *element);
    // A user call box through the function block dialog: another block or instance name replaces the box.
    bool editCallBox(CallBoxCell *box);
    bool refuseLogicModifierAtColumnZero(const QString &mnemonic);
    Element *orBranchLink(int col, int row) const;
    void addOrBranchLinks(int col, int row, QList<Element *> &cells) const;

    // Rows, columns, the block shift and insertion.
    int anchorRow() const;
    bool isLinkedUpwards(int row) const;
    // The rows [first, end) that vertical lines join to `row`.
    QPair<int, int> rungBlock(int row) const;
    void insertColumnsBefore(int col, int row, int count);
    void insertColumnsAfter(int col, int row, int count);
    void insertElementBefore(int col, int row, Element *element);
    void insertElementAfter(int col, int row, Element *element);
    void insertInstruction(const QString &mnemonic, const QStringList &operands);
    void placeOutput(int col, int row, Element *element);
    void deleteVerticalLine(Element *link);
    void deleteAtCursor();
    // Takes every cell out as one undo step; false while read-only.
    bool clearNetwork();
    void removeEmptyRows();
    // A detached copy of the network (same owner and undo stack, no wiring
    // points) into an empty holder; a holder that holds a scene is left alone.
    void cloneInto(LDScene *&holder) const;
    void selectAtCursor();

    // Mouse, keys and menu.
    bool handleKey(QKeyEvent *event);
    bool typeInstruction(QKeyEvent *event);
    // The instruction dialog a typed letter opened, while it is open: the keys
    // that reach the network meanwhile go into it.
    DialogCmdInput *typingDialog() const;
    // While monitored: the force popup of the operand under the pointer; false when none takes one.
    bool openForcePopup(const QPointF &scenePos, const QPoint &screenPos);
    void pressAt(const QPoint &globalPos);
    void showContextMenu(const QPoint &globalPos);
    // The context menu's entries for the current selection and a click at scenePos.
    void fillContextMenu(QMenu *menu, const QPointF &scenePos);
    static int cellColumnAt(const QPointF &scenePos);
    static int cellRowAt(const QPointF &scenePos);

    // Call boxes.
    void openCallTarget(Element *cell);
    bool refreshCallBox(Element *element, ProjectMag *project);

    // Records: the network's cells read and written by its document.
    // False, with the reason, when the record could not be read; nothing of
    // the network is dropped then.
    bool readNetwork(const QDomElement &network, QString *error = nullptr);
    QMimeData *elementsToMimeData(const QList<Element *> &elements) const;
    GroupCmds *makePasteCommand(const QMimeData *data);
    void pasteFromClipboard();
    GroupCmds *dropCells(const QMimeData *data);

    // Wiring and rung checks, by the network's cells for the owner's program.
    void resetWiring() { m_cells.resetWiring(); }
    bool buildWiring() { return m_cells.buildWiring(); }
    bool checkOperands(PLC *plc);
    QString compile(bool *error, PLC *plc, int mode);
    // The whole check sequence; true when the network may be compiled.
    bool checkNetwork() { return m_cells.checkNetwork(); }

    // NetworkCellsHost: a check's stop moves the cursor there. An edit's cells are drawn or no longer
    // drawn, rows get or lose their rails, the cursor follows the rows, and a cell an edit placed becomes
    // the owner's current cell.
    void markCell(int col, int row) override;
    void cellAdded(Element *cell) override;
    void cellRemoved(Element *cell) override;
    void rowsInserted(const QList<int> &rows, const QList<Element *> &restored) override;
    void rowsRemoved(const QList<int> &rows, const QList<Element *> &taken) override;
    void cursorTo(int row, int col, bool select) override;
    void redraw() override;

    // NetworkCellsHost and NetworkPresenter
    bool isMonitored() const override { return monitoring; }

    // NetworkPresenter
    void showLockChanged() override;
    void showExcludedChanged() override { update(); }
    void showCurrentCell(int row, int col, bool select) override;
    void takeUndoStack(QUndoStack *stack) override { undoStack = stack; }
    // Presents the network whose cells it shows, from now until either goes, and shows its cells as they stand.
    void presentNetwork(LadderNetwork *network);

    // AI assistant: the network's LD AI JSON.
    QString exportAiJson(bool *error, PLC *plc);

    // Dragging cells out of this network: whether cells may be dragged now,
    // and the drag itself. The view that accepts a drop names its scene as
    // the drop target.
    bool allowsDrag() const;
    void startElementDrag(Element *cell, QGraphicsSceneMouseEvent *event);
    // Completes a move whose cells the removal already took out: the cells land
    // at the target's cursor as one undo step, or come back when the target refuses.
    bool finishElementMove(delLDitems *removal, LDScene *target, const QMimeData *data);
    QPixmap renderDragPixmap(QPoint *hotSpot) const;
    void sendMouseRelease(const QPoint &screenPos);
    static LDScene *dropTarget;

    // The network widget and program editor while a ladder editor shows the network.
    LDEditbaseForm *networkForm() const;
    ldeditsForm *programEditor() const;

    // ElementHost: a cell's drawing follows it.
    void cellChanged(const Element *cell) override;
    void cellMoved(const Element *cell) override;

    PLC *plc() const;

signals:
    // The network asks its program editor to delete it, to insert a network
    // before it, or to append one after it.
    void onDelNet();
    void onInsertNet();
    void onAppendNet();

public slots:
    void onInsertRow();
    void onAppendRow();
    void onAppendLastRow();
    void ondelrow();
    void onInsertFrontCol();
    void onInsertBackCol();
    void onDelVectLine();
    void insertFrontItems();
    void oninsertBackItems();
    void onInsertFunItems();
    void onSelectAll();
    QList<Element *> oncopyItems();
    void oncutItems();
    void onpasteItems();
    void onCopyAll();
    void ondelitem();
    void onClear();
    void onedititem();
    void onundo();
    void onredo();
    void sltSelectionChanged();
    void ongotoDefine();
    void onupdataDefine();
    void onUserFBAddMonitor();
    void onImportHybridIrJsonVerify();
    void onExtendInputParamClick(QString &currentVarName, bool isAdd, bool isUpDown);
    void ongotoNetwork();
    void delnetwork();
    void insertnetwork() { emit onInsertNet(); }
    void appendnetwork() { emit onAppendNet(); }

public:
    // The keys of the network commands: with Ctrl held, so that no letter
    // typed as text (with or without Shift) inserts or deletes a network.
    static QKeySequence insertNetworkKeys() { return QKeySequence(QStringLiteral("Ctrl+Shift+I")); }
    static QKeySequence appendNetworkKeys() { return QKeySequence(QStringLiteral("Ctrl+Shift+N")); }
    static QKeySequence deleteNetworkKeys() { return QKeySequence(QStringLiteral("Ctrl+Shift+D")); }

    LDSceneOwner *owner() const { return ownerForm; }
    QUndoStack *stack() const { return undoStack; }

private:
    std::unique_ptr<NetworkCells> m_ownCells;
    NetworkCells &m_cells;

public:
    NCRect *cursorCell = nullptr;
    // The network's cells' own grid, wiring points, rows, lock and build switch.
    QList<Element *> &elementList = m_cells.elements;
    QList<Point *> &pointList = m_cells.points;
    int &rowCount = m_cells.rowCount;
    bool &locked = m_cells.locked;
    bool &unbuilt = m_cells.unbuilt;
    QUndoStack *undoStack = nullptr;
    QList<Element *> railCells;
    bool showComments = false;
    bool monitoring = false;
    QRubberBand *rubberBand = nullptr;
    QPoint rubberBandOrigin;
    Element *contextElement = nullptr;

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // At the cursor, in place of a cell, or only to find the refusal (no dialog opens then).
    enum class CellBuild { AtCursor, InPlace, Check };
    bool buildInstructionCells(const QString &mnemonic, const QStringList &operands, int col, int row,
                               CellBuild build, QList<Element *> &cells, Element *&main, QString *refusal);
    void shiftBlock(int col, int row, int count, Element *element, bool after);
    void insertContact(bool front);
    QPoint toViewPoint(const QPointF &scenePos) const;
    void openTypingDialog(const QString &preset);
    // The window of the view the letters are typed into.
    QWidget *typingWindow() const;
    void typingDialogFinished(int result);
    // Places one typed entry and moves on to the next cell; false when the typing ends there.
    bool placeTypedEntry(const InstructionEntry &entry);
    int programType() const;
    // One rail cell drawn per row of the network: the rows that came get theirs, those that went lose theirs.
    void showRails();
    // The cursor to another row, shown or hidden as it was.
    void moveCursorRow(int row);
    // Adds the cell's drawing to the scene, or takes it out.
    void showCell(Element *cell);
    void stopShowing(Element *cell);
    QHash<const Element *, ElementItem *> m_drawings;
    // The drawings the scene made, kept while the cell lives so that a
    // drawing taken out and put back (undo, redo) keeps its selection.
    QHash<const Element *, ElementItem *> m_madeDrawings;
    QPointer<QObject> m_typingDialog; // a DialogCmdInput
    LadderNetwork *m_presented = nullptr;
    int m_typedEntries = 0;
};

// The contact of a load, series or parallel mnemonic (LD, ANDP, ORI ...), else null.
Element *makeContactElement(const QString &mnemonic, int col, int row);
