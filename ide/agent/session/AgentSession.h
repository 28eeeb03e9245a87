#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "SessionFileWriter.h"

// The document of one chat conversation: identity, title, model, the chat
// messages in chat-completions form with the numbering of user turns and
// their project backups, a tool trace kept in memory, and the agent's
// latest reports. It saves itself as one session file, a reduced
// transcript; with auto-save the changes of one pass of the event loop are
// written together, off the GUI thread. GUI thread only.
class AgentSession : public QObject
{
    Q_OBJECT
public:
    explicit AgentSession(QObject *parent = nullptr);
    ~AgentSession() override;  // writes what auto-save still holds

    void setId(const QString &id) { m_id = id.trimmed(); }
    void setTitle(const QString &title) { m_title = title.trimmed(); }
    // The folder of the project the chat belongs to ("/" separators, no trailing one); empty while unclaimed.
    void setProjectFolder(const QString &folder) { m_projectFolder = folder.trimmed(); }
    // The identity of that project's folder (ProjectChatIdentity), which a moved folder keeps and a copy does not.
    void setProjectId(const QString &id) { m_projectId = id.trimmed(); }
    void setStorageFile(const QString &path);
    void setAutoSave(bool on) { m_autoSave = on; }
    void setModel(const QString &model);
    void setSystemPrompt(const QString &prompt) { m_systemPrompt = prompt; }
    void setBusy(bool busy);
    void setShowToolTrace(bool on) { m_showToolTrace = on; }
    void setLatestOutcomeReport(const QJsonObject &report);
    void setLatestDiagnosisReport(const QJsonObject &report);

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString projectFolder() const { return m_projectFolder; }
    QString projectId() const { return m_projectId; }
    QString storageFile() const { return m_storageFile; }
    bool autoSave() const { return m_autoSave; }
    QString model() const { return m_model; }
    QString systemPrompt() const { return m_systemPrompt; }
    const QJsonArray &messages() const { return m_messages; }
    const QJsonArray &toolTrace() const { return m_toolTrace; }
    QJsonObject latestOutcomeReport() const { return m_latestOutcomeReport; }
    QJsonObject latestDiagnosisReport() const { return m_latestDiagnosisReport; }
    bool isBusy() const { return m_busy; }
    bool showToolTrace() const { return m_showToolTrace; }
    int nextUserTurn() const { return m_nextUserTurn; }

    void appendUserMessage(const QString &content, const QJsonObject &extras);
    void appendAssistantMessage(const QString &content, const QJsonArray &toolCalls, const QString &reasoning);
    void appendAssistantText(const QString &content);
    void appendToolMessage(const QString &toolCallId, const QString &content);
    void appendToolTrace(const QString &toolCallId, const QString &name, const QString &arguments, const QString &result);
    bool mergeIntoLastUserMessage(const QJsonObject &fields);
    // Sets one key of a stored message (a null value removes it); false for an index out of range.
    bool setMessageField(int index, const QString &key, const QJsonValue &value);
    // Keeps the first count messages; the number removed.
    int truncateMessages(int count);

    int lastUserMessageIndex() const;
    QJsonObject lastUserMessage() const;
    int lastUserTurn() const;
    QString lastUserBackupId() const;
    bool isLastUserBackup(const QString &backupId) const;
    int indexOfUserTurn(int turn) const;
    QString latestExistingProjectBackupPath() const;

    static bool isUserMessage(const QJsonObject &message);
    // "user_turn" as a number; -1 when absent or of another type.
    static int userTurnOf(const QJsonObject &message);

    // The project folder of a session file's content: "project_fold" of its "session" object, or, in files
    // written before sessions named it, that of the newest project backup of its user messages.
    static QString projectFolderOf(const QJsonObject &root);
    // "project_id" of its "session" object; empty in files written before sessions named it.
    static QString projectIdOf(const QJsonObject &root);

    // Writes the file whole, taking in its journal.
    bool save(QString *error = nullptr) const;
    // Reads the file and replays its journal; what the last load left out of the journal is told by journalNotes.
    bool load(QString *error = nullptr);
    QStringList journalNotes() const { return m_journalNotes; }
    bool fromJson(const QJsonObject &root, QString *error = nullptr);
    QJsonObject toJson() const;

    // With auto-save on, the file is written once this pass of the event loop ends, off the GUI thread:
    // autoSaved or autoSaveFailed tells how it went.
    void requestAutoSave();
    // Returns once the file holds every change auto-save was asked for.
    void waitForAutoSave();

signals:
    void busyChanged(bool busy);
    // An automatic save failed: the change is only in memory.
    void autoSaveFailed(const QString &path, const QString &error);
    void autoSaved();

private:
    // What the session file holds: copies, so the file can be made on another thread.
    struct FileContent
    {
        QString id;
        QString title;
        QString model;
        bool showToolTrace = true;
        QString projectFolder;
        QString projectId;
        QJsonArray messages;
        QJsonObject latestOutcomeReport;
        QJsonObject latestDiagnosisReport;
    };
    FileContent fileContent() const;
    static QJsonObject toJson(const FileContent &content);
    void startAutoSave();
    void renumberUserTurns();

    mutable QHash<int, int> m_userTurnIndex;  // a user turn -> the index of its first message
    mutable bool m_userTurnIndexValid = false;
    mutable SessionFileWriter m_writer;
    QStringList m_journalNotes;
    bool m_autoSaveQueued = false;

    int m_nextUserTurn = 1;
    QString m_id;
    QString m_title;
    QString m_projectFolder;
    QString m_projectId;
    QString m_storageFile;
    bool m_autoSave = false;
    QString m_model = QStringLiteral("kestrel-code");
    QString m_systemPrompt;
    QJsonArray m_messages;
    QJsonArray m_toolTrace;
    QJsonObject m_latestOutcomeReport;
    QJsonObject m_latestDiagnosisReport;
    bool m_busy = false;
    bool m_showToolTrace = true;
};
