#pragma once

#include <QStringView>

#include <cstring>

// A piece of IL text as a hash key, without a copy: the assembler's line cache and the label
// resolver's labels look up tens of thousands of them in one program. Hashed eight bytes at a
// step, where the string hash takes one character.
struct ILTextKey
{
    QStringView text;
};

inline bool operator==(ILTextKey a, ILTextKey b)
{
    return a.text.size() == b.text.size()
        && std::memcmp(a.text.data(), b.text.data(), std::size_t(a.text.size()) * sizeof(QChar)) == 0;
}

inline uint qHash(ILTextKey key, uint seed = 0)
{
    constexpr quint64 mix = 0xff51afd7ed558ccdULL;
    const char *at = reinterpret_cast<const char *>(key.text.data());
    std::size_t bytes = std::size_t(key.text.size()) * sizeof(QChar);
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
