#pragma once

#include <QHashFunctions>
#include <QStringView>

#include <cstring>
#include <vector>

// A table from pieces of IL text to small values, keyed by views without a copy: the assembler's
// line cache and the label resolver's labels look up tens of thousands of them in one program.
// Open addressing keeps the entries in one array instead of a heap block each, and the hash takes
// eight bytes a step where the string hash takes one character. The viewed text must outlive the
// table's use of it.
template<typename T>
class ILTextTable
{
public:
    explicit ILTextTable(std::size_t expected = 0) { allocate(capacityFor(expected)); }

    bool isEmpty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

    // Empty, and back to the smallest array.
    void clear()
    {
        std::vector<Slot>(capacityFor(0)).swap(m_slots);
        m_size = 0;
    }

    // The value of key, added as T() when the table has none; *added tells which.
    T &insert(QStringView key, bool *added)
    {
        if (2 * (m_size + 1) > m_slots.size())
            allocate(2 * m_slots.size());
        const uint hash = hashOf(key, m_seed);
        std::size_t at = hash & (m_slots.size() - 1);
        for (;; at = (at + 1) & (m_slots.size() - 1)) {
            Slot &slot = m_slots[at];
            if (!slot.used) {
                slot = Slot{key, hash, true, T()};
                ++m_size;
                *added = true;
                return slot.value;
            }
            if (slot.hash == hash && same(slot.key, key)) {
                *added = false;
                return slot.value;
            }
        }
    }

    const T *find(QStringView key) const
    {
        const uint hash = hashOf(key, m_seed);
        for (std::size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[at];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash && same(slot.key, key))
                return &slot.value;
        }
    }

private:
    struct Slot
    {
        QStringView key;
        uint hash = 0;
        bool used = false;
        T value{};
    };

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

    static uint hashOf(QStringView text, quint64 seed)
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

    void allocate(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        for (Slot &slot : old) {
            if (!slot.used)
                continue;
            std::size_t at = slot.hash & (capacity - 1);
            while (m_slots[at].used)
                at = (at + 1) & (capacity - 1);
            m_slots[at] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    // Seeded as Qt's own hashes are, so that no text is slow on every run.
    quint64 m_seed = quint64(uint(qGlobalQHashSeed()));
};
