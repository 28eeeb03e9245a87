#pragma once

#include <QList>
#include <QSize>
#include <QString>

class CallBoxCell;
class Element;
class PLC;
class Point;
class ProjectLookup;
class QDomDocument;
class QDomElement;

// What a network's cells ask of whoever shows them: the columns this
// installation's setting gives a rung, where a check stopped, the check's
// diagnostics, the cells a call box read from a file takes as it is drawn, the
// PLC the operands bind to and whether the network is monitored; and what a
// shown network hears of an edit, after the cells changed.
class NetworkCellsHost
{
public:
    virtual ~NetworkCellsHost() = default;

    virtual int columnSetting() const = 0;
    // The check stopped at this cell (the editor puts its cursor there).
    virtual void markCell(int col, int row) = 0;
    virtual void reportDiagnostic(int code, const QString &message, int row, int col, const Element *element) = 0;
    // The grid columns and rows of the box over its pins and title (its font sets the width).
    virtual QSize callBoxCells(const CallBoxCell &box) const = 0;
    // The PLC whose variables an edit's cells bind their operands to; none leaves them as they are.
    virtual PLC *operandPlc() const { return nullptr; }
    // Monitored where shown: no edit, undo or redo reaches the cells, and a cell that goes in is monitored.
    virtual bool isMonitored() const { return false; }

    virtual void cellAdded(Element * /*cell*/) {}
    virtual void cellRemoved(Element * /*cell*/) {}
    // `rows` in order; `restored` the cells that came back with them.
    virtual void rowsInserted(const QList<int> & /*rows*/, const QList<Element *> & /*restored*/) {}
    virtual void rowsRemoved(const QList<int> & /*rows*/, const QList<Element *> & /*taken*/) {}
    // Where the edit leaves the cursor; `select`: at a cell the edit placed, which the editor selects.
    virtual void cursorTo(int /*row*/, int /*col*/, bool /*select*/) {}
    // The cells are drawn again as a whole.
    virtual void redraw() {}
};

// LDEDIT_MAX_COL, the columns the installation's setting gives a rung, for cells no scene shows: the editor's
// drawing settings pass it on each time they read the settings; the setting's default, 16, before.
int ladderColumnSetting();
void setLadderColumnSetting(int columns);

// What a read or a load did: the cells that went in, in their order, the network's cells that
// went out (still the network's), and how many logic modifiers it refused in the first column.
struct LoadedCells
{
    QList<Element *> placed;
    QList<Element *> takenOut;
    int refusedModifiers = 0;
};

// What a deletion of rows took: the rows that went, numbered as before it, and their cells (still the network's).
struct TakenRows
{
    QList<int> rows;
    QList<Element *> cells;
};

class OwnedCellsHost;

// The cells of one ladder network: their grid, the wiring points of the last
// wiring build, the rung checks, the network's compile to IL and its record
// in the program file. Owns its cells, the cells taken out of it (an undo may
// bring them back) and its points, whatever scenes showed them, and frees
// them when it goes.
class NetworkCells
{
public:
    explicit NetworkCells(NetworkCellsHost *host = nullptr) : m_host(host) {}
    ~NetworkCells();
    NetworkCells(const NetworkCells &) = delete;
    NetworkCells &operator=(const NetworkCells &) = delete;

    // The scene that shows the cells; the grid queries, checks and reads ask it. With none, their
    // network answers; cells of no network take the setting's columns, a check's stop and diagnostics
    // go nowhere (its verdict still tells) and a call box read keeps the size it is made with.
    void setHost(NetworkCellsHost *host);
    // The network the cells belong to answers for them while no scene shows them: its host then takes
    // the scene's place, and the cells that come in take it as theirs.
    void setNetworkHost(OwnedCellsHost *host) { m_networkHost = host; }
    // The operands of the cells that went out let go of the PLC's variables; those of the cells that
    // came in take theirs. Nothing without a PLC.
    static void rebindOperands(const LoadedCells &loaded, PLC *plc);

    static bool isOutputElement(const Element *cell);
    // A rail link or an IL branch marker, which only an import makes and no network holds.
    static bool isImportOnly(const Element *cell);
    // An output, call box or logic modifier in the first column, where no placement puts it.
    static bool refusedInFirstColumn(const Element *cell);
    static bool isLogicModifier(const Element *cell);

    // Grid queries.
    int rowExtent(int row) const;
    Element *elementAt(int col, int row) const;
    Element *verticalLineAt(int col, int row) const;
    QList<Element *> elementsInRect(int col1, int col2, int row1, int row2, const QList<int> &kinds = {}) const;
    QList<Element *> elementsAtCell(int col, int row, const QList<int> &kinds = {}) const;
    Element *elementById(int id) const;
    // The cells of a type code; every cell for a code below the cells' codes.
    QList<Element *> elementsOfType(int code) const;
    // A cell placed here falls off the grid: off its columns or rows, or a vertical link in the top
    // row or right of its row's output.
    bool fallsOffGrid(const Element *cell) const;
    // The cells a cell placed here takes the place of.
    QList<Element *> coveredBy(const Element *cell) const;
    // The columns a rung may take: the host's setting, or more where cells loaded or read reach further.
    int columnLimit() const;

    // Locked, or monitored where shown: no edit, undo or redo reaches the cells.
    bool isReadOnly() const;

    // An edit's changes, which whoever shows the cells hears. A cell that goes in (false when it is
    // there already) binds its operands to the host's PLC, is monitored as the network is and takes
    // the edit's cursor; one that goes out is unbound. Rows go in empty, or back with the cells a
    // deletion took. A deletion takes the network's rows among `rows`; when that is every row, the
    // first stays, empty.
    bool addCell(Element *cell);
    void removeCell(Element *cell);
    // Each in turn; the list is a copy, so the network's own list may be given.
    void addCells(QList<Element *> cells);
    void removeCells(QList<Element *> cells);
    // The cells on one grid cell but its vertical link.
    void clearCell(int col, int row);
    void insertEmptyRows(int first, int count);
    void restoreRows(QList<int> rows, const QList<Element *> &cells);
    TakenRows deleteRows(const QList<int> &rows);
    // The edit leaves the cursor here, selecting nothing.
    void leaveCursorAt(int row, int col);
    void redraw();

    // The cells' own changes, which no one showing them hears (a read, a load, the edits above).
    // A cell goes in (false when it is there already) or out; a cell taken out stays the
    // network's until it goes in again or the network goes.
    bool add(Element *cell);
    void remove(Element *cell);
    // An empty row goes in at each of `rows`, each counted with the ones before it in; the cells at
    // and below it move down.
    void insertRows(QList<int> rows);
    // The rows go with their cells and with the vertical links that would reach above the top row; the
    // cells below move up and at least one row stays. Hands back the cells taken out (still the network's).
    QList<Element *> removeRows(const QList<int> &rows);
    // How many of `rows` lie above `row`.
    static int rowsAbove(const QList<int> &rows, int row);
    // Cells made elsewhere (the IL import) take the place of the network's, each placed in turn as
    // a placement would place it: the import's own markers are dropped, a cell refused in the first
    // column or falling off the grid is dropped, rows are added below for a cell that reaches
    // further, and a cell takes the place of those it covers. Takes every cell: a dropped one is freed.
    LoadedCells load(const QList<Element *> &cells);
    // Rungs made elsewhere (the IL import) take the place of every cell of the network: each rung
    // starts two rows below the last row the one before takes, the import's own markers are dropped,
    // the network takes the rows the rungs take and the cells are loaded as `load` does. False, the
    // network unchanged, when no rung holds a cell. Takes every cell.
    bool loadRungs(const QList<QList<Element *>> &rungs, LoadedCells *loaded);

    // Wiring and rung checks.
    void resetWiring();
    bool buildWiring();
    // The whole check sequence; true when the network may be compiled.
    bool checkNetwork();
    // Sorts the cells by row and column and checks each one's operands for a program of `programType`.
    bool checkOperands(PLC *plc, int programType);
    QString compile(bool *error, PLC *plc, int mode, int programType);
    // The network's LD AI JSON object under its label; empty, with `error` set, when its wiring cannot be built.
    QString aiJson(bool *error, PLC *plc, const QString &label);

    // Records: the "network" element's rows, lock, build switch and cells, one "element" each.
    void write(QDomDocument &document, QDomElement &network) const;
    static void writeCell(QDomDocument &document, QDomElement &parent, const Element *cell);
    // The cells of the "element" records under `node`; a call box takes its pins from the block `project` finds.
    QList<Element *> readCells(const QDomElement &node, const ProjectLookup *project) const;
    // Reads a saved network into this empty one. False, with the reason, when
    // a cell cannot stand where it was saved; nothing is taken then.
    bool read(const QDomElement &network, const ProjectLookup *project, QString *error = nullptr);

    QList<Element *> elements;
    QList<Point *> points;
    int rowCount = 1;
    bool locked = false;
    // Left out of the build.
    bool unbuilt = false;

private:
    NetworkCellsHost &host() const;
    Point *newPoint(int col, int row);
    bool assignCellPoints(Element *e, Element *v);
    bool checkConnections();
    bool checkOutputPredecessors();
    bool lacksPredecessorPath(int col, int row) const;
    void keepColumnsOf(const QList<Element *> &cells);

    // Gives a cell that comes in the network's host, when the cells have a network.
    void takeIn(Element *cell) const;

    NetworkCellsHost *m_host;
    OwnedCellsHost *m_networkHost = nullptr;
    QList<Element *> m_takenOut;
    int m_loadedColumns = 0;
};
