#pragma once

#include "QuillonExport.h"

#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Element;
class LdToAiGraph;
class PLC;
class Point;

// One ladder network as the AI assistant reads it: an ST-like logic text of
// assignments and IF statements, and one record per cell.
class QUILLON_EXPORT LD_To_AI
{
public:
    struct ElementInfo
    {
        int id = 0;
        QString type;
        QStringList operands;
        QString cmd;
        QString desc;
        QStringList paramNames;
        QString instName;
        QString fbTypeName;
    };
    struct NetworkResult
    {
        QString name;
        QString logicSt;
        QList<ElementInfo> elements;
    };
    struct UserCallPinInfo
    {
        QString name;
        QString boundText;
        int attribute = 0;
    };
    struct UserCallInfo
    {
        QString instanceName;
        QString typeName;
        QList<UserCallPinInfo> pins;
        bool valid = false;
    };

    LD_To_AI(const QList<Element *> &cells, QList<Point *> &points, PLC *plc,
             const std::vector<PLC_VAR_PTR> &variables);
    ~LD_To_AI();
    LD_To_AI(const LD_To_AI &) = delete;
    LD_To_AI &operator=(const LD_To_AI &) = delete;

    NetworkResult compile();
    QString resolveNetworkName() const { return QStringLiteral("Network"); }

    // What the translator reads of a user function call box; not valid for
    // other cells or a box without instance or type name.
    static UserCallInfo readUserCall(const Element *cell, PLC *plc);

private:
    std::unique_ptr<LdToAiGraph> m_graph;
    std::vector<PLC_VAR_PTR> m_variables;
    QString m_name;
};
