/*
 * Wraps a ChartSessionChat in a dialog and decides what closing it means: a busy pane asks first,
 * and a confirmed close shuts the agent log down. The helpers open the window with the cursor in
 * its composer and find the chat content inside a given widget.
 */
#include "AiChatDialog.h"

#include "ChartSessionChat.h"
#include "ChartSessionPane.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/log/AiAgentLog.h>

#include <QCloseEvent>
#include <QMessageBox>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

AiChatDialog::AiChatDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("chat"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/iconsAi.png")));
    resize(920, 780);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new ChartSessionChat(this);
    layout->addWidget(m_content);
}

void AiChatDialog::closeEvent(QCloseEvent *event)
{
    // The skip holds for one close: it is reset here, so the next close asks again.
    if (m_content->skipCloseConfirm()) {
        m_content->setSkipCloseConfirm(false);
    } else if (m_content->busyPane()) {
        QMessageBox::StandardButton answer;
        {
            // The guard covers just the message box's event loop and ends with this block, before
            // the answer is acted on.
            ChartNestedLoopScope nested;
            answer = QMessageBox::question(
                this, tr("chat"),
                tr("Are you sure you want to close the AI window?\nThe task will continue running in the background."),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        }
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Logged before shutdown(), while the log is still open.
    AiAgentLog::lifecycle(QStringLiteral("ai_window_close"), QStringLiteral("log_file=%1").arg(AiAgentLog::debugLogPath()));
    AiAgentLog::shutdown();
    // Hiding only: the panes and their running turns stay alive.
    QDialog::closeEvent(event);
}

AiChatDialog *createAiChatWindow(QWidget *parent)
{
    auto *window = new AiChatDialog(parent);
    window->show();
    QPointer<AiChatDialog> guard(window);
    // Runs once the event loop is back, when the window has been shown. A pane still loading its
    // history does not get the focus.
    QTimer::singleShot(0, window, [guard] {
        if (!guard)
            return;
        ChartSessionPane *pane = guard->content()->currentPane();
        if (pane && !pane->historyLoading)
            pane->focusComposer();
    });
    return window;
}

ChartSessionChat *findSessionChat(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *chat = qobject_cast<ChartSessionChat *>(window))
        return chat;
    return window->findChild<ChartSessionChat *>(QStringLiteral("ChartSessionRoot"));
}
