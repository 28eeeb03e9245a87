#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class AgentSession;
class ProjectMag;
class QObject;
class ToolExecutor;
class ToolTable;

// What the tools of one chat session share: the executor and its tool table,
// the open project, the paths the current turn changed, the content kinds
// whose editing guidance was already given, the discovery topics closed this
// session and the turn's scratch data (its attachment lists). Closed topics
// and content kinds are never cleared while the executor lives.
class ToolContext
{
public:
    // The owner is where the open project is looked for.
    explicit ToolContext(QObject *owner);

    QObject *owner() const { return m_owner; }

    ToolTable *toolTable = nullptr;
    ToolExecutor *executor = nullptr;
    QSet<QString> closedTopics;
    // The current turn's metadata from the chat ("attached_folders", "attached_files", "user_plain" ...);
    // the attachment tools add the files they bring in during the turn.
    QJsonObject scratch;
    // Every user message replaces the previous turn's metadata.
    void setTurnMetadata(const QJsonObject &metadata) { scratch = metadata; }
    // The chat session the tools serve, with its copy of the agent state
    // ("user_requests"); the turn backups are found through them.
    AgentSession *agentSession = nullptr;
    QJsonObject agentState;

    // Each path normalised; the turn counts as changed even for an empty path.
    void noteWritten(const QString &path);
    void noteCreated(const QString &path);
    void noteDeleted(const QString &path);
    void noteRenamed(const QString &oldPath, const QString &newPath);
    // The paths a write result's data names ("written_paths", "created_paths",
    // "created"), else the path itself.
    void noteWriteResult(const QJsonObject &data, const QString &path, bool written);
    void resetTurnChanges();
    // The turn's backup while a worker still writes it: every tool call waits for it first. The wait
    // answers an empty text when the backup is whole, else why it failed; the answer is kept for the turn.
    using BackupWait = std::function<QString()>;
    void setTurnBackupWait(BackupWait wait);
    QString waitForTurnBackup();
    bool turnChanged() const { return m_turnChanged; }
    QStringList writtenPathList() const;
    const QSet<QString> &writtenPaths() const { return m_written; }
    const QSet<QString> &createdPaths() const { return m_created; }
    const QSet<QString> &deletedPaths() const { return m_deleted; }

    void rememberContentKind(const QString &kind);
    bool hasContentKind(const QString &kind) const;

    // The user's yes to a confirmation question: a fresh one-time token that
    // the asking side hands to the model; one consume spends it, and only the
    // token last granted is accepted.
    QString grantConfirmation();
    bool consumeConfirmation(const QString &token);

    void closeDiscoveryTopic(const QString &topic);
    bool isClosedTopic(const QString &text) const;
    bool touchesClosedTopic(const QString &text) const;

    // A project of the context's own wins over the one found from the owner.
    void setProjectMag(ProjectMag *project) { m_project = project; }
    ProjectMag *ownProjectMag() const { return m_project; }

    // How the IDE finds the open project above an owner (its main window);
    // installed once at start, absent in programs without a main window.
    using ProjectFinder = std::function<ProjectMag *(const QObject *owner)>;
    static void setProjectFinder(ProjectFinder finder);
    static ProjectMag *findProject(const QObject *owner);

private:
    void note(QSet<QString> &set, const QString &path);

    QObject *m_owner;
    ProjectMag *m_project = nullptr;
    bool m_turnChanged = false;
    QString m_confirmationToken;
    QStringList m_contentKinds;
    QSet<QString> m_written;
    QSet<QString> m_created;
    QSet<QString> m_deleted;
    BackupWait m_backupWait;
    QString m_backupFailure;
};
