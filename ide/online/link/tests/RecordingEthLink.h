#pragma once

#include <online/link/PLCEthConnect.h>

#include <QList>

// An Ethernet link to 127.0.0.1 that records the pauses it takes between
// attempts and may shorten its heartbeat.
class RecordingEthLink : public PLCEthConnect
{
public:
    explicit RecordingEthLink(quint16 port) : PLCEthConnect(QStringLiteral("127.0.0.1"), port) {}

    QList<int> pauses;
    QList<int> retryPauses() const
    {
        QList<int> out;
        for (int ms : pauses) {
            if (ms == PLCConnect::RetryPauseMs)
                out << ms;
        }
        return out;
    }
    using PLCConnect::setHeartbeatInterval;

protected:
    void pause(int ms) override
    {
        pauses << ms;
        PLCEthConnect::pause(ms);
    }
};
