#pragma once

#include <QByteArray>
#include <QtGlobal>

class MessageStore;
class PlcInstanceContext;
struct VmContext;

// What a communication module's threads need of their simulated PLC: its
// device memory, its message store (monitor lines and diagnosis buffer), its
// firmware state and its name (for the COM-port map).
struct ModuleBinding {
    quint8 *memory = nullptr;
    MessageStore *store = nullptr;
    VmContext *firmware = nullptr;
    QByteArray instanceName;

    bool valid() const { return memory != nullptr; }
};

// Binds the calling thread to a module's PLC for a scope and puts back what
// was bound before. A thread without firmware context gets one of its own.
class ModuleScope
{
public:
    explicit ModuleScope(const ModuleBinding &binding);
    ~ModuleScope();
    ModuleScope(const ModuleScope &) = delete;
    ModuleScope &operator=(const ModuleScope &) = delete;

private:
    PlcInstanceContext *m_context = nullptr;
    quint8 *m_previousMemory = nullptr;
    quint8 *m_previousData = nullptr;
    MessageStore *m_previousStore = nullptr;
    bool m_bound = false;
};

// Writes one bit of a module's PLC from any thread.
void moduleWriteBit(const ModuleBinding &binding, quint16 bit, bool on);
