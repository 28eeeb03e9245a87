#pragma once

#include "LocalPoint.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hmi {
namespace local {

// The reading side of a simulated PLC's co-simulation section: maps the
// section of a key, takes stable copies of its image and files write
// requests into its slot. The simulator owns the section; this side never
// creates, locks or removes it.
class CoSimReader
{
public:
    CoSimReader() = default;
    ~CoSimReader();
    CoSimReader(const CoSimReader &) = delete;
    CoSimReader &operator=(const CoSimReader &) = delete;

    // False with the reason when no section of that key exists or it is not
    // (yet) laid out as this side expects.
    bool open(const std::string &key, std::string *error);
    void close();
    bool isOpen() const { return m_view != nullptr; }

    // Whether the key still names the mapped section: a simulator that
    // restarts its PLC makes a new one.
    bool current() const;

    uint32_t sequence() const;
    // A copy of the image taken between two equal, even sequence numbers.
    bool snapshot(std::vector<uint8_t> *image) const;

    // Files the request, waits up to timeoutMs for the simulator's answer.
    bool write(const SlotWrite &request, int timeoutMs, std::string *error);

private:
    uint8_t *m_view = nullptr;
    std::string m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace local
} // namespace hmi
