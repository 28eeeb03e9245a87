/*
 * Turns a flow-chart document into a card that holds either a clickable drawing or an error
 * message with the raw text. setFlowJson parses the text and picks one of two builders, and each
 * builder first empties the card. The drawing path ends in rebuildScene, which lays the chart out,
 * fills the scene and has fitView fix the sizes of view and card. A new available width draws the
 * scene again, while a resize event only refits the view. m_built tells the two states apart and
 * keeps the drawing code from running after a failed parse.
 */
#include "FlowChartCardWidget.h"

#include "ChartFlowLayout.h"

#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineF>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>
#include <QtMath>

namespace {

const QColor kEdgeColour(QStringLiteral("#6a7a8a"));
constexpr int kMargin = 10;

class FlowNodeGraphicsItem : public QGraphicsRectItem
{
public:
    FlowNodeGraphicsItem(FlowChartCardWidget *card, const QString &path, const QRectF &box)
        : QGraphicsRectItem(box), m_card(card), m_path(path)
    {
    }

protected:
    // Reports on press, whichever button it is. A press on the label arrives here too, because a
    // text item without interaction flags ignores it and the scene offers it to the box beneath.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        const QString path = m_path.trimmed();
        if (m_card && !path.isEmpty())
            emit m_card->nodeActivated(path);
        QGraphicsRectItem::mousePressEvent(event);
    }

private:
    // Not owned: the scene that holds this item is a child of the card.
    FlowChartCardWidget *m_card;
    QString m_path;
};

// Draws a filled triangle with its tip at end. For tail (0, 0) and end (20, 0) the direction is
// (1, 0), the base lies at (10, 0), and the corners are (20, 0), (10, 5) and (10, -5).
void addArrowHead(QGraphicsScene *scene, const QPointF &tail, const QPointF &end)
{
    const QLineF line(tail, end);
    // So short a line gives no useful direction, and a length of zero would be a divisor below.
    if (line.length() < 1)
        return;
    const QPointF direction = (end - tail) / line.length();
    const QPointF normal(-direction.y(), direction.x());
    const QPointF base = end - direction * 10;
    QPolygonF head;
    head << end << base + normal * 5 << base - normal * 5;
    QGraphicsPolygonItem *item = scene->addPolygon(head, Qt::NoPen, kEdgeColour);
    // Between the edges at 0 and the nodes at 1, so a head covers its line but never a box.
    item->setZValue(0.5);
}

QLabel *wrappedLabel(const QString &text, const char *style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

} // namespace

FlowChartCardWidget::FlowChartCardWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ChartFlowCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(0);
    // The object name keeps the border on the card alone; labels and the graphics view also derive
    // from QFrame and would match a bare QFrame rule.
    setStyleSheet(QStringLiteral(
        "QFrame#ChartFlowCard {  background: #fafbfc;  border: 1px solid #e6ebf0;  border-radius: 8px;}"));
}

void FlowChartCardWidget::setFlowJson(const QString &json)
{
    m_raw = json.trimmed();
    m_built = false;
    m_error.clear();
    // Nothing of an earlier document may survive. After a failed parse the spec can still hold a
    // title read before the error, and buildErrorView shows it.
    m_spec = ChartRichRenderer::FlowSpec();
    if (ChartRichRenderer::parseFlowSpec(m_raw, &m_spec, &m_error)) {
        m_built = true;
        buildGraphView();
    } else {
        buildErrorView();
    }
}

void FlowChartCardWidget::setAvailableWidth(int width)
{
    width = qMax(80, width);
    // Without a view the early return is skipped, but then the width is merely stored for the next
    // chart.
    if (width == m_availableWidth && m_view)
        return;
    m_availableWidth = width;
    if (m_built)
        rebuildScene();
}

void FlowChartCardWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Uses the real width, not m_availableWidth. The height fixed there can cause another resize
    // event, which ends the chain because the same width gives the same sizes.
    if (m_view && m_built)
        fitView(width() - 2 * kMargin);
}

// Widgets and scene die only when control returns to the event loop, so a call from one of their
// own handlers does not destroy a running object. Until then findChild still sees them, while the
// members are already null.
void FlowChartCardWidget::clearContent()
{
    if (QLayout *old = layout()) {
        while (QLayoutItem *item = old->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        // Deleted at once, since a widget takes no new layout while it has an old one.
        delete old;
    }
    if (m_scene)
        m_scene->deleteLater();
    m_title = nullptr;
    m_errorLabel = nullptr;
    m_rawView = nullptr;
    m_view = nullptr;
    m_scene = nullptr;
}

void FlowChartCardWidget::buildErrorView()
{
    clearContent();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    box->setSpacing(6);
    const QString title = m_spec.title.isEmpty() ? tr("Flow chart") : m_spec.title;
    m_title = wrappedLabel(title, "color:#c0392b;font-weight:600;font-size:14px;", this);
    m_errorLabel = wrappedLabel(m_error, "color:#666;font-size:13px;", this);
    m_rawView = new QPlainTextEdit(m_raw, this);
    m_rawView->setReadOnly(true);
    m_rawView->setFixedHeight(120);
    m_rawView->setFrameShape(QFrame::StyledPanel);
    m_rawView->setStyleSheet(
        QStringLiteral("QPlainTextEdit { font-family: Consolas, 'Courier New', monospace; font-size: 12px; }"));
    box->addWidget(m_title);
    box->addWidget(m_errorLabel);
    box->addWidget(m_rawView);
    setFixedHeight(sizeHint().height());
}

void FlowChartCardWidget::buildGraphView()
{
    clearContent();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    box->setSpacing(6);
    QString title = m_spec.title;
    if (title.isEmpty())
        title = m_spec.isStateMachine() ? tr("State machine") : tr("Call graph");
    m_title = wrappedLabel(title, "color:#005fb8;font-weight:600;font-size:14px;", this);
    // A view does not own its scene, which is why clearContent releases both.
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("ChartFlowGraphView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setRenderHint(QPainter::Antialiasing, true);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->addWidget(m_title);
    box->addWidget(m_view);
    // Has to come last: it needs the view and scene, and fitView reads the title's height.
    rebuildScene();
}

void FlowChartCardWidget::rebuildScene()
{
    if (!m_view || !m_scene || !m_built)
        return;
    // Deletes the items, so pointers to them from an earlier drawing are dead after this.
    m_scene->clear();
    // The layout depends on the spec alone, so a narrow card scrolls instead of shrinking its
    // boxes.
    const FlowChartLayout chart = ChartFlowLayout::layOut(m_spec);

    QPen edgePen(kEdgeColour, 1.4, Qt::SolidLine);
    for (const FlowEdgeShape &edge : chart.edges) {
        QGraphicsPathItem *item = m_scene->addPath(edge.path, edgePen, Qt::NoBrush);
        item->setZValue(0);
        addArrowHead(m_scene, edge.tail, edge.end);
        if (!edge.label.isEmpty())
            item->setToolTip(edge.label);
    }

    const QFont font = ChartFlowLayout::nodeFont();
    for (int i = 0; i < m_spec.nodes.size(); ++i) {
        const ChartRichRenderer::FlowNode &node = m_spec.nodes[i];
        // Boxes and nodes share their index.
        const QRectF &box = chart.boxes[i];
        auto *item = new FlowNodeGraphicsItem(this, node.path, QRectF(QPointF(0, 0), box.size()));
        item->setPos(box.topLeft());
        item->setBrush(QColor(QStringLiteral("#e8f1fb")));
        item->setPen(QPen(QColor(QStringLiteral("#5b8fc7")), 1.4, Qt::SolidLine));
        item->setFlag(QGraphicsItem::ItemIsSelectable, false);
        item->setZValue(1);
        if (!node.path.isEmpty())
            item->setCursor(Qt::PointingHandCursor);
        m_scene->addItem(item);

        // Leaves 12 on either side: a box 240 wide has 216 for its text.
        const qreal textWidth = box.width() - 24;
        auto *text = new QGraphicsTextItem(item);
        text->setFont(font);
        text->setDefaultTextColor(QColor(QStringLiteral("#1a1a1a")));
        text->setPlainText(ChartFlowLayout::elideNodeLabel(node.label, int(textWidth)));
        text->setTextWidth(textWidth);
        QTextOption centred = text->document()->defaultTextOption();
        centred.setAlignment(Qt::AlignHCenter);
        text->document()->setDefaultTextOption(centred);
        // The height is known only once font, text and width are set. In a box 48 high, text 20
        // high starts at 14.
        text->setPos(12, (box.height() - text->boundingRect().height()) / 2);
        text->setToolTip(node.path.isEmpty() ? ChartRichRenderer::normalizeLabelText(node.label) : node.path);
    }

    // The scene is the drawing itself: only a chart larger than the view scrolls.
    m_content = QSize(qCeil(chart.content.width()), qCeil(chart.content.height()));
    m_scene->setSceneRect(QRectF(QPointF(0, 0), m_content));
    fitView(m_availableWidth - 2 * kMargin);
}

void FlowChartCardWidget::fitView(int viewWidth)
{
    viewWidth = qMax(80, viewWidth);
    // The view is as tall as the chart, up to the height its node count allows.
    const int most = ChartFlowLayout::viewHeightForNodes(m_spec);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    const bool scrollsDown = m_content.height() > most;
    // A vertical bar takes width from the chart and a horizontal one adds height. With a chart of
    // 700 by 150, a view 480 wide, a bar of 15 and a limit of 280, the chart scrolls sideways only
    // and the view is 165 high.
    const bool scrollsSideways = m_content.width() > viewWidth - (scrollsDown ? bar : 0);
    const int viewHeight = qMin(most, m_content.height() + (scrollsSideways ? bar : 0));
    m_view->setFixedSize(viewWidth, viewHeight);
    setFixedHeight(m_title->sizeHint().height() + viewHeight + 36);
}
