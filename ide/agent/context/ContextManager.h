#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace AgentV2 {

// A turn's messages in wire form with the positions where plan steps began
// and where the current step's sub-steps ended; built per round.
struct HistoryView
{
    QJsonArray messages;
    QVector<int> stepStarts;
    QVector<int> subStepBoundaries;
    int count = 0;
    int lastStepStart = -1;
};

struct HistoryWindow
{
    QJsonArray messages;
    QString subStepsNote;  // "[Sub-steps done]" and the summaries; empty when none is done
};

// What the model sees of the session each round. The passes below work on the
// copies of the messages that a round sends; the stored session keeps everything.
class ContextManager
{
public:
    // ---- Superseded tool results ----
    static void elideCatalogResults(QJsonArray &messages);
    static void elideHmiCatalogResults(QJsonArray &messages);
    static void elideMutationResults(QJsonArray &messages);
    static void elideCommandSnapshots(QJsonArray &messages);
    // Whole or large Reads that a later Read or a successful write superseded: call and result removed.
    static void elideSupersededReads(QJsonArray &messages);
    static QStringList writeCallIdsWithBody(const QJsonObject &assistantMessage);
    static void dropToolRounds(QJsonArray &messages, const QSet<QString> &callIds);

    static bool isFileWriteTool(const QString &name);
    static bool isSnapshotAction(const QString &action);
    // "action:part..." of a Command call; empty for the actions that take no part.
    static QString commandSnapshotKey(const QJsonObject &arguments);
    static bool isCommentOnlyResult(const QString &content);
    static bool resultCarriesBody(const QString &content);
    static bool resultLintClean(const QString &content);
    static bool writeResultMatchesPath(const QString &content, const QString &path);
    static int resultContentBytes(const QString &content);

    // ---- The window a round sends ----
    // The current plan step, or the uncovered tail, never after the latest user message.
    static HistoryWindow selectWindow(const HistoryView &view, int coveredCount, const QStringList &subStepSummaries);
    // The messages of the step from its last finished sub-step on, the latest 16 tool rounds in full.
    static QJsonArray currentStepWindow(const HistoryView &view, int stepStart, const QStringList &subStepSummaries,
                                        QString *subStepsNote);
    // Back to the assistant message of a tool result; an orphaned result is skipped.
    static int alignToToolCall(const QJsonArray &messages, int position);
    static void trimEarlierToolRounds(QJsonArray &messages, int limit);
    static void dropRepeatedUserMessages(QJsonArray &messages);

    // ---- Summary notes: "[[HISTORY_SUMMARY]]{"covered_count":N,"summary":"..."}" ----
    static QString summaryNoteText(int coveredCount, const QString &summary);
    static bool parseSummaryNote(const QString &content, int *coveredCount = nullptr, QString *summary = nullptr);
    // A summary or guard-log system message, not part of the conversation proper.
    static bool isInjectedNote(const QJsonObject &message);

    // ---- Written bodies of earlier write rounds ----
    static void elideWrittenBodies(QJsonArray &messages);
    static bool isLastWriteRoundOpen(const QJsonArray &messages, int assistantIndex);
    static QString slimWriteResult(const QString &resultText);
    static bool hasBodyKeys(const QJsonObject &arguments);
    static bool stripBodyKeys(QJsonObject &arguments);
    static bool hasNonEmptyContent(const QJsonObject &result);
};

} // namespace AgentV2
