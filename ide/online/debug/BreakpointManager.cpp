/*
 * Keeps the breakpoint lists of one PLC, sends them over its link as byte lists and shows in the
 * editors where the PLC has halted. Lists come in per source key, and building the payload turns
 * each local step into a step of the whole program. A reported halt is matched against these
 * steps, so matching depends on a payload having been built. Panel requests go to the editors,
 * which change their own breakpoints. The signals to the PLC are connected when setDebugging turns
 * on and cut again when it turns off.
 */
#include "BreakpointManager.h"

#include "BreakpointEventHandler.h"
#include "ConditionalBreakpointDialog.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/ProjectPartCommands.h>
#include <online/link/PLCConnect.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/ValueLiteral.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Numbers go out in big-endian order whatever the host uses: 258 becomes 00 00 01 02.
void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU8(QByteArray &out, quint8 value) { out.append(char(value)); }

// All three parts are needed; a half-filled condition is sent as an unconditional breakpoint.
bool hasCondition(const BreakpointEntry &entry)
{
    return entry.conditionOperator != 0 && !entry.leftOperand.isEmpty() && !entry.rightOperand.isEmpty();
}

// Kind and value of one condition operand; false when the entry cannot be sent.
bool classifyOperand(const PLC_Project *project, const QString &text, quint8 *kind, quint32 *value)
{
    if (isNumericConstant(text)) {
        *kind = 0;
        *value = quint32(parseKHConstant(text));
        return true;
    }
    if (isRealLiteral(text)) {
        // The float's bit pattern is sent, not its rounded number: 1.5 goes out as 3FC00000. Hence
        // the memcpy, where a cast would give 1.
        bool ok = false;
        const float real = float(parseRealLiteral(text, &ok));
        quint32 bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        *kind = 0;
        *value = bits;
        return true;
    }
    if (isTimeLiteral(text)) {
        *kind = 0;
        *value = timeLiteralToMs(text);
        return true;
    }
    // No word address is looked up for this form, so the value stays 0 and the kind alone marks
    // it.
    if (isDirectAddress(text)) {
        *kind = 2;
        *value = 0;
        return true;
    }
    // A symbol name fails, and the caller then leaves the breakpoint out. Other text is looked up
    // as an operand, with its word address in the upper 16 bits: address 100 is sent as 00640000.
    if (isSymbolName(text))
        return false;
    *kind = 1;
    *value = quint32(project->operandWordAddress(text)) << 16;
    return true;
}

// Null when the manager has no project or the project belongs to no parent project; activate()
// checks for it.
FrameHost *hostOf(const PLC_Project *project)
{
    return project && project->project ? FrameHost::of(project->project->mainWindow) : nullptr;
}

QWidget *mainWindowOf(const PLC_Project *project)
{
    return project && project->project ? project->project->mainWindow : nullptr;
}

} // namespace

bool isDirectAddress(const QString &text)
{
    // Matches the whole text: "#3[12]" and "#3[12].5" pass, "#3" and "D5" do not.
    static const QRegularExpression pattern(QStringLiteral("^#\\d+\\[\\d+\\](\\.\\d+)?$"));
    return pattern.match(text).hasMatch();
}

BreakpointManager::BreakpointManager(PLC_Project *project) : m_project(project)
{
    BreakpointEntry::registerMetaTypes();
    if (project)
        m_plcName = project->name;
    // The id -1 means that no step out is pending; onBreakpointsHit tests it.
    m_stepOutContext.id = -1;
    // Managers share this one relay, so each handler below has to compare the PLC name before it
    // acts.
    BreakpointEventHandler *handler = BreakpointEventHandler::instance();
    connect(handler, &BreakpointEventHandler::gotoBreakpoint, this, &BreakpointManager::onGlobalGotoBreakpoint);
    connect(handler, &BreakpointEventHandler::gotoCodeByStep, this, &BreakpointManager::onGlobalGotoCodeByStep);
    connect(handler, &BreakpointEventHandler::removeSelectedBreakpoints, this,
            &BreakpointManager::onGlobalRemoveSelectedBreakpoints);
    connect(handler, &BreakpointEventHandler::changeEnabledSelectedBreakpoints, this,
            &BreakpointManager::onGlobalChangeEnabledSelectedBreakpoints);
    connect(handler, &BreakpointEventHandler::removeAllBreakpoints, this,
            &BreakpointManager::onGlobalRemoveAllBreakpoints);
    connect(handler, &BreakpointEventHandler::enableAllBreakpoints, this,
            &BreakpointManager::onGlobalEnableAllBreakpoints);
    connect(handler, &BreakpointEventHandler::disableAllBreakpoints, this,
            &BreakpointManager::onGlobalDisableAllBreakpoints);
}

BreakpointManager::~BreakpointManager()
{
    // The relay lives on after this manager, so no request may reach it from here on.
    disconnect(BreakpointEventHandler::instance(), nullptr, this, nullptr);
}

ProgramEditorFrame *BreakpointManager::markedFrame() const
{
    return m_markedFrame.data();
}

QString BreakpointManager::pauseText() const
{
    // There is a text only while debugging and with a marker on a line; lines count from 1.
    if (!m_debugging || !m_markedFrame || !m_markedFrame->editor() || m_markedFrame->editor()->currentStepLine() < 1)
        return QString();
    return tr("Paused at %1 line %2").arg(m_markedFrame->name()).arg(m_markedFrame->editor()->currentStepLine());
}

void BreakpointManager::install()
{
    // The manager is created without a parent, so whoever invokes the command has to take care of
    // its lifetime.
    IdeCommands::makePlcDebugger.registerHandler([](PLC_Project *project) { return new BreakpointManager(project); });
}

// ---- steps

int BreakpointManager::programBaseStep(const QString &programName) const
{
    // -1 means that the place of the program is unknown, and callers then leave the entry out.
    // Main starts at step 0, so 0 is a valid base.
    if (!m_project)
        return -1;
    if (programName == QLatin1String("Main"))
        return 0;
    return m_project->blockStartStep(programName);
}

int BreakpointManager::entryBaseStep(const BreakpointEntry &entry) const
{
    if (!entry.atProgramEnd)
        return programBaseStep(entry.programName);
    if (!m_project)
        return -1;
    // The base is one below the reported end: an end of 40 gives 39, to which the entry's local
    // step is added. An end below 1 counts as unknown.
    const int end = m_project->blockEndStep(entry.programName);
    return end < 1 ? -1 : end - 1;
}

// ---- the list sent to the PLC

QByteArray BreakpointManager::breakpointListPayload()
{
    // The records are gathered apart from the payload because their count goes first and is known
    // only after the loop has skipped what cannot be sent.
    QByteArray entries;
    quint32 count = 0;
    for (auto it = m_breakpointLists.begin(); it != m_breakpointLists.end(); ++it) {
        for (BreakpointEntry &entry : it.value()) {
            if (entry.id == -1)
                continue;
            const int base = entryBaseStep(entry);
            if (base == -1)
                continue;
            quint8 leftKind = 0, rightKind = 0;
            quint32 leftValue = 0, rightValue = 0;
            const bool conditional = hasCondition(entry);
            // This changes the stored entry itself, not a copy, so leftovers of an incomplete
            // condition are gone from the list as well. Building the payload is therefore not a
            // read-only call.
            if (!conditional) {
                entry.leftOperand.clear();
                entry.rightOperand.clear();
                entry.leftPath.clear();
                entry.rightPath.clear();
                entry.conditionOperator = 0;
                entry.dataType = 0;
            } else {
                // A constant on the left compares nothing the PLC holds.
                if (isNumericConstant(entry.leftOperand) || isRealLiteral(entry.leftOperand)
                    || isTimeLiteral(entry.leftOperand))
                    continue;
                // An operand that cannot be expressed drops the whole breakpoint. Sent without its
                // condition, it would halt at every pass.
                if (!classifyOperand(m_project, entry.leftOperand, &leftKind, &leftValue)
                    || !classifyOperand(m_project, entry.rightOperand, &rightKind, &rightValue))
                    continue;
            }
            // The order and widths of the fields below are the format the PLC link gets. Both
            // paths come first, each with its length, then the fixed fields. With empty paths a
            // record takes 32 bytes, so a list with one such breakpoint is 36 bytes with its
            // count. A base of 120 and a local step of 5 give step 125.
            const quint32 step = quint32(base + entry.localStep);
            appendU32(entries, quint32(entry.leftPath.size()));
            for (quint16 id : entry.leftPath)
                appendU16(entries, id);
            appendU32(entries, quint32(entry.rightPath.size()));
            for (quint16 id : entry.rightPath)
                appendU16(entries, id);
            appendU32(entries, quint32(entry.id));
            appendU8(entries, entry.enabled ? 1 : 0);
            appendU32(entries, step);
            appendU32(entries, quint32(entry.hitCount));
            appendU8(entries, quint8(conditional ? entry.conditionOperator : 0));
            appendU32(entries, leftValue);
            appendU32(entries, rightValue);
            appendU8(entries, leftKind);
            appendU8(entries, rightKind);
            // onBreakpointsHit finds the entry of a halt by this number.
            entry.globalStep = int(step);
            ++count;
        }
    }
    QByteArray payload;
    appendU32(payload, count);
    payload.append(entries);
    return payload;
}

// A halt stays marked: the PLC is let go only when the breakpoint it holds at
// goes, and the monitor's next reply tells that.
void BreakpointManager::sendBreakpoints()
{
    emit modfiyBreakpoints(QVariant::fromValue(breakpointListPayload()));
}

// The editor's marker goes first, while the pointer still leads to it. Afterwards pauseText() is
// empty.
void BreakpointManager::clearMarker()
{
    if (m_markedFrame && m_markedFrame->editor())
        m_markedFrame->editor()->clearStepMarker();
    m_markedFrame = nullptr;
}

// ---- sources

namespace {

// Compares position by position, so the same breakpoints in another order count as changed. A
// difference in a field not compared here leaves the stored list as it is.
bool sameBreakpoints(const QList<BreakpointEntry> &a, const QList<BreakpointEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const BreakpointEntry &x = a.at(i);
        const BreakpointEntry &y = b.at(i);
        if (x.path != y.path || x.line != y.line || x.condition != y.condition || x.enabled != y.enabled
            || x.leftOperand != y.leftOperand || x.rightOperand != y.rightOperand || x.hitCount != y.hitCount
            || x.conditionOperator != y.conditionOperator)
            return false;
    }
    return true;
}

} // namespace

void BreakpointManager::watchFrame(ProgramEditorFrame *frame)
{
    // The set keeps a frame from being connected twice, since lists and step targets name the same
    // frame again and again.
    if (!frame || m_watchedFrames.contains(frame))
        return;
    m_watchedFrames.insert(frame);
    connect(frame, &QObject::destroyed, this, &BreakpointManager::onFrameDestroyed);
}

// A deleted frame takes its breakpoints, its step targets and its marker with it,
// so no hit or panel request reaches it afterwards.
void BreakpointManager::onFrameDestroyed(QObject *frame)
{
    // When destroyed is emitted, only the QObject part of the frame is left. The pointer may be
    // compared but not used as a frame.
    m_watchedFrames.remove(frame);
    auto ofFrame = [frame](const BreakpointEntry &e) { return static_cast<QObject *>(e.frame) == frame; };
    QStringList changed;
    for (auto it = m_breakpointLists.begin(); it != m_breakpointLists.end(); ++it) {
        const int before = it.value().size();
        it.value().erase(std::remove_if(it.value().begin(), it.value().end(), ofFrame), it.value().end());
        if (it.value().size() != before)
            changed.append(it.key());
    }
    m_stepTargets.erase(std::remove_if(m_stepTargets.begin(), m_stepTargets.end(), ofFrame), m_stepTargets.end());
    if (static_cast<QObject *>(m_stepOutContext.frame) == frame) {
        m_stepOutContext = BreakpointEntry();
        m_stepOutContext.frame = nullptr;
    }
    // The panel is told after the lists, step targets and step-out context have been cleaned, so a
    // receiver that calls back finds no entry of the dead frame.
    for (const QString &key : changed)
        emit BreakpointEventHandler::instance()->updateBreakpointList(key, m_breakpointLists.value(key));
    if (!changed.isEmpty() && m_debugging) {
        // The marker pointer is already null when the marked frame went.
        emit modfiyBreakpoints(QVariant::fromValue(breakpointListPayload()));
        clearMarker();
    }
}

void BreakpointManager::setFrameBreakpoints(const QString &key, const QList<BreakpointEntry> &list)
{
    // An unknown key gets an empty list here, so an empty first list counts as no change and sends
    // nothing to the PLC.
    QList<BreakpointEntry> &stored = m_breakpointLists[key];
    const bool changed = !sameBreakpoints(stored, list);
    if (changed) {
        stored = list;
        for (const BreakpointEntry &entry : list)
            watchFrame(entry.frame);
    }
    // The panel is told even when nothing changed; the PLC gets a new list only on a change and
    // while debugging.
    emit BreakpointEventHandler::instance()->updateBreakpointList(key, stored);
    if (changed && m_debugging)
        sendBreakpoints();
}

void BreakpointManager::removeFrameBreakpoints(const QString &key)
{
    auto it = m_breakpointLists.find(key);
    if (it == m_breakpointLists.end() || it.value().isEmpty())
        return;
    // The key stays with an empty list. The payload holds the breakpoints of all keys, so sending
    // it again is what removes these from the PLC.
    it.value().clear();
    sendBreakpoints();
    emit BreakpointEventHandler::instance()->updateBreakpointList(key, QList<BreakpointEntry>());
}

// ---- stepping

void BreakpointManager::stepOver(const QList<BreakpointEntry> &targets)
{
    if (!m_debugging)
        return;
    // The targets are kept, with their global steps filled in below, because a halt at one of them
    // is looked up here when no breakpoint matches.
    m_stepTargets = targets;
    QByteArray steps;
    quint32 count = 0;
    for (BreakpointEntry &target : m_stepTargets) {
        const int base = entryBaseStep(target);
        if (base == -1)
            continue;
        target.globalStep = base + target.localStep;
        appendU32(steps, quint32(target.globalStep));
        ++count;
        watchFrame(target.frame);
    }
    // The payload is the count followed by one step per target: local steps 4 and 9 on a base of
    // 100 give 2, 104, 109 in 12 bytes. Targets without a known base are not counted.
    QByteArray payload;
    appendU32(payload, count);
    payload.append(steps);
    // The PLC is about to run on, so the old halt position no longer holds.
    clearMarker();
    emit setStepOverBreakpoints(QVariant::fromValue(payload));
}

void BreakpointManager::stepOut(const BreakpointEntry &entry)
{
    if (!m_debugging)
        return;
    // The context is what lets onBreakpointsHit show a halt that matches no breakpoint or step
    // target.
    m_stepOutContext = entry;
    const int base = entryBaseStep(entry);
    if (base == -1)
        return;
    m_stepOutContext.globalStep = base;
    // The step left behind is remembered so that a repeated report of the same halt is not taken
    // for the arrival in the caller.
    m_stepOutFrom = m_lastHaltStep;
    watchFrame(entry.frame);
    emit sigStepOutToPLC();
}

void BreakpointManager::stepRun()
{
    if (m_debugging)
        emit sigStepRunPLC();
}

// ---- online and offline

void BreakpointManager::setDebugging(bool on)
{
    if (on) {
        m_markedFrame = nullptr;
        // Cutting the old link first keeps a second call with true from connecting the signals
        // twice, which would send each request twice.
        disconnectLink();
        // The active link is preferred, the configured one is the fallback. Without either,
        // debugging still turns on but the signals reach no link.
        PLCConnect *link = m_project ? (m_project->activeLink ? m_project->activeLink : m_project->configuredLink())
                                     : nullptr;
        if (link) {
            m_link = link;
            connect(this, &BreakpointManager::modfiyBreakpoints, link, &PLCConnect::onModifyBreakpoints);
            connect(this, &BreakpointManager::sigStepRunPLC, link, &PLCConnect::onStepRunPLC);
            connect(this, &BreakpointManager::setStepOverBreakpoints, link, &PLCConnect::onSetStepOverBreakpoints);
            connect(this, &BreakpointManager::sigStepOutToPLC, link, &PLCConnect::onStepOut);
        }
        // This has to follow the connects above, or the list would reach nobody.
        if (!m_breakpointLists.isEmpty())
            sendBreakpoints();
        m_debugging = true;
        return;
    }
    // Turning off when already off sends nothing to the PLC; only the marker and the link are
    // dropped.
    const bool was = m_debugging;
    if (!m_breakpointLists.isEmpty() && was) {
        // A list with count 0 replaces the PLC's breakpoints by none. It goes out before the run
        // request, so the PLC does not halt again at once, and both go out before the link is cut.
        QByteArray zero;
        appendU32(zero, 0);
        emit modfiyBreakpoints(QVariant::fromValue(zero));
    }
    if (m_markedFrame) {
        if (was)
            emit sigStepRunPLC();
        clearMarker();
    }
    m_markedFrame = nullptr;
    disconnectLink();
    m_debugging = false;
}

void BreakpointManager::forgetLink()
{
    // Only the connections go: the debugging state, the lists and the marker stay, and nothing is
    // sent to the PLC.
    disconnectLink();
}

void BreakpointManager::disconnectLink()
{
    if (m_link) {
        // Removes every connection from this manager to the link but leaves those to other
        // receivers.
        disconnect(this, nullptr, m_link.data(), nullptr);
    }
    m_link = nullptr;
}

// ---- halts

void BreakpointManager::activate(ProgramEditorFrame *frame, const QString &path, const QString &location)
{
    FrameHost *host = hostOf(m_project);
    if (!host || !frame)
        return;
    // The frame found by the path takes precedence; the given frame is used when the path leads
    // nowhere.
    Framebase *target = m_project ? m_project->findFrameByFullPath(path) : nullptr;
    host->activateFrame(target ? target : frame, location);
}

void BreakpointManager::onBreakpointsHit(uint step)
{
    if (!m_debugging)
        return;
    // Kept even when the step matches nothing, since stepOut() takes it as its starting point.
    m_lastHaltStep = step;
    const BreakpointEntry *hit = nullptr;
    // Breakpoints are searched before step targets, so a breakpoint at the same step decides which
    // line is shown.
    for (auto it = m_breakpointLists.cbegin(); it != m_breakpointLists.cend() && !hit; ++it) {
        for (const BreakpointEntry &entry : it.value()) {
            if (uint(entry.globalStep) == step) {
                hit = &entry;
                break;
            }
        }
    }
    for (int i = 0; i < m_stepTargets.size() && !hit; ++i) {
        if (uint(m_stepTargets.at(i).globalStep) == step)
            hit = &m_stepTargets.at(i);
    }
    if (hit && hit->leavesBlock) {
        // Halted at the block's exit: on out to the caller, as a step from the block's last line goes.
        const BreakpointEntry exit = *hit;
        // hit may point into this list, which is why the entry was copied before the list is
        // cleared.
        m_stepTargets.clear();
        stepOut(exit);
        return;
    }
    if (hit) {
        ProgramEditorFrame *frame = hit->frame;
        if (!frame)
            return;
        // The frame is brought to the front only when the halt moves to another one. Further halts
        // in the same frame just move the marker.
        if (frame != m_markedFrame) {
            clearMarker();
            m_markedFrame = frame;
            activate(frame, hit->path, QString());
        }
        if (frame->editor())
            frame->editor()->showStepMarker(hit->line);
        return;
    }
    // With a step out started at step 57, another report of 57 is ignored, while a halt at 24 is
    // shown.
    if (m_stepOutContext.frame && m_stepOutContext.id != -1 && qint64(step) != m_stepOutFrom)
        showStepOutHalt(step);
}

// A step out halts in the caller at the code word after the call: the caller's
// next position is shown; a halt inside the call's own position (the rest of
// its statement) steps on to the next one.
void BreakpointManager::showStepOutHalt(uint step)
{
    // The pending step out ends here, before anything can fail, so that later halts are not taken
    // for its result.
    m_stepOutContext = BreakpointEntry();
    m_stepOutContext.id = -1;
    QString program;
    int offset = 0;
    if (!m_project || !m_project->locateStep(step, program, offset))
        return;
    ProgramEditorFrame *frame = findProgramFrame(program);
    // Past the calling network's end when the call is its last instruction: the call's own step shows it.
    if (!showSourceOfStep(step) && !(step > 0 && showSourceOfStep(step - 1)))
        return;
    if (!frame || !frame->editor() || frame->editor()->currentStepLine() < 1)
        return;
    BreakpointEntry marked;
    marked.line = frame->editor()->currentStepLine();
    // The local step of the marked line is compared with the halt's offset in the program. If the
    // line starts at 10, a halt at 10 is at its start and stays, while a halt at 13 is inside it
    // and steps on.
    if (!m_project->prepareProgramBreakpointEntry(frame, marked) || marked.localStep == offset)
        return;
    QList<BreakpointEntry> next;
    // Each entry is a copy because preparing fills it in. Positions that cannot be prepared are
    // left out, and if none remains the PLC stays halted here.
    for (BreakpointEntry entry : frame->editor()->stepOverEntries()) {
        if (m_project->prepareProgramBreakpointEntry(frame, entry))
            next.append(entry);
    }
    if (!next.isEmpty())
        stepOver(next);
}

void BreakpointManager::onNotHalted()
{
    // A halt reported by a reply on its way when the PLC was let go would
    // otherwise stay marked.
    m_lastHaltStep = -1;
    if (m_debugging)
        clearMarker();
}

// ---- panel requests

BreakpointEntry *BreakpointManager::entryById(int id)
{
    // The result points into the stored lists and holds only until they change.
    for (auto it = m_breakpointLists.begin(); it != m_breakpointLists.end(); ++it) {
        for (BreakpointEntry &entry : it.value()) {
            if (entry.id == id)
                return &entry;
        }
    }
    return nullptr;
}

ProgramEditorFrame *BreakpointManager::findProgramFrame(const QString &path) const
{
    if (!m_project || path.isEmpty())
        return nullptr;
    // The search goes from exact to loose: Main, then the full path, then path or name without
    // regard to case. Project frames come before program block frames, so they win when names are
    // equal.
    if (path.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0)
        return m_project->mainProgramFrame();
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(m_project->findFrameByFullPath(path)))
        return frame;
    auto matches = [&path](ProgramEditorFrame *frame) {
        // The null test is needed because the cast below gives null for frames that are no program
        // editors.
        return frame
               && (frame->fullPath(true).compare(path, Qt::CaseInsensitive) == 0
                   || frame->name().compare(path, Qt::CaseInsensitive) == 0);
    };
    for (Framebase *frame : m_project->frames()) {
        if (auto *program = qobject_cast<ProgramEditorFrame *>(frame); matches(program))
            return program;
    }
    for (ProgramEditorFrame *frame : m_project->programBlockFrames()) {
        if (matches(frame))
            return frame;
    }
    return nullptr;
}

bool BreakpointManager::showSourceOfStep(uint step)
{
    if (!m_project)
        return false;
    QString program;
    int offset = 0;
    if (!m_project->locateStep(step, program, offset))
        return false;
    ProgramEditorFrame *frame = findProgramFrame(program);
    if (!frame || !frame->editor())
        return false;
    // The editor finds the line from the offset within the program; the context tells it which
    // program and frame the step belongs to.
    BreakpointEntry context;
    context.plcName = m_plcName;
    context.programName = program;
    context.path = frame->fullPath(true);
    context.localStep = 0;
    context.globalStep = int(step);
    context.frame = frame;
    // The marker is removed from the old frame first, so two editors do not show a halt at once.
    if (m_markedFrame && m_markedFrame != frame)
        clearMarker();
    activate(frame, context.path, QString());
    // The frame is already in front at this point, so a false result can still have switched the
    // view. It becomes the marked frame only when the editor could place the marker.
    if (!frame->editor()->showStepMarkerAt(context, offset))
        return false;
    m_markedFrame = frame;
    watchFrame(frame);
    return true;
}

void BreakpointManager::onGlobalGotoCodeByStep(const QString &plcName, uint step)
{
    // An empty name addresses nobody here, unlike in the requests that concern all breakpoints.
    if (plcName.isEmpty() || plcName != m_plcName)
        return;
    if (showSourceOfStep(step))
        return;
    ModernMessageBox::warning(mainWindowOf(m_project), tr("Go to Step"),
                              tr("Cannot locate source for step %1. Compile the project first, or the step is "
                                 "out of range.")
                                  .arg(step),
                              QMessageBox::Ok);
}

void BreakpointManager::onGlobalGotoBreakpoint(const QString &plcName, int id)
{
    if (plcName.isEmpty() || plcName != m_plcName || id == -1)
        return;
    // The entry may have gone since the panel was filled, so an unknown id is ignored.
    const BreakpointEntry *entry = entryById(id);
    if (!entry || !entry->frame)
        return;
    activate(entry->frame, entry->path, QStringLiteral("Line %1").arg(entry->line));
}

namespace {

std::map<ProgramEditorFrame *, std::set<int>> linesPerFrame(const std::set<int> &ids,
                                                            const std::function<BreakpointEntry *(int)> &byId)
{
    // Grouping by frame lets each editor get all its lines in one call. Ids that are unknown or
    // have no frame are dropped.
    std::map<ProgramEditorFrame *, std::set<int>> out;
    for (int id : ids) {
        const BreakpointEntry *entry = byId(id);
        if (entry && entry->frame)
            out[entry->frame].insert(entry->line);
    }
    return out;
}

} // namespace

void BreakpointManager::onGlobalRemoveSelectedBreakpoints(const QString &plcName, const std::set<int> &ids)
{
    if (plcName.isEmpty() || plcName != m_plcName || ids.empty())
        return;
    // The map is complete before the first editor is called and holds lines, not entries. Lists
    // that change during the loop therefore do no harm.
    for (const auto &pair : linesPerFrame(ids, [this](int id) { return entryById(id); })) {
        if (pair.first->editor())
            pair.first->editor()->removeBreakpoints(pair.second);
    }
}

void BreakpointManager::onGlobalChangeEnabledSelectedBreakpoints(const QString &plcName, const std::set<int> &ids,
                                                                 bool enabled)
{
    if (plcName.isEmpty() || plcName != m_plcName || ids.empty())
        return;
    for (const auto &pair : linesPerFrame(ids, [this](int id) { return entryById(id); })) {
        if (pair.first->editor())
            pair.first->editor()->setBreakpointsEnabled(pair.second, enabled);
    }
}

namespace {

QList<ProgramEditorFrame *> framesWithEntries(const QMap<QString, QList<BreakpointEntry>> &lists)
{
    QList<ProgramEditorFrame *> out;
    for (const QList<BreakpointEntry> &list : lists) {
        for (const BreakpointEntry &entry : list) {
            // A frame with several breakpoints is listed once, and one without an editor is left
            // out, so callers may use editor() unchecked.
            if (entry.frame && entry.frame->editor() && !out.contains(entry.frame))
                out.append(entry.frame);
        }
    }
    return out;
}

} // namespace

void BreakpointManager::onGlobalRemoveAllBreakpoints(const QString &plcName)
{
    if (!plcName.isEmpty() && plcName != m_plcName)
        return;
    // The frames are collected beforehand because clearing an editor may change the lists they
    // come from.
    const QList<ProgramEditorFrame *> frames = framesWithEntries(m_breakpointLists);
    for (ProgramEditorFrame *frame : frames)
        frame->editor()->clearBreakpoints();
    // This also drops entries whose frame has no editor to clear them.
    m_breakpointLists.clear();
}

void BreakpointManager::onGlobalEnableAllBreakpoints(const QString &plcName)
{
    if (!plcName.isEmpty() && plcName != m_plcName)
        return;
    for (ProgramEditorFrame *frame : framesWithEntries(m_breakpointLists))
        frame->editor()->enableBreakpoints();
}

void BreakpointManager::onGlobalDisableAllBreakpoints(const QString &plcName)
{
    if (!plcName.isEmpty() && plcName != m_plcName)
        return;
    for (ProgramEditorFrame *frame : framesWithEntries(m_breakpointLists))
        frame->editor()->disableBreakpoints();
}

bool BreakpointManager::askConditionalBreakpoint(const std::vector<PLC_VAR_PTR> &vars, BreakpointEntry &entry)
{
    if (!m_project)
        return false;
    ConditionalBreakpointDialog dialog(m_project, m_project->project, vars, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's entry is overwritten only after Accept; on cancel it keeps its old content.
    entry = dialog.breakpointEntry();
    return true;
}
