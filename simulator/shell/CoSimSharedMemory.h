#pragma once

#include "CoSimLayout.h"

#include <QString>
#include <QtGlobal>

// The co-simulation section of one simulated PLC: a header, an area table,
// a copy of the device image and one write slot, read by an HMI runtime on
// the same machine. The section is POSIX shared memory named by the key.
class CoSimSharedMemory
{
public:
    static constexpr int kSectionSize = cosim::kSectionSize;
    static constexpr int kAreaTableOffset = cosim::kAreaTableOffset;
    static constexpr int kAreaCount = cosim::kAreaCount;
    static constexpr int kImageOffset = cosim::kImageOffset;
    static constexpr int kImageLength = cosim::kImageLength;
    static constexpr int kWriteSlotOffset = cosim::kWriteSlotOffset;

    using SlotState = cosim::SlotState;
    static constexpr SlotState SlotIdle = cosim::SlotIdle;
    static constexpr SlotState SlotPending = cosim::SlotPending;
    static constexpr SlotState SlotDone = cosim::SlotDone;
    static constexpr SlotState SlotRefused = cosim::SlotRefused;

    CoSimSharedMemory() = default;
    ~CoSimSharedMemory();
    CoSimSharedMemory(const CoSimSharedMemory &) = delete;
    CoSimSharedMemory &operator=(const CoSimSharedMemory &) = delete;

    // "quorvantis_plc_local_" and the name with every character other than a
    // letter or digit replaced by '_' ("plc" for an empty name).
    static QString keyFor(const QString &instanceName);

    // Creates the section of that name over `memory` (the device image, at
    // least kImageLength bytes; may be null) and initialises it. False when the
    // section cannot be made, or when another instance of this or another
    // process holds the same key (two names that differ only in replaced
    // characters would otherwise overwrite each other's image); a section left
    // by a process that ended is made anew.
    bool open(const QString &instanceName, quint8 *memory);
    void close();
    bool isOpen() const { return m_view != nullptr; }
    const QString &key() const { return m_key; }

    void publish();
    void consumeWrite();

private:
    quint8 *m_view = nullptr;
    quint8 *m_memory = nullptr;
    int m_lock = -1;
    QString m_key;
};
