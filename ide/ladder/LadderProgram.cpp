/*
 * Keeps an ordered list of ladder networks and carries out the changes, file records, compile and
 * call queries that work on it. User edits go in as undo commands through pushEdit, and the
 * commands come back to the list methods, which change the list, signal it and then renumber the
 * labels. Networks are children of the program, and a hold count decides when one that has left
 * the list may be deleted. The modified flag joins the clean state of the undo stack with a
 * separate mark for changes outside it. A compile first gathers block calls and jump targets that
 * the cells consult while it runs, then joins the text of the networks. The call queries walk the
 * call boxes and add the instances that are declared without one.
 */
#include "LadderProgram.h"

#include <ladder/cells/SubroutineCallCell.h>
#include <ladder/cells/Element.h>
#include "LadderNetwork.h"
#include "NetworkCommands.h"
#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/LadderProjectLookup.h>

#include <foundation/files/FileFolder.h>
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>
#include <plcmodel/BlockCalls.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QUndoStack>

#include <algorithm>

namespace {

// Trims the listed names but not the one asked for, so the caller passes it trimmed: "t1" matches
// an entry " T1 ", while " t1" would not.
bool hasEntryNamed(const QList<ExtraVarEntry> &entries, const QString &name)
{
    return std::any_of(entries.begin(), entries.end(), [&name](const ExtraVarEntry &e) {
        return e.name.trimmed().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Appends the entries whose trimmed name is not empty and not yet listed; the
// first entry of a name wins.
void addNewEntries(QList<ExtraVarEntry> &entries, const QList<ExtraVarEntry> &source)
{
    // Each name is checked against the growing result, so a duplicate inside the source is dropped
    // as well. The entry is copied with its own spacing, which is why readers of the list trim the
    // name again.
    for (const ExtraVarEntry &e : source) {
        const QString name = e.name.trimmed();
        if (!name.isEmpty() && !hasEntryNamed(entries, name))
            entries << e;
    }
}

} // namespace

LadderProgram::LadderProgram(LadderProjectLookup *project, PLC *plc, int programType, userfunbase *block,
                             QObject *parent)
    : QObject(parent), m_project(project), m_ownPlc(plc),
      m_programType(programType), m_block(block), m_ownStack(new QUndoStack(this))
{
    // Goes through the setter and not a plain assignment, because the setter also connects
    // cleanChanged, without which undo steps would not reach the modified flag.
    setUndoStack(m_ownStack);
}

LadderProgram::~LadderProgram()
{
    // The undo stack may outlive the program (a frame owns it): its steps go
    // first, deleting the networks they hold; the program's children are the
    // rest. The list goes before them, as a step would look each network up in it.
    m_networks.clear();
    // The pointer is a QPointer and reads null when the frame's stack was destroyed before the
    // program.
    if (m_undoStack)
        m_undoStack->clear();
}

PLC *LadderProgram::targetPlc() const
{
    // The PLC given at construction wins over the one of the block; with neither, the result is
    // null.
    if (m_ownPlc)
        return m_ownPlc;
    return m_block ? m_block->plc() : nullptr;
}

std::vector<PLC_VAR_PTR> LadderProgram::blockVariables() const
{
    return m_block ? m_block->variables() : std::vector<PLC_VAR_PTR>();
}

QString LadderProgram::blockPath() const
{
    return m_block ? m_block->fullPath(true) : QString();
}

// ---- Networks

LadderNetwork *LadderProgram::networkByLabel(const QString &label) const
{
    for (LadderNetwork *network : m_networks) {
        if (network->label() == label)
            return network;
    }
    return nullptr;
}

// The cells come network by network in program order, which the instance limit check relies on to
// report the first box.
QList<Element *> LadderProgram::elementsOfKind(int typeCode, bool skipExcluded) const
{
    QList<Element *> cells;
    for (LadderNetwork *n : m_networks) {
        if (!skipExcluded || !n->isExcluded())
            cells += n->cells().elementsOfType(typeCode);
    }
    return cells;
}

LadderNetwork *LadderProgram::createNetwork()
{
    auto *network = new LadderNetwork(this);
    // The holds are keyed by address. Without this removal a network deleted by another route
    // would leave its count behind, and a later network allocated at the same address would
    // inherit it.
    connect(network, &QObject::destroyed, this, [this, network] { m_holds.remove(network); });
    return network;
}

void LadderProgram::discardNetwork(LadderNetwork *network)
{
    // A network of another program, one in the list or one with a hold is left alone, so a caller
    // may offer a network without knowing whether an edit took it.
    if (network && network->program() == this && !m_networks.contains(network) && !m_holds.contains(network))
        delete network;
}

void LadderProgram::holdNetwork(LadderNetwork *network)
{
    if (network)
        ++m_holds[network];
}

void LadderProgram::releaseNetwork(LadderNetwork *network)
{
    // With two holds the first release goes from 2 to 1 and returns; the second reaches 0 and goes
    // on. A network without a hold is ignored.
    auto it = m_holds.find(network);
    if (it == m_holds.end() || --it.value() > 0)
        return;
    // The entry goes before the network does, since deleting the network runs the destroyed
    // handler, which changes the same hash.
    m_holds.erase(it);
    if (!m_networks.contains(network))
        delete network;
}

void LadderProgram::insertNetwork(LadderNetwork *network, int index)
{
    if (!network || m_networks.contains(network))
        return;
    // The label is set after networkInserted has gone out, so a slot of that signal must not
    // identify the network by its label.
    placeNetwork(network, index);
    relabel();
}

void LadderProgram::placeNetwork(LadderNetwork *network, int index)
{
    // The index is settled before the signal, so listeners get the real position: -1 or 9 in a
    // list of four networks is announced as 4.
    if (index < 0 || index >= m_networks.size())
        index = m_networks.size();
    m_networks.insert(index, network);
    network->setUndoStack(undoStack());
    emit networkInserted(network, index);
}

void LadderProgram::removeNetwork(LadderNetwork *network)
{
    const int index = m_networks.indexOf(network);
    if (index < 0)
        return;
    // The network is taken out but not deleted; it stays a child of the program, so an undo step
    // can put it back.
    m_networks.removeAt(index);
    emit networkRemoved(network, index);
    relabel();
}

// The incoming network goes in first and takes the old one's place: with the old one at 2, the new
// one lands at 2, the old one moves to 3 and is then removed by pointer. In the other order,
// replacing the last network would still work, but the list would pass through a state with one
// network too few.
void LadderProgram::replaceNetwork(LadderNetwork *incoming, LadderNetwork *old)
{
    const int index = m_networks.indexOf(old);
    if (index < 0 || !incoming || m_networks.contains(incoming))
        return;
    insertNetwork(incoming, index);
    removeNetwork(old);
    emit networkReplaced(incoming);
}

void LadderProgram::setNetworks(const QList<LadderNetwork *> &list)
{
    // Sent while the old list is still in place, so a view can still let go of what it shows.
    emit networksAboutToReset();
    m_networks.clear();
    // Labelled once for the whole list: a listing of thousands of rungs comes this way.
    QSet<const LadderNetwork *> placed;
    for (LadderNetwork *n : list) {
        if (n && !placed.contains(n)) {
            placed.insert(n);
            placeNetwork(n, -1);
        }
    }
    relabel();
    emit networksReset();
}

// The list is emptied before the signal and the networks are deleted later from the event loop, so
// slots and cells still running on the call stack do not lose their objects. The undo stack is
// untouched here; a caller that starts afresh clears it itself.
void LadderProgram::clear()
{
    const QList<LadderNetwork *> networks = m_networks;
    m_networks.clear();
    // These call records belong to instances of the program being dropped; kept, they would be
    // handed to equal names in the next one.
    m_instanceInfoCache.clear();
    emit networksCleared();
    for (LadderNetwork *n : networks)
        n->deleteLater();
}

void LadderProgram::reset()
{
    clear();
    // Cleared after the list is empty, so a network whose last hold ends here is no longer in the
    // list and can be deleted.
    undoStack()->clear();
    for (int i = 0; i < 4; ++i)
        insertNetwork(createNetwork(), -1);
    markSaved();
}

void LadderProgram::relabel()
{
    // Labels are the position plus one, so the network at index 2 is "Network_3", and an insertion
    // before it makes it "Network_4".
    for (int i = 0; i < m_networks.size(); ++i)
        m_networks.at(i)->setLabel(QStringLiteral("Network_%1").arg(i + 1));
    emit networksRelabelled();
}

// ---- Edits

QUndoStack *LadderProgram::undoStack() const { return m_undoStack ? m_undoStack.data() : m_ownStack; }

void LadderProgram::setUndoStack(QUndoStack *stack)
{
    // Null is refused so that the program keeps a working stack, and the same stack again would
    // connect cleanChanged twice.
    if (!stack || stack == m_undoStack)
        return;
    if (m_undoStack)
        disconnect(m_undoStack, nullptr, this, nullptr);
    m_undoStack = stack;
    // The networks carry the stack themselves, so those already in the list must be moved over;
    // later ones get it in placeNetwork.
    for (LadderNetwork *n : m_networks)
        n->setUndoStack(stack);
    connect(stack, &QUndoStack::cleanChanged, this, &LadderProgram::updateModified);
    // The new stack may be clean where the old one was not, and the connection reports later
    // changes but not the present state.
    updateModified();
}

void LadderProgram::pushEdit(QUndoCommand *command)
{
    // QUndoStack::push runs the command's redo at once, so the list has already changed when this
    // returns.
    if (command)
        undoStack()->push(command);
}

void LadderProgram::insertEmptyNetworks(int index, int count)
{
    if (count <= 0)
        return;
    if (count == 1) {
        pushEdit(new NewNetwork(this, createNetwork(), index));
        return;
    }
    // One step: the parent does its children in order and undoes them in reverse.
    auto *group = new QUndoCommand(tr("Insert Networks"));
    // The children take consecutive places, so index 3 with count 2 gives 3 and 4. Passing the
    // group as parent hands it their ownership, and pushing the group redoes them together.
    for (int i = 0; i < count; ++i)
        new NewNetwork(this, createNetwork(), index + i, group);
    pushEdit(group);
}

void LadderProgram::deleteNetwork(LadderNetwork *network)
{
    if (m_networks.contains(network))
        pushEdit(new DelNetwork(this, network));
}

void LadderProgram::replaceNetworkAt(int index, LadderNetwork *incoming)
{
    // Strict about the range, unlike placeNetwork, since there must be an old network to replace.
    if (incoming && index >= 0 && index < m_networks.size())
        pushEdit(new ReplaceNetwork(this, incoming, index));
}

void LadderProgram::pasteNetworks(int index, const QList<LadderNetwork *> &networks)
{
    if (!networks.isEmpty())
        pushEdit(new ImportNetworkByIndex(this, networks, index));
}

void LadderProgram::importNetworks(const QList<LadderNetwork *> &networks)
{
    // An empty list still makes a step here, unlike in a paste, because importing replaces the
    // whole list.
    pushEdit(new ImportNetwork(this, networks));
}

// ---- Modified

void LadderProgram::markChanged()
{
    m_changed = true;
    updateModified();
}

void LadderProgram::markSaved()
{
    // Reset before setClean, which may emit cleanChanged and so run updateModified at once; with
    // the flag still set, that call would see the program as modified.
    m_changed = false;
    undoStack()->setClean();
    // Needed when the stack was already clean, as setClean then emits nothing.
    updateModified();
}

void LadderProgram::updateModified()
{
    // Undoing back to the clean step clears only the second half: a program marked by markChanged
    // stays modified until it is saved or loaded again. The cached value keeps modifiedChanged
    // from being sent without a change.
    const bool modified = m_changed || !undoStack()->isClean();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

// ---- Records

LadderProgram::FileRead LadderProgram::readFile(const QString &path, QString *error)
{
    QFile file(path);
    // This case leaves the error text alone; the caller tells it from a damaged file by the
    // returned value.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return FileRead::NotOpened;
    QDomDocument document;
    QString parseError;
    int line = 0;
    int column = 0;
    if (!setBoundedDomContent(document, file.readAll(), &parseError, &line, &column)) {
        if (error)
            *error = QCoreApplication::translate("ldeditsForm", "The program file %1 is not well-formed XML (line %2, "
                                                                "column %3: %4). It was not opened and is kept as it is.")
                         .arg(path)
                         .arg(line)
                         .arg(column)
                         .arg(parseError);
        return FileRead::Damaged;
    }
    return load(document.documentElement(), error) ? FileRead::Read : FileRead::Damaged;
}

bool LadderProgram::load(const QDomElement &root, QString *error)
{
    const QDomElement program = root.firstChildElement(QStringLiteral("ldprogram"));
    // Every network is read before the old ones go, so a refused network changes nothing.
    QList<LadderNetwork *> loaded;
    if (!program.isNull()) {
        for (QDomNode node = program.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!node.isElement() || node.nodeName() != QLatin1String("network"))
                continue;
            LadderNetwork *network = createNetwork();
            // Listed before it is read, so that on failure qDeleteAll takes the half-read network
            // together with the earlier ones.
            loaded << network;
            if (!network->read(node.toElement(), error)) {
                qDeleteAll(loaded);
                return false;
            }
        }
    }
    clear();
    if (program.isNull()) {
        markSaved();
        return true;
    }
    // The element is there but holds no network: the program gets the same four empty networks as
    // a new one.
    if (loaded.isEmpty()) {
        for (int i = 0; i < 4; ++i)
            loaded << createNetwork();
    }
    // Placed one by one without labelling, then labelled once, which keeps a long program from
    // renumbering its whole list for each network.
    for (LadderNetwork *n : loaded)
        placeNetwork(n, -1);
    relabel();
    // The old steps refer to networks of the replaced list and could not be undone against the new
    // one. The stack is cleared before the program is marked saved, so the clean point is the
    // empty stack.
    undoStack()->clear();
    markSaved();
    return true;
}

// Unlike load, this goes on after a bad network and leaves the program's list as it is. The
// networks returned are in no list and have no hold, so the caller must insert them or hand them
// to discardNetwork; otherwise they stay until the program goes.
QList<LadderNetwork *> LadderProgram::readNetworks(const QDomElement &root, QStringList *errors)
{
    QList<LadderNetwork *> networks;
    const QDomElement program = root.firstChildElement(QStringLiteral("ldprogram"));
    for (QDomElement e = program.firstChildElement(QStringLiteral("network")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("network"))) {
        LadderNetwork *network = createNetwork();
        QString error;
        if (!network->read(e, &error)) {
            delete network;
            if (errors)
                *errors << error;
            continue;
        }
        networks << network;
    }
    return networks;
}

QDomDocument LadderProgram::toDocument(bool skipExcluded) const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    QDomElement program = document.createElement(QStringLiteral("ldprogram"));
    program.setAttribute(QStringLiteral("show_note"), m_showNotes ? 1 : 0);
    program.setAttribute(QStringLiteral("labele_disable"), m_labelsHidden ? 1 : 0);
    for (LadderNetwork *n : m_networks)
        n->write(document, program, skipExcluded);
    // A program without networks is saved as an empty root, and read back as none.
    if (!m_networks.isEmpty())
        root.appendChild(program);
    return document;
}

bool LadderProgram::writeFile(const QString &path, bool skipExcluded)
{
    makeDirForFile(path);
    // Written without the indentation again.
    QDomDocument compact;
    // Parsing the indented text again drops the text nodes that hold nothing but white space.
    compact.setContent(toDocument(skipExcluded).toString(1));
    // A failed save returns before markSaved, so the program still counts as modified.
    if (!saveDomToFile(path, compact, false))
        return false;
    markSaved();
    return true;
}

// ---- Compile

QString LadderProgram::compile(bool *failed, PLC *plc, int mode)
{
    // A failing network does not stop the loop, so the ones after it are still compiled and can
    // report their own errors. The text is returned only when none failed; a partial program is
    // never handed on.
    bool anyFailed = false;
    QString result;
    // The cells resolve members of FB instances through these while they compile.
    m_compileBlockCalls = collectBlockCalls(m_project, this);
    m_jumpTargets.clear();
    // Excluded networks are included here, as in the direct search of isJumpTarget, so both give
    // the same answer.
    for (Element *cell : elementsOfKind(FB_TYPE)) {
        if (!cell->operands().isEmpty())
            m_jumpTargets.insert(cell->operands().first());
    }
    m_jumpTargetsValid = true;
    // The destructor runs on each way out, the early return for the instance limit included, so
    // the block calls and labels gathered for this compile cannot be read after the program has
    // changed.
    struct Release
    {
        LadderProgram *program;
        ~Release()
        {
            program->m_compileBlockCalls.clear();
            program->m_jumpTargets.clear();
            program->m_jumpTargetsValid = false;
        }
    } release{this};
    if (!instancesWithinTheLimit()) {
        if (failed)
            *failed = true;
        return QString();
    }
    for (LadderNetwork *n : m_networks) {
        if (n->isExcluded())
            continue;
        // Networks with rung errors are not compiled at all but still fail the whole program.
        if (n->hasRungErrors()) {
            anyFailed = true;
            continue;
        }
        bool networkFailed = false;
        const QString il = n->compile(plc, mode, &networkFailed);
        if (networkFailed) {
            anyFailed = true;
            continue;
        }
        // The label goes into a comment ahead of the network's text, so the joined result shows
        // where each part came from.
        result += QStringLiteral("/*********%1**********/\r").arg(n->label()) + il;
    }
    if (failed)
        *failed = anyFailed;
    return anyFailed ? QString() : result;
}

ProgramEditorDiagnostics LadderProgram::compileDiagnostics(PLC *plc)
{
    ProgramEditorDiagnostics result;
    if (!plc) {
        result.errors << tr("PLC is not ready for compile diagnostics");
        return result;
    }
    QStringList texts;
    std::vector<BuildMessage> messages;
    bool failed = false;
    {
        // The braces around the capture end it right after the compile, before the collected lists
        // are read. The compiled text itself is not used.
        const BuildMessageCapture capture(&texts, &messages);
        compile(&failed, plc, 0);
    }
    // Makes sure a failure without any collected message still gives the user an error to read.
    if (failed && texts.isEmpty() && messages.empty())
        texts << tr("Ladder compile failed without detailed diagnostics. Open the LD editor and verify network links, "
                    "FOR/NEXT pairing, and output placement.");
    // Orders by row, then column: (2,5), (1,9), (2,1) becomes (1,9), (2,1), (2,5). The stable sort
    // keeps messages of one position in the order they were reported.
    std::stable_sort(messages.begin(), messages.end(), [](const BuildMessage &a, const BuildMessage &b) {
        if (a.row != b.row)
            return a.row < b.row;
        return a.column < b.column;
    });
    // Structured messages carry their severity and are preferred; the plain texts are read when
    // there are none. A message of another severity enters neither list but stays in the full
    // message list.
    if (!messages.empty()) {
        for (const BuildMessage &m : messages) {
            if (m.text.isEmpty())
                continue;
            if (m.severity == QLatin1String("warning"))
                result.warnings << m.text;
            else if (m.severity == QLatin1String("error"))
                result.errors << m.text;
        }
    } else {
        for (const QString &raw : texts) {
            const QString text = raw.trimmed();
            if (text.isEmpty())
                continue;
            // Plain texts have no severity, so anything that does not begin like a warning counts
            // as an error.
            if (isWarningText(text))
                result.warnings << text;
            else
                result.errors << text;
        }
    }
    result.messages = messages;
    return result;
}

bool isWarningText(const QString &text)
{
    // Only the beginning counts: " WARNING: x" is a warning, while "Error: warning x" is not.
    const QString trimmed = text.trimmed();
    return trimmed.toLower().startsWith(QLatin1String("warn")) || trimmed.startsWith(QStringLiteral("警告"));
}

bool LadderProgram::isJumpTarget(const QString &label) const
{
    // During a compile the prepared set answers without walking the cells for each label. At other
    // times the networks may have changed, so the cells are searched afresh. Both comparisons
    // respect case.
    if (m_jumpTargetsValid)
        return m_jumpTargets.contains(label);
    for (Element *cell : elementsOfKind(FB_TYPE)) {
        if (!cell->operands().isEmpty() && cell->operands().first() == label)
            return true;
    }
    return false;
}

// ---- Calls

int LadderProgram::callPathCount(const QString &path) const
{
    // Counts calls in both forms, call boxes and subroutine call cells, but not those in excluded
    // networks. The number can therefore be lower than what replaceCallPath changes for the same
    // path.
    int count = 0;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<CallBoxCell *>(cell);
        count += box && box->userFunInfo && box->userFunInfo->funpath == path ? 1 : 0;
    }
    for (Element *cell : elementsOfKind(CALLFB_TYPE, true)) {
        auto *call = dynamic_cast<SubroutineCallCell *>(cell);
        count += call && call->calleePath == path ? 1 : 0;
    }
    return count;
}

int LadderProgram::replaceCallPath(const QString &oldPath, const QString &newPath)
{
    int count = 0;
    // Excluded networks are changed too, so a network included again later does not call the old
    // path.
    for (Element *cell : elementsOfKind(USERFB_TYPE)) {
        auto *box = dynamic_cast<CallBoxCell *>(cell);
        if (box && box->userFunInfo && box->userFunInfo->funpath == oldPath) {
            box->userFunInfo->funpath = newPath;
            box->requestRedraw();
            ++count;
        }
    }
    for (Element *cell : elementsOfKind(CALLFB_TYPE)) {
        auto *call = dynamic_cast<SubroutineCallCell *>(cell);
        if (call && call->calleePath == oldPath) {
            call->calleePath = newPath;
            call->requestRedraw();
            ++count;
        }
    }
    // The paths are written straight into the cells without an undo step, so the undo stack cannot
    // show the change and the program is marked by hand.
    if (count > 0)
        markChanged();
    return count;
}

bool LadderProgram::instancesWithinTheLimit() const
{
    // The boxes come in the order of the instances' numbers.
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<CallBoxCell *>(cell);
        // Function calls, kind 1, have no instance and are passed over. An instance numbered
        // exactly at the limit is still accepted.
        if (box && box->userFunInfo && box->callKind != 1 && box->userFunInfo->callIndex > kMostBlockInstances) {
            box->reportCallError(11, instanceLimitError(box->userFunInfo->instname.trimmed()));
            return false;
        }
    }
    return true;
}

QList<BlockCall> LadderProgram::blockCalls() const
{
    QList<BlockCall> calls;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<CallBoxCell *>(cell);
        if (!box)
            continue;
        const QString path = box->userFunInfo->funpath;
        userfunbase *block = m_project ? m_project->findProgramBlock(path) : nullptr;
        // The name given here is written into the box's own call record, although the method is
        // const. With the label "Network_2", row 1 and column 3 it reads " Network_2 row:1 col:3",
        // which keeps two calls of one function apart.
        if (box->callKind == 1) {
            if (path.startsWith(QLatin1String("INNER")))
                continue;
            // Each function call gets a name of its own call site.
            box->userFunInfo->instname = tr(" %1 row:%2 col:%3").arg(box->networkLabel()).arg(box->row).arg(box->col);
        } else {
            // Boxes that share instance name and path are one instance: the first makes the entry
            // and the others add their record to its shared sites. The same name with another path
            // stays an entry of its own here.
            auto same = std::find_if(calls.begin(), calls.end(), [&](const BlockCall &c) {
                return c.instanceName == box->userFunInfo->instname && c.info && c.info->funpath == path;
            });
            if (same != calls.end()) {
                same->sharedSites.push_back(box->userFunInfo);
                continue;
            }
        }
        BlockCall call;
        call.instanceName = box->userFunInfo->instname;
        call.block = block;
        call.info = box->userFunInfo;
        call.instanceId = box->userFunInfo->callIndex;
        // A path that finds no block still gives an entry, with a null block and no members;
        // collectBlockCalls drops these.
        if (block)
            call.members = block->variables();
        calls << call;
    }
    // Instances declared without a call box get a call record of their own,
    // kept by name so that every query hands out the same one.
    for (const ExtraVarEntry &entry : instanceVarEntries()) {
        const QString name = entry.name.trimmed();
        // instanceVarEntries also lists the instances of the call boxes, so this check is what
        // keeps them from appearing twice. It ignores case, unlike the match between boxes above.
        const bool called = std::any_of(calls.begin(), calls.end(), [&name](const BlockCall &c) {
            return c.instanceName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (called || !m_project)
            continue;
        const QString type = entry.typeText.trimmed();
        QStringList paths = m_project->blockPathsOfType(type, 3, m_ownPlc);
        // No project block has this type name, so it is tried as a built-in function block
        // instruction.
        if (paths.isEmpty()) {
            if (PLCFun *definition = findInstruction(type, InstructionFamily::FunctionBlock))
                if (userfunbase *builtIn = m_project->blockForInstruction(definition, true))
                    paths << builtIn->fullPath(true);
        }
        // A type that is unknown or fits several blocks gives no entry, as there is no single
        // block to call.
        if (paths.size() != 1)
            continue;
        // A reference into the cache: the first query finds a null pointer and fills it in place,
        // later ones get the same record. "T1" and "t1" share one key.
        std::shared_ptr<userFunInfo> &info = m_instanceInfoCache[name.toUpper()];
        if (!info) {
            info = std::make_shared<userFunInfo>();
            info->funpath = paths.first();
            info->instname = name;
            info->isFB = true;
        }
        BlockCall call;
        call.instanceName = name;
        call.block = m_project->findProgramBlock(info->funpath);
        call.info = info;
        call.instanceId = info->callIndex;
        if (call.block)
            call.members = call.block->variables();
        calls << call;
    }
    return calls;
}

QList<CallBoxSite> LadderProgram::callBoxSites() const
{
    QList<CallBoxSite> sites;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<CallBoxCell *>(cell);
        if (!box || !box->userFunInfo)
            continue;
        CallBoxSite site;
        site.calledPath = box->userFunInfo->funpath;
        // The instance stays empty for a function, whose record holds a generated call-site name
        // instead.
        site.functionBlock = box->callKind != 1;
        site.instance = site.functionBlock ? box->userFunInfo->instname : QString();
        site.syncStatus = box->syncStatus();
        site.network = box->networkLabel();
        site.row = box->row;
        site.col = box->col;
        sites << site;
    }
    return sites;
}

QList<ExtraVarEntry> LadderProgram::callBoxInstanceEntries() const
{
    // Function calls have no instance (their call-site name is no declaration)
    // and library calls declare none of their own.
    QList<ExtraVarEntry> entries;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<CallBoxCell *>(cell);
        if (!box || box->isLibraryCall() || box->callKind == 1 || box->userFunInfo->instname.trimmed().isEmpty())
            continue;
        entries << ExtraVarEntry{box->comment(), box->functionName(), box->userFunInfo->instname.trimmed()};
    }
    return entries;
}

QList<ExtraVarEntry> LadderProgram::instanceVarEntries() const
{
    QList<ExtraVarEntry> entries;
    // An empty std::function throws when called, so a program without a source of declared
    // instances skips it. The order of the three additions sets the precedence: a declared "T1"
    // hides a pending "t1" and a call box of that name.
    if (m_declaredInstances)
        addNewEntries(entries, m_declaredInstances());
    addNewEntries(entries, m_pendingInstances);
    addNewEntries(entries, callBoxInstanceEntries());
    return entries;
}

QList<BlockCall> collectBlockCalls(LadderProjectLookup *project, const LadderProgram *program)
{
    QList<BlockCall> collected;
    if (!project || !program)
        return collected;
    // Searches the list as it stands at the call. The iterator it returns must be used before the
    // next append, which may move the entries.
    const auto named = [&collected](const QString &name) {
        return std::find_if(collected.begin(), collected.end(), [&name](const BlockCall &c) {
            return c.instanceName.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // One entry per instance name; a later one only supplies a missing call record.
    const auto add = [&](BlockCall call) {
        // Without a block there are no members to resolve, and without a name nothing could refer
        // to the call.
        if (!call.block || call.instanceName.trimmed().isEmpty())
            return;
        auto same = named(call.instanceName);
        if (same == collected.end()) {
            call.members = call.block->variables();
            collected << call;
        } else if (!same->info && call.info) {
            same->info = call.info;
            same->instanceId = call.info->callIndex;
        }
    };
    for (BlockCall call : program->blockCalls()) {
        call.block = project->findProgramBlock(call.info ? call.info->funpath : QString());
        // Functions keep their entry but lose the call record, so a record in the result belongs
        // to a function block.
        if (call.info && !call.info->isFB)
            call.info = nullptr;
        add(call);
    }
    // Declared instances without a call box still resolve their members.
    for (const ExtraVarEntry &entry : program->instanceVarEntries()) {
        const QString type = entry.typeText.trimmed();
        if (type.isEmpty())
            continue;
        BlockCall call;
        call.instanceName = entry.name.trimmed();
        // The built-in instruction is tried when no block or more than one fits the type name.
        const QStringList paths = project->fbFcPathsByName(type, program->ownPlc());
        if (paths.size() == 1)
            call.block = project->findProgramBlock(paths.first());
        else if (PLCFun *definition = findInstruction(type, InstructionFamily::FunctionBlock))
            call.block = project->blockForInstruction(definition, true);
        // An instance already collected passes its own record back, so add leaves that entry
        // unchanged; a new name is added without a call record.
        const auto same = named(call.instanceName);
        if (same != collected.end())
            call.info = same->info;
        add(call);
    }
    return collected;
}
