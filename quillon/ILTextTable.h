#pragma once

#include <QHashFunctions>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// A table from pieces of IL text to small values, keyed by views without a copy: the assembler's
// line cache and the label resolver's labels look up tens of thousands of them in one program.
// Open addressing over slots of eight bytes (the hash and the entry's place) keeps the probed
// array small, so that a text seen for the first time costs little even when the table holds
// every line of a large program; the entries themselves lie in order of insertion. The hash takes
// eight bytes a step where the string hash takes one character. The viewed text must outlive the
// table's use of it, except for keys added with insertCopy, which the table keeps itself.
template<typename T>
class ILTextTable
{
public:
    explicit ILTextTable(std::size_t expected = 0)
    {
        m_slots.resize(capacityFor(expected));
        m_entries.reserve(expected);
    }
    // A copy shares the blocks of the copied keys, which never change, and copies further keys
    // into blocks of its own.
    ILTextTable(const ILTextTable &other)
        : m_slots(other.m_slots)
        , m_entries(other.m_entries)
        , m_blocks(other.m_blocks)
        , m_seed(other.m_seed)
    {
    }
    ILTextTable &operator=(const ILTextTable &other)
    {
        if (this != &other) {
            m_slots = other.m_slots;
            m_entries = other.m_entries;
            m_blocks = other.m_blocks;
            m_blockNext = nullptr;
            m_blockFree = 0;
            m_seed = other.m_seed;
        }
        return *this;
    }
    ILTextTable(ILTextTable &&other)
        : ILTextTable()
    {
        swap(other);
    }
    ILTextTable &operator=(ILTextTable &&other)
    {
        swap(other);
        return *this;
    }
    void swap(ILTextTable &other) noexcept
    {
        m_slots.swap(other.m_slots);
        m_entries.swap(other.m_entries);
        m_blocks.swap(other.m_blocks);
        std::swap(m_blockNext, other.m_blockNext);
        std::swap(m_blockFree, other.m_blockFree);
        std::swap(m_seed, other.m_seed);
    }

    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

    // Empty, and back to the smallest array.
    void clear()
    {
        std::vector<Slot>(capacityFor(0)).swap(m_slots);
        std::vector<Entry>().swap(m_entries);
        std::vector<std::shared_ptr<QChar[]>>().swap(m_blocks);
        m_blockFree = 0;
    }

    // Room for expected keys without a further growth.
    void reserve(std::size_t expected)
    {
        if (capacityFor(expected) > m_slots.size())
            allocate(capacityFor(expected));
        m_entries.reserve(expected);
    }

    // The hash find and insert use, for a caller that looks the slot up ahead with prefetch.
    uint hashOf(QStringView key) const { return hashText(key, m_seed); }

    // Brings the slot of a key with this hash towards the processor before it is looked up.
    void prefetch(uint hash) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(m_slots.data() + (hash & (m_slots.size() - 1)));
#else
        (void)hash;
#endif
    }

    // The value of key, added as T() when the table has none; *added tells which. The reference
    // holds until the next insert.
    T &insert(QStringView key, bool *added) { return insert(key, hashOf(key), added); }
    T &insert(QStringView key, uint hash, bool *added) { return insertAt(key, hash, added, false); }
    // As insert, and a key that is added is copied, so that its text may go.
    T &insertCopy(QStringView key, bool *added) { return insertCopy(key, hashOf(key), added); }
    T &insertCopy(QStringView key, uint hash, bool *added) { return insertAt(key, hash, added, true); }

    const T *find(QStringView key) const { return find(key, hashOf(key)); }
    const T *find(QStringView key, uint hash) const
    {
        for (std::size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[at];
            if (slot.entry == 0)
                return nullptr;
            if (slot.hash == hash) {
                const Entry &entry = m_entries[slot.entry - 1];
                if (same(entry.key, key))
                    return &entry.value;
            }
        }
    }

private:
    struct Slot
    {
        uint hash = 0;
        uint entry = 0;   // its place in m_entries plus one; 0 when the slot is free
    };
    struct Entry
    {
        QStringView key;
        T value{};
    };

    T &insertAt(QStringView key, uint hash, bool *added, bool copy)
    {
        if (2 * (m_entries.size() + 1) > m_slots.size())
            allocate(2 * m_slots.size());
        std::size_t at = hash & (m_slots.size() - 1);
        for (;; at = (at + 1) & (m_slots.size() - 1)) {
            Slot &slot = m_slots[at];
            if (slot.entry == 0) {
                m_entries.push_back(Entry{copy ? kept(key) : key, T()});
                slot = Slot{hash, uint(m_entries.size())};
                *added = true;
                return m_entries.back().value;
            }
            if (slot.hash == hash) {
                Entry &entry = m_entries[slot.entry - 1];
                if (same(entry.key, key)) {
                    *added = false;
                    return entry.value;
                }
            }
        }
    }

    // The key's characters in the table's own blocks, which never move.
    QStringView kept(QStringView key)
    {
        const std::size_t n = std::size_t(key.size());
        if (n == 0)
            return QStringView();
        if (n > m_blockFree) {
            const std::size_t size = std::max<std::size_t>(BlockChars, n);
            m_blocks.emplace_back(new QChar[size]);
            m_blockFree = size;
            m_blockNext = m_blocks.back().get();
        }
        QChar *at = m_blockNext;
        std::memcpy(static_cast<void *>(at), key.data(), n * sizeof(QChar));
        m_blockNext += n;
        m_blockFree -= n;
        return QStringView(at, qsizetype(n));
    }

    static std::size_t capacityFor(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        return capacity;
    }

    static bool same(QStringView a, QStringView b)
    {
        return a.size() == b.size()
            && std::memcmp(a.data(), b.data(), std::size_t(a.size()) * sizeof(QChar)) == 0;
    }

    static uint hashText(QStringView text, quint64 seed)
    {
        constexpr quint64 mix = 0xff51afd7ed558ccdULL;
        const char *at = reinterpret_cast<const char *>(text.data());
        std::size_t bytes = std::size_t(text.size()) * sizeof(QChar);
        quint64 h = (0x9e3779b97f4a7c15ULL ^ seed) + bytes;
        for (; bytes >= 8; bytes -= 8, at += 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            h = (h ^ word) * mix;
            h ^= h >> 32;
        }
        if (bytes > 0) {
            quint64 word = 0;
            std::memcpy(&word, at, bytes);
            h = (h ^ word) * mix;
        }
        h ^= h >> 29;
        return uint(h) ^ uint(h >> 32);
    }

    // Only the slots move: the entries keep their places.
    void allocate(std::size_t capacity)
    {
        std::vector<Slot> grown(capacity);
        for (const Slot &slot : m_slots) {
            if (slot.entry == 0)
                continue;
            std::size_t at = slot.hash & (capacity - 1);
            while (grown[at].entry != 0)
                at = (at + 1) & (capacity - 1);
            grown[at] = slot;
        }
        m_slots.swap(grown);
    }

    static constexpr std::size_t BlockChars = 4096;

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    std::vector<std::shared_ptr<QChar[]>> m_blocks;
    QChar *m_blockNext = nullptr;
    std::size_t m_blockFree = 0;
    // Seeded as Qt's own hashes are, so that no text is slow on every run.
    quint64 m_seed = quint64(uint(qGlobalQHashSeed()));
};
