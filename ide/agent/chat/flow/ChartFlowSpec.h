#pragma once

#include <QJsonValue>
#include <QString>
#include <QVector>

// The flow-chart document a reply carries in a "corvid-flow" fence: a call
// graph or a state machine of at most 80 nodes and 120 edges.
namespace ChartRichRenderer {

constexpr int kMaxFlowNodes = 80;
constexpr int kMaxFlowEdges = 120;

struct FlowNode
{
    QString id;
    QString label;
    QString path;
};

struct FlowEdge
{
    QString from;
    QString to;
    QString label;
};

struct FlowSpec
{
    int version = 0;
    QString type;
    QString title;
    QVector<FlowNode> nodes;
    QVector<FlowEdge> edges;

    bool isValid() const;
    bool isStateMachine() const { return type == QLatin1String("state_machine"); }
};

QString jsonScalarToText(const QJsonValue &value);
QString normalizeFlowType(const QString &type);
// The text of a node or edge label with its escaped line breaks as real ones.
QString normalizeLabelText(const QString &label);
// True when the spec is valid; otherwise the error names the first rule broken
// and the spec holds what was read before it.
bool parseFlowSpec(const QString &json, FlowSpec *out, QString *error = nullptr);

} // namespace ChartRichRenderer
