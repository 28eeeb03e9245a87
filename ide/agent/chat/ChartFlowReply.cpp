/*
 * Splits a reply into prose and flow charts and appends one piece after another to the host's
 * layout, so the widgets follow the order of the text.
 */
#include "ChartFlowReply.h"

#include "ChartBubbleBuilder.h"
#include <agent/chat/flow/ChartFlowSegments.h>
#include "ChartRichRenderer.h"
#include <agent/chat/parts/FlowChartCardWidget.h>

#include <QVBoxLayout>

namespace ChartFlowReply {

int cardWidthFor(const QWidget *viewport)
{
    constexpr int bubbleMargins = 34;
    // A viewport of 600 gives 566; one of 60 would give 26 and is raised to 40.
    return viewport ? qMax(40, viewport->width() - bubbleMargins) : 400;
}

bool addPieces(QWidget *host, QVBoxLayout *layout, const QString &text, int textBudget, int cardWidth,
               const std::function<void(const QString &)> &openFrame)
{
    if (!host || !layout || !ChartRichRenderer::containsFlowChart(text))
        return false;
    for (const ChartRichRenderer::FlowSegment &segment : ChartRichRenderer::splitFlowSegments(text)) {
        if (segment.kind != ChartRichRenderer::FlowSegment::Flow) {
            ChartBubbleBuilder::addAssistantTextPiece(host, layout, segment.text, textBudget, false);
            continue;
        }
        auto *card = new FlowChartCardWidget(host);
        card->setFlowJson(segment.text);
        card->setAvailableWidth(cardWidth);
        // Calling an empty std::function throws, so the signal is connected only when there is a
        // target. With host as context the connection ends when host is destroyed.
        if (openFrame)
            QObject::connect(card, &FlowChartCardWidget::nodeActivated, host, openFrame);
        layout->addWidget(card);
        card->show();
    }
    return true;
}

} // namespace ChartFlowReply
