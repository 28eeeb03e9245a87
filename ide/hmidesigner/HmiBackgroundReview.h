#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// A review of the project that runs off the window's thread and whose findings are handed back to it: the
// status line of a large screen gets its warnings a moment after an edit instead of holding the window while
// the whole project is checked. A reader that needs the findings now waits for them.
class HmiBackgroundReview : public QObject
{
    Q_OBJECT
public:
    // start begins a review and returns its future; it runs on the window's thread and copies what it reviews.
    explicit HmiBackgroundReview(std::function<QFuture<QStringList>()> start, QObject *parent = nullptr);

    // Asks for findings of the project as it is now. The review begins once the requests pause for a moment: on a
    // large project it runs about as long as the edit and its repaint together, and beside them it slows both. A
    // review running begins another once it ends.
    void request();
    bool pending() const { return m_running || m_again || m_settling.isActive(); }
    // The findings of the latest request, waited for on this thread; they are not handed on by findingsReady.
    QStringList waitForFindings();
    // Forgets the review asked for: findings made elsewhere are newer.
    void drop();

signals:
    void findingsReady(const QStringList &findings);

private:
    void begin();
    void ended();

    std::function<QFuture<QStringList>()> m_start;
    QFutureWatcher<QStringList> m_watcher;
    QTimer m_settling;
    bool m_running = false;
    bool m_again = false;
};
