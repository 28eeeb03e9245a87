/*
 * Exchanges bit ranges of PLC memory and sync beats between simulated instances over loopback UDP,
 * in messages carrying an AES-CMAC tag. The PLC side calls capturePublished() and applyReceived(),
 * which copy between device memory and buffers under m_dataMutex. A worker thread takes queued
 * datagrams, checks and stores them, then sends what is due and handles timeouts. A process-wide
 * registry maps comm ports to runtimes: psDeliverDatagram() uses it to find the receiver,
 * sendMessage() to find the peers. psApplyConfig() stops the worker before it replaces the
 * configuration, because the worker reads much of it without a lock.
 */
#include "PsRuntime.h"

#include <firmware/MessageStore.h>
#include <vm/core/PlcInstanceContext.h>

#include <cryptopp/aes.h>
#include <cryptopp/cmac.h>

#include <QtDebug>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace {

// Written low byte first, so a message begins with the bytes 0x53 0x50, which psDeliverDatagram()
// tests directly.
constexpr quint16 kMagic = 0x5053;
// Serves two limits in PsSequenceWindow::accept(): the largest forward step within an epoch, and
// the bound below which the first sequence of a new epoch must lie.
constexpr quint32 kWindow = 64;
constexpr size_t kRetiredEpochs = 16;
// Datagrams that arrive while this many are waiting are dropped, so a stalled worker can't make
// the queue grow without bound.
constexpr size_t kQueueLimit = 1024;
constexpr quint32 kMemoryBits = quint32(Device::kInstanceMemorySize) * 8;

// The runtime pointer is not owned. It stays usable because stop() removes the entry under
// g_registryMutex before the runtime goes on to shut down.
struct RegistryEntry {
    quint16 port;
    quint8 station;
    PsRuntime *runtime;
};

std::mutex g_registryMutex;
std::vector<RegistryEntry> g_registry;

// Gives start() its epochs. The generator is shared by the instances of the process, hence the
// mutex; after eight zeros in a row it settles for 1, so the result is never zero.
quint32 randomNonZero()
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < 8; ++i) {
        if (const quint32 v = generator())
            return v;
    }
    return 1;
}

void putLe16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

void putLe32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// Reads size bytes from the highest offset down, so the byte at the lowest offset ends up lowest:
// 53 50 gives 0x5053. The quint8 cast keeps bytes from 0x80 up from being sign-extended.
quint32 le(const QByteArray &b, int at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// Compares through the signed difference so that it survives the wrap of the 32-bit clock: now = 5
// and when = 0xFFFFFFF0 differ by 21, so the time has been reached. The two times must lie less
// than 2^31 ms, about 24 days, apart.
bool later(quint32 now, quint32 when)
{
    return qint32(now - when) >= 0;
}

// 32-bit FNV-1a over the payload; sendDue() compares it with the previous value to detect a
// change.
quint32 fnv1a(const quint8 *data, int n)
{
    quint32 h = 2166136261u;
    for (int i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

void logFailure(const char *format, int value) Q_ATTRIBUTE_FORMAT_PRINTF(1, 0);
void logFailure(const char *format, int value)
{
    qCritical(format, value);
    diagnosisLog(format, value);
}

// Device memory of the calling thread, bit i of the area = bit i % 8 of byte i / 8.
void psReadBits(quint32 bitAddress, int bits, quint8 *out)
{
    const int bytes = (bits + 7) / 8;
    // Clearing first gives zeros for a range outside the memory, and lets the bit loop below set
    // only the ones.
    std::memset(out, 0, size_t(bytes));
    if (bitAddress + quint32(bits) > kMemoryBits)
        return;
    const quint8 *memory = plcBitMemory();
    // Whole bytes on a byte boundary can be copied at once. Anything else goes bit by bit: address
    // 13 is bit 5 of byte 1 and lands in bit 0 of the output.
    if (bitAddress % 8 == 0 && bits % 8 == 0) {
        std::memcpy(out, memory + bitAddress / 8, size_t(bytes));
        return;
    }
    for (int i = 0; i < bits; ++i) {
        const quint32 a = bitAddress + quint32(i);
        if ((memory[a / 8] >> (a % 8)) & 1)
            out[i / 8] |= quint8(1u << (i % 8));
    }
}

void psWriteBits(quint32 bitAddress, int bits, const quint8 *in)
{
    // A range that runs past the end is dropped whole, not cut to fit.
    if (bitAddress + quint32(bits) > kMemoryBits)
        return;
    quint8 *memory = plcBitMemory();
    if (bitAddress % 8 == 0 && bits % 8 == 0) {
        std::memcpy(memory + bitAddress / 8, in, size_t(bits / 8));
        return;
    }
    // Touches only the addressed bits, so neighbours in a shared byte keep their values: 3 bits at
    // address 13 change bits 5 to 7 of byte 1.
    for (int i = 0; i < bits; ++i) {
        const quint32 a = bitAddress + quint32(i);
        if ((in[i / 8] >> (i % 8)) & 1)
            memory[a / 8] |= quint8(1u << (a % 8));
        else
            memory[a / 8] &= quint8(~(1u << (a % 8)));
    }
}

} // namespace

void psCmac(const quint8 key[16], const quint8 *data, int length, quint8 mac[16])
{
    CryptoPP::CMAC<CryptoPP::AES> cmac(key, 16);
    cmac.Update(data, size_t(length));
    cmac.Final(mac);
}

// The tag on the wire is the first 8 bytes of the 16-byte CMAC. Sender and receiver both come
// through here, so they cut it the same way.
void psCmacTag(const quint8 key[16], const quint8 *data, int length, quint8 tag[8])
{
    quint8 mac[16];
    psCmac(key, data, length, mac);
    std::memcpy(tag, mac, 8);
}

// Builds header, payload and tag in that order, and returns an empty array when the payload is too
// long. The tag is computed last because it covers the complete header, including the length at
// offset 16, and the payload.
QByteArray psBuildMessage(const quint8 key[16], quint8 type, quint8 station, quint16 topic, quint32 epoch,
                          quint32 sequence, const QByteArray &payload)
{
    if (payload.size() > PsWire::kMaxPayload)
        return {};
    QByteArray m(PsWire::kHeader, '\0');
    putLe16(m, 0, kMagic);
    m[2] = 1;
    m[3] = char(station);
    putLe16(m, 4, topic);
    putLe32(m, 6, epoch);
    putLe32(m, 10, sequence);
    // The type takes the low four bits of this field; onDatagram() masks it the same way.
    putLe16(m, 14, type & 0x0F);
    putLe16(m, 16, quint16(payload.size()));
    m += payload;
    quint8 tag[8];
    psCmacTag(key, reinterpret_cast<const quint8 *>(m.constData()), m.size(), tag);
    m.append(reinterpret_cast<const char *>(tag), 8);
    return m;
}

// Monotonic milliseconds cut to 32 bits, which wrap after about 49.7 days. Compare such values by
// their difference, as later() does, never directly.
quint32 psSteadyMs()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Decides whether sequence q of epoch s is new for this window and, if so, records it with its
// arrival time. The epoch state in sender can serve several windows of one station, while sequence
// and time belong to this window. A rejected message leaves the window unchanged.
bool PsSequenceWindow::accept(PsStationEpochs &sender, quint32 s, quint32 q, quint32 resetMs, quint32 now,
                              bool *restarted)
{
    if (restarted)
        *restarted = false;
    // Adopts epoch and sequence as a new starting point and reports this through restarted, which
    // a normal step forward leaves false.
    auto take = [&] {
        epoch = s;
        sequence = q;
        lastMs = now;
        valid = true;
        if (restarted)
            *restarted = true;
        return true;
    };
    // An epoch the sender has left never comes back, and a new one must start
    // its sequence afresh: a recorded message of an earlier run resets nothing.
    if (std::find(sender.retired.begin(), sender.retired.end(), s) != sender.retired.end())
        return false;
    // With kWindow at 64 a changed epoch is taken up only with a sequence from 0 to 63. The old
    // epoch then goes on the retired list, which drops its oldest entry beyond 16.
    if (sender.known && s != sender.epoch) {
        if (q >= kWindow)
            return false;
        sender.retired.push_back(sender.epoch);
        if (sender.retired.size() > kRetiredEpochs)
            sender.retired.pop_front();
        sender.epoch = s;
        return take();
    }
    sender.known = true;
    sender.epoch = s;
    // Reached by the first message of this window, and also when another window of the same sender
    // has already moved the shared state to the new epoch.
    if (!valid || epoch != s)
        return take();
    // Unsigned subtraction carries the step across the wrap: from 0xFFFFFFFF to 0 is 1. A repeat
    // gives 0, and an older sequence gives a huge value.
    const quint32 step = q - sequence;
    // A resetMs of 0 turns this path off, and the step limit below then holds however long the
    // silence was.
    if (resetMs != 0 && qint32(now - lastMs) > qint32(resetMs)) {
        // After the reset time any newer sequence of the epoch restarts the window.
        if (step == 0 || step >= 0x80000000u)
            return false;
        return take();
    }
    // After sequence 100 this accepts 101 to 164. It refuses 100 as a repeat, 99 because the step
    // becomes 0xFFFFFFFF, and 165 as too far ahead. Skipped sequences can't be delivered later.
    if (step < 1 || step > kWindow)
        return false;
    sequence = q;
    lastMs = now;
    return true;
}

int PsRuntime::psApplyConfig(const PsConfigRecord &record)
{
    // Joins the worker first, since it walks the configuration and both vectors without holding
    // m_dataMutex throughout.
    stop();
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_config = record;
        if (m_config.port == 0)
            m_config.port = 55100;
        if (m_config.pcp > 6)
            m_config.pcp = 6;
        // Sized to the configured counts, so that index i means the same entry in the
        // configuration and in the runtime state.
        m_publications.assign(m_config.publicationCount, Publication());
        m_subscriptions.assign(m_config.subscriptionCount, Subscription());
        m_anyPending = false;
    }
    return m_config.enabled ? start() : 0;
}

// Returns 0 when running, also if it was running already, and -1 on failure. It resets the
// sequence and sync state before the worker exists, so these writes need no lock.
int PsRuntime::start()
{
    if (m_running.load())
        return 0;
    if (!m_config.enabled || m_config.station < 1 || m_config.station > 16 || !m_config.ownKeyValid)
        return -1;
    ModuleScope scope(m_binding);
    if (m_commPort == 0) {
        qCritical("PS: instance comm port unknown, peer pub/sub not started\n");
        diagnosisLog("PS: instance comm port unknown, peer pub/sub not started\n");
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        for (const RegistryEntry &e : g_registry) {
            // An entry with the same port is this instance's own slot, which gets replaced below;
            // only a different port with the same station number is a conflict.
            if (e.port != m_commPort && e.station == m_config.station) {
                logFailure("PS: station %u already used by another instance\n", m_config.station);
                return -1;
            }
        }
    }
    // A fresh epoch tells receivers that the sequences start again from zero. Data and sync count
    // separately and so have an epoch each.
    m_dataEpoch = randomNonZero();
    m_syncEpoch = randomNonZero();
    m_publications.assign(m_config.publicationCount, Publication());
    for (Subscription &s : m_subscriptions)
        s.window = PsSequenceWindow();
    m_dataEpochs.clear();
    m_syncEpochs = PsStationEpochs();
    m_syncWindow = PsSequenceWindow();
    m_beat = 0;
    m_syncScheduled = false;
    m_syncSequence = 0;
    m_freeRunning = false;
    m_syncActive = false;

    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        logFailure("PS: socket() failed, WSA=%d\n", errno);
        return -1;
    }
    // sin_port stays 0, so the system picks a free port. The socket is used only for sending;
    // incoming datagrams come in through queueDatagram().
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        logFailure("PS: bind 127.0.0.1 failed, WSA=%d\n", errno);
        ::close(m_socket);
        m_socket = -1;
        return -1;
    }
    (void)::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    // Must be set before the thread starts, because worker() leaves its loop as soon as it reads
    // false.
    m_running = true;
    m_worker = std::thread([this] { worker(); });
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto it = std::find_if(g_registry.begin(), g_registry.end(),
                               [this](const RegistryEntry &e) { return e.port == m_commPort; });
        if (it != g_registry.end())
            *it = RegistryEntry{m_commPort, m_config.station, this};
        else
            g_registry.push_back(RegistryEntry{m_commPort, m_config.station, this});
    }
    qInfo("PS started: st=%u port=%u pub=%u sub=%u sync=%u\n", m_config.station, m_commPort,
          m_config.publicationCount, m_config.subscriptionCount, m_config.syncEnabled);
    return 0;
}

// Order matters: leave the registry so that no new datagrams are delivered, end and join the
// worker, and only then close the socket it sends on. It can be called on a runtime that never
// started.
void PsRuntime::stop()
{
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.erase(std::remove_if(g_registry.begin(), g_registry.end(),
                                        [this](const RegistryEntry &e) { return e.runtime == this; }),
                         g_registry.end());
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Changed under the queue mutex so that the worker can't miss it between testing its
        // condition and going to sleep.
        m_running = false;
    }
    m_queueReady.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
}

// Moves received or substitute data into device memory. It must run on the thread of the PLC
// instance, since psWriteBits() works on the memory of the calling thread.
void PsRuntime::applyReceived()
{
    // Spares the lock in the usual case where nothing has arrived since the last call.
    if (!m_anyPending.load())
        return;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    for (int i = 0; i < int(m_subscriptions.size()); ++i) {
        Subscription &s = m_subscriptions[size_t(i)];
        if (!s.pending)
            continue;
        const PsSubscription &c = m_config.subscriptions[i];
        // A short payload writes only what it holds: with 20 bits configured and 2 bytes received,
        // 16 bits change and the last 4 keep their values.
        psWriteBits(c.address, qMin<int>(c.bits, s.length * 8), s.data.data());
        s.pending = false;
    }
    m_anyPending = false;
}

// Takes a snapshot on the PLC thread, which the worker sends later. An entry without address or
// length is skipped; sendDue() sends it with an empty payload.
void PsRuntime::capturePublished()
{
    if (!m_running.load())
        return;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    for (int i = 0; i < int(m_publications.size()); ++i) {
        const PsPublication &c = m_config.publications[i];
        if (!c.address || !c.bits)
            continue;
        psReadBits(c.address, qMin<int>(c.bits, PsWire::kMaxPayload * 8), m_publications[size_t(i)].data.data());
        m_publications[size_t(i)].dataValid = true;
    }
}

// Holds back publications that carry data until capturePublished() has taken a new snapshot; their
// buffers are kept.
void PsRuntime::clearPublished()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    for (Publication &p : m_publications)
        p.dataValid = false;
}

void PsRuntime::queueDatagram(const QByteArray &datagram)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_running.load() || m_queue.size() >= kQueueLimit)
            return;
        m_queue.push_back(datagram);
    }
    m_queueReady.notify_one();
}

void PsRuntime::worker()
{
    while (m_running.load()) {
        std::deque<QByteArray> batch;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            // The 1 ms limit keeps sending and timeout checks going when no datagram arrives. An
            // early wake-up comes from a new datagram or from stop().
            m_queueReady.wait_for(lock, std::chrono::milliseconds(1),
                                  [this] { return !m_queue.empty() || !m_running.load(); });
            // Swapping empties the queue in one step, so the batch is handled without the lock and
            // producers aren't held up.
            batch.swap(m_queue);
        }
        if (!m_running.load())
            break;
        for (const QByteArray &datagram : batch) {
            if (datagram.size() <= PsWire::kMaxMessage)
                onDatagram(datagram);
        }
        const quint32 now = psSteadyMs();
        // Runs after the batch, so a sync message received in this pass can release publications
        // in the same pass.
        sendDue(now);
        checkTimeouts(now);
    }
}

// Sends one message to the other registered ports, at most 16. Returns -1 if it could not be built
// or any send failed, and 0 otherwise, also when there are no peers.
int PsRuntime::sendMessage(quint8 type, quint16 topic, quint32 epoch, quint32 sequence, const QByteArray &payload)
{
    if (payload.size() > PsWire::kMaxPayload || !m_config.ownKeyValid || m_socket < 0)
        return -1;
    const QByteArray message = psBuildMessage(m_config.ownKey, type, m_config.station,
                                              type == PsWire::kSync ? 0 : topic, epoch, sequence, payload);
    // Ports are copied so that the registry lock isn't held during the socket calls.
    std::vector<quint16> ports;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        for (const RegistryEntry &e : g_registry) {
            if (e.port != m_commPort && ports.size() < 16)
                ports.push_back(e.port);
        }
    }
    int result = 0;
    for (quint16 port : ports) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        const ssize_t n = ::sendto(m_socket, message.constData(), size_t(message.size()), 0,
                                   reinterpret_cast<sockaddr *>(&to), sizeof to);
        if (n != message.size())
            result = -1;
    }
    ++m_sent;
    return result;
}

// Makes the publications due on every syncBeat-th sync: with 3, the third and sixth sync release
// them, and 0 counts as 1. The master calls it after sending a sync, a follower after accepting
// one.
void PsRuntime::countBeat(quint32 now)
{
    if (++m_beat < (m_config.syncBeat ? m_config.syncBeat : 1))
        return;
    m_beat = 0;
    for (Publication &p : m_publications) {
        p.nextSend = now;
        p.scheduled = true;
    }
}

void PsRuntime::sendDue(quint32 now)
{
    const bool master = m_config.syncEnabled && m_config.syncMaster == m_config.station;
    if (master) {
        if (!m_syncScheduled) {
            m_nextSync = now;
            m_syncScheduled = true;
        }
        if (later(now, m_nextSync)) {
            // Counted from now and not from the missed time, so a delay doesn't cause a burst of
            // sync messages afterwards.
            m_nextSync = now + (m_config.syncPeriod ? m_config.syncPeriod : 5);
            if (sendMessage(PsWire::kSync, 0, m_syncEpoch, m_syncSequence++, {}) == 0) {
                m_syncActive = true;
                countBeat(now);
            }
        }
    }
    // Under sync, a publication waits for countBeat() and goes out once per release. A follower
    // therefore sends nothing before its first sync, unless it has fallen back to free running.
    const bool syncDriven = m_config.syncEnabled && !m_freeRunning;
    for (int i = 0; i < int(m_publications.size()); ++i) {
        Publication &p = m_publications[size_t(i)];
        const PsPublication &c = m_config.publications[i];
        if (syncDriven) {
            if (!p.scheduled || !later(now, p.nextSend))
                continue;
            p.scheduled = false;
        } else {
            if (!p.scheduled) {
                p.nextSend = now;
                p.scheduled = true;
            }
            if (!later(now, p.nextSend))
                continue;
            p.nextSend = now + (c.period ? c.period : 10);
        }
        QByteArray payload;
        if (c.address && c.bits) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            // The turn is already used up here, so without a snapshot the publication waits for
            // its next beat or period.
            if (!p.dataValid)
                continue;
            payload = QByteArray(reinterpret_cast<const char *>(p.data.data()),
                                 qMin((c.bits + 7) / 8, PsWire::kMaxPayload));
        }
        if (c.oc && !payload.isEmpty()) {
            const quint32 hash = fnv1a(reinterpret_cast<const quint8 *>(payload.constData()), payload.size());
            // An unchanged payload is skipped before the sequence is advanced, so receivers see no
            // gap. Their timeouts go on running meanwhile.
            if (p.hashValid && p.hash == hash)
                continue;
            p.hash = hash;
            p.hashValid = true;
        }
        (void)sendMessage(PsWire::kData, c.topic, m_dataEpoch, p.sequence++, payload);
    }
}

const quint8 *PsRuntime::verifyKey(quint8 station) const
{
    for (int i = 0; i < m_config.verifyKeyCount; ++i) {
        if (m_config.verifyKeys[i].station == station)
            return m_config.verifyKeys[i].key;
    }
    return nullptr;
}

bool PsRuntime::tagMatches(const QByteArray &datagram, int payloadLength, quint8 station) const
{
    const quint8 *key = verifyKey(station);
    if (!key)
        return false;
    quint8 tag[8];
    psCmacTag(key, reinterpret_cast<const quint8 *>(datagram.constData()), PsWire::kHeader + payloadLength, tag);
    return std::memcmp(tag, datagram.constData() + PsWire::kHeader + payloadLength, 8) == 0;
}

// Checks format, origin and tag before the sequence window, so a datagram with a wrong tag can't
// move the window or count as a sign of life. What fails a check is dropped silently.
void PsRuntime::onDatagram(const QByteArray &datagram)
{
    const int length = datagram.size();
    if (length < PsWire::kHeader + PsWire::kTag || le(datagram, 0, 2) != kMagic || datagram[2] != 1)
        return;
    const int n = int(le(datagram, 16, 2));
    // The announced payload must fit in what arrived, or the tag and the copy would read past the
    // end. Extra bytes after the tag are ignored.
    if (n > PsWire::kMaxPayload || length < n + PsWire::kHeader + PsWire::kTag)
        return;
    const quint8 sender = quint8(datagram[3]);
    if (sender == m_config.station)
        return;
    const quint16 topic = quint16(le(datagram, 4, 2));
    const quint32 epoch = le(datagram, 6, 4);
    const quint32 sequence = le(datagram, 10, 4);
    const int type = int(le(datagram, 14, 2) & 0x0F);
    const quint32 now = psSteadyMs();
    if (type == PsWire::kData) {
        int index = -1;
        for (int i = 0; i < m_config.subscriptionCount; ++i) {
            // No break, so the last subscription wins if a topic is configured twice.
            if (m_config.subscriptions[i].topic == topic)
                index = i;
        }
        if (index < 0 || index >= int(m_subscriptions.size()) || !tagMatches(datagram, n, sender))
            return;
        const PsSubscription &c = m_config.subscriptions[index];
        // A publisher of 0 accepts the topic from any station that has a verify key.
        if (c.publisher && c.publisher != sender)
            return;
        Subscription &s = m_subscriptions[size_t(index)];
        if (!s.window.accept(m_dataEpochs[sender], epoch, sequence, m_config.srt, now))
            return;
        if (c.address && c.bits) {
            // Only the buffer is filled here, on the worker thread; applyReceived() writes it to
            // device memory. A newer message before that call replaces the older one.
            std::lock_guard<std::mutex> lock(m_dataMutex);
            std::memcpy(s.data.data(), datagram.constData() + PsWire::kHeader, size_t(n));
            s.length = quint16(n);
            s.pending = true;
            m_anyPending = true;
        }
        s.alive = true;
        // Rearms the timeout action for the next silence.
        s.timedOut = false;
        s.everAccepted = true;
    } else if (type == PsWire::kSync) {
        if (!m_config.syncEnabled || sender != m_config.syncMaster || !tagMatches(datagram, n, sender))
            return;
        bool restarted = false;
        if (!m_syncWindow.accept(m_syncEpochs, epoch, sequence, m_config.srt, now, &restarted))
            return;
        // Starts the beat count afresh, so that this sync counts as the first beat.
        if (restarted)
            m_beat = 0;
        m_freeRunning = false;
        m_syncActive = true;
        countBeat(now);
    }
}

// Puts replacement data through the same pending path as received data. With ot 0 the memory keeps
// its last values, with 2 it gets the substitute, of which at most 16 bytes are used, and any
// other value gives zeros.
void PsRuntime::applyTimeoutAction(int index)
{
    const PsSubscription &c = m_config.subscriptions[index];
    if (!c.address || !c.bits || c.ot == 0)
        return;
    Subscription &s = m_subscriptions[size_t(index)];
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const int bytes = qMin((c.bits + 7) / 8, PsWire::kMaxPayload);
    std::fill(s.data.begin(), s.data.end(), 0);
    if (c.ot == 2)
        std::memcpy(s.data.data(), c.substitute, size_t(qMin(bytes, 16)));
    s.length = quint16(bytes);
    s.pending = true;
    m_anyPending = true;
}

void PsRuntime::checkTimeouts(quint32 now)
{
    for (int i = 0; i < int(m_subscriptions.size()); ++i) {
        Subscription &s = m_subscriptions[size_t(i)];
        const quint32 timeout = m_config.subscriptions[i].timeout ? m_config.subscriptions[i].timeout : 500;
        if (s.everAccepted) {
            // With a timeout of 500 and the last message at 1000, the subscription is still alive
            // at 1500 and times out at 1501.
            if (qint32(now - s.window.lastMs) <= qint32(timeout))
                continue;
            s.alive = false;
        } else {
            // A subscription that has never received anything gets its timeout action on the first
            // pass after the start.
            s.alive = false;
        }
        // Applies the action once per silence, so a value the program writes there later isn't
        // overwritten on each pass.
        if (!s.timedOut) {
            applyTimeoutAction(i);
            s.timedOut = true;
        }
    }
    const bool follower = m_config.syncEnabled && m_config.syncMaster != m_config.station;
    if (follower && m_syncActive && m_syncWindow.valid) {
        const quint32 timeout = m_config.syncTimeout ? m_config.syncTimeout : 100;
        if (qint32(now - m_syncWindow.lastMs) > qint32(timeout)) {
            m_beat = 0;
            // Ends the supervision until the next accepted sync, so the loss is handled once.
            m_syncActive = false;
            // Only the window is cleared. m_syncEpochs stays, so epochs already retired are still
            // refused when the sync returns.
            m_syncWindow = PsSequenceWindow();
            if (m_config.syncFb) {
                // From here sendDue() uses the publications' own periods, starting at once, until
                // onDatagram() accepts a sync again. Without syncFb they stay silent until then.
                m_freeRunning = true;
                for (Publication &p : m_publications) {
                    p.nextSend = now;
                    p.scheduled = true;
                }
            }
        }
    }
}

// Returns true if the bytes look like a message of this protocol, even when no runtime has the
// port or its queue is full. The tag is checked later, on the worker.
bool psDeliverDatagram(quint16 port, const quint8 *bytes, int length)
{
    if (!bytes || length <= 17 || bytes[0] != 0x53 || bytes[1] != 0x50 || bytes[2] != 1)
        return false;
    // Held while queueing, so that stop() can't take the runtime out of the registry in between.
    // The queue mutex is taken inside this one; taking them in the opposite order elsewhere could
    // deadlock.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (const RegistryEntry &e : g_registry) {
        if (e.port == port) {
            e.runtime->queueDatagram(QByteArray(reinterpret_cast<const char *>(bytes), length));
            break;
        }
    }
    return true;
}
