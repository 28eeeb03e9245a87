#pragma once

#include <foundation/cosim/CoSimLayout.h>

#include <QByteArray>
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

    // The section key of an instance (cosim::sectionKey).
    static QString keyFor(const QString &instanceName, quint16 dataPort);

    // Creates the section of that instance over `memory` (the device image, at
    // least kImageLength bytes; may be null) and initialises it. False when the
    // section cannot be made, or when another instance of this or another
    // process holds the same key; a section left by a process that ended is
    // made anew.
    bool open(const QString &instanceName, quint16 dataPort, quint8 *memory);
    void close();
    bool isOpen() const { return m_view != nullptr; }
    const QString &key() const { return m_key; }

    void publish();
    void consumeWrite();

private:
    bool takeWordWrite(int area, quint32 element, int words, quint16 flags, const quint8 *value);

    quint8 *m_view = nullptr;
    // The run of a value longer than one request, held until its last request.
    QByteArray m_run;
    int m_runArea = -1;
    quint32 m_runStart = 0;
    quint32 m_runNext = 0;
    quint8 *m_memory = nullptr;
    int m_lock = -1;
    QString m_key;
};
