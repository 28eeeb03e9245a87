#pragma once

#include "IContextManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace AgentV2 {

class ILlmClient;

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

// What the model sees of the session each round: an optional "[History summary]"
// system message and the window of the current turn in wire form. The passes
// below work on copies of the messages; the stored session keeps everything
// and only gains the summary notes that compaction writes.
class ContextManager : public IContextManager
{
public:
    // ---- A round's messages ----
    void buildMessages(QJsonArray &out, const AgentSession &session, QString *coveredNote = nullptr) override;
    // Compresses the queued batch into a summary note; done hears whether a note was written or nothing was due.
    void updateRequirementHistory(AgentSession &session, const std::function<void(bool)> &done) override;
    void setRoundHint(const QString &hint) override { m_roundHint = hint.trimmed(); }
    void setTurnStartIndex(int index) override;
    // The flag is process-wide: rehydration reads it to send attachments compact.
    void setMainWiringStep(bool on) override;
    void setHasStepManifest(bool on) override { m_hasStepManifest = on; }
    void setHasPlanProgress(bool on) override { m_hasPlanProgress = on; }
    // Reasoning replay mode 0 (true) for models that need their reasoning back, else 2.
    bool configureForModel(const QString &endpoint, const QString &model) override;
    void configureCompression(ILlmClient *client, const QString &model, const QString &fallbackModel);

    int compactionBatchSize() const { return m_compactionBatchSize; }
    const QJsonArray &compactionBatch() const { return m_compactionBatch; }

    // The session's messages of the turn from start on, rehydrated, with the step positions, elided.
    static HistoryView buildHistoryView(const AgentSession &session, int start, bool elideCatalog, bool elideHmiCatalog);
    // "[role] content" lines, contents cut to 400 characters.
    static QString renderMessagesAsText(const QJsonArray &messages);
    // Characters of text contents and tool-call names and arguments; image parts count nothing.
    static int estimateWindowChars(const QJsonArray &messages);
    // The summary of a batch from the compaction model, else its plain lines.
    QString compressHistory(const QJsonArray &batch) const;
    static QString userRequestHistoryText(const QJsonObject &state);

    // ---- Stored messages in wire form ----
    static QJsonObject rehydrateMessage(const QJsonObject &stored);
    static QJsonObject rehydrateWithFramePaths(const QJsonObject &stored);
    static QJsonObject withoutReasoning(const QJsonObject &message);
    static QJsonValue stubInjectedContent(const QJsonValue &content);
    static QString stubInjectedText(const QString &text);
    // 0 keeps or adds reasoning, 1 (until the first configureForModel) blanks it, 2 removes it.
    static int reasoningReplayMode();

    // ---- Attachments of a user message ----
    // Null without attachments, a string without image parts, else text and image parts.
    static QJsonValue buildUserContent(const QString &text, const QJsonObject &extras, bool compact);
    static QString userContentText(const QString &text, const QJsonArray &files);
    static QString injectAttachedFile(const QJsonObject &entry, int &budget, bool compact);
    static QString injectAttachedFolders(const QJsonObject &extras, int &budget, bool compact);
    static QString imageDataUrl(const QJsonObject &entry, QString *notes = nullptr);
    static QString fileRef(const QString &file);
    static QString localPathFromRef(const QString &reference);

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

private:
    void refreshSummaryState(const AgentSession &session, HistoryView *view, HistoryWindow *window);
    int clampedStart(const AgentSession &session) const;
    QString planStepSummaries(const HistoryView &view, const AgentSession &session) const;

    int m_summaryCoveredCount = 0;
    QString m_historyNarrative;
    int m_compactionBase = 0;
    int m_compactionBatchSize = 0;
    QJsonArray m_compactionBatch;
    QString m_roundHint;
    int m_historyStartIndex = 0;
    bool m_hasStepManifest = false;
    bool m_hasPlanProgress = false;
    ILlmClient *m_compactionClient = nullptr;  // not owned
    QString m_compactionModel;
    QString m_compactionFallbackModel;
    // A batch whose compression gave nothing is not sent again in the same turn.
    int m_failedCompactionBase = -1;
};

} // namespace AgentV2
