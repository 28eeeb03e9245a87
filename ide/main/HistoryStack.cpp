/*
 * Keeps a list of visits and a position in it. A push cuts off whatever lies ahead of the
 * position, and each push or move prunes entries that can no longer be shown, so the position is
 * corrected before it is used.
 */
#include "HistoryStack.h"

void HistoryStack::push(const HistoryEntry &entry, const Showable &showable)
{
    if (m_position >= 0 && m_position < m_entries.size() && m_entries.at(m_position) == entry) {
        prune(showable);
        return;
    }
    // With A, B, C at position 1, pushing D drops C and leaves A, B, D at position 2.
    while (m_position >= 0 && m_position < m_entries.size() - 1)
        m_entries.removeLast();
    m_entries.append(entry);
    m_position = m_entries.size() - 1;
    prune(showable);
}

void HistoryStack::prune(const Showable &showable)
{
    int position = m_position;
    for (int i = 0; i < m_entries.size();) {
        if (showable && !showable(m_entries.at(i))) {
            m_entries.removeAt(i);
            if (i < position)
                --position;
        } else {
            ++i;
        }
    }
    // Of a run of equal entries only the last stays.
    for (int i = 0; i + 1 < m_entries.size();) {
        if (m_entries.at(i) == m_entries.at(i + 1)) {
            m_entries.removeAt(i);
            if (i < position)
                --position;
        } else {
            ++i;
        }
    }
    // A position past the end stays, so Backward from a vanished last entry
    // shows the one before it.
    if (position >= 0 && position < m_entries.size())
        m_position = position;
}

const HistoryEntry *HistoryStack::backward(const Showable &showable)
{
    prune(showable);
    if (m_position <= 0 || m_entries.isEmpty())
        return nullptr;
    // If C has vanished from A, B, C at position 2, the position is still 2 and min(1, 1) selects
    // B.
    m_position = qMin(m_position - 1, m_entries.size() - 1);
    // The pointer leads into m_entries, so it holds only until the list next changes.
    return &m_entries.at(m_position);
}

const HistoryEntry *HistoryStack::forward(const Showable &showable)
{
    prune(showable);
    if (m_position >= m_entries.size() - 1)
        return nullptr;
    ++m_position;
    return &m_entries.at(m_position);
}

void HistoryStack::clear()
{
    m_entries.clear();
    m_position = -1;
}
