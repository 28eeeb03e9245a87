/*
 * Maps a simulator's shared memory section and works with it without a lock: the image is copied
 * out under a sequence counter, and write requests pass through one slot whose state word changes
 * hands by atomic operations. open checks size and layout before it sets m_view, and the other
 * methods test m_view first, so without a mapping they fail or return 0. A write goes through the
 * states claimed and pending to an answer, and the request fields may be touched only while the
 * slot is claimed.
 */
#include "CoSimReader.h"

#include <foundation/cosim/CoSimLayout.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hmi {
namespace local {

namespace {

// Bounds the copying, so a sequence that keeps moving or stays odd cannot hold the caller for
// good.
constexpr int kSnapshotAttempts = 16;

using Clock = std::chrono::steady_clock;

// The header and the area table the simulator writes at open; anything else
// is a section of another layout, or one whose creator has not finished it.
bool laidOutAsExpected(const uint8_t *view)
{
    using namespace cosim;
    // The offsets are compared as well because later accesses use this side's constants, not the
    // ones in the header. Reading this far relies on open having checked the section's size.
    if (std::memcmp(view + kMagicField, kMagic, sizeof kMagic) != 0 || get16(view + kVersionField) != kLayoutVersion
        || get32(view + kAreaCountField) != uint32_t(kAreaCount)
        || get32(view + kAreaTableField) != uint32_t(kAreaTableOffset)
        || get32(view + kImageOffsetField) != uint32_t(kImageOffset)
        || get32(view + kImageLengthField) != uint32_t(kImageLength)
        || get32(view + kWriteSlotField) != uint32_t(kWriteSlotOffset))
        return false;
    for (int i = 0; i < kAreaCount; ++i) {
        const uint8_t *e = view + kAreaTableOffset + kAreaEntrySize * i;
        const Area &a = kAreas[i];
        // At most eight characters are compared, so a name that fills its field needs no NUL.
        if (std::strncmp(reinterpret_cast<const char *>(e + kAreaNameField), a.name, 8) != 0
            || e[kAreaKindField] != a.kind || e[kAreaBaseField] != a.base || e[kAreaReadOnlyField] != a.readOnly
            || get32(e + kAreaCountFieldInEntry) != a.count || get32(e + kAreaOffsetField) != a.offset)
            return false;
    }
    return true;
}

bool fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

CoSimReader::~CoSimReader()
{
    close();
}

bool CoSimReader::open(const std::string &key, std::string *error)
{
    close();
    const std::string name = cosim::posixName(key);
    // Opened for writing because requests go into the slot; without O_CREAT a missing section is
    // an error instead of a new, empty one.
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0)
        return fail(error, "no co-simulation memory " + key + " (is the PLC simulation running?)");
    struct stat st {};
    void *view = MAP_FAILED;
    // The size is checked before mapping, since touching pages past the end of a smaller object
    // raises SIGBUS. A section just created and still of size 0 is turned away here as well.
    if (fstat(fd, &st) == 0 && st.st_size == cosim::kSectionSize)
        view = mmap(nullptr, cosim::kSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED)
        return fail(error, "co-simulation memory " + key + " cannot be mapped");
    if (!laidOutAsExpected(static_cast<uint8_t *>(view))) {
        munmap(view, cosim::kSectionSize);
        return fail(error, "co-simulation memory " + key + " has another layout");
    }
    m_view = static_cast<uint8_t *>(view);
    m_name = name;
    // Device and inode identify the mapped object itself; current() compares them with what the
    // name leads to later.
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

void CoSimReader::close()
{
    if (!m_view)
        return;
    munmap(m_view, cosim::kSectionSize);
    m_view = nullptr;
    m_name.clear();
}

// Opens the name afresh and compares identities. A removed section stays readable through the old
// mapping, so the mapping alone cannot tell that it was replaced. The mapping also keeps the old
// object alive, so its inode number is not given to a new one meanwhile.
bool CoSimReader::current() const
{
    if (!m_view)
        return false;
    const int fd = shm_open(m_name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool same = fstat(fd, &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
    ::close(fd);
    return same;
}

// 0 is also returned when nothing is mapped, so ask isOpen() to tell the two apart.
uint32_t CoSimReader::sequence() const
{
    return m_view ? cosim::atomicAt(m_view, cosim::kSequenceField).load() : 0;
}

// After false the vector may hold a torn copy and must not be used.
bool CoSimReader::snapshot(std::vector<uint8_t> *image) const
{
    if (!m_view)
        return false;
    image->resize(cosim::kImageLength);
    std::atomic<uint32_t> &sequence = cosim::atomicAt(m_view, cosim::kSequenceField);
    for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        const uint32_t before = sequence.load();
        // An odd number marks an image being written. With 8 before and 8 after the copy is kept;
        // with 8 and then 10 it is thrown away and taken again.
        if (before % 2 == 0) {
            std::memcpy(image->data(), m_view + cosim::kImageOffset, cosim::kImageLength);
            // Keeps the reads of the copy from being ordered after the second load, which would
            // make the comparison worthless.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load() == before)
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

bool CoSimReader::write(const SlotWrite &request, int timeoutMs, std::string *error)
{
    if (!m_view)
        return fail(error, "no co-simulation memory");
    uint8_t *slot = m_view + cosim::kWriteSlotOffset;
    std::atomic<uint32_t> &state = cosim::atomicAt(slot, cosim::kSlotStateField);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 1 ? 1 : timeoutMs);

    // Claim the slot: another requester's request is waited for. A claim
    // that outlives the time-out was left by a requester that ended.
    for (;;) {
        uint32_t seen = state.load();
        const bool busy = seen == cosim::SlotPending || seen == cosim::SlotClaimed;
        // Idle, done and refused slots are all free to take. The exchange fails if another
        // requester took the slot after the load, and the loop goes round again.
        if (!busy && state.compare_exchange_strong(seen, cosim::SlotClaimed))
            break;
        if (Clock::now() >= deadline) {
            uint32_t claimed = cosim::SlotClaimed;
            if (state.compare_exchange_strong(claimed, cosim::SlotClaimed))
                break;
            return fail(error, "the PLC takes no write requests (is the PLC simulation running?)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::memset(slot + cosim::kSlotAreaField, 0, cosim::kWriteSlotSize - cosim::kSlotAreaField);
    cosim::put16(slot + cosim::kSlotAreaField, request.area);
    cosim::put16(slot + cosim::kSlotBitField, uint16_t(request.bit));
    cosim::put32(slot + cosim::kSlotElementField, request.element);
    cosim::put16(slot + cosim::kSlotWordsField, request.words);
    cosim::put16(slot + cosim::kSlotFlagsField, request.flags);
    std::memcpy(slot + cosim::kSlotValueField, request.value, sizeof request.value);
    // Stored last: a simulator that sees the pending state also sees all the fields written before
    // it.
    state.store(cosim::SlotPending);

    uint32_t answer = state.load();
    while (answer == cosim::SlotPending) {
        if (Clock::now() >= deadline) {
            // Withdrawn, unless the simulator answered in the meantime.
            if (state.compare_exchange_strong(answer, cosim::SlotIdle))
                return fail(error, "the PLC did not take the write in time (is the PLC simulation running?)");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answer = state.load();
    }
    if (answer == cosim::SlotDone)
        return true;
    return fail(error, answer == cosim::SlotRefused ? "the PLC refused the write" : "the write request was lost");
}

} // namespace local
} // namespace hmi
