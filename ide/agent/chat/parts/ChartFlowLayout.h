#pragma once

#include <agent/chat/flow/ChartFlowSpec.h>

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QVector>

// Where the boxes and curves of a flow chart go: ranks as the longest path
// from the roots, layers as columns (call graph) or rows (state machine).
struct FlowEdgeShape
{
    QPainterPath path; // from the start to the tail point
    QPointF tail;
    QPointF end;
    QString label;
};

struct FlowChartLayout
{
    QVector<int> ranks;      // per node
    QVector<QRectF> boxes;   // per node
    QVector<FlowEdgeShape> edges;
    QSizeF content;
};

namespace ChartFlowLayout {

QFont nodeFont();
// The label as shown in a box of the given text width: one elided line per label line.
QString elideNodeLabel(const QString &label, int width);
QVector<int> nodeRanks(const ChartRichRenderer::FlowSpec &spec);
FlowChartLayout layOut(const ChartRichRenderer::FlowSpec &spec);
int viewHeightForNodes(const ChartRichRenderer::FlowSpec &spec);

} // namespace ChartFlowLayout
