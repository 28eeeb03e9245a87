// A service plug-in for the host's tests: counts what the host does with it and
// refuses to be created while BRINDLE_TEST_REFUSE is set.
#include "TestServiceState.h"

#include <services/common/ServicePlugin.h>

#include <QJsonObject>

namespace {

// Shared by all Plugin instances, so the counts run on from one to the next; nothing here resets
// them.
TestServiceState g_state;
Hmi::ServiceLogCallback g_log = nullptr;

class Plugin : public Hmi::ServicePlugin
{
public:
    Plugin() { ++g_state.alive; }
    ~Plugin() override
    {
        ++g_state.deletes;
        --g_state.alive;
    }
    bool start(const Hmi::ServicesConfig &, const Hmi::ServiceHooks &) override
    {
        ++g_state.starts;
        m_running = true;
        // A host may pass a null log callback to brindle_create, which stores it unchecked.
        if (g_log)
            g_log(2, QStringLiteral("test service started"));
        return true;
    }
    void stop() override
    {
        ++g_state.stops;
        m_running = false;
    }
    QJsonObject statusJson() const override
    {
        // Only running changes, following start and stop; the other members are constants.
        return QJsonObject{{QStringLiteral("running"), m_running},
                           {QStringLiteral("error"), QString()},
                           {QStringLiteral("requests"), 3},
                           {QStringLiteral("own"), QStringLiteral("x")}};
    }

private:
    bool m_running = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) TestServiceState *brindle_test_state()
{
    return &g_state;
}

extern "C" __attribute__((visibility("default"))) Hmi::ServicePlugin *brindle_create(int version,
                                                                                   Hmi::ServiceLogCallback log)
{
    // Counted before the checks, so a refused call raises creates but leaves alive as it was.
    ++g_state.creates;
    if (version != Hmi::kServicePluginVersion || qEnvironmentVariableIsSet("BRINDLE_TEST_REFUSE"))
        return nullptr;
    // Stored only once the call is accepted: a refusal keeps the earlier callback, and the newest
    // accepted one serves all instances.
    g_log = log;
    return new Plugin;
}
