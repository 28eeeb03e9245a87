#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

class ChartSessionPane;
class QListWidget;
class QSplitter;
class QStackedWidget;

// The content of the AI chat window: the session list on the left and one
// session pane per row on the right. Sessions live for the window's lifetime;
// they are not yet stored with a user's account.
class ChartSessionChat : public QWidget
{
    Q_OBJECT
public:
    explicit ChartSessionChat(QWidget *parent = nullptr);

    // Returns the new row.
    int addSession(const QString &id, const QString &title);
    void switchToSession(int row);
    // The current row's pane, or the first one when no row is current.
    ChartSessionPane *currentPane();
    int sessionCount() const { return m_panes.size(); }
    QListWidget *sessionList() const { return m_list; }

    bool insertFramePathsToCurrentSession(const QStringList &paths);
    void setSkipCloseConfirm(bool skip) { m_skipCloseConfirm = skip; }
    bool skipCloseConfirm() const { return m_skipCloseConfirm; }

private:
    void newChat();

    QSplitter *m_splitter = nullptr;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVector<ChartSessionPane *> m_panes;
    bool m_skipCloseConfirm = false;
};
