#pragma once

#include <QObject>

#include <functional>
#include <QSet>
#include <QString>

class QWidget;

// Shows the build details over the About box when P and F6 are held
// together, or pressed within 1200 ms of each other.
class BuildDetailsKeyFilter : public QObject
{
    Q_OBJECT
public:
    BuildDetailsKeyFilter(QWidget *box, const QString &details);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // A clock of the test's own; milliseconds since the epoch otherwise.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    int shownCount() const { return m_shown; }

private:
    QSet<int> m_held;
    qint64 m_lastP = 0;
    qint64 m_lastF6 = 0;
    bool m_showing = false;
    int m_shown = 0;
    QWidget *m_box;
    QString m_details;
    std::function<qint64()> m_clock;
};
