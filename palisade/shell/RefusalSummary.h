#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace Hmi {

// Refusals that repeat, told without a flood: the first of a key is reported at once, those
// that follow within the interval are counted and reported as one, with their number, when
// it ends. A key that keeps on is reported once per interval at most.
class RefusalSummary : public QObject
{
public:
    // more: how many followed the first (0 for the first itself), in seconds (rounded up).
    using Report = std::function<void(int more, int seconds)>;

    static constexpr int kDefaultIntervalMs = 60 * 1000;
    // Keys counted at once at most: a flood of ever new keys is told one by one past it instead
    // of growing the table.
    static constexpr int kMaxKeys = 4096;

    explicit RefusalSummary(QObject *parent = nullptr);
    void setIntervalMs(int ms) { m_intervalMs = qMax(1, ms); }

    // One refusal of key: reported now when it is the first in its interval, else counted,
    // report then being the one that tells the count.
    void note(const QString &key, const Report &report);
    // Reports the counts of the intervals ended, or with all of every key (before a stop).
    void flush(bool all);

    // The text of a report that tells a count.
    static QString withCount(const QString &text, int more, int seconds);

private:
    struct Pending
    {
        qint64 since = 0;
        int more = 0;
        Report last;
    };
    QHash<QString, Pending> m_pending;
    QTimer m_timer{this};
    QElapsedTimer m_clock;
    int m_intervalMs = kDefaultIntervalMs;
};

} // namespace Hmi
