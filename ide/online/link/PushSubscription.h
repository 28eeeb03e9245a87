#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

// One entry of a link's push subscription table, keyed by its 16-bit channel id.
struct PushSubscription
{
    QPointer<QObject> receiver;                          // thread the callbacks run in; may be null
    std::function<void(const QByteArray &)> dataCallback;
    std::function<void(bool)> lostCallback;
    bool receiverBound = false;                          // silent once its receiver is gone
};
