#include "CoSimSharedMemory.h"

#include <firmware/OsLayer.h>

#include <QMutex>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>


#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct AreaEntry {
    const char *name;
    quint8 kind;
    quint8 base;
    quint8 readOnly;
    quint8 bits;
    quint32 count;
    quint32 elementSize;
    quint32 offset;
};

constexpr AreaEntry kAreas[CoSimSharedMemory::kAreaCount] = {
    {"S", 0, 10, 0, 1, 1024, 0, 0},       {"X", 0, 8, 1, 1, 1024, 0, 128},
    {"Y", 0, 8, 0, 1, 1024, 0, 256},      {"M", 0, 10, 0, 1, 8000, 0, 544},
    {"SM", 0, 10, 0, 1, 4032, 0, 1544},   {"T", 0, 10, 0, 1, 256, 0, 448},
    {"C", 0, 10, 0, 1, 256, 0, 512},      {"D", 1, 10, 0, 16, 8000, 2, 6144},
    {"SD", 1, 10, 0, 16, 2240, 2, 22144}, {"T", 1, 10, 0, 16, 512, 2, 3072},
    {"C", 1, 10, 0, 16, 512, 2, 5120},
};

QMutex g_keysLock;
QSet<QString> g_openKeys;

void put16(quint8 *p, quint16 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
}

void put32(quint8 *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(v >> (8 * i));
}

quint32 get32(const quint8 *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The reader in the other process synchronises on these two fields only.
std::atomic<quint32> &atomicAt(quint8 *view, int offset)
{
    static_assert(sizeof(std::atomic<quint32>) == 4 && std::atomic<quint32>::is_always_lock_free);
    return *reinterpret_cast<std::atomic<quint32> *>(view + offset);
}

QByteArray posixName(const QString &key)
{
    return '/' + key.toUtf8();
}

bool sameFile(int fd, const QByteArray &name)
{
    const int named = shm_open(name.constData(), O_RDONLY, 0);
    if (named < 0)
        return false;
    struct stat a {}, b {};
    const bool same = fstat(fd, &a) == 0 && fstat(named, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    ::close(named);
    return same;
}

// The creator of a section holds a lock on it for as long as it is open. A
// section of that name whose lock can be taken was left by a process that
// ended: it is removed, and made anew. One that another process holds, or is
// creating right now (not yet of full size), is left alone.
bool removeIfAbandoned(const QByteArray &name)
{
    const int fd = shm_open(name.constData(), O_RDWR, 0);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    struct stat st {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (fstat(fd, &st) == 0 && st.st_size == CoSimSharedMemory::kSectionSize && sameFile(fd, name))
            removed = shm_unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// A new section of that name, created by this call and locked; -1 when a
// section of that name exists that is not ours to take.
int createExclusive(const QByteArray &name)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = shm_open(name.constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd >= 0) {
            if (flock(fd, LOCK_EX) == 0 && ftruncate(fd, CoSimSharedMemory::kSectionSize) == 0)
                return fd;
            shm_unlink(name.constData());
            ::close(fd);
            return -1;
        }
        if (errno != EEXIST || !removeIfAbandoned(name))
            return -1;
    }
    return -1;
}

} // namespace

CoSimSharedMemory::~CoSimSharedMemory()
{
    close();
}

QString CoSimSharedMemory::keyFor(const QString &instanceName)
{
    QString name = instanceName;
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return QStringLiteral("quorvantis_plc_local_") + (name.isEmpty() ? QStringLiteral("plc") : name);
}

bool CoSimSharedMemory::open(const QString &instanceName, quint8 *memory)
{
    close();
    const QString key = keyFor(instanceName);
    {
        QMutexLocker lock(&g_keysLock);
        if (g_openKeys.contains(key))
            return false;
        g_openKeys.insert(key);
    }
    const QByteArray name = posixName(key);
    const int fd = createExclusive(name);
    void *view = MAP_FAILED;
    if (fd >= 0)
        view = mmap(nullptr, kSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        if (fd >= 0) {
            shm_unlink(name.constData());
            ::close(fd);
        }
        QMutexLocker lock(&g_keysLock);
        g_openKeys.remove(key);
        return false;
    }
    m_lock = fd;  // kept open: its lock tells other processes the section is held
    m_view = static_cast<quint8 *>(view);
    m_memory = memory;
    m_key = key;

    std::memset(m_view, 0, kSectionSize);
    std::memcpy(m_view, "ZPLC", 4);
    put16(m_view + 4, 1);
    put16(m_view + 6, 48);
    put32(m_view + 8, 1);
    put32(m_view + 16, quint32(osGetTickMs()) | 1u);
    put32(m_view + 20, kAreaCount);
    put32(m_view + 24, kAreaTableOffset);
    put32(m_view + 28, kImageOffset);
    put32(m_view + 32, kImageLength);
    put32(m_view + 36, kWriteSlotOffset);
    put32(m_view + 40, 10000);
    for (int i = 0; i < kAreaCount; ++i) {
        quint8 *e = m_view + kAreaTableOffset + 32 * i;
        std::memcpy(e, kAreas[i].name, std::strlen(kAreas[i].name));
        e[8] = kAreas[i].kind;
        e[9] = kAreas[i].base;
        e[10] = kAreas[i].readOnly;
        e[11] = kAreas[i].bits;
        put32(e + 12, kAreas[i].count);
        put32(e + 16, kAreas[i].elementSize);
        put32(e + 20, kAreas[i].offset);
    }
    publish();
    return true;
}

void CoSimSharedMemory::close()
{
    if (!m_view)
        return;
    munmap(m_view, kSectionSize);
    shm_unlink(posixName(m_key).constData());  // created by this object, so ours to remove
    ::close(m_lock);
    m_lock = -1;
    m_view = nullptr;
    m_memory = nullptr;
    QMutexLocker lock(&g_keysLock);
    g_openKeys.remove(m_key);
    m_key.clear();
}

// The layout fields of the section are written at open and read from our own
// constants: the reader's process can write the section, so what it holds is
// never used as an offset into the device memory.
void CoSimSharedMemory::publish()
{
    if (!m_view || !m_memory)
        return;
    std::atomic<quint32> &sequence = atomicAt(m_view, 12);
    const quint32 s = sequence.load();
    sequence.store(s + 1);
    std::memcpy(m_view + kImageOffset, m_memory, kImageLength);
    sequence.store(s + 2);
    put32(m_view + 44, quint32(osGetTickMs()));
}

void CoSimSharedMemory::consumeWrite()
{
    if (!m_view || !m_memory)
        return;
    quint8 *slot = m_view + kWriteSlotOffset;
    std::atomic<quint32> &state = atomicAt(slot, 0);
    if (state.load() != SlotPending)
        return;
    const quint16 index = quint16(slot[8] | slot[9] << 8);
    const qint16 bit = qint16(slot[10] | slot[11] << 8);
    const quint32 element = get32(slot + 12);
    const quint8 *value = slot + 24;
    quint32 result = SlotRefused;
    if (index < kAreaCount && !kAreas[index].readOnly && element < kAreas[index].count) {
        const AreaEntry &area = kAreas[index];
        if (area.kind == 0) {
            quint8 &byte = m_memory[area.offset + element / 8];
            const quint8 mask = quint8(1u << (element % 8));
            byte = value[0] ? quint8(byte | mask) : quint8(byte & ~mask);
            result = SlotDone;
        } else {
            quint8 *target = m_memory + area.offset + element * area.elementSize;
            if (bit < 0) {
                std::memcpy(target, value, area.elementSize);
                result = SlotDone;
            } else if (bit < area.bits) {
                quint16 word = quint16(target[0] | target[1] << 8);
                word = value[0] ? quint16(word | (1u << bit)) : quint16(word & ~(1u << bit));
                put16(target, word);
                result = SlotDone;
            }
        }
    }
    state.exchange(result);
}
