// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>
#include "PLC_Project.h"

#include "PluginFramebase.h"
#include "ProjectMag.h"
#include "ShadowManager.h"

#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLCFun.h>
#include <frames/AiFrameAccess.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>
#include <foundation/plcarea/VariableAreaLayout.h>

#include <QScopeGuard>

#include <algorithm>

namespace {

constexpr int kCallDepthLimit = 63;

// The calls a block's editor delivers, each as one call instance.
std::vector<FunctionBlockCallPathPtr> callsOf(const userfunbase *block)
{
    std::vector<FunctionBlockCallPathPtr> calls;
    if (!block)
        return calls;
    for (const BlockCall &call : block->blockCalls()) {
        auto instance = std::make_shared<FunctionBlockCallPath>();
        instance->blockPath = call.info ? call.info->funpath : call.block ? call.block->fullPath(true) : QString();
        instance->instanceName = call.instanceName;
        if (call.info)
            instance->callSites.push_back(call.info);
        // Every box of one instance calls it with the same numbers.
        instance->callSites.insert(instance->callSites.end(), call.sharedSites.begin(), call.sharedSites.end());
        calls.push_back(instance);
    }
    return calls;
}

void setCallNumber(const FunctionBlockCallPath &instance, int number)
{
    for (const auto &site : instance.callSites) {
        if (site)
            site->callIndex = number;
    }
}

// A block's IL compiled for this PLC from its document, an open editor's with its unsaved
// edits; a frame whose editor keeps no document yet answers itself. Global blocks have no PLC of their own.
QString compileBlock(userfunbase *block, PLC_Project *plc, bool *error)
{
    auto *frame = dynamic_cast<ProgramEditorFrame *>(block);
    if (ProgramDocument *document = frame ? frame->document() : nullptr)
        return compileInBuild(*document, plc, plc->parseAhead(), error);
    bool failed = false;
    const QString il = frame ? frame->compile(&failed, plc, 0) : block->compile(&failed);
    if (failed)
        *error = true;
    return il;
}

void queueParse(userfunbase *block, STParseAhead &ahead)
{
    auto *frame = dynamic_cast<ProgramEditorFrame *>(block);
    if (ProgramDocument *document = frame ? frame->document() : nullptr)
        document->queueParse(ahead);
}

// Each bus's own check: the fieldbus plug-ins' and that of every other frame whose section goes to the
// PLC (the hardware frame has a step of its own); its lines reported under its frame; true when one found an error.
bool fieldbusChecksFailed(PLC_Project *plc)
{
    bool failed = false;
    for (Framebase *bus : plc->frames()) {
        if (!qobject_cast<PluginFramebase *>(bus)
            && (!bus->isDownloadable() || bus->name() == QLatin1String("Hardwareconfig")))
            continue;
        bool error = false;
        const QString text = bus->compile(&error, plc, 0);
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            reportBuildError(plc->name, bus->fullPath(true), line);
        failed = failed || error;
    }
    return failed;
}

// A block's variable with a value of its own in the simulated PLC's variable area (not an
// in-out, which refers to its caller's).
bool holdsOwnValue(const PLC_VAR_PTR &var)
{
    const int kind = var ? var->kind() : -1;
    return kind == PLC_VarKind::Input || kind == PLC_VarKind::Output || kind == PLC_VarKind::Static
           || kind == PLC_VarKind::Temp || kind == PLC_VarKind::ReturnValue;
}

// Adds the values a block's variables take in the simulated PLC's variable
// area, once per instance: each variable with a value of its own, as many
// bytes as its bits fill, the scalars together in one value.
void addBlockValues(const userfunbase *block, plcarea::AreaUse &use)
{
    plcarea::PackedValues scalars;
    for (const PLC_VAR_PTR &var : block->variables()) {
        if (!holdsOwnValue(var))
            continue;
        const qint64 bytes = (qint64(var->dataType().bitSize()) + 7) / 8;
        if (plcarea::isPackedValue(bytes))
            scalars.place(bytes);
        else
            use.addValue(bytes);
    }
    use.addValue(scalars.bytes());
}

// The instance's call sites take its block's number among the distinct blocks called, the
// block listed last where it is new.
void numberCalledBlock(const FunctionBlockCallPath &instance, std::vector<QString> &names)
{
    auto at = std::find(names.begin(), names.end(), instance.blockPath);
    if (at == names.end())
        at = names.insert(names.end(), instance.blockPath);
    const int number = int(at - names.begin()) + 1;
    for (const auto &site : instance.callSites) {
        if (site)
            site->blockNumber = number;
    }
}

} // namespace

std::map<QString, PLC_Project::VariablePlace> PLC_Project::variablePlaces() const
{
    std::map<QString, VariablePlace> places;
    for (const auto *group : {&fbInstances, &fcInstances}) {
        for (const FunctionBlockCallPathPtr &instance : *group) {
            const userfunbase *block = project ? project->findProgramBlock(instance->blockPath) : nullptr;
            if (!block)
                continue;
            const QString path = (instance->callChain.mid(1) << instance->instanceName).join(QLatin1Char('.'));
            for (const PLC_VAR_PTR &var : block->variables()) {
                if (!holdsOwnValue(var))
                    continue;
                const PLC_DataType type = var->dataType();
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
    m_placesRunning = m_placesSent;
    m_progCfgRunning = progCfgData;
    m_placesKnown = true;
}

qint64 PLC_Project::programDataBytes() const
{
    plcarea::AreaUse use;
    for (const FunctionBlockCallPathPtr &instance : fbInstances) {
        if (const userfunbase *block = project ? project->findProgramBlock(instance->blockPath) : nullptr)
            addBlockValues(block, use);
    }
    for (const QString &path : fcBlockNames) {
        if (const userfunbase *block = project ? project->findProgramBlock(path) : nullptr)
            addBlockValues(block, use);
    }
    return use.bytesTaken();
}

QString PLC_Project::targetCapacityError() const
{
    const qint64 words = codeWords.size() / 2;
    if (codeWordCapacity > 0 && words > codeWordCapacity)
        return tr("The program takes %1 code words; the PLC's code buffer holds %2.").arg(words).arg(codeWordCapacity);
    const qint64 data = programDataBytes();
    if (variableAreaBytes > 0 && data > variableAreaBytes)
        return tr("The blocks' data takes %1 bytes; the PLC's variable area holds %2.")
            .arg(data)
            .arg(variableAreaBytes);
    return QString();
}

QString PLC_Project::convert()
{
    const QString mainPath = m_mainFrame ? m_mainFrame->fullPath(true) : name + QStringLiteral("/Main");
    auto report = [&](const QString &text) { reportBuildError(name, mainPath, text); };
    const QString failedText = tr("Conversion failed");
    const QString noCode = QStringLiteral("Info:") + tr("Conversion failed and NO Program code generated");

    ilText.clear();
    mainIL.clear();
    resetBuildState();
    fbBlockNames.clear();
    fcBlockNames.clear();
    fbInstances.clear();
    fcInstances.clear();
    usedInterruptPrograms.clear();

    auto *view = qobject_cast<ILShowForm *>(findSimpleFrame(QStringLiteral("IL")));
    auto showIl = [view](const QString &text) {
        if (view)
            view->setIlText(text);
    };
    if (view)
        view->on_actionclean_triggered();

    auto *userVariables = dynamic_cast<UserVarTabAccess *>(findSimpleFrame(QStringLiteral("User variable")));
    if (userVariables && userVariables->reportUserVarAuditToBuild(this)) {
        report(noCode);
        showIl(failedText);
        return failedText;
    }

    if (Framebase *hardware = findSimpleFrame(QStringLiteral("Hardwareconfig"))) {
        bool failed = false;
        hardware->compile(&failed, this, 0);
        if (failed) {
            showIl(QStringLiteral("Error:Hardwareconfig conversion failed"));
            report(QStringLiteral("Error:Hardwareconfig conversion failed and End build"));
            return QStringLiteral("Error:Hardwareconfig conversion failed");
        }
    }

    if (fieldbusChecksFailed(this)) {
        report(noCode);
        showIl(failedText);
        return failedText;
    }

    QString callError;
    const std::vector<FunctionBlockCallPathPtr> instances = collectCallInstances(&callError);
    if (!callError.isEmpty()) {
        report(QStringLiteral("Error:") + callError);
        showIl(failedText);
        return failedText;
    }

    for (const FunctionBlockCallPathPtr &instance : instances) {
        for (const auto &site : instance->callSites) {
            if (site)
                site->overloadCodes.clear();
        }
        const bool fb = instance->callsFunctionBlock();
        (fb ? fbInstances : fcInstances).push_back(instance);
        numberCalledBlock(*instance, fb ? fbBlockNames : fcBlockNames);
    }

    // The text blocks are parsed on a worker while the ones before them compile.
    STParseAhead ahead;
    m_parseAhead = &ahead;
    const auto buildEnd = qScopeGuard([this] { m_parseAhead = nullptr; });
    queueParse(m_mainFrame, ahead);
    for (const std::vector<QString> *names : {&fcBlockNames, &fbBlockNames}) {
        for (const QString &path : *names)
            queueParse(project ? project->findProgramBlock(path) : nullptr, ahead);
    }

    bool mainFailed = false;
    ilText = m_mainFrame ? compileBlock(m_mainFrame, this, &mainFailed) : QString();
    if (!m_mainFrame || mainFailed)
        return failedText;
    mainIL = ilText;
    ilText += QStringLiteral("FEND\r");

    bool subFailed = false;
    bool fcFailed = false;
    bool fbFailed = false;
    bool irqFailed = false;
    ilText += subroutineSectionText(subroutinePointers, &subFailed);
    ilText += blockSectionText(fcBlockNames, &fcFailed);
    ilText += blockSectionText(fbBlockNames, &fbFailed);
    ilText += interruptSectionText(&irqFailed) + QStringLiteral("\r");
    if (subFailed || fcFailed || fbFailed || irqFailed) {
        report(noCode);
        showIl(failedText);
        return failedText;
    }
    if (const QString twoWidths = layOutOverloadedInstances(); !twoWidths.isEmpty()) {
        report(QStringLiteral("Error:") + twoWidths);
        report(noCode);
        showIl(failedText);
        return failedText;
    }

    ilText += QStringLiteral("END\r");
    showIl(ilText);

    // The assembler's findings fail the build: code with a refused line would
    // run differently from the program the user sees.
    if (!assemble(ilText)) {
        for (const QString &line : assemblyErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            report(QStringLiteral("Error:") + line);
        codeWords.clear();
        report(noCode);
        return failedText;
    }
    const QString tooLarge = targetCapacityError();
    if (!tooLarge.isEmpty()) {
        report(QStringLiteral("Error:") + tooLarge);
        codeWords.clear();
        report(noCode);
        return failedText;
    }

    report(QStringLiteral("Info:") + tr("Build end step: %1   FB number :%2    FC number: %3")
                                        .arg(codeWords.size() / 2)
                                        .arg(fbBlockNames.size())
                                        .arg(fcBlockNames.size()));
    emit programBuilt();
    refreshFbMonitorFrames();
    return QString();
}

std::vector<FunctionBlockCallPathPtr> PLC_Project::collectCallInstances(QString *error)
{
    std::vector<FunctionBlockCallPathPtr> result;
    std::vector<QString> stack;
    QString failure;
    ProjectMag *owner = project;

    auto blockName = [owner](const QString &path) {
        userfunbase *block = owner ? owner->findProgramBlock(path) : nullptr;
        return block ? block->name() : path;
    };

    std::function<void(const FunctionBlockCallPath &, int)> walk = [&](const FunctionBlockCallPath &caller,
                                                                        int depth) {
        if (!failure.isEmpty())
            return;
        if (depth > kCallDepthLimit) {
            failure = tr("Function block call depth exceeds the limit of %1.").arg(kCallDepthLimit);
            return;
        }
        userfunbase *block = owner ? owner->findProgramBlock(caller.blockPath) : nullptr;
        if (!block)
            return;
        int number = 0;
        for (const FunctionBlockCallPathPtr &call : callsOf(block)) {
            if (!failure.isEmpty())
                return;
            ++number;
            if (std::find(stack.begin(), stack.end(), call->blockPath) != stack.end()) {
                QStringList chain;
                for (const QString &path : stack)
                    chain << blockName(path);
                chain << blockName(call->blockPath);
                failure = tr("Recursive function block or function call is not allowed: %1")
                              .arg(chain.join(QStringLiteral(" > ")));
                return;
            }
            call->callChain = caller.callChain;
            call->callChain << caller.instanceName;
            call->indexPath = caller.indexPath;
            call->indexPath.push_back(quint16(number));
            setCallNumber(*call, number);
            result.push_back(call);
            stack.push_back(call->blockPath);
            walk(*call, depth + 1);
            stack.pop_back();
        }
    };

    int number = 0;
    for (const FunctionBlockCallPathPtr &call : callsOf(m_mainFrame)) {
        if (!failure.isEmpty())
            break;
        ++number;
        call->callChain = QStringList{QStringLiteral("Main")};
        call->indexPath = {0, quint16(number)};
        setCallNumber(*call, number);
        result.push_back(call);
        stack.push_back(call->blockPath);
        walk(*call, 1);
        stack.pop_back();
    }

    if (error)
        *error = failure;
    if (!failure.isEmpty())
        result.clear();
    return result;
}

QString PLC_Project::subroutineSectionText(std::map<QString, int> pointers, bool *error)
{
    *error = false;
    QString text;
    // std::map orders its keys by plain code-unit comparison.
    for (const auto &entry : pointers) {
        userfunbase *block = project ? project->findProgramBlock(entry.first) : nullptr;
        if (!block) {
            BuildMessage message;
            message.setText(tr("Can't find the %1 library? Is it undefined").arg(entry.first));
            reportBuildMessage(name, m_mainFrame ? m_mainFrame->fullPath(true) : QString(), message);
            *error = true;
            continue;
        }
        text += blockHeader(entry.first, unsigned(entry.second));
        text += compileBlock(block, this, error);
        text += QStringLiteral("SRET\r");
    }
    return *error ? QString() : text;
}

namespace {

bool sameLayout(const userfunbase &one, const userfunbase &other)
{
    const std::vector<PLC_VAR_PTR> a = one.variables();
    const std::vector<PLC_VAR_PTR> b = other.variables();
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PLC_VAR_PTR &x, const PLC_VAR_PTR &y) {
        return x && y && x->dataType().equals(y->dataType());
    });
}

} // namespace

// A system block's instance holds its values in the widths of the overload its calls name (a CTU
// counting DINT keeps a DINT PV and CV); an instance called in two overloads of other widths is refused.
QString PLC_Project::layOutOverloadedInstances()
{
    if (!project)
        return QString();
    for (const FunctionBlockCallPathPtr &instance : fbInstances) {
        if (!instance->blockPath.startsWith(QLatin1String("INNER/")))
            continue;
        const userfunbase *own = project->findProgramBlock(instance->blockPath);
        const PLCFun *definition = own ? findInstruction(own->name(), InstructionFamily::FunctionBlock) : nullptr;
        if (!definition)
            continue;
        const userfunbase *laidOut = nullptr;
        for (const auto &site : instance->callSites) {
            for (const qint32 code : site ? site->overloadCodes : QVector<qint32>()) {
                const userfunbase *named = project->blockForInstruction(definition, true, code);
                if (laidOut && named && !sameLayout(*named, *laidOut)) {
                    return tr("The instance %1 is called in two overloads (%2 and %3); one instance holds its values "
                              "in one width.")
                        .arg(instance->instanceName, laidOut->name(), named->name());
                }
                laidOut = laidOut ? laidOut : named;
            }
        }
        if (!laidOut || sameLayout(*laidOut, *own))
            continue;
        instance->blockPath = laidOut->fullPath(true);
        numberCalledBlock(*instance, fbBlockNames);
    }
    return QString();
}

QString PLC_Project::blockSectionText(std::vector<QString> paths, bool *error)
{
    *error = false;
    QString text;
    unsigned int number = 0;
    for (const QString &path : paths) {
        if (path.startsWith(QLatin1String("INNER"))) {
            ++number;
            continue;
        }
        userfunbase *block = project ? project->findProgramBlock(path) : nullptr;
        if (!block) {
            BuildMessage message;
            message.setText(tr("Can't find the %1 library? Is it undefined").arg(path));
            reportBuildMessage(name, m_mainFrame ? m_mainFrame->fullPath(true) : QString(), message);
            *error = true;
            continue;
        }
        ++number;
        text += QStringLiteral("/*******************%1******************/\r").arg(path);
        text += blockHeader(path, number);
        text += compileBlock(block, this, error);
        text += QStringLiteral("\rFBRET\r");
    }
    return *error ? QString() : text;
}

QString PLC_Project::interruptSectionText(bool *error)
{
    *error = false;
    usedInterruptPrograms.clear();
    Framebase *hardware = findSimpleFrame(QStringLiteral("Hardwareconfig"));
    if (!hardware)
        return QString();
    const QStringList assigned = hardware->interruptProgramNames();
    const QString mainPath = m_mainFrame ? m_mainFrame->fullPath(true) : QString();
    QString text;
    auto addSection = [&](const QString &path, qint16 id, const QString &il) {
        const QString header = blockHeader(path, unsigned(id));
        if (header.isEmpty()) {
            reportBuildError(name, mainPath,
                             QStringLiteral("Error:") + tr("Interrupt id %1 of %2 is not one of the PLC's interrupt "
                                                           "numbers 16 to 47")
                                                            .arg(id)
                                                            .arg(path));
            *error = true;
            return;
        }
        text += header + il + QStringLiteral("IRET\r");
    };

    for (ProgramEditorFrame *program : m_interrupts->blockList()) {
        if (!assigned.contains(program->name()))
            continue;
        const QString il = compileBlock(program, this, error);
        addSection(program->fullPath(true), program->irqId, il);
        usedInterruptPrograms << program->fullPath(true);
    }
    if (m_shadowManager) {
        for (Shadow *shadow : m_shadowManager->shadows()) {
            if (!assigned.contains(shadow->name()))
                continue;
            userfunbase *program = project ? project->findProgramBlock(shadow->referencedPath()) : nullptr;
            if (!program) {
                BuildMessage message;
                message.setText(tr("Can't find the %1 library? Is it undefined").arg(shadow->referencedPath()));
                reportBuildMessage(name, mainPath, message);
                *error = true;
                continue;
            }
            const QString il = compileBlock(program, this, error);
            addSection(shadow->fullPath(true), shadow->irqId(), il);
            usedInterruptPrograms << shadow->name();
        }
    }
    // Each section ends with its line end, so the caller's "\r" is the empty line before END.
    return *error ? QString() : text;
}

bool PLC_Project::hasCallPath(const std::shared_ptr<userFunInfo> &site) const
{
    if (!site)
        return false;
    for (const FunctionBlockCallPathPtr &path : site->isFB ? fbInstances : fcInstances) {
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
            if (path && path->callChain.join(QStringLiteral(" > ")) == callers && path->instanceName == instanceName)
                return path->callSites.empty() ? nullptr : path->callSites.front();
        }
    }
    return nullptr;
}
