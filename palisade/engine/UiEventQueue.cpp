/*
 * Keeps two first-in-first-out lists a channel, one for urgent events and one for the rest; push
 * files into them and takeNext empties the urgent one first. Push swallows quick repeats, then
 * throws out old inputs of the normal list before it refuses a newcomer. A list leaves its hash
 * with its last entry, so one that is found holds at least one event.
 */
#include "UiEventQueue.h"

#include <hmi-schema/script/ScriptValue.h>

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace Hmi {

namespace {

bool isPriority(const UiEvent &event)
{
    return (event.type == UiMomentary && !toBool(event.value)) || event.type == UiJog || event.type == UiPopupClose;
}

bool isDroppable(const QueuedUiEvent &queued)
{
    const int type = queued.event.type;
    return type == UiClick || type == UiSlide || type == UiNudge || type == UiEnter;
}

} // namespace

QString UiEventQueue::keyOf(const UiEvent &event)
{
    return event.channel.isEmpty() ? QStringLiteral("-") : event.channel;
}

bool UiEventQueue::push(const UiEvent &event, qint64 nowMs, bool *debounced)
{
    if (nowMs <= 0)
        nowMs = QDateTime::currentMSecsSinceEpoch();
    if (debounced)
        *debounced = false;
    const QString key = keyOf(event);
    if (event.type == UiClick || event.type == UiSlide) {
        const QString d = QStringLiteral("%1|%2|%3|%4").arg(key).arg(int(event.type)).arg(event.screenId, event.elementId);
        const auto last = m_lastAccepted.constFind(d);
        // A repeat does not move the stored time: of clicks at 1000, 1040 and 1060 ms the second
        // is swallowed and the third taken, 60 ms after the first.
        if (last != m_lastAccepted.constEnd() && nowMs - *last < kDebounceMs) {
            if (debounced)
                *debounced = true;
            return true;
        }
        m_lastAccepted.insert(d, nowMs);
    }
    QueuedUiEvent entry{event, nowMs};
    entry.event.channel = key;
    // The depth counts both lists, and urgent events may have taken it past the limit, so one
    // removal may not do: from 33, two go and leave 31.
    while (depth(key) >= kDepthLimit) {
        auto normal = m_normal.find(key);
        if (normal == m_normal.end())
            break;
        const auto victim = std::find_if(normal->begin(), normal->end(), isDroppable);
        if (victim == normal->end())
            break;
        normal->erase(victim);
        ++m_dropped;
        if (normal->isEmpty())
            m_normal.erase(normal);
    }
    const bool priority = isPriority(event);
    // Still full, with nothing droppable left: an urgent event goes in over the limit, another one
    // is refused and counted.
    if (depth(key) >= kDepthLimit && !priority) {
        ++m_dropped;
        return false;
    }
    (priority ? m_priority : m_normal)[key].append(entry);
    return true;
}

bool UiEventQueue::takeNext(const QString &key, QueuedUiEvent *out)
{
    for (QHash<QString, QList<QueuedUiEvent>> *lists : {&m_priority, &m_normal}) {
        const auto it = lists->find(key);
        if (it == lists->end())
            continue;
        *out = it->takeFirst();
        if (it->isEmpty())
            lists->erase(it);
        return true;
    }
    return false;
}

int UiEventQueue::depth(const QString &key) const
{
    return m_priority.value(key).size() + m_normal.value(key).size();
}

int UiEventQueue::totalDepth() const
{
    int total = 0;
    for (const auto &list : m_priority)
        total += list.size();
    for (const auto &list : m_normal)
        total += list.size();
    return total;
}

QStringList UiEventQueue::keys() const
{
    QSet<QString> keys;
    for (auto it = m_priority.cbegin(); it != m_priority.cend(); ++it)
        keys.insert(it.key());
    for (auto it = m_normal.cbegin(); it != m_normal.cend(); ++it)
        keys.insert(it.key());
    return keys.values();
}

} // namespace Hmi
