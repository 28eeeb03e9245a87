#include "CoSimSharedMemory.h"

#include <firmware/OsLayer.h>

#include <QDir>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cosim::kAreas;

QMutex g_keysLock;
QSet<QString> g_openKeys;

QByteArray posixName(const QString &key)
{
    return QByteArray::fromStdString(cosim::posixName(key.toStdString()));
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

// Sections are named by their instance's port, so one left by a simulator
// that was killed is rarely met again under its own name: the first open of a
// process removes every section of ours that nobody holds any more.
void sweepAbandonedSections()
{
    static std::once_flag swept;
    std::call_once(swept, [] {
        const QStringList names = QDir(QStringLiteral("/dev/shm"))
                                      .entryList({QLatin1String(cosim::kSectionKeyPrefix) + QLatin1Char('*')},
                                                 QDir::Files | QDir::System | QDir::Hidden);
        for (const QString &name : names)
            removeIfAbandoned(posixName(name));
    });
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

QString CoSimSharedMemory::keyFor(const QString &instanceName, quint16 dataPort)
{
    return QString::fromStdString(cosim::sectionKey(instanceName.toUtf8().toStdString(), dataPort));
}

bool CoSimSharedMemory::open(const QString &instanceName, quint16 dataPort, quint8 *memory)
{
    close();
    const QString key = keyFor(instanceName, dataPort);
    {
        QMutexLocker lock(&g_keysLock);
        if (g_openKeys.contains(key))
            return false;
        g_openKeys.insert(key);
    }
    sweepAbandonedSections();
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

    using namespace cosim;
    std::memset(m_view, 0, kSectionSize);
    std::memcpy(m_view + kMagicField, kMagic, sizeof kMagic);
    put16(m_view + kVersionField, kLayoutVersion);
    put16(m_view + kHeaderLengthField, kHeaderLength);
    put32(m_view + kConstantField, kHeaderConstant);
    put32(m_view + kCreationField, quint32(osGetTickMs()) | 1u);
    put32(m_view + kAreaCountField, kAreaCount);
    put32(m_view + kAreaTableField, kAreaTableOffset);
    put32(m_view + kImageOffsetField, kImageOffset);
    put32(m_view + kImageLengthField, kImageLength);
    put32(m_view + kWriteSlotField, kWriteSlotOffset);
    put32(m_view + kConstant2Field, kHeaderConstant2);
    for (int i = 0; i < kAreaCount; ++i) {
        quint8 *e = m_view + kAreaTableOffset + kAreaEntrySize * i;
        std::memcpy(e + kAreaNameField, kAreas[i].name, std::strlen(kAreas[i].name));
        e[kAreaKindField] = kAreas[i].kind;
        e[kAreaBaseField] = kAreas[i].base;
        e[kAreaReadOnlyField] = kAreas[i].readOnly;
        e[kAreaBitsField] = kAreas[i].bits;
        put32(e + kAreaCountFieldInEntry, kAreas[i].count);
        put32(e + kAreaElementSizeField, kAreas[i].elementSize);
        put32(e + kAreaOffsetField, kAreas[i].offset);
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
    std::atomic<quint32> &sequence = cosim::atomicAt(m_view, cosim::kSequenceField);
    const quint32 s = sequence.load();
    sequence.store(s + 1);
    std::memcpy(m_view + kImageOffset, m_memory, kImageLength);
    sequence.store(s + 2);
    cosim::put32(m_view + cosim::kLastPublishField, quint32(osGetTickMs()));
}

void CoSimSharedMemory::consumeWrite()
{
    if (!m_view || !m_memory)
        return;
    quint8 *slot = m_view + kWriteSlotOffset;
    std::atomic<quint32> &state = cosim::atomicAt(slot, cosim::kSlotStateField);
    if (state.load() != SlotPending)
        return;
    const quint16 index = cosim::get16(slot + cosim::kSlotAreaField);
    const qint16 bit = qint16(cosim::get16(slot + cosim::kSlotBitField));
    const quint32 element = cosim::get32(slot + cosim::kSlotElementField);
    const int words = qMax<int>(1, cosim::get16(slot + cosim::kSlotWordsField));
    const quint16 flags = cosim::get16(slot + cosim::kSlotFlagsField);
    const quint8 *value = slot + cosim::kSlotValueField;
    quint32 result = SlotRefused;
    const bool wordWrite = index < kAreaCount && kAreas[index].kind == cosim::WordArea && bit < 0;
    if (!wordWrite)
        m_run.clear();  // a run that another request breaks is dropped
    if (index < kAreaCount && !kAreas[index].readOnly && element < kAreas[index].count) {
        const cosim::Area &area = kAreas[index];
        if (area.kind == cosim::BitArea) {
            quint8 &byte = m_memory[area.offset + element / 8];
            const quint8 mask = quint8(1u << (element % 8));
            byte = value[0] ? quint8(byte | mask) : quint8(byte & ~mask);
            result = SlotDone;
        } else if (bit < 0) {
            result = takeWordWrite(index, element, words, flags, value) ? SlotDone : SlotRefused;
        } else if (bit < area.bits) {
            quint8 *target = m_memory + area.offset + element * area.elementSize;
            quint16 word = quint16(target[0] | target[1] << 8);
            word = value[0] ? quint16(word | (1u << bit)) : quint16(word & ~(1u << bit));
            cosim::put16(target, word);
            result = SlotDone;
        }
    }
    state.exchange(result);
}

// Whole words, written in one step between two scans: a 32-bit value is never
// seen half written, and a run of requests lands when its last one comes.
bool CoSimSharedMemory::takeWordWrite(int index, quint32 element, int words, quint16 flags, const quint8 *value)
{
    const cosim::Area &area = kAreas[index];
    const int bytes = words * int(area.elementSize);
    if (words > cosim::kSlotValueSize / int(area.elementSize) || area.count - element < quint32(words)) {
        m_run.clear();
        return false;
    }
    if (flags & cosim::SlotContinues) {
        if (m_run.isEmpty() || m_runArea != index || m_runNext != element
            || quint32(m_run.size() + bytes) > cosim::kMaxRunBytes) {
            m_run.clear();
            return false;
        }
    } else {
        m_run.clear();
        m_runArea = index;
        m_runStart = element;
    }
    m_run.append(reinterpret_cast<const char *>(value), bytes);
    m_runNext = element + quint32(words);
    if (flags & cosim::SlotMore)
        return true;
    std::memcpy(m_memory + area.offset + m_runStart * area.elementSize, m_run.constData(), size_t(m_run.size()));
    m_run.clear();
    return true;
}
