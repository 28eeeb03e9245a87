#pragma once

#include "QuillonExport.h"

#include <QList>
#include <QString>

#include <memory>

class Element;
class ILNode;
class LdToIlGraph;
class PLC;
class Point;

// The ladder compiler: the cells and wiring points of one network in, its IL
// text out. One object compiles one network once.
class QUILLON_EXPORT LD_To_IL
{
public:
    LD_To_IL(QList<Element *> cells, QList<Point *> &points, PLC *plc);
    ~LD_To_IL();
    LD_To_IL(const LD_To_IL &) = delete;
    LD_To_IL &operator=(const LD_To_IL &) = delete;

    QString compile();
    int getStep() const { return 0; }

private:
    std::unique_ptr<LdToIlGraph> m_graph;
};
