#pragma once

#include "UiEvent.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Hmi {

struct QueuedUiEvent
{
    UiEvent event;  // its channel is the queue key
    qint64 queuedMs = 0;
};

// The operator events of every channel waiting for their dispatcher: releases,
// jogs and popup closings first, clicks and slides debounced, at most 32 a
// channel with the oldest droppable input thrown out to make room.
class UiEventQueue
{
public:
    static constexpr int kDebounceMs = 50;
    static constexpr int kDepthLimit = 32;

    static QString keyOf(const UiEvent &event);
    // False when the event had to be thrown away; debounced tells that it was
    // taken as a repeat (success, nothing queued). now <= 0 means the clock.
    bool push(const UiEvent &event, qint64 nowMs, bool *debounced = nullptr);
    bool takeNext(const QString &key, QueuedUiEvent *out);
    int depth(const QString &key) const;
    int totalDepth() const;
    QStringList keys() const;
    quint32 dropped() const { return m_dropped; }

private:
    QHash<QString, QList<QueuedUiEvent>> m_priority;
    QHash<QString, QList<QueuedUiEvent>> m_normal;
    QHash<QString, qint64> m_lastAccepted;
    quint32 m_dropped = 0;
};

} // namespace Hmi
