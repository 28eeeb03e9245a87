#pragma once

#include "ToolCall.h"
#include "TurnInput.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <utility>

namespace AgentV2 {

// One agent conversation as the model sees it: the chat-completions messages,
// the trace of executed tool calls, the reports carried from turn to turn, the
// plan-step and sub-step boundaries inside the messages and the busy flag.
// It does no I/O and logs nothing; the runtime copies it to and from the
// chat session document. GUI thread only.
class AgentSession : public QObject
{
    Q_OBJECT
public:
    explicit AgentSession(QObject *parent = nullptr);

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    const QJsonArray &messages() const { return m_messages; }
    const QJsonArray &toolTrace() const { return m_toolTrace; }
    // For the context manager's folding and the runtime's restore.
    QJsonArray &messagesRef() { return m_messages; }
    QJsonArray &toolTraceRef() { return m_toolTrace; }
    QJsonObject stateObject() const { return m_stateObject; }
    void setStateObject(const QJsonObject &state) { m_stateObject = state; }
    QJsonObject diagnosisReport() const { return m_diagnosisReport; }
    void setDiagnosisReport(const QJsonObject &report) { m_diagnosisReport = report; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    void appendUser(const TurnInput &input);
    void appendAssistant(const QString &content, const QString &reasoning);
    void appendAssistantToolCalls(const QString &content, const QJsonArray &toolCalls, const QString &reasoning);
    void appendSystem(const QString &content);
    void appendTool(const QString &toolCallId, const QString &content);
    // Replaces the content of the latest tool message of that id, else appends
    // one; true when a message was replaced.
    bool setToolResult(const QString &toolCallId, const QString &content);
    // The indices of the messages setToolResult replaced since the last call, oldest first.
    QList<int> takeReplacedToolResults() { return std::exchange(m_replacedToolResults, {}); }
    void appendToolTrace(const ToolCall &call, const QString &result, bool ok);
    // Into the latest user message that already carries attachments, else the latest user message.
    void attachToLatestUserMessage(const QJsonArray &entries);

    QList<int> planStepStarts() const { return m_planStepStarts; }
    QStringList planStepNotes() const { return m_planStepNotes; }
    QList<int> subStepStarts() const { return m_subStepStarts; }
    QStringList subStepNotes() const { return m_subStepNotes; }
    // The note closes the step that began last.
    void beginPlanStep(int messageIndex, const QString &note);
    void beginSubStep(int messageIndex, const QString &note);
    void clearStepMarks();

signals:
    void busyChanged(bool busy);

private:
    QString m_id;
    int m_mode = AgentMode;
    QJsonArray m_messages;
    QJsonArray m_toolTrace;
    QJsonObject m_stateObject;
    QJsonObject m_diagnosisReport;
    QList<int> m_replacedToolResults;
    QList<int> m_planStepStarts;
    QStringList m_planStepNotes;  // one fewer than the starts while a step runs
    QList<int> m_subStepStarts;
    QStringList m_subStepNotes;
    bool m_busy = false;
};

} // namespace AgentV2
