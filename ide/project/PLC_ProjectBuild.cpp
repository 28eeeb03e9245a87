// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>
#include "PLC_Project.h"

#include "FrameBuildBlocks.h"
#include "PluginFramebase.h"
#include "ProjectMag.h"
#include "ShadowManager.h"
#include "UserVariableFrameLookup.h"

#include <plcmodel/BuildMessage.h>
#include <project/build/BuildCheckFailures.h>
#include <project/build/ProgramBuild.h>
#include <frames/AiFrameAccess.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>

#include <QScopeGuard>

#include <algorithm>

// An empty string lets the link go ahead. The first check that fails ends the run, so after a
// failed user variable audit neither the hardware nor the other frames are compiled here.
QString FrameBuildBlocks::checkBeforeLink(std::optional<QString> *shownIl)
{
    // The hardware failure needs a place to point at even without a main frame: a PLC named P1
    // then gives "P1/Main".
    const QString mainPath = m_plc->mainFrame() ? m_plc->mainFrame()->fullPath(true)
                                                : m_plc->name + QStringLiteral("/Main");

    if (userVariableAuditFailed())
        return refuseBeforeLink(*m_plc, *this, shownIl);
    if (hardwareChecksFailed())
        return hardwareCheckFailure(m_plc->name, mainPath, shownIl);
    if (fieldbusChecksFailed())
        return refuseBeforeLink(*m_plc, *this, shownIl);
    return QString();
}

bool FrameBuildBlocks::hardwareChecksFailed() const
{
    Framebase *frame = hardware();
    bool failed = false;
    // Just the flag counts here; the text that compile() returns is dropped. Without a hardware
    // frame the check passes.
    if (frame)
        frame->compile(&failed, m_plc, 0);
    return failed;
}

bool FrameBuildBlocks::userVariableAuditFailed() const
{
    auto *userVariables = userVariableFrame<UserVarTabAccess>(m_plc);
    return userVariables && userVariables->reportUserVarAuditToBuild(m_plc);
}

bool FrameBuildBlocks::fieldbusChecksFailed() const
{
    bool failed = false;
    for (Framebase *bus : m_plc->frames()) {
        // A PluginFramebase is compiled even when it is not downloadable; any other frame must be
        // downloadable and not be named Hardwareconfig.
        if (!qobject_cast<PluginFramebase *>(bus)
            && (!bus->isDownloadable() || bus->name() == QLatin1String("Hardwareconfig")))
            continue;
        bool error = false;
        const QString text = bus->compile(&error, m_plc, 0);
        // The lines are reported even when error stays false, and a failing frame does not stop
        // the loop, so one build shows the messages of all the frames it compiles.
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            reportBuildError(m_plc->name, bus->fullPath(true), line);
        failed = failed || error;
    }
    return failed;
}

std::vector<InterruptSection> FrameBuildBlocks::interruptSections() const
{
    std::vector<InterruptSection> sections;
    Framebase *frame = hardware();
    if (!frame)
        return sections;
    const QStringList assigned = frame->interruptProgramNames();
    // An interrupt program that the hardware frame does not name gets no section, and without a
    // hardware frame there are none at all.
    for (ProgramEditorFrame *program : m_plc->getInterrupts()->blockList()) {
        if (assigned.contains(program->name()))
            sections.push_back({program->fullPath(true), program->irqId, program, QString(), program->fullPath(true)});
    }
    if (ShadowManager *shadows = m_plc->shadowManager()) {
        for (Shadow *shadow : shadows->shadows()) {
            if (!assigned.contains(shadow->name()))
                continue;
            // A shadow has its own path, name and interrupt number but runs the code of the block
            // it refers to, so that block is looked up by the referenced path.
            sections.push_back({shadow->fullPath(true), shadow->irqId(), findBlock(shadow->referencedPath()),
                                shadow->referencedPath(), shadow->name()});
        }
    }
    return sections;
}

std::map<QString, PLC_Project::VariablePlace> PLC_Project::variablePlaces() const
{
    std::map<QString, VariablePlace> places;
    for (const auto *group : {&fbInstances, &fcInstances}) {
        for (const FunctionBlockCallPathPtr &instance : *group) {
            const userfunbase *block = project ? project->findProgramBlock(instance->blockPath) : nullptr;
            if (!block)
                continue;
            // The first entry of the call chain is dropped: a chain of Main, A with the instance B
            // gives "A.B", and its variable x is shown as "A.B.x".
            const QString path = (instance->callChain.mid(1) << instance->instanceName).join(QLatin1Char('.'));
            for (const PLC_VAR_PTR &var : block->variables()) {
                if (!holdsOwnValue(var))
                    continue;
                const PLC_DataType type = var->dataType();
                // Kind and bit size are part of the key, so a variable that grows from 16 to 32
                // bits counts as a new place although its path and name stay the same. Containers
                // are stored as not carried.
                places[QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(path, block->name(), var->name())
                           .arg(type.kind())
                           .arg(type.bitSize())] = {path + QLatin1Char('.') + var->name(),
                                                    !PLC_TypeKind::isContainer(type.kind())};
            }
        }
    }
    return places;
}

QStringList PLC_Project::variablesStartingAgain() const
{
    QStringList again;
    // There is nothing to compare with before the first noted download, and an unchanged program
    // configuration restarts nothing.
    if (!m_placesKnown || progCfgData == m_progCfgRunning)
        return again;
    for (const auto &[key, place] : m_placesSent) {
        if (!place.carried || !m_placesRunning.count(key))
            again << place.text;
    }
    return again;
}

void PLC_Project::noteProgramDownloaded()
{
    // Places and configuration must be taken over together, since variablesStartingAgain()
    // compares the next build with both. Call this only once the download has succeeded.
    m_placesRunning = m_placesSent;
    m_progCfgRunning = progCfgData;
    m_placesKnown = true;
}

QString PLC_Project::convert()
{
    // Replaces just the results part of the project, so nothing from an earlier build remains
    // while the new one runs.
    static_cast<ProgramBuildResults &>(*this) = ProgramBuildResults();
    auto *view = qobject_cast<ILShowForm *>(findSimpleFrame(QStringLiteral("IL")));
    if (view)
        view->on_actionclean_triggered();

    FrameBuildBlocks blocks(this);
    STParseAhead ahead;
    m_parseAhead = &ahead;
    // ahead is a local object that blockSectionText() reaches through m_parseAhead. The guard
    // clears the pointer on every way out, an exception included, so it cannot outlive the object.
    const auto buildEnd = qScopeGuard([this] { m_parseAhead = nullptr; });
    ProgramBuild build = buildProgram(*this, blocks, ahead);
    // The results are taken over before the failure is looked at, so a failed build replaces the
    // earlier ones too; programBuilt is emitted for a successful build only.
    static_cast<ProgramBuildResults &>(*this) = std::move(build);
    if (view && build.shownIl)
        view->setIlText(*build.shownIl);
    if (!build.failure.isEmpty())
        return build.failure;
    emit programBuilt();
    refreshFbMonitorFrames();
    return QString();
}

QString PLC_Project::blockSectionText(const std::vector<QString> &paths, bool *error)
{
    FrameBuildBlocks blocks(this);
    return ::blockSectionText(*this, blocks, paths, m_parseAhead, error);
}

bool PLC_Project::hasCallPath(const std::shared_ptr<userFunInfo> &site) const
{
    if (!site)
        return false;
    for (const FunctionBlockCallPathPtr &path : site->isFB ? fbInstances : fcInstances) {
        // Looks for this very site object, whereas callPathsOf() compares block paths and so also
        // finds calls of the same block made from other sites.
        if (path && std::find(path->callSites.begin(), path->callSites.end(), site) != path->callSites.end())
            return true;
    }
    return false;
}

std::vector<FunctionBlockCallPathPtr> PLC_Project::callPathsOf(const std::shared_ptr<userFunInfo> &site) const
{
    std::vector<FunctionBlockCallPathPtr> paths;
    if (!site)
        return paths;
    for (const FunctionBlockCallPathPtr &path : site->isFB ? fbInstances : fcInstances) {
        if (path && path->blockPath == site->funpath)
            paths.push_back(path);
    }
    return paths;
}

std::shared_ptr<userFunInfo> PLC_Project::callerBlockInfo(const QString &callers, const QString &instanceName) const
{
    for (const auto *list : {&fbInstances, &fcInstances}) {
        for (const FunctionBlockCallPathPtr &path : *list) {
            // callers must be joined exactly as here, for example "Main > A". The first match
            // decides, function blocks before functions, and gives null when it has no call sites.
            if (path && path->callChain.join(QStringLiteral(" > ")) == callers && path->instanceName == instanceName)
                return path->callSites.empty() ? nullptr : path->callSites.front();
        }
    }
    return nullptr;
}
