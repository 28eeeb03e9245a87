#pragma once

// Peer publish and subscribe between the simulated PLCs of one process: each
// PLC publishes areas of its device memory under topics and subscribes to the
// topics of other stations over UDP on 127.0.0.1, every message tagged with an
// AES-128 CMAC of the sender's key.

#include <firmware/PeerExchangeConfig.h>
#include <shell/ModuleBinding.h>

#include <QHash>
#include <QVector>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace PsWire {
constexpr int kHeader = 18;
constexpr int kTag = 8;
constexpr int kMaxPayload = 256;
constexpr int kMaxMessage = kHeader + kMaxPayload + kTag;
constexpr quint8 kData = 1;
constexpr quint8 kSync = 2;
} // namespace PsWire

// The first 8 bytes of AES-CMAC under a 128-bit key.
void psCmacTag(const quint8 key[16], const quint8 *data, int length, quint8 tag[8]);
// The full 16-byte AES-CMAC.
void psCmac(const quint8 key[16], const quint8 *data, int length, quint8 mac[16]);
// A tagged message of the wire format; empty when the payload is too long.
QByteArray psBuildMessage(const quint8 key[16], quint8 type, quint8 station, quint16 topic, quint32 epoch,
                          quint32 sequence, const QByteArray &payload);
quint32 psSteadyMs();

// What a receiver knows of one sender's epochs: the current one and those it
// left behind, which never come back.
struct PsStationEpochs {
    bool known = false;
    quint32 epoch = 0;
    std::deque<quint32> retired;
};

struct PsSequenceWindow {
    quint32 epoch = 0;
    quint32 sequence = 0;
    quint32 lastMs = 0;
    bool valid = false;

    // Whether (epoch, sequence) is new; `restarted` tells a fresh window.
    bool accept(PsStationEpochs &sender, quint32 epoch, quint32 sequence, quint32 resetMs, quint32 now,
                bool *restarted = nullptr);
};

class PsRuntime : public PeerExchangeRuntime
{
public:
    explicit PsRuntime(const ModuleBinding &binding) : m_binding(binding) {}
    ~PsRuntime() override { stop(); }

    int psApplyConfig(const PsConfigRecord &record) override;
    void psStop() override { stop(); }

    void setCommPort(quint16 port) { m_commPort = port; }
    int start();
    void stop();
    bool running() const { return m_running.load(); }

    // Firmware side, on the instance thread around each step.
    void applyReceived();
    void capturePublished();
    void clearPublished();

    // A datagram received on this instance's data port, queued for the worker.
    void queueDatagram(const QByteArray &datagram);
    // One received message; the worker calls it (tests may too).
    void onDatagram(const QByteArray &datagram);
    void sendDue(quint32 now);
    void checkTimeouts(quint32 now);

    quint32 dataEpoch() const { return m_dataEpoch; }
    int sentMessages() const { return m_sent.load(); }
    const PsConfigRecord &config() const { return m_config; }

private:
    struct Publication {
        quint32 sequence = 0;
        quint32 nextSend = 0;
        bool scheduled = false;
        quint32 hash = 0;
        bool hashValid = false;
        std::array<quint8, PsWire::kMaxPayload> data{};
        bool dataValid = false;
    };
    struct Subscription {
        PsSequenceWindow window;
        bool alive = false;
        bool timedOut = false;
        bool everAccepted = false;
        std::array<quint8, PsWire::kMaxPayload> data{};
        quint16 length = 0;
        bool pending = false;
    };

    void worker();
    int sendMessage(quint8 type, quint16 topic, quint32 epoch, quint32 sequence, const QByteArray &payload);
    void countBeat(quint32 now);
    void applyTimeoutAction(int index);
    const quint8 *verifyKey(quint8 station) const;
    bool tagMatches(const QByteArray &datagram, int payloadLength, quint8 station) const;

    ModuleBinding m_binding;
    PsConfigRecord m_config;
    quint16 m_commPort = 0;
    std::atomic<bool> m_running{false};
    std::thread m_worker;
    int m_socket = -1;
    quint32 m_dataEpoch = 0;
    quint32 m_syncEpoch = 0;
    std::vector<Publication> m_publications;
    std::vector<Subscription> m_subscriptions;
    QHash<quint8, PsStationEpochs> m_dataEpochs;
    PsStationEpochs m_syncEpochs;
    PsSequenceWindow m_syncWindow;
    quint32 m_nextSync = 0;
    bool m_syncScheduled = false;
    quint32 m_syncSequence = 0;
    quint16 m_beat = 0;
    bool m_freeRunning = false;
    bool m_syncActive = false;
    std::atomic<bool> m_anyPending{false};
    std::mutex m_dataMutex;
    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::deque<QByteArray> m_queue;
    std::atomic<int> m_sent{0};
};

// Called by the link port manager for every datagram on an instance's data
// port: true when it is a peer message (then it is queued for that port's
// runtime), false for a PLC link datagram.
bool psDeliverDatagram(quint16 port, const quint8 *bytes, int length);
