/*
 * Pumps the event loop until a pane's history has loaded, and writes a finished turn straight into
 * the session with no model involved, the project backup taken before the user message that
 * carries its record.
 */
#pragma once

// A chat pane's history loaded, and a turn of it whose project archive exists, as the send leaves them.

#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/ChartTurnBackup.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QUuid>

inline bool waitForHistory(const ChartSessionPane &pane)
{
    QElapsedTimer clock;
    clock.start();
    // Events are handled here so that loading can go on while the caller waits; after 10 seconds
    // the loop gives up and the result is false.
    while (pane.historyLoading && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return !pane.historyLoading;
}

// The archive's path; empty when none was written.
inline QString storeRevertableTurn(ChartSessionPane &pane, const QString &sessionsFolder)
{
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject extras = ChartSessionBackup::backupProjectForTurn(pane.agentChart()->toolExecutor(), pane.agentChart(),
                                                                  pane.session(), sessionsFolder, pane.sessionId(),
                                                                  backupId, nullptr);
    // Added to the backup's own fields, which the last line still needs to find the path.
    extras.insert(QStringLiteral("user_plain"), QStringLiteral("Rename Block1"));
    pane.session()->appendUserMessage(QStringLiteral("Rename Block1"), extras);
    pane.session()->appendAssistantText(QStringLiteral("Block1 is now Counter1."));
    pane.rebuildTranscript();
    // With four nodes the index is 3: only the last goes, and the second rebuild runs without it.
    pane.dropNodesFrom(pane.messageNodes().size() - 1);
    pane.rebuildTranscript();
    return ChartSessionBackup::projectBackupPath(extras);
}
