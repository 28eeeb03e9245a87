#include "OperandText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

bool splitOperandText(const char *text, char *letters, int lettersSize, long *number)
{
    if (!text || !letters || lettersSize < 1 || !number)
        return false;
    int n = 0;
    const char *p = text;
    while (*p && (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) {
        if (n + 1 < lettersSize)
            letters[n++] = *p;
        ++p;
    }
    letters[n] = '\0';
    const bool octal = std::strcmp(letters, "X") == 0 || std::strcmp(letters, "Y") == 0;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(p, &end, octal ? 8 : 10);
    if (end == p || errno == ERANGE)
        return false;
    *number = value;
    return true;
}

namespace {

struct Prefix {
    const char *letters;
    long limit;      // exclusive upper bound
    quint32 base;
    long scale;
};

quint16 lookup(const char *text, const Prefix *table, int count)
{
    char letters[16];
    long n = 0;
    if (!splitOperandText(text, letters, sizeof letters, &n))
        return 0;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(letters, table[i].letters) != 0)
            continue;
        if (n >= table[i].limit)
            return 0;
        return quint16(table[i].base + quint32(n * table[i].scale));
    }
    return 0;
}

} // namespace

quint16 parseBitOperandText(const char *text)
{
    static const Prefix table[] = {
        {"M", 0x2F01, 4352, 1},  {"Y", 256, 2048, 1},    {"SM", 256, 12352, 1},
        {"X", 256, 1024, 1},     {"S", 1024, 0, 1},      {"EN_T", 256, 3072, 1},
        {"EN_C", 256, 3840, 1},  {"T", 256, 3584, 1},    {"C", 256, 4096, 1},
        {"OUT_T", 256, 3584, 1}, {"OUT_C", 256, 4096, 1},
    };
    return lookup(text, table, int(sizeof table / sizeof table[0]));
}

quint16 parseWordOperandText(const char *text)
{
    static const Prefix table[] = {
        {"T", 256, 3072, 4}, {"C", 256, 5120, 4}, {"D", 8000, 6144, 2}, {"SD", 768, 22144, 2},
    };
    return lookup(text, table, int(sizeof table / sizeof table[0]));
}

bool textEquals(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

int copyText128(char *destination, const char *text)
{
    if (!destination || !text)
        return 0;
    int n = 0;
    while (n < 128 && text[n]) {
        destination[n] = text[n];
        ++n;
    }
    return n;
}
