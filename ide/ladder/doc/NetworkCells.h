#pragma once

#include <QList>
#include <QString>

class Element;
class PLC;
class Point;

// What a network's cells ask of whoever shows them while they are checked:
// the columns a rung may take, where a check stopped, and the diagnostics.
class NetworkCellsHost
{
public:
    virtual ~NetworkCellsHost() = default;

    virtual int columnLimit() const = 0;
    // The check stopped at this cell (the editor puts its cursor there).
    virtual void markCell(int col, int row) = 0;
    virtual void reportDiagnostic(int code, const QString &message, int row, int col, const Element *element) = 0;
};

// The cells of one ladder network: their grid, the wiring points of the last
// wiring build, the rung checks and the network's compile to IL. Owns the
// cells and points it still holds when it goes.
class NetworkCells
{
public:
    explicit NetworkCells(NetworkCellsHost *host) : m_host(host) {}
    ~NetworkCells();
    NetworkCells(const NetworkCells &) = delete;
    NetworkCells &operator=(const NetworkCells &) = delete;

    static bool isOutputElement(const Element *cell);

    // Grid queries.
    int rowExtent(int row) const;
    Element *elementAt(int col, int row) const;
    Element *verticalLineAt(int col, int row) const;
    QList<Element *> elementsInRect(int col1, int col2, int row1, int row2, const QList<int> &kinds = {}) const;
    QList<Element *> elementsAtCell(int col, int row, const QList<int> &kinds = {}) const;
    Element *elementById(int id) const;

    // Wiring and rung checks.
    void resetWiring();
    bool buildWiring();
    // The whole check sequence; true when the network may be compiled.
    bool checkNetwork();
    // Sorts the cells by row and column and checks each one's operands for a program of `programType`.
    bool checkOperands(PLC *plc, int programType);
    QString compile(bool *error, PLC *plc, int mode, int programType);

    QList<Element *> elements;
    QList<Point *> points;
    int rowCount = 1;

private:
    Point *newPoint(int col, int row);
    bool assignCellPoints(Element *e, Element *v);
    bool checkConnections();
    bool checkOutputPredecessors();
    bool lacksPredecessorPath(int col, int row) const;

    NetworkCellsHost *m_host;
};
