#include "ChartSessionPane.h"

#include "ChartComposerInputShell.h"
#include "ChartPathTokens.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ChartSessionPane::ChartSessionPane(const QString &sessionId, const QString &title, QWidget *parent)
    : QWidget(parent), m_sessionId(sessionId), m_title(title)
{
    setObjectName(QStringLiteral("ChartSessionPane"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QListWidget#ChartSessionVirtualList { border: none; background: #ffffff; }"
                                 "#ChartInputShell, #ChartUserShell {  background: #fff;  border: 1px solid "
                                 "#e0e0e0;  border-radius: 10px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_conversation = new QListWidget(this);
    m_conversation->setObjectName(QStringLiteral("ChartSessionVirtualList"));

    auto *outer = new QWidget(this);
    outer->setObjectName(QStringLiteral("ChartComposerOuter"));
    outer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(10, 0, 24, 4);
    outerLayout->setSpacing(0);
    m_inputShell = new ChartComposerInputShell(outer);
    m_inputShell->setMinimumWidth(0);
    m_inputShell->layout()->setContentsMargins(10, 8, 10, 8);
    m_inputShell->layout()->setSpacing(8);
    m_composer = m_inputShell->editor();
    m_composer->setTabChangesFocus(false);
    m_composer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_composer->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Grows with its text up to eight lines, then scrolls.
    const int line = m_composer->fontMetrics().lineSpacing();
    m_composer->setMinimumHeight(36);
    m_composer->setMaximumHeight(line * 8 + 12);
    outerLayout->addWidget(m_inputShell);

    layout->addWidget(m_conversation, 1);
    layout->addWidget(outer, 0);
    connect(m_inputShell, &ChartComposerInputShell::pathsInsertedByDrop, this,
            [this] { focusComposer(); }, Qt::QueuedConnection);
}

void ChartSessionPane::insertFramePaths(const QStringList &paths)
{
    if (!m_composer || paths.isEmpty() || historyLoading || composerLocked)
        return;
    insertPathTokens(m_composer, paths);
    focusComposer();
    m_composer->ensureCursorVisible();
}

void ChartSessionPane::focusComposer()
{
    if (historyLoading || composerLocked || !m_composer)
        return;
    m_composer->setFocus(Qt::OtherFocusReason);
    if (QWidget *top = window())
        top->activateWindow();
}
