#pragma once

#include <QJsonArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <cstddef>

// The project items the AI assistant changed in its latest turn, as tool
// paths (trimmed, lower case), and the backup taken before that turn.
class AiChangeSet : public QObject
{
    Q_OBJECT
public:
    static AiChangeSet *instance();

    // Replaces the content from a chat session's messages and agent state;
    // always emits changed.
    void rebuildFromSessionData(const QJsonArray &messages, const QJsonObject &agentState);
    // The same from the chat session and its agent state ("changes"); without
    // a session the set is emptied, and changed is emitted once either way.
    // Any session type with messages(), so that this record stays below the session document.
    template <class Session>
    void rebuildFromSession(const Session *session, const QJsonObject &agentState)
    {
        if (session)
            rebuildFromSessionData(session->messages(), agentState);
        else
            rebuildFromSessionData(QJsonArray(), QJsonObject());
    }
    void rebuildFromSession(std::nullptr_t, const QJsonObject &) { rebuildFromSessionData(QJsonArray(), QJsonObject()); }
    // Empties the set; emits changed only when it held something.
    void clear();

    bool contains(const QString &path) const;
    // The path itself or a path below it was changed.
    bool hasChangeAt(const QString &path) const;
    QStringList changedPaths() const;
    QString turnBackupPath() const { return m_backupPath; }
    QStringList changedNetworks(const QString &path) const;
    // The path an item renamed in the turn had before it (where the turn's backup holds it); empty for others.
    QString renamedFrom(const QString &path) const;
    static int networkNumber(const QString &text);

signals:
    void changed();

private:
    AiChangeSet() = default;

    QSet<QString> m_changeKeys;
    QMap<QString, QStringList> m_networksByKey;
    QHash<QString, QString> m_renamedFrom;
    QString m_backupPath;
};
