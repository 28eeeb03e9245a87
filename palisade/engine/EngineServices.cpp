// The engine's side of the external services: what their configuration is
// checked against, the hooks they read and write with.
#include "Engine.h"

#include <palisade/providers/WriteBox.h>
#include <palisade/tagbus/TagBusReader.h>

#include <services/common/PanelPorts.h>

namespace Hmi {

// The lookup holds its own copy of the tag table, and connections and ports are copied out as
// values, so a world already handed out keeps answering from the definitions of this moment. After
// the tags change, a caller has to ask for a new one.
ServiceWorld Engine::serviceWorld() const
{
    ServiceWorld world;
    const TagTable tags = m_tagDefs;
    world.lookupTag = [tags](const QString &name) {
        ServiceTagView view;
        const auto it = tags.constFind(name);
        if (it == tags.constEnd())
            return view;
        view.found = true;
        view.name = it->id;
        view.type = it->type;
        view.scope = it->scope;
        view.rw = it->rw;
        view.minLevel = it->minLevel;
        // Scope is matched without regard to case, so "Session" in a definition counts too.
        view.session = it->scope.compare(QLatin1String("session"), Qt::CaseInsensitive) == 0;
        view.comment = it->comment;
        view.unit = it->unit;
        return view;
    };
    for (const ConnectionDef &c : m_connectionDefs)
        world.connections.append({c.id, c.driver, c.link, c.interfaceName, c.serialPort, c.enabled});
    world.httpPort = m_config.httpPort;
    world.wsPort = m_config.wsPort;
    world.transferPort = m_config.transferPort;
    world.panelId = systemPanelId();
    world.serial = systemSerial();
    world.bindAddress = m_config.bind;
    return world;
}

ServiceHooks Engine::serviceHooks()
{
    ServiceHooks hooks;
    const TagBus *bus = &m_tagBus;
    const TagTable tags = m_tagDefs;
    // The bus goes in as a pointer and is read live, while the test for a known name uses the tags
    // copied above. The write hook holds this engine, so the hooks must not outlive it.
    setTagBusReads(&hooks, bus, [tags](const QString &name) { return tags.contains(name); });
    hooks.requestWrite = [this](const ExternalWriteRequest &request, QString *error) {
        return int(requestExternalWrite(request, error));
    };
    hooks.packDir = m_pack.root;
    return hooks;
}

WriteJob Engine::externalWriteJob(const ExternalWriteRequest &request)
{
    // Read when the job is made, not when it runs: a job made at generation 4 that runs at 5
    // answers "busy" and writes nothing.
    const int generation = m_packGeneration.loadAcquire();
    return [this, request, generation](QString *text) {
        QString reason;
        ExternalWriteStatus status = ExternalWriteStatus::Busy;
        // The providers stopped (a pack reload) after the request was made.
        if (m_packGeneration.loadAcquire() != generation) {
            reason = QStringLiteral("busy");
        } else {
            const bool ok = validatedWrite(request.tag, request.value, false, &request, &reason);
            if (ok)
                reason.clear();
            status = writeStatusFromResult(ok, reason);
        }
        if (text)
            *text = reason;
        // A stale job leaves here with the Busy set at the start, as the status is derived from a
        // result only after a write was tried.
        return status;
    };
}

ExternalWriteStatus Engine::requestExternalWrite(const ExternalWriteRequest &request, QString *error)
{
    return runWriteOnEngineThread(this, externalWriteJob(request), error, &m_writeGate);
}

} // namespace Hmi
