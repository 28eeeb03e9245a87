// The pane's small state-driven controls: the revert button of a user bubble,
// the Tool Test send while a reply runs, and the folded reasoning of a reply.
#include "ChartSessionPane.h"

#include "ChartLiveTurnView.h"
#include "ChartThoughtBlock.h"
#include "ChartToolTestInput.h"

#include <agent/chatpane/ChartSessionVirtualList.h>

#include <QFrame>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kUndoStyle[] =
    "QToolButton { border: none; background: transparent; color: #666; font-size: 16px; font-weight: bold; }"
    "QToolButton:hover:enabled { color: #005fb8; background: #f0f0f0; border-radius: 4px; }"
    "QToolButton:disabled { color: #c8c8c8; }";

} // namespace

bool ChartSessionPane::sendsToolTestCommand() const
{
    return isToolTestMode() && m_composer && ChartToolTestInput::looksLikeToolCommand(m_composer->toPlainText());
}

void ChartSessionPane::updateUndoButton(QFrame *shell)
{
    auto *undo = shell ? shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleUndoBtn")) : nullptr;
    if (!undo)
        return;
    const bool hidden = shell->property("archivedBubble").toBool() || !shell->property("bubbleCollapsed").toBool()
                        || shell->property("inlineEditing").toBool() || isReplyRunning();
    if (hidden) {
        undo->hide();
        return;
    }
    undo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    undo->setText(QStringLiteral("\u21a9"));
    undo->setToolTip(tr("Revert project to before this message was sent"));
    undo->setFixedSize(24, 24);
    undo->setStyleSheet(QLatin1String(kUndoStyle));
    undo->setEnabled(true);
    undo->show();
    undo->raise();
}

void ChartSessionPane::updateUndoButtons()
{
    if (m_closing || !m_list)
        return;
    QList<QWidget *> rows = m_list->rowWidgetsExceptTail();
    if (m_liveTurn->turnContainer() && !rows.contains(m_liveTurn->turnContainer()))
        rows.append(m_liveTurn->turnContainer());
    for (QWidget *row : rows) {
        for (QFrame *shell : row->findChildren<QFrame *>(QStringLiteral("ChartUserShell")))
            updateUndoButton(shell);
    }
}

void ChartSessionPane::addThoughtBlock(QWidget *turn, const QString &reasoning)
{
    if (!turn || reasoning.trimmed().isEmpty())
        return;
    auto *block = new ChartThoughtBlock(reasoning.trimmed(), false, turn);
    static_cast<QVBoxLayout *>(turn->layout())->addWidget(block);
    block->show();
    const int budget = m_liveTurn->widthBudget();
    layoutThoughtBlock(block, budget, budget);
    QPointer<QWidget> row(turn);
    connect(block, &ChartThoughtBlock::expandedChanged, this, [this, row] {
        if (!row || m_closing)
            return;
        m_liveTurn->updateRowHeight(row);
        scrollToBottomIfFollowing();
    });
}
