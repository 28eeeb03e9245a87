/*
 * Picks single settings out of an options text by plain searching. Both readers let valueStart
 * find the place after the name's colon and parse from there. A null text, a name not found or a
 * value that does not parse gives the caller's fallback, with no error reported.
 */
#include "DriverOptions.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace hmi {

namespace {

// The position just after the colon that follows the quoted name; npos when there is none.
size_t valueStart(const char *options, const char *name)
{
    if (!options || !name)
        return std::string::npos;
    const std::string text(options);
    const size_t at = text.find(std::string("\"") + name + "\"");
    if (at == std::string::npos)
        return std::string::npos;
    const size_t colon = text.find(':', at + std::strlen(name) + 2);
    return colon == std::string::npos ? colon : colon + 1;
}

} // namespace

int readIntOption(const char *options, const char *name, int fallback)
{
    const size_t start = valueStart(options, name);
    if (start == std::string::npos)
        return fallback;
    const char *p = options + start;
    while (std::isspace(uint8_t(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!std::isdigit(uint8_t(*p)))
        return fallback;
    // Checking after each digit keeps the sum far from overflow however long the number is. The
    // limit is one above INT_MAX so that -2147483648 still passes; a positive 2147483648 falls to
    // the last check.
    long long value = 0;
    for (; std::isdigit(uint8_t(*p)); ++p) {
        value = value * 10 + (*p - '0');
        if (value > (long long)INT_MAX + 1)
            return fallback;
    }
    if (negative)
        value = -value;
    return value < INT_MIN || value > INT_MAX ? fallback : int(value);
}

std::string readTextOption(const char *options, const char *name, const std::string &fallback)
{
    const size_t start = valueStart(options, name);
    if (start == std::string::npos)
        return fallback;
    const std::string text(options);
    const size_t open = text.find('"', start);
    if (open == std::string::npos)
        return fallback;
    // The text ends at the next quote, since backslash escapes are not interpreted. An empty pair
    // of quotes gives an empty string, not the fallback.
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return fallback;
    return text.substr(open + 1, close - open - 1);
}

} // namespace hmi
