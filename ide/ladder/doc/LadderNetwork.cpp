/*
 * Keeps one network's label, note, lock and exclusion around its cells, and passes changes on to a
 * view and a presenter that may both be absent. Cells that are loaded, read or rebuilt go through
 * showLoaded, which binds their operands before the presenter shows them. Compiling and the
 * assistant's text come from the same cells, with an empty string and a `failed` flag on error.
 * Questions about the context go to the program, with a fixed default when there is none.
 */
#include "LadderNetwork.h"

#include "LadderNetworkView.h"
#include "LadderProgram.h"
#include <ladder/doc/LadderIlImport.h>
#include <ladder/doc/NetworkFragment.h>

#include <ladder/doc/LadderProjectLookup.h>
#include <plcmodel/PLC.h>
#include <st/BuildMessage.h>

#include <QCoreApplication>
#include <QDomDocument>

#include <utility>

namespace {
// The rebuild's texts are the editor's, as when its scene rebuilt the cells.
QString sceneText(const char *text)
{
    return QCoreApplication::translate("LDScene", text);
}
} // namespace

LadderNetwork::LadderNetwork(LadderProgram *program)
    : QObject(program), m_program(program), m_undoStack(program ? program->undoStack() : nullptr)
{
    m_cells.setNetworkHost(&m_ownHost);
}

LadderNetwork::~LadderNetwork()
{
    // What still shows the cells goes before them.
    delete std::exchange(m_presenter, nullptr);
}

// Never gives back the empty stored label: an unnamed network is written, compiled and searched
// for as a jump target under the translated default.
QString LadderNetwork::label() const
{
    return m_label.isEmpty() ? QCoreApplication::translate("LDEditbaseForm", "Network") : m_label;
}

void LadderNetwork::setLabel(const QString &text)
{
    m_label = text.trimmed();
    if (m_view)
        m_view->showLabel(text);
}

void LadderNetwork::setNote(const QString &text)
{
    m_note = text;
    if (m_view)
        m_view->showNote();
}

bool LadderNetwork::isLocked() const { return m_cells.locked; }

void LadderNetwork::setLocked(bool on)
{
    // The presenter hears only of a real change, while the view is refreshed on every call; read()
    // relies on that to show a lock the cells have already taken over.
    if (on != m_cells.locked) {
        m_cells.locked = on;
        if (m_presenter)
            m_presenter->showLockChanged();
    }
    if (m_view)
        m_view->showLock();
}

bool LadderNetwork::isExcluded() const { return m_cells.unbuilt; }

void LadderNetwork::setExcluded(bool on)
{
    m_cells.unbuilt = on;
    if (m_view)
        m_view->showExcluded();
    if (m_presenter)
        m_presenter->showExcludedChanged();
}

// Monitoring makes the network read-only without touching the stored lock, so it ends with the
// monitoring.
bool LadderNetwork::isReadOnly() const { return m_cells.locked || (m_presenter && m_presenter->isMonitored()); }

bool LadderNetwork::countsAsBuilt() const
{
    // A network without cells does not count, even when it is not excluded.
    return !m_cells.unbuilt && !m_cells.elements.isEmpty();
}

void LadderNetwork::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    if (m_presenter)
        m_presenter->takeUndoStack(stack);
}

// Takes the cells but not the fragment, which remains the caller's to delete.
void LadderNetwork::loadFragment(NetworkFragment *fragment)
{
    if (!fragment)
        return;
    QList<int> rows;
    for (int i = 0; i < fragment->maxRow(); ++i)
        rows << m_cells.rowCount + i;
    m_cells.insertRows(rows);
    showLoaded(m_cells.load(fragment->takeCells()));
}

void LadderNetwork::showLoaded(const LoadedCells &loaded)
{
    // Binding comes first so that the presenter receives cells whose operands belong to the
    // current PLC.
    NetworkCells::rebindOperands(loaded, plc());
    if (m_presenter)
        m_presenter->showLoadedCells(loaded);
}

// The read-only, missing program and import failures all return before the existing cells are
// touched. `message` must not be null, as it is written on every path.
bool LadderNetwork::rebuildFromIl(const QStringList &lines, QString *message)
{
    if (isReadOnly()) {
        *message = sceneText("Current network is read-only");
        return false;
    }
    if (!m_program) {
        *message = sceneText("No ladder editor context");
        return false;
    }
    LadderIlImport import = m_program->ilImport();
    // With false, an error means no fragments were built, so the early return below has nothing to
    // free.
    const QList<NetworkFragment *> fragments = import.fragments(lines, false);
    if (!import.errors().isEmpty()) {
        *message = import.errors().join(QLatin1Char('\n'));
        return false;
    }
    QList<QList<Element *>> rungs;
    // The cells must be taken out before the fragments are deleted, because a fragment deletes the
    // cells it still holds.
    for (NetworkFragment *fragment : fragments)
        rungs << fragment->takeCells();
    qDeleteAll(fragments);
    LoadedCells loaded;
    if (!m_cells.loadRungs(rungs, &loaded)) {
        *message = sceneText("Failed to build ladder from generated IL");
        return false;
    }
    m_cells.resetWiring();
    const bool wired = m_cells.buildWiring();
    showLoaded(loaded);
    message->clear();
    // Incomplete wiring is a warning: the result is still true, with the text in `message`.
    if (!wired)
        *message = sceneText("Rebuilt, but some wiring may be logically incomplete; please review the rungs");
    return true;
}

bool LadderNetwork::hasRungErrors()
{
    return !m_cells.checkNetwork();
}

// An empty result means either that no jump targets this label or that no pointer could be had;
// only `failed` tells them apart, so callers check it. Pointer 5 gives a line starting with "P5".
QString LadderNetwork::pointerLabelLine(PLC *target, bool *failed)
{
    if (failed)
        *failed = false;
    const QString name = label();
    if (!target || name.isEmpty() || !m_program || !m_program->isJumpTarget(name))
        return QString();
    const int pointer = target->jumpPointer(name);
    if (pointer < 0) {
        BuildMessage message;
        message.setText(tr("Error: The %1 is called by the CJ instruction. It may have exceeded the maximum "
                           "number of P pointers.")
                            .arg(name));
        message.severity = QStringLiteral("error");
        reportBuildMessage(target->name, framePath(), message);
        if (failed)
            *failed = true;
        return QString();
    }
    return QStringLiteral("P%1\r ").arg(pointer);
}

QString LadderNetwork::compile(PLC *target, int mode, bool *failed)
{
    if (failed)
        *failed = false;
    if (m_cells.unbuilt || !target)
        return QString();
    QString text;
    // The pointer label precedes the network's code and is produced in mode 0 only.
    if (mode == 0) {
        bool labelFailed = false;
        text = pointerLabelLine(target, &labelFailed);
        if (labelFailed) {
            if (failed)
                *failed = true;
            return QString();
        }
    }
    bool cellsFailed = false;
    text += m_cells.compile(&cellsFailed, target, mode, programType());
    if (cellsFailed) {
        if (failed)
            *failed = true;
        // The label line already in `text` is dropped too, so a failed network never yields
        // partial code.
        return QString();
    }
    return text;
}

QString LadderNetwork::aiText(PLC *target, bool *failed)
{
    if (failed)
        *failed = false;
    if (!target)
        return QString();
    bool labelFailed = false;
    // Called for its check and its build message only; the returned line is not used. Unlike
    // compile(), an excluded network is not skipped here.
    pointerLabelLine(target, &labelFailed);
    bool cellsFailed = false;
    const QString text = labelFailed ? QString() : m_cells.aiJson(&cellsFailed, target, label());
    if (labelFailed || cellsFailed) {
        if (failed)
            *failed = true;
        return QString();
    }
    return text;
}

void LadderNetwork::write(QDomDocument &document, QDomNode &parent, bool skipExcluded) const
{
    if (skipExcluded && m_cells.unbuilt)
        return;
    QDomElement network = document.createElement(QStringLiteral("network"));
    network.setAttribute(QStringLiteral("network"), label());
    network.setAttribute(QStringLiteral("comment"), m_note);
    m_cells.write(document, network);
    parent.appendChild(network);
}

bool LadderNetwork::read(const QDomElement &network, QString *error)
{
    const QString note = network.attribute(QStringLiteral("comment"));
    const bool read = m_cells.read(network, projectLookup(), error);
    // Only a successful read binds and shows the cells, whereas the note, lock and view updates
    // below happen either way.
    if (read)
        showLoaded({m_cells.elements, {}, 0});
    // A missing or empty comment attribute leaves the current note in place.
    if (!note.isEmpty())
        setNote(note);
    if (m_view)
        m_view->showExcluded();
    setLocked(m_cells.locked);
    if (m_view)
        m_view->showRows();
    return read;
}

// Writes the cells one by one under a root element with an XML declaration, so the bytes form a
// complete document of their own.
QByteArray LadderNetwork::cloneText() const
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    QDomElement network = document.createElement(QStringLiteral("network"));
    network.setAttribute(QStringLiteral("network"), label());
    network.setAttribute(QStringLiteral("comment"), m_note);
    for (const Element *e : m_cells.elements)
        NetworkCells::writeCell(document, network, e);
    root.appendChild(network);
    return document.toByteArray(1);
}

QString LadderNetwork::framePath() const { return m_program ? m_program->blockPath() : QString(); }

const ProjectLookup *LadderNetwork::projectLookup() const { return m_program ? m_program->project() : nullptr; }

PLC *LadderNetwork::plc() const { return m_program ? m_program->targetPlc() : nullptr; }

QString LadderNetwork::plcName() const
{
    PLC *target = plc();
    return target ? target->name : QStringLiteral("global");
}

// Without a program the type is 1, not 0.
int LadderNetwork::programType() const { return m_program ? m_program->programType() : 1; }

std::vector<PLC_VAR_PTR> LadderNetwork::pouVars() const
{
    return m_program ? m_program->blockVariables() : std::vector<PLC_VAR_PTR>();
}

QList<BlockCall> LadderNetwork::fbInstances() const
{
    return m_program ? m_program->compileBlockCalls() : QList<BlockCall>();
}

int LadderNetwork::displayFormat() const { return m_view ? m_view->displayFormat() : 0; }

// Labels are hidden only when a program says so; a network without one shows them.
bool LadderNetwork::labelsShown() const { return !m_program || !m_program->labelsHidden(); }

bool LadderNetwork::isReviewCopy() const { return m_view && m_view->isEditingBlocked(); }

// The row count passed in is ignored; the view is just told to show its rows again.
void LadderNetwork::updateHeight(int)
{
    if (m_view)
        m_view->showRows();
}

void LadderNetwork::setCurrentCell(int row, int col, bool select)
{
    if (m_presenter)
        m_presenter->showCurrentCell(row, col, select);
}

LDEditbaseForm *LadderNetwork::networkWidget() const { return m_view ? m_view->networkWidget() : nullptr; }

ldeditsForm *LadderNetwork::editorForm() const { return m_view ? m_view->editorForm() : nullptr; }
