#include "ModuleBinding.h"

#include "ComPortMap.h"

#include <vm/program/InstanceMemory.h>
#include <firmware/MessageStore.h>
#include <vm/core/PlcInstanceContext.h>

#include <memory>

namespace {

PlcInstanceContext *ensureThreadContext()
{
    thread_local std::unique_ptr<PlcInstanceContext> own;
    if (!PlcInstanceContext::current()) {
        own = std::make_unique<PlcInstanceContext>();
        PlcInstanceContext::setCurrent(own.get());
    }
    return PlcInstanceContext::current();
}

} // namespace

ModuleScope::ModuleScope(const ModuleBinding &binding)
{
    m_previousStore = currentMessageStore();
    if (binding.store) {
        bindMessageStore(binding.store);
        bindDiagnosisBuffer(&binding.store->diagnosis());
    }
    if (!binding.instanceName.isEmpty())
        setCurrentInstanceName(binding.instanceName.constData());
    if (!binding.memory)
        return;
    m_context = ensureThreadContext();
    m_previousMemory = m_context->boundMemory;
    m_previousData = m_context->boundData;
    if (m_previousMemory == binding.memory || m_context->memory == binding.memory)
        return;
    plcBindMemory(binding.memory, binding.memory);
    m_bound = true;
}

ModuleScope::~ModuleScope()
{
    if (m_bound) {
        if (m_previousMemory)
            plcBindMemory(m_previousMemory, m_previousData);
        else
            plcBindMemory(nullptr, nullptr);
    }
    bindMessageStore(m_previousStore);
    bindDiagnosisBuffer(m_previousStore ? &m_previousStore->diagnosis() : nullptr);
}

void moduleWriteBit(const ModuleBinding &binding, quint16 bit, bool on)
{
    if (!binding.memory)
        return;
    ModuleScope scope(binding);
    plcWriteBit(bit, on);
}
