#include "ChartFlowLayout.h"

#include <QFontMetrics>
#include <QHash>
#include <QQueue>
#include <QStringList>

#include <algorithm>

using ChartRichRenderer::FlowSpec;

namespace ChartFlowLayout {

namespace {

constexpr int kLabelWidth = 216;
constexpr qreal kMargin = 16;
constexpr qreal kSmGap = 28;     // between boxes of a row
constexpr qreal kSmRowGap = 72;
constexpr qreal kSmSide = 88;
constexpr qreal kCgGap = 28;     // between boxes of a column
constexpr qreal kCgColumnGap = 120;
constexpr qreal kTailLength = 10;

QHash<QString, int> indexOfIds(const FlowSpec &spec)
{
    QHash<QString, int> index;
    for (int i = 0; i < spec.nodes.size(); ++i) {
        if (!index.contains(spec.nodes[i].id))
            index.insert(spec.nodes[i].id, i);
    }
    return index;
}

QSizeF boxSize(const QString &label)
{
    const QFontMetrics metrics(nodeFont());
    const QRect text = metrics.boundingRect(QRect(0, 0, kLabelWidth, 500), Qt::AlignCenter | Qt::TextWordWrap,
                                            elideNodeLabel(label, kLabelWidth));
    return {qBound(160.0, text.width() + 24.0, 240.0), qMax(48.0, text.height() + 16.0)};
}

QVector<QVector<int>> layersOf(const QVector<int> &ranks)
{
    const int top = ranks.isEmpty() ? -1 : *std::max_element(ranks.begin(), ranks.end());
    QVector<QVector<int>> layers(top + 1);
    for (int i = 0; i < ranks.size(); ++i)
        layers[ranks[i]].append(i);
    return layers;
}

void placeRows(const QVector<QVector<int>> &layers, FlowChartLayout &layout)
{
    QVector<qreal> heights;
    QVector<qreal> widths;
    for (const QVector<int> &layer : layers) {
        qreal height = 0;
        qreal width = 0;
        for (int node : layer) {
            height = qMax(height, layout.boxes[node].height());
            width += layout.boxes[node].width();
        }
        heights.append(height);
        widths.append(width + kSmGap * qMax(0, int(layer.size()) - 1));
    }
    const qreal widest = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    qreal y = kMargin;
    for (int l = 0; l < layers.size(); ++l) {
        qreal x = widest / 2 + kSmSide - widths[l] / 2;
        for (int node : layers[l]) {
            QRectF &box = layout.boxes[node];
            box.moveTopLeft({x, y + (heights[l] - box.height()) / 2});
            x += box.width() + kSmGap;
        }
        y += heights[l] + kSmRowGap;
    }
    layout.content = {widest + 2 * kSmSide, y - kSmRowGap + kMargin + 40};
}

void placeColumns(const QVector<QVector<int>> &layers, FlowChartLayout &layout)
{
    qreal x = kMargin;
    qreal bottom = kMargin;
    for (const QVector<int> &layer : layers) {
        qreal width = 160;
        for (int node : layer)
            width = qMax(width, layout.boxes[node].width());
        qreal y = kMargin;
        for (int node : layer) {
            QRectF &box = layout.boxes[node];
            box.moveTopLeft({x + (width - box.width()) / 2, y});
            y += box.height() + kCgGap;
        }
        bottom = qMax(bottom, y);
        x += width + kCgColumnGap;
    }
    layout.content = {x - kCgColumnGap + kMargin, bottom + kMargin};
}

qreal clampX(const QRectF &box, qreal x)
{
    return qBound(box.left() + 6, x, box.right() - 6);
}

qreal clampY(const QRectF &box, qreal y)
{
    return qBound(box.top() + 6, y, box.bottom() - 6);
}

// Curves around the boxes for edges that do not run forward: alternately on
// either side, each pair one lane further out.
FlowEdgeShape laneEdge(bool stateMachine, const QRectF &source, const QRectF &target, int counter)
{
    const int lane = counter / 2;
    const bool first = counter % 2 == 0;
    FlowEdgeShape shape;
    QPointF start;
    QPointF control1;
    QPointF control2;
    if (stateMachine) {
        const qreal laneX = first ? qMin(source.left(), target.left()) - 28 - 22 * lane
                                  : qMax(source.right(), target.right()) + 28 + 22 * lane;
        start = {first ? source.left() : source.right(), clampY(source, source.center().y())};
        shape.end = {first ? target.left() : target.right(), clampY(target, target.center().y())};
        shape.tail = shape.end + QPointF(first ? -kTailLength : kTailLength, 0);
        control1 = {laneX, start.y()};
        control2 = {laneX, shape.end.y()};
    } else {
        const qreal laneY = first ? qMax(source.bottom(), target.bottom()) + 22 + 18 * lane
                                  : qMin(source.top(), target.top()) - 22 - 18 * lane;
        start = {clampX(source, source.center().x()), first ? source.bottom() : source.top()};
        shape.end = {clampX(target, target.center().x()), first ? target.bottom() : target.top()};
        shape.tail = shape.end + QPointF(0, first ? kTailLength : -kTailLength);
        control1 = {start.x(), laneY};
        control2 = {shape.end.x(), laneY};
    }
    shape.path.moveTo(start);
    shape.path.cubicTo(control1, control2, shape.tail);
    return shape;
}

FlowEdgeShape forwardEdge(bool stateMachine, const QRectF &source, const QRectF &target, qreal offset)
{
    FlowEdgeShape shape;
    if (stateMachine) {
        const QPointF start(clampX(source, source.center().x() + offset), source.bottom());
        shape.end = {clampX(target, target.center().x()), target.top()};
        shape.tail = shape.end - QPointF(0, kTailLength);
        shape.path.moveTo(start);
        const qreal dy = shape.end.y() - start.y();
        if (qAbs(start.x() - shape.end.x()) < 8)
            shape.path.lineTo(shape.tail);
        else
            shape.path.cubicTo({start.x(), start.y() + 0.45 * dy}, {shape.end.x(), shape.end.y() - 0.45 * dy},
                               shape.tail);
    } else {
        const QPointF start(source.right(), clampY(source, source.center().y() + offset));
        shape.end = {target.left(), clampY(target, target.center().y())};
        shape.tail = shape.end - QPointF(kTailLength, 0);
        const qreal midX = (start.x() + shape.end.x()) / 2;
        shape.path.moveTo(start);
        shape.path.cubicTo({midX, start.y()}, {midX, shape.end.y()}, shape.tail);
    }
    return shape;
}

void routeEdges(const FlowSpec &spec, FlowChartLayout &layout)
{
    const bool stateMachine = spec.isStateMachine();
    const QHash<QString, int> index = indexOfIds(spec);
    QHash<int, int> siblings;
    for (const auto &edge : spec.edges)
        ++siblings[index.value(edge.from)];
    QHash<int, int> taken;
    int laneCounter = 0;
    for (const auto &edge : spec.edges) {
        const int from = index.value(edge.from);
        const int to = index.value(edge.to);
        const QRectF &source = layout.boxes[from];
        const QRectF &target = layout.boxes[to];
        const int n = siblings.value(from);
        const int k = taken[from]++;
        const qreal offset = n > 1 ? (k - (n - 1) / 2.0) * (stateMachine ? 12 : 10) : 0;
        const bool forward = layout.ranks[from] < layout.ranks[to]
                             && (stateMachine ? target.center().y() > source.center().y() + 2
                                              : target.center().x() > source.center().x() + 2);
        FlowEdgeShape shape = forward ? forwardEdge(stateMachine, source, target, offset)
                                      : laneEdge(stateMachine, source, target, laneCounter++);
        shape.label = ChartRichRenderer::normalizeLabelText(edge.label);
        layout.edges.append(shape);
    }
}

} // namespace

QFont nodeFont()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    font.setWeight(QFont::Bold);
    return font;
}

QString elideNodeLabel(const QString &label, int width)
{
    const QFontMetrics metrics(nodeFont());
    QStringList lines;
    for (const QString &line : ChartRichRenderer::normalizeLabelText(label).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(metrics.elidedText(trimmed, Qt::ElideRight, width));
    }
    return lines.isEmpty() ? QStringLiteral("?") : lines.join(QLatin1Char('\n'));
}

QVector<int> nodeRanks(const FlowSpec &spec)
{
    const QHash<QString, int> index = indexOfIds(spec);
    const int count = spec.nodes.size();
    QVector<int> inDegree(count, 0);
    QVector<QVector<int>> successors(count);
    QVector<QVector<int>> sources(count);
    for (const auto &edge : spec.edges) {
        const int from = index.value(edge.from, -1);
        const int to = index.value(edge.to, -1);
        if (from < 0 || to < 0)
            continue;
        ++inDegree[to];
        successors[from].append(to);
        sources[to].append(from);
    }
    QVector<int> ranks(count, -1);
    QQueue<int> queue;
    for (int i = 0; i < count; ++i) {
        if (inDegree[i] == 0) {
            ranks[i] = 0;
            queue.enqueue(i);
        }
    }
    if (queue.isEmpty() && count > 0) {
        ranks[0] = 0;
        queue.enqueue(0);
    }
    QVector<bool> visited(count, false);
    while (!queue.isEmpty()) {
        const int node = queue.dequeue();
        if (visited[node])
            continue;
        visited[node] = true;
        for (int next : successors[node]) {
            if (visited[next])
                continue;
            ranks[next] = qMax(qMax(ranks[next], 0), ranks[node] + 1);
            inDegree[next] = qMax(0, inDegree[next] - 1);
            if (inDegree[next] == 0)
                queue.enqueue(next);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (ranks[i] >= 0)
            continue;
        int rank = 0;
        for (int source : sources[i]) {
            if (ranks[source] >= 0)
                rank = qMax(rank, ranks[source] + 1);
        }
        ranks[i] = rank;
    }
    return ranks;
}

FlowChartLayout layOut(const FlowSpec &spec)
{
    FlowChartLayout layout;
    layout.ranks = nodeRanks(spec);
    for (const auto &node : spec.nodes)
        layout.boxes.append(QRectF(QPointF(0, 0), boxSize(node.label)));
    const QVector<QVector<int>> layers = layersOf(layout.ranks);
    if (spec.isStateMachine())
        placeRows(layers, layout);
    else
        placeColumns(layers, layout);
    routeEdges(spec, layout);
    return layout;
}

int viewHeightForNodes(const FlowSpec &spec)
{
    const int n = spec.nodes.size();
    if (spec.isStateMachine())
        return n <= 5 ? 360 : n <= 8 ? 480 : 560;
    return n <= 6 ? 280 : n <= 12 ? 380 : 460;
}

} // namespace ChartFlowLayout
