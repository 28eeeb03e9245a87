/*
 * Keeps a queue of answers sorted by serial, which add() hands out in rising order, so new answers
 * go to the back and returned ones are put back by binary search.
 */
#include "OwedAnswers.h"

#include <algorithm>
#include <iterator>

namespace Hmi {

OwedAnswers::OwedAnswers(size_t countKept, qint64 ageKeptMs) : m_countKept(countKept), m_ageKeptMs(ageKeptMs) {}

void OwedAnswers::add(const QByteArray &payload, qint64 nowMs)
{
    m_answers.push_back({payload, nowMs, m_nextSerial++});
}

void OwedAnswers::restore(const std::vector<CommandAnswer> &returned)
{
    const auto bySerial = [](const CommandAnswer &a, const CommandAnswer &b) { return a.serial < b.serial; };
    for (const CommandAnswer &answer : returned) {
        const auto at = std::lower_bound(m_answers.begin(), m_answers.end(), answer, bySerial);
        // An answer whose serial is already queued is skipped, so restoring it twice does not
        // double it.
        if (at == m_answers.end() || at->serial != answer.serial)
            m_answers.insert(at, answer);
    }
}

int OwedAnswers::dropStale(qint64 nowMs)
{
    int dropped = 0;
    // With a count kept of 2, three answers lose the first; one exactly as old as the age kept
    // stays.
    while (!m_answers.empty() && (m_answers.size() > m_countKept || nowMs - m_answers.front().madeMs > m_ageKeptMs)) {
        m_answers.pop_front();
        ++dropped;
    }
    return dropped;
}

std::vector<CommandAnswer> OwedAnswers::takeAll()
{
    std::vector<CommandAnswer> answers(std::make_move_iterator(m_answers.begin()),
                                       std::make_move_iterator(m_answers.end()));
    m_answers.clear();
    return answers;
}

} // namespace Hmi
