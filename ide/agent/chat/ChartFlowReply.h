#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

// A reply that holds flow charts, shown in reply order as its prose pieces and
// one flow-chart card per chart, both for a stored reply and for one that
// arrives while the turn runs.
namespace ChartFlowReply {

// The width a card gets from the conversation's viewport: less the bubble
// margins, at least 40; 400 without a viewport.
int cardWidthFor(const QWidget *viewport);

// False, adding nothing, when the text holds no flow chart. A click on a node
// with a project path hands that path to openFrame.
bool addPieces(QWidget *host, QVBoxLayout *layout, const QString &text, int textBudget, int cardWidth,
               const std::function<void(const QString &framePath)> &openFrame);

} // namespace ChartFlowReply
