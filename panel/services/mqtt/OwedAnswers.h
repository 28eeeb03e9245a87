#pragma once

#include <QByteArray>

#include <deque>
#include <vector>

namespace Hmi {

// A command's answer: when it was made (a steady clock's milliseconds) and its place among one client's answers.
struct CommandAnswer
{
    QByteArray payload;
    qint64 madeMs = 0;
    quint64 serial = 0;
};

// The answers a client owes, oldest first. They outlive a lost broker connection: an answer handed back unsent or
// unacknowledged takes its own place again. Only answers older than the age kept, or the oldest beyond the count
// kept, are dropped, and counted.
class OwedAnswers
{
public:
    OwedAnswers(size_t countKept, qint64 ageKeptMs);

    void add(const QByteArray &payload, qint64 nowMs);
    void restore(const std::vector<CommandAnswer> &returned);
    // How many fell out of the bounds.
    int dropStale(qint64 nowMs);

    bool empty() const { return m_answers.empty(); }
    size_t size() const { return m_answers.size(); }
    const CommandAnswer &front() const { return m_answers.front(); }
    void popFront() { m_answers.pop_front(); }
    std::vector<CommandAnswer> takeAll();

private:
    size_t m_countKept;
    qint64 m_ageKeptMs;
    quint64 m_nextSerial = 1;
    std::deque<CommandAnswer> m_answers;
};

} // namespace Hmi
