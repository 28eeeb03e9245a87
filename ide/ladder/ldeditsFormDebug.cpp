// Network breakpoints, the step marker and the step entries of the ladder editor.
#include "ldeditsForm.h"

#include "LDEditbaseForm.h"
#include "LadderVarPanel.h"
#include "LDScene.h"
#include "UserFunc_Element.h"

#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>

#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace {

// A null network counts as not built, so callers need no check of their own.
bool countsAsBuilt(const LDEditbaseForm *network)
{
    return network && network->network()->countsAsBuilt();
}

} // namespace

void ldeditsForm::setBreakpoint(LDEditbaseForm *network, bool on)
{
    if (!m_networks.contains(network))
        return;
    const QString label = network->networkLabel();
    if (on) {
        BreakpointEntry entry;
        entry.line = m_networks.indexOf(network) + 1;
        entry.networkLabel = label;
        entry.path = hostFullPath();
        entry.frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame);
        m_breakpoints.insert(label, entry);
    } else {
        m_breakpoints.remove(label);
    }
    network->setBreakpointChecked(on);
    emit breakpointsChanged();
}

// Clears the step marker and the mark of every network, even one without an entry, whereas
// clearBreakpoints touches only networks that have an entry and leaves the marker. The signal is
// sent only if there were entries to drop.
void ldeditsForm::removeBreakpoints()
{
    clearStepMarker();
    for (LDEditbaseForm *n : m_networks)
        n->setBreakpointChecked(false);
    if (m_breakpoints.isEmpty())
        return;
    m_breakpoints.clear();
    emit breakpointsChanged();
}

void ldeditsForm::onNetworkBreakpointToggled(LDEditbaseForm *network)
{
    if (!network)
        return;
    // The mark is read as the new state: when it is off, the entry goes by label.
    if (!network->isBreakpointChecked()) {
        m_breakpoints.remove(network->networkLabel());
        emit breakpointsChanged();
        return;
    }
    // A network that is not built or not in the list cannot take a breakpoint, so its mark is
    // taken back and nothing is filed.
    if (!countsAsBuilt(network) || !m_networks.contains(network)) {
        network->setBreakpointChecked(false);
        return;
    }
    setBreakpoint(network, true);
}

void ldeditsForm::refileBreakpoints(const QList<QPair<LDEditbaseForm *, BreakpointEntry>> &pairs)
{
    m_breakpoints.clear();
    for (QPair<LDEditbaseForm *, BreakpointEntry> pair : pairs) {
        const int position = m_networks.indexOf(pair.first);
        if (position < 0)
            continue;
        pair.second.line = position + 1;
        pair.second.networkLabel = pair.first->networkLabel();
        m_breakpoints.insert(pair.first->networkLabel(), pair.second);
        pair.first->setBreakpointChecked(true);
    }
}

void ldeditsForm::setBreakpoint(const BreakpointEntry &entry)
{
    // This test must come first, because the line is used below as an index counted from 1.
    if (!networkCanBreak(entry.line))
        return;
    LDEditbaseForm *network = m_networks.at(entry.line - 1);
    // Only line, id and enabled come from the caller's entry. Label, path and frame are taken from
    // this editor, so the key fits the network now at that line.
    BreakpointEntry filed;
    filed.line = entry.line;
    filed.networkLabel = network->networkLabel();
    filed.path = hostFullPath();
    filed.frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame);
    filed.id = entry.id;
    filed.enabled = entry.enabled;
    network->setBreakpointChecked(true);
    m_breakpoints.insert(filed.networkLabel, filed);
    emit breakpointsChanged();
}

void ldeditsForm::removeBreakpoints(const std::set<int> &positions)
{
    for (auto it = m_breakpoints.begin(); it != m_breakpoints.end();) {
        // Positions are compared with the line stored in the entry, not with the network's present
        // index. As erase already returns the next entry, the loop advances by itself only when
        // nothing was removed.
        if (positions.count(it.value().line)) {
            for (LDEditbaseForm *n : m_networks) {
                if (n->networkLabel() == it.key())
                    n->setBreakpointChecked(false);
            }
            it = m_breakpoints.erase(it);
        } else {
            ++it;
        }
    }
    emit breakpointsChanged();
}

void ldeditsForm::setBreakpointsEnabled(const std::set<int> &positions, bool on)
{
    for (auto it = m_breakpoints.begin(); it != m_breakpoints.end(); ++it) {
        if (!positions.count(it.value().line))
            continue;
        // Switching off keeps the entry and its id in the map and only clears the mark;
        // breakpointEntries leaves such entries out.
        it.value().enabled = on;
        for (LDEditbaseForm *n : m_networks) {
            if (n->networkLabel() == it.key())
                n->setBreakpointChecked(on);
        }
    }
    emit breakpointsChanged();
}

void ldeditsForm::enableAllBreakpoints()
{
    setAllBreakpointsEnabled(true);
}

void ldeditsForm::disableAllBreakpoints()
{
    setAllBreakpointsEnabled(false);
}

void ldeditsForm::setAllBreakpointsEnabled(bool on)
{
    for (auto it = m_breakpoints.begin(); it != m_breakpoints.end(); ++it) {
        it.value().enabled = on;
        for (LDEditbaseForm *n : m_networks) {
            if (n->networkLabel() == it.key())
                n->setBreakpointChecked(on);
        }
    }
    emit breakpointsChanged();
}

void ldeditsForm::clearBreakpoints()
{
    for (auto it = m_breakpoints.cbegin(); it != m_breakpoints.cend(); ++it) {
        for (LDEditbaseForm *n : m_networks) {
            if (n->networkLabel() == it.key())
                n->setBreakpointChecked(false);
        }
    }
    m_breakpoints.clear();
    emit breakpointsChanged();
}

QList<BreakpointEntry> ldeditsForm::breakpointEntries() const
{
    QList<BreakpointEntry> out;
    for (auto it = m_breakpoints.cbegin(); it != m_breakpoints.cend(); ++it) {
        BreakpointEntry entry = it.value();
        // The position is looked up again by label, as the stored line may be older than the
        // present order. When no network has the label, find_if ends at the list's size and the
        // entry keeps its stored line.
        const int index = std::find_if(m_networks.cbegin(), m_networks.cend(), [&it](const LDEditbaseForm *n) {
                              return n->networkLabel() == it.key();
                          }) - m_networks.cbegin();
        if (index < m_networks.size()) {
            // Left out of the result but still filed, so the breakpoint returns once the network
            // counts as built.
            if (!countsAsBuilt(m_networks.at(index)))
                continue;
            entry.line = index + 1;
            entry.networkLabel = m_networks.at(index)->networkLabel();
        }
        if (entry.enabled)
            out.append(entry);
    }
    return out;
}

BreakpointEntry ldeditsForm::firstBuiltNetworkEntry() const
{
    for (int i = 0; i < m_networks.size(); ++i) {
        if (!countsAsBuilt(m_networks.at(i)))
            continue;
        BreakpointEntry entry;
        entry.line = i + 1;
        entry.networkLabel = m_networks.at(i)->networkLabel();
        return entry;
    }
    // With no built network the caller gets a default entry.
    return BreakpointEntry();
}

// Turns the entry's line into a step within its block and stores it in localStep. Every false
// return comes before the entry is changed. The block is looked up as "Main" for program kind 1
// and by the frame's full path otherwise.
bool ldeditsForm::resolveBreakpoint(BreakpointEntry &entry) const
{
    auto *frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame);
    if (!plcProject() || !frame || !networkCanBreak(entry.line))
        return false;
    const QString block = programKind() == 1 ? QStringLiteral("Main") : frame->fullPath(true);
    if (entry.atProgramEnd) {
        const QString label = entry.networkLabel.isEmpty() ? m_networks.at(entry.line - 1)->networkLabel()
                                                           : entry.networkLabel;
        int index = -1;
        for (int i = 0; i < m_networks.size(); ++i) {
            if (m_networks.at(i)->networkLabel() == label) {
                index = i;
                break;
            }
        }
        for (int i = index + 1; index >= 0 && i < m_networks.size(); ++i) {
            if (countsAsBuilt(m_networks.at(i))) {
                entry.line = i + 1;
                break;
            }
        }
        entry.localStep = 0;
        return true;
    }
    const int step = plcProject()->networkStartStep(block, m_networks.at(entry.line - 1)->networkLabel());
    if (step == -1)
        return false;
    entry.localStep = step;
    return true;
}

QList<BreakpointEntry> ldeditsForm::stepOverBreakpoints(bool *flag)
{
    if (flag)
        *flag = false;
    return nextStepBreakpoints();
}

QList<BreakpointEntry> ldeditsForm::stepOverEntries()
{
    return stepOverBreakpoints(nullptr);
}

QList<BreakpointEntry> ldeditsForm::nextStepBreakpoints()
{
    // The marker counts from 1, so used as an index it already names the network after it. With
    // the marker at 3 of 5 networks, indices 3 and 4 are tried first.
    const int s = m_stepNetwork;
    if (!m_monitoring || s < 1 || s > m_networks.size())
        return {};
    auto entryFor = [this](int index) {
        BreakpointEntry entry;
        entry.line = index + 1;
        entry.networkLabel = m_networks.at(index)->networkLabel();
        return entry;
    };
    for (int i = s; i < m_networks.size(); ++i) {
        if (countsAsBuilt(m_networks.at(i)))
            return {entryFor(i)};
    }
    // Here the search wraps round to the networks before the marker, indices 0 and 1 for a marker
    // at 3. The marked network itself is not offered, so the list is empty when no other one is
    // built.
    if (programKind() == 1) {
        for (int i = 0; i < s - 1; ++i) {
            if (countsAsBuilt(m_networks.at(i)))
                return {entryFor(i)};
        }
        return {};
    }
    // Other blocks do not wrap. With nothing built after the marker, the stop is the marked
    // network itself, flagged atProgramEnd so that resolveBreakpoint skips the step lookup.
    if (countsAsBuilt(m_networks.at(s - 1))) {
        BreakpointEntry entry = entryFor(s - 1);
        entry.atProgramEnd = true;
        return {entry};
    }
    // Nothing in this block is left to stop at, so the frame is asked to step out.
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame))
        emit frame->debugStepOutRequested();
    return {};
}

void ldeditsForm::clearStepMarker()
{
    for (LDEditbaseForm *n : m_networks)
        n->setStepHighlight(false);
    m_stepNetwork = -1;
}

void ldeditsForm::setStepNetwork(int position)
{
    // Must run before the assignment, since it resets m_stepNetwork to -1. A position out of range
    // is still stored, only without a highlight, so code that indexes by the marker checks its
    // range.
    clearStepMarker();
    m_stepNetwork = position;
    if (position < 1 || position > m_networks.size())
        return;
    LDEditbaseForm *network = m_networks.at(position - 1);
    network->setStepHighlight(true);
    ensureNetworkRectVisible(network, QRect(0, 0, 100, 100));
}

void ldeditsForm::ensureNetworkRectVisible(LDEditbaseForm *network, const QRect &rect)
{
    // mapTo needs the scroll contents to be an ancestor of the network, hence the last test.
    if (!network || !m_scrollArea || !m_scrollContents || !m_scrollContents->isAncestorOf(network))
        return;
    const QPoint at = network->mapTo(m_scrollContents, rect.center());
    // Half the size as margin on each side of the centre asks for the whole rectangle: 100 by 100
    // at the origin gives the point (49, 49) with margins of 50.
    m_scrollArea->ensureVisible(at.x(), at.y(), rect.width() / 2, rect.height() / 2);
}

bool ldeditsForm::showStepAt(const BreakpointEntry &entry, int step)
{
    if (!plcProject() || entry.programName.isEmpty())
        return false;
    // Cleared before the search, so a step that matches no built network leaves no marker behind.
    clearStepMarker();
    // localStep acts as an offset: step 5 with localStep 20 searches for 25.
    const int target = step + entry.localStep;
    for (int i = 0; i < m_networks.size(); ++i) {
        if (!countsAsBuilt(m_networks.at(i)))
            continue;
        const QString label = m_networks.at(i)->networkLabel();
        // A lookup of -1 rules the network out. With first 10 and last 21, targets 10 to 19 match,
        // and 20 is left to the following network.
        const int first = plcProject()->networkStartStep(entry.programName, label);
        const int last = plcProject()->networkEndStep(entry.programName, label);
        // networkEndStep lies one past the network's end, which is already the
        // next network's first step: a step there belongs to the next network.
        if (first != -1 && last != -1 && first <= target && target < last - 1) {
            setStepNetwork(i + 1);
            return true;
        }
    }
    return false;
}

// ---- the monitor frame's copy

void ldeditsForm::prepareMonitorCopy(IProgramEditor *source)
{
    // Makes sure the copy ends in an empty network, the state stepMarkerAtBlockEnd tests for. One
    // is appended when the list is empty or the last network has elements or no scene.
    LDScene *last = m_networks.isEmpty() ? nullptr : m_networks.last()->ldScene();
    if (!last || !last->elementList.isEmpty())
        insertNetworkForm(newNetworkWidget(), int(m_networks.size()), false);
    // The panel's "Apply Modify Value" is the monitor frame's write of the selected rows.
    if (m_panel) {
        // The panel keeps the callback, which may outlive the frame; QPointer turns null when the
        // frame is destroyed, so the callback then does nothing.
        QPointer<ProgramEditorFrame> frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame);
        m_panel->onPanelModifySelection([frame] {
            if (frame)
                emit frame->modifySelectionRequested();
        });
    }
    // The copy's call boxes share the build's numbered call sites of the real block.
    auto *real = dynamic_cast<ldeditsForm *>(source);
    if (!real)
        return;
    // The copy may be longer by the network added above, so only indices present in both are
    // paired.
    const int count = int(std::min(real->m_networks.size(), m_networks.size()));
    for (int i = 0; i < count; ++i) {
        const LDScene *from = real->m_networks.at(i)->ldScene();
        const LDScene *to = m_networks.at(i)->ldScene();
        if (!from || !to)
            continue;
        for (Element *cell : from->elementsOfType(USERFB_TYPE)) {
            auto *box = dynamic_cast<CallBoxCell *>(cell);
            if (!box || !box->userFunInfo)
                continue;
            for (Element *other : to->elementsOfType(USERFB_TYPE)) {
                auto *copy = dynamic_cast<CallBoxCell *>(other);
                // Boxes correspond by cell: same network index, row and column. A box without a
                // counterpart keeps its own call data.
                if (copy && copy->row == box->row && copy->col == box->col) {
                    copy->userFunInfo = box->userFunInfo;
                    break;
                }
            }
        }
    }
}

QStringList ldeditsForm::blocksCalledAtStepMarker() const
{
    if (m_stepNetwork < 1 || m_stepNetwork > int(m_networks.size()) || !m_networks.at(m_stepNetwork - 1)->ldScene())
        return {};
    QStringList paths;
    for (Element *cell : m_networks.at(m_stepNetwork - 1)->ldScene()->elementsOfType(USERFB_TYPE)) {
        const auto *box = dynamic_cast<CallBoxCell *>(cell);
        // A block called by several boxes of the network is listed once, at its first place.
        if (box && box->userFunInfo && !paths.contains(box->userFunInfo->funpath))
            paths.append(box->userFunInfo->funpath);
    }
    return paths;
}

MonitorVarTable *ldeditsForm::monitorVarTable()
{
    return m_panel ? m_panel->panelMonitorTable() : nullptr;
}

bool ldeditsForm::stepMarkerAtBlockEnd() const
{
    // With 4 networks only a marker at 4 passes, and that network must be empty too. The first
    // test also rejects the cleared marker, -1.
    if (m_stepNetwork <= 0 || m_stepNetwork != int(m_networks.size()))
        return false;
    const LDScene *scene = m_networks.last()->ldScene();
    return scene && scene->elementList.isEmpty();
}

// Looks up each operand's text and stores the variable found, or an empty pointer when bind is
// false. An operand that does not resolve keeps its binding, so the resolver must still know the
// names when unbinding.
void ldeditsForm::bindMonitorOperands(const std::function<PLC_VAR_PTR(const QString &)> &resolve, bool bind)
{
    static const int kinds[] = {LD_TYPE, LDI_TYPE, LDF_TYPE, USERFB_TYPE, LDP_TYPE, CC_TYPE, FB_TYPE, COIL_TYPE};
    for (int kind : kinds) {
        for (Element *cell : elementsOfKind(kind)) {
            if (auto *box = dynamic_cast<CallBoxCell *>(cell)) {
                const std::vector<PortPtr> pins = box->allPortItems();
                for (size_t i = 0; i < pins.size(); ++i) {
                    const QString &text = pins[i]->Refvar;
                    // Pins with no text or with the placeholder of three question marks in angle
                    // brackets are not looked up. The backslash keeps the literal from containing
                    // a trigraph.
                    if (text.isEmpty() || text.contains(QLatin1String("<??\?>")))
                        continue;
                    const PLC_VAR_PTR var = resolve(text);
                    if (!var)
                        continue;
                    box->bindPort(pins[i], bind ? var : PLC_VAR_PTR());
                }
                continue;
            }
            const QStringList texts = cell->operands();
            for (int i = 0; i < texts.size(); ++i) {
                // boundVars can be shorter than the operand list; operands beyond its end are
                // skipped.
                if (size_t(i) >= cell->boundVars.size())
                    break;
                const PLC_VAR_PTR var = resolve(texts.at(i));
                if (var)
                    cell->boundVars[size_t(i)] = bind ? var : PLC_VAR_PTR();
            }
        }
    }
}
