#pragma once

#include "ChartSessionListing.h"

#include <QFutureWatcher>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class ChartAccountArea;
class ChartSessionPane;
class ChartUserRegistry;
class QLabel;
class QListWidget;
class QSplitter;
class QStackedWidget;

// The content of the AI chat window: the signed-in user's sessions on the
// left, newest first, and one session pane per row on the right, created
// when its row is first shown. The sessions are those of the user's
// sessions folder that belong to the open project's folder, moved or renamed
// (ProjectChatIdentity), or to no folder yet; switching the user reloads them.
// The list is read on a worker: until it is shown there is no row, unless
// "+ New chat" made one, and what is meant for the current chat waits for it.
class ChartSessionChat : public QWidget
{
    Q_OBJECT
public:
    explicit ChartSessionChat(QWidget *parent = nullptr);
    ~ChartSessionChat() override;

    ChartUserRegistry *userRegistry() const { return m_registry; }
    // Reads the list again on a worker; sessionsListed() once it is shown.
    void reloadSessions();
    bool isListing() const { return !m_listed; }
    // Returns the new row.
    int addSession(const QString &id, const QString &title);
    void ensurePane(int row);
    void switchToSession(int row);
    void deleteSession(int row);
    // The × of a row asks first: the chat's turn backups, its revert points, go with it. True for Yes.
    bool confirmDeleteSession(int row);
    void updateSessionTitle(int row, const QString &title);
    // The current row's pane, or the first one when no row is current; null while the list is read and no row was
    // made meanwhile.
    ChartSessionPane *currentPane();
    // Null while the row still has its placeholder page.
    ChartSessionPane *paneAt(int row) const { return row >= 0 && row < m_panes.size() ? m_panes.at(row) : nullptr; }
    QString sessionIdAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : QString(); }
    int sessionCount() const { return m_ids.size(); }
    QListWidget *sessionList() const { return m_list; }
    // The user's profile area with the account menu, at the top of the session column.
    ChartAccountArea *accountArea() const { return m_accountArea; }
    QStackedWidget *paneStack() const { return m_stack; }
    // The first created pane whose agent runs a turn.
    ChartSessionPane *busyPane() const;

    // Into the current chat's composer, once there is one.
    bool insertFramePathsToCurrentSession(const QStringList &paths);
    bool prefillCurrentSession(const QString &text, const QJsonObject &extras);
    void setSkipCloseConfirm(bool skip) { m_skipCloseConfirm = skip; }
    bool skipCloseConfirm() const { return m_skipCloseConfirm; }

signals:
    void sessionsListed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The list read, the rows shown; a chat begun meanwhile stays first and current.
    void showListedSessions();
    void withCurrentPane(const std::function<void(ChartSessionPane *)> &act);
    ChartSessionPane *createPane(int row);
    // The open project's folder as backups record it; empty without a project.
    QString openProjectFolder() const;
    void newChat();
    void appendSessionItem(const QString &title);
    void relayoutSessionItems();
    void clearSessions();
    void selectQuietly(int row);
    // The disk space of the listed chats under the list, and how to free it; each row's own in its tooltip. Counted
    // on a worker, told when counted.
    void showSessionStorage();
    void tellSessionStorage();
    QString rowToolTip(int row, const QString &title) const;

    ChartUserRegistry *m_registry = nullptr;
    QSplitter *m_splitter = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_storageNote = nullptr;
    QHash<QString, qint64> m_sessionBytes;
    QFutureWatcher<QHash<QString, qint64>> m_storageCount;
    QFutureWatcher<ChartSessionListing> m_listing;
    bool m_listed = false;
    QVector<std::function<void(ChartSessionPane *)>> m_forCurrentPane; // asked for before there was one
    bool m_storageAgain = false; // asked again while a count ran
    QStackedWidget *m_stack = nullptr;
    QVector<ChartSessionPane *> m_panes;
    QStringList m_ids;
    QStringList m_titles;
    bool m_skipCloseConfirm = false;
    ChartAccountArea *m_accountArea = nullptr;
};
