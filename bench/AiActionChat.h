#pragma once

#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartSessionChat.h>
#include <main/MainWindow.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

// The window's AI action pressed; the current chat of the chat window it opened, once the window's list of chats,
// read on a worker, is shown (bounded). Null when there is none.
inline ChartSessionPane *chatOfTheAiAction(MainWindow &window)
{
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionAITool"));
    if (!action)
        return nullptr;
    action->trigger();
    ChartSessionChat *chat = findSessionChat(window.findChild<AiChatDialog *>());
    QElapsedTimer bound;
    bound.start();
    while (chat && chat->isListing() && bound.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return chat && !chat->isListing() ? chat->currentPane() : nullptr;
}
