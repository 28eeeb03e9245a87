#pragma once

#include <plcmodel/ElementCmdInfo.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QObject>
#include <QRectF>

#include <vector>

class ElementHost;
class LadderProgram;
class PLC;
class Point;

// Type codes of the cells. 0xFFFF and 0xFFFE are markers outside the cell
// types (the compiler marks merged cells with them).
enum ElementTypeCode : int {
    INVENTFB_TYPE = 0xFFFE,
    INVENT_TYPE = 0xFFFF,
    // The first code a graphics item type may take; the editor's items show
    // the cells' codes as their types.
    NC_TYPE = 0x10000,
    ERECT_TYPE,
    LINE_TYPE,
    VLINE_TYPE,
    LD_TYPE,
    LDI_TYPE,
    LDP_TYPE,
    LDF_TYPE,
    CC_TYPE,
    FB_TYPE,
    COIL_TYPE,
    CALLFB_TYPE,
    USERFB_TYPE,
    INV_TYPE,
    MEP_TYPE,
    MEF_TYPE,
    MPP_TYPE,
    MPS_TYPE,
    MAX_TYPE,
    REVERSER_TYPE = INV_TYPE,
    RISING_TYPE = MEP_TYPE,
    FALLING_TYPE = MEF_TYPE,
};

QString elementTypeName(int typeCode);

// Grid geometry of the cells, in pixels.
struct CellMetrics
{
    int cellWidth = 80;    // "Rect_WIGHT"
    int cellHeight = 40;   // "Rect_HIGH"
    int border = 20;       // "BORDER_WIGHT"
};

// The base of every ladder cell: its place on the grid, its command record,
// its wiring and its checks. The compiler library reads the fields in place
// and calls clone and the destructor, so the order of the fields and of the
// virtual operations is one declaration for the IDE and the library: change
// it on both sides or not at all. The editor draws a cell through its items;
// a cell is an object so that what points at it learns when it is deleted.
class Element : public QObject
{
public:
    Element(int col, int row, int widthCells = 1, int heightCells = 1);
    Element();
    ~Element() override;

    virtual void refreshGeometry();
    virtual void setGridPos(int col, int row);
    virtual bool checkOperands(PLC *plc);
    virtual bool setOperands(const QStringList &operands);
    virtual void setInstruction(const QString &text);
    virtual void bindOperands(PLC *plc);
    virtual void unbindOperands();
    virtual void clone(Element **out);
    virtual QString instructionLine() const;

    // The instruction line with a comparison mnemonic shown as its symbol.
    QString displayLine() const;
    // Registers the cell among the variable's users, keyed as unbinding removes it.
    void addBinding(const PLC_VAR_PTR &var);

    QString instruction() const { return cmd.mnemonic; }
    QStringList operands() const { return cmd.operands; }
    QString &comment() { return cmd.comment; }
    void setComment(const QString &text) { cmd.comment = text; }

    // Context of the scene; each falls back to null, empty or 0 outside a
    // ladder scene.
    LadderProgram *ladderProgram() const;
    QString programPath() const;
    QString networkLabel() const;
    std::vector<PLC_VAR_PTR> pouVars() const;
    QList<BlockCall> fbInstances() const;
    int displayFormat() const;
    bool isLabelDisplayOff() const;

    void reportError(int code, const QString &text);
    // `shownText`, when given, is what the build output shows instead of `text`.
    void reportDiagnostic(int code, const QString &severity, const QString &text, const QString &shownText = {});
    void reportWarning(const QString &text);
    QString locationText() const;

    QRectF gridRect() const;

    // The scene that shows the cell sets itself here, and clears it when it stops showing it.
    void setHost(ElementHost *host) { m_host = host; }
    // Asks the scene that shows the cell, if one does, to draw it anew.
    void requestRedraw() const;

    // The grid metrics come from the global settings in the IDE; the
    // compiler library keeps the defaults.
    using MetricsSource = CellMetrics (*)();
    static void setMetricsSource(MetricsSource source);
    static CellMetrics metrics();

    Point *startPoint = nullptr;
    Point *endPoint = nullptr;
    ElementCmdInfo cmd;
    qint32 row = 0;
    qint32 col = 0;
    qint32 widthCells = 1;
    qint32 heightCells = 1;
    qint32 type = NC_TYPE;
    bool monitored = false;
    std::vector<PLC_VAR_PTR> boundVars;
    qint32 id = 0;

protected:
    // The scene that shows the cell, when one does.
    ElementHost *host() const { return m_host; }
    // Called when the cell's place or span changed; tells the scene that shows it.
    virtual void gridChanged();
    // Copies the wiring, command record, width and type into a fresh clone
    // and hands it out; the kinds' clones end here.
    void finishClone(Element **out, Element *copy) const;

private:
    ElementHost *m_host = nullptr;

    void post(int code, const QString &severity, const QString &text, bool needsEditorFix,
              const QString &shownText = {});
};
