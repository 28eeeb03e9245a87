/*
 * Shows a read-only copy of a function or function block and monitors it along one selected call
 * path. openCallPath stores the call site, reloadCallPaths finds the source frame, loads its code
 * into the copy and lists the call paths, and setMonitor binds the editor's operands to variables.
 * While monitoring, collectMonitorVars names the variables to read, refreshMonitorView spreads
 * their values, and edits leave through send() with the ids of the selected path. Members, array
 * elements and pointer targets go through temporaries in m_temps. A failed load leaves m_unloaded
 * set, which turns the monitoring calls into no-ops.
 */
#include "FBVarMonitorForm.h"

#include "PLC_Project.h"
#include "PlcDebugger.h"
#include "ProjectMag.h"

#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <online/link/PLCConnect.h>
#include <online/trend/VarMonCurveDialog.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeText.h>

#include <QApplication>
#include <QComboBox>
#include <QHideEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace K = PLC_TypeKind;

namespace {

// onMonitorStepOut joins a call chain with this text and stepOutCaller splits it again, so a block
// or instance name must not contain it.
const QString kSeparator = QStringLiteral(" > ");

// The call chain holds the callers only, so the instance itself is appended: chain {Main, A} with
// instance B reads "Main > A > B".
QString pathEntryText(const FunctionBlockCallPath &path)
{
    QStringList parts = path.callChain;
    parts << path.instanceName;
    return parts.join(kSeparator);
}

bool isPointerKind(qint32 kind) { return kind == K::Pointer || kind == K::Reference; }

// Arrays, and pointers to arrays, are always shown through a temporary variable.
bool needsTemporary(const PLC_DataType &type)
{
    if (type.kind() == K::Array)
        return true;
    return isPointerKind(type.kind()) && elementTypeOf(type).kind() == K::Array;
}

} // namespace

FBVarMonitorForm::FBVarMonitorForm(const QString &name, PLC_Project *project, QWidget *parent)
    : Framebase(project, parent)
{
    setObjectName(QStringLiteral("FBVarMonitorForm"));
    setWindowTitle(QStringLiteral("Form"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(12, 0, 0, 0);
    auto button = [this, row](const char *object, const char *icon, const QString &tip) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(object));
        b->setFixedSize(25, 25);
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setToolTip(tip);
        row->addWidget(b);
        return b;
    };
    m_writeButton = button("btnWrite", ":/ambrel/images/modfiy_var.png", tr("Modfiy"));
    m_selectButton = button("btnSelected", ":/ambrel/images/Select All.png", tr("Select all"));
    m_selectButton->setCheckable(true);
    row->addItem(new QSpacerItem(20, 20));
    m_curveBox = new QComboBox(this);
    m_curveBox->setObjectName(QStringLiteral("comboBox"));
    m_curveBox->setMinimumWidth(150);
    const QIcon curve(QStringLiteral(":/ambrel/images/d_curve.png"));
    // Entry 0 stands for no curve, so entries 1 to 4 belong to the window indexes 0 to 3;
    // on_comboBox_currentIndexChanged relies on this order.
    m_curveBox->addItem(curve, tr("Disable curve "));
    for (int i = 1; i <= 4; ++i)
        m_curveBox->addItem(curve, tr("Curve_%1").arg(i));
    row->addWidget(m_curveBox);
    auto *label = new QLabel(tr(" Call environment of block: "), this);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label);
    m_pathBox = new QComboBox(this);
    m_pathBox->setObjectName(QStringLiteral("comboBoxPath"));
    m_pathBox->setMinimumWidth(300);
    row->addWidget(m_pathBox);
    row->addItem(new QSpacerItem(213, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_layout->addLayout(row);
    connect(m_writeButton, &QPushButton::clicked, this, &FBVarMonitorForm::on_btnWrite_clicked);
    connect(m_selectButton, &QPushButton::clicked, this, &FBVarMonitorForm::on_btnSelected_clicked);
    connect(m_curveBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FBVarMonitorForm::on_comboBox_currentIndexChanged);

    // A first copy without content. ensureCopyFits replaces it when the program type of the loaded
    // source differs from the one given here.
    m_copy = new ProgramEditorFrame(project, project ? project->project : nullptr, 3, this);
    m_layout->addWidget(m_copy);
    connect(m_copy, &ProgramEditorFrame::signalModfiyFBvars_value, this, &FBVarMonitorForm::onModfiyFBvars_value);
    setNameAndTitle(name, name);
    setStoredAsWorkspaceFrame(false);
}

// Curve windows are not children of the form and have to be closed here. The breakpoints are
// removed under the same fullPath(true) key that onSyncBreakpointsToManager stores them with.
FBVarMonitorForm::~FBVarMonitorForm()
{
    for (int i = 0; i < 4; ++i)
        closeCurve(i);
    if (PLC_Project *plc = project()) {
        if (PlcDebugger *debugger = plc->debugger())
            debugger->removeFrameBreakpoints(fullPath(true));
        // A frame deleted by its owner's tree must not stay findable.
        plc->unregisterFrame(this);
    }
}

// Looked up through the owner on each call and null without one, so callers have to check the
// result.
PLC_Project *FBVarMonitorForm::project() const
{
    return ownerPlc() ? ownerPlc()->projectPlc() : nullptr;
}

FrameHost *FBVarMonitorForm::frameHost() const
{
    PLC_Project *plc = project();
    return plc ? plc->frameHost() : nullptr;
}

IProgramEditor *FBVarMonitorForm::copyEditor() const
{
    return m_copy ? m_copy->editor() : nullptr;
}

MonitorVarTable *FBVarMonitorForm::varTable() const
{
    IProgramEditor *editor = copyEditor();
    return editor ? editor->monitorVarTable() : nullptr;
}

// The site is stored before the reload because reloadCallPaths reads it from m_site. When the load
// fails, the form is neither monitored nor activated.
bool FBVarMonitorForm::openCallPath(std::shared_ptr<userFunInfo> site)
{
    if (!site)
        return false;
    m_site = std::move(site);
    if (!reloadCallPaths())
        return false;
    setMonitor(true);
    m_copy->setReadOnly(true);
    if (FrameHost *host = frameHost())
        host->activateFrame(this, QString());
    return true;
}

// The block copy takes the source's program type and language; a copy of another kind is made anew.
void FBVarMonitorForm::ensureCopyFits(ProgramEditorFrame *source)
{
    // A differing language matters only once the copy has an editor; without one, loadCopyFrom can
    // still set the language on the existing frame.
    if (m_copy->programType() == source->programType()
        && (m_copy->language() == source->language() || !m_copy->editor()))
        return;
    auto *fresh = new ProgramEditorFrame(project(), project() ? project()->project : nullptr,
                                         source->programType(), this);
    // The new frame takes over the layout position before the old one is deleted. Connections to
    // the old frame end with it: the value signal is connected again below, the step signals by
    // loadCopyFrom.
    m_layout->replaceWidget(m_copy, fresh);
    delete m_copy;
    m_copy = fresh;
    connect(m_copy, &ProgramEditorFrame::signalModfiyFBvars_value, this, &FBVarMonitorForm::onModfiyFBvars_value);
}

void FBVarMonitorForm::loadCopyFrom(ProgramEditorFrame *source)
{
    // A password-protected source is not copied; the copy keeps the content it had.
    if (!source || source->isPasswordProtected())
        return;
    // A private scratch folder: nothing of the project folder is written or removed.
    QTemporaryDir folder;
    // QTemporaryDir removes the folder when this method returns, on the early exits as well, so
    // the load has to be finished by then.
    if (!folder.isValid())
        return;
    const QString scratch = folder.path();
    if (!source->saveToFolder(scratch, false))
        return;
    const QString copyFolder = m_copy->folderPath();
    const QString copyName = m_copy->name();
    const QString copyTitle = m_copy->title();
    // For the load the copy borrows the folder path, name and title of the source. Its own ones
    // were saved above and are put back afterwards.
    m_copy->setFolderPath(source->fullPath(false));
    m_copy->setNameAndTitle(source->name(), source->title());
    m_copy->setLanguage(source->language());
    m_copy->loadFromFile(scratch);
    if (IProgramEditor *editor = copyEditor())
        editor->prepareMonitorCopy(source->editor());
    // Needed after each load, since the copy may be a new frame; repeated calls on the same frame
    // add nothing.
    connectStepSignals();
    if (MonitorVarTable *table = varTable())
        table->enterMonitorMode();
    m_copy->setFolderPath(copyFolder);
    m_copy->setNameAndTitle(copyName, copyTitle);
    m_copy->setVariables(source->variables());
    m_copy->setEditorToolsHidden(true);
    if (IProgramEditor *editor = copyEditor(); editor && editor->hasVarPanel())
        editor->setVarPanelIndex(0);
}

// Drops the old bindings and state first, then rebuilds from m_site. Any early return leaves the
// path list empty and m_unloaded set, so a half-loaded form never refreshes or collects variables.
bool FBVarMonitorForm::reloadCallPaths()
{
    if (m_monitoring)
        unbindMonitorVars();
    m_pathBox->clear();
    m_paths.clear();
    m_unloaded = true;
    m_blockNumber = m_callIndex = -1;
    m_source = nullptr;
    PLC_Project *plc = project();
    if (!m_site || !plc || !plc->project)
        return false;
    auto *source = qobject_cast<ProgramEditorFrame *>(plc->project->findFrameByFullPath(m_site->funpath));
    if (!source)
        return false;
    m_source = source;
    ensureCopyFits(source);
    m_copy->setNameAndTitle(source->name(), source->title());
    m_sourcePath = source->fullPath(true);
    loadCopyFrom(source);
    if (!plc->hasCallPath(m_site))
        return false;
    // The box and m_paths are filled in the same order, which lets the current index of the box
    // select the path in currentCallPathIds and onMonitorStepOut.
    m_paths = plc->callPathsOf(m_site);
    for (const FunctionBlockCallPathPtr &path : m_paths)
        m_pathBox->addItem(pathEntryText(*path));
    m_blockNumber = m_site->blockNumber;
    m_callIndex = m_site->callIndex;
    m_unloaded = false;
    // Has to be set before bindMonitorVars, which resolves operands and connects write signals
    // from this list.
    m_monitoredVars = m_copy->variables();
    m_isFunction = !m_site->isFB;
    // The bindings dropped at the top are restored here if monitoring was on, for example when a
    // second call site is opened in a running form.
    if (m_monitoring)
        bindMonitorVars();
    return true;
}

void FBVarMonitorForm::setLDEdit(ProgramEditorFrame *ldedit)
{
    if (!ldedit || ldedit->isPasswordProtected())
        return;
    const QString name = m_copy->name();
    const QString title = m_copy->title();
    loadCopyFrom(ldedit);
    m_copy->setNameAndTitle(name, title);
}

QString FBVarMonitorForm::callPathText() const
{
    return m_pathBox->currentIndex() >= 0 ? m_pathBox->currentText() : QString();
}

// Returns the index path of the entry selected in the box, or an empty list when nothing is
// selected or the entry is null.
std::vector<quint16> FBVarMonitorForm::currentCallPathIds() const
{
    const int index = m_pathBox->currentIndex();
    if (index < 0 || index >= int(m_paths.size()) || !m_paths.at(size_t(index)))
        return {};
    return m_paths.at(size_t(index))->indexPath;
}

// Before a source has been found, the path recorded in the call site is the fallback.
QString FBVarMonitorForm::pouPath() const
{
    if (!m_sourcePath.isEmpty())
        return m_sourcePath;
    return m_site ? m_site->funpath : QString();
}

// ---- binding

PLC_VAR_PTR FBVarMonitorForm::monitoredVarFor(const QString &operand) const
{
    const QString base = baseNameOf(operand);
    for (const PLC_VAR_PTR &var : m_monitoredVars) {
        if (var && var->name().compare(base, Qt::CaseInsensitive) == 0)
            return var;
    }
    return nullptr;
}

// Finds or makes the variable for one part of a base variable. The key is the base object plus the
// member path, so operands that differ only in the spelling of the base name, such as arr[2] and
// ARR[2], share one temporary. The entry also holds the base itself, which keeps the address used
// in the key valid.
PLC_VAR_PTR FBVarMonitorForm::tempVarFor(const PLC_VAR_PTR &base, const QString &operand)
{
    if (!base)
        return nullptr;
    const QStringList path = memberPathOf(operand);
    const TempKey key(base.get(), path);
    auto found = m_temps.find(key);
    if (found != m_temps.end())
        return found->second.var;
    PLC_Project *plc = project();
    const PLC_DataType baseType = base->dataType();
    const PLC_DataType atPath = PLC_DataType::selectByMemberPath(path, baseType);
    TempVar temp;
    temp.base = base;
    temp.path = path;
    temp.pointerTarget = isPointerKind(baseType.kind());
    // For a pointer or reference the temporary stands for the target, not the address: it gets a
    // Deref type around the element type, and refreshMonitorView supplies the address later.
    const PLC_DataType type = temp.pointerTarget ? PLC_DataType(K::Deref, elementTypeOf(atPath)) : atPath;
    temp.var = std::make_shared<PLC_Var>(plc, operand.simplified(), type);
    temp.var->setKind(4);
    temp.var->setName(operand);
    // A pointer target starts with zero bytes of the element size. Other temporaries are slices of
    // the base's own bytes, so an edit can be merged back by onTempVarModfiyValue; a pointer
    // target lies outside those bytes and gets no such connection.
    if (temp.pointerTarget)
        temp.var->setValueBytes(QByteArray(elementTypeOf(atPath).byteSize(), '\0'));
    else
        connect(temp.var.get(), &PLC_Var::modfiyvalue, this, &FBVarMonitorForm::onTempVarModfiyValue);
    // Taken before the move below, which empties temp.var.
    const PLC_VAR_PTR made = temp.var;
    m_temps.emplace(key, std::move(temp));
    return made;
}

void FBVarMonitorForm::bindMonitorVars()
{
    IProgramEditor *editor = copyEditor();
    if (editor) {
        // The resolver runs for each operand the editor asks about. A plain name such as speed
        // yields the monitored variable itself, speed.x or arr[2] yields a temporary, and an
        // unknown name yields null.
        editor->bindMonitorOperands(
            [this](const QString &operand) -> PLC_VAR_PTR {
                const PLC_VAR_PTR var = monitoredVarFor(operand);
                if (!var)
                    return nullptr;
                if (operand.compare(var->name(), Qt::CaseInsensitive) != 0 || needsTemporary(var->dataType()))
                    return tempVarFor(var, operand);
                return var;
            },
            true);
    }
    PLC_Project *plc = project();
    // The active link has priority over the configured one. Without any link the values can still
    // be bound, but signalModfiyFBValues has no receiver here.
    PLCConnect *link = plc ? (plc->activeLink ? plc->activeLink : plc->configuredLink()) : nullptr;
    if (link)
        m_bindings << connect(this, &FBVarMonitorForm::signalModfiyFBValues, link, &PLCConnect::onModfiyFBValues);
    for (const PLC_VAR_PTR &var : m_monitoredVars) {
        if (var)
            m_bindings << connect(var.get(), &PLC_Var::modfiyvalue, this, &FBVarMonitorForm::onFBModfiyValue);
    }
}

// Undoes bindMonitorVars. The editor first gets a resolver that makes no temporaries, then m_temps
// is cleared and the recorded connections are cut; otherwise a later bind would connect the same
// signals twice and send each edit twice.
void FBVarMonitorForm::unbindMonitorVars()
{
    if (IProgramEditor *editor = copyEditor())
        editor->bindMonitorOperands([this](const QString &operand) { return monitoredVarFor(operand); }, false);
    m_temps.clear();
    for (const QMetaObject::Connection &c : m_bindings)
        disconnect(c);
    m_bindings.clear();
}

// The copy's variable panel makes new variable objects when it starts monitoring; the
// frame binds and writes the objects the monitor reads.
void FBVarMonitorForm::adoptCopyVariables()
{
    const std::vector<PLC_VAR_PTR> current = m_copy->variables();
    // Compares pointers, not contents: the same objects in the same order mean that the present
    // bindings still hold.
    if (current == m_monitoredVars)
        return;
    if (m_monitoring)
        unbindMonitorVars();
    m_monitoredVars = current;
    if (m_monitoring)
        bindMonitorVars();
}

void FBVarMonitorForm::setMonitor(bool on)
{
    if (m_unloaded || !m_copy)
        return;
    // Already on: reloadCallPaths has renewed the bindings itself, so only the copy is started
    // again and its variables adopted. Binding once more here would double the write connections.
    if (on == m_monitoring && on) {
        m_copy->setMonitor(true);
        adoptCopyVariables();
        return;
    }
    m_monitoring = on;
    QToolBar *bar = m_copy->debugToolBar();
    if (on) {
        bindMonitorVars();
        if (bar && !m_toolBars.contains(bar)) {
            m_toolBars.append(bar);
            bar->hide();
        }
        m_copy->setMonitor(true);
        // Must follow setMonitor on the copy, because that call may replace the variable objects
        // that were bound just before.
        adoptCopyVariables();
        FrameHost *host = frameHost();
        // Activated again only if the form is already the current frame, so starting the monitor
        // does not bring a background form to the front.
        if (host && host->currentFrame() == this)
            host->activateFrame(this, QString());
    } else {
        unbindMonitorVars();
        if (bar) {
            m_toolBars.removeAll(bar);
            bar->hide();
        }
        m_copy->setMonitor(false);
    }
}

// ---- values

void FBVarMonitorForm::refreshMonitorView(const std::vector<PLC_VAR_PTR> *values)
{
    if (m_unloaded || !m_monitoring)
        return;
    // The copy is refreshed first; the temporaries below are then cut from the bytes that the base
    // variables hold.
    m_copy->refreshMonitorView(values);
    bool moved = false;
    for (auto &entry : m_temps) {
        TempVar &temp = entry.second;
        const ValueSlice sub = subValue(temp.base->valueBytes(), temp.base->dataType(), temp.path);
        if (temp.pointerTarget) {
            quint32 address = 0;
            // The address is assembled from up to four bytes, lowest first: 10 20 00 20 (hex)
            // gives 0x20002010. Missing bytes count as zero.
            for (int i = 0; i < std::min(4, int(sub.bytes.size())); ++i)
                address |= quint32(quint8(sub.bytes.at(i))) << (8 * i);
            if (qint32(address) != temp.var->addressNumber()) {
                temp.var->setAddressNumber(qint32(address));
                moved = true;
            }
        } else {
            temp.var->setValueBytesIfFits(sub.bytes);
        }
    }
    // A pointer now refers to another place, so the set of monitored addresses is out of date. One
    // signal after the loop covers all moved pointers.
    if (moved) {
        if (PLC_Project *plc = project())
            emit plc->signalUpdataMonitorBuf();
    }
}

// Adds the copy's variables, the pointer targets and the variables of the open curve windows.
// Curve variables are included even while the form itself is not monitoring.
void FBVarMonitorForm::collectMonitorVars(std::vector<PLC_VAR_PTR> &vars)
{
    if (m_unloaded)
        return;
    if (m_monitoring)
        m_copy->collectMonitorVars(vars);
    // A pointer's own bytes hold just the address, so its target has to be read separately. The
    // other temporaries are derived from their base and need no read of their own.
    for (const auto &entry : m_temps) {
        if (entry.second.pointerTarget)
            vars.push_back(entry.second.var);
    }
    for (VarMonCurveDialog *window : m_curves) {
        if (window)
            window->appendVariablesTo(vars);
    }
}

// ---- writes

void FBVarMonitorForm::send(const std::vector<PLC_VAR_PTR> &vars)
{
    if (vars.empty())
        return;
    emit signalModfiyFBValues(fbValueWriteRecord(currentCallPathIds(), vars), int(vars.size()));
}

// The sender is a bare object pointer; the search turns it into the shared pointer that send()
// needs and ignores objects no longer in the list.
void FBVarMonitorForm::onFBModfiyValue()
{
    if (!m_monitoring)
        return;
    auto *var = qobject_cast<PLC_Var *>(sender());
    for (const PLC_VAR_PTR &monitored : m_monitoredVars) {
        if (monitored.get() == var) {
            send({monitored});
            return;
        }
    }
}

void FBVarMonitorForm::onModfiyFBvars_value(QString symbol, QByteArray modifyvalue)
{
    if (!m_monitoring)
        return;
    for (const PLC_VAR_PTR &var : m_monitoredVars) {
        if (var && var->name() == symbol) {
            var->setValueBytes(modifyvalue);
            send({var});
            return;
        }
    }
}

// A part is never written alone: the edited bytes are merged into the base's current value and the
// entire base is sent. Editing arr[2] therefore sends arr as a whole, with its other elements as
// last known.
void FBVarMonitorForm::onTempVarModfiyValue()
{
    auto *var = qobject_cast<PLC_Var *>(sender());
    for (const auto &entry : m_temps) {
        const TempVar &temp = entry.second;
        if (temp.var.get() != var)
            continue;
        temp.base->setValueBytes(
            withSubValue(temp.base->valueBytes(), temp.base->dataType(), temp.path, temp.var->valueBytes()));
        send({temp.base});
        return;
    }
}

// With no modified variable the list is empty and send() emits nothing.
void FBVarMonitorForm::on_btnWrite_clicked()
{
    MonitorVarTable *table = varTable();
    if (m_monitoring && table)
        send(table->modifiedVariables(m_monitoredVars, false));
}

void FBVarMonitorForm::onModfiySelectvalue()
{
    if (MonitorVarTable *table = varTable())
        send(table->modifiedVariables(m_monitoredVars, true));
}

// The button is checkable, so successive clicks switch between enabling and disabling all rows.
void FBVarMonitorForm::on_btnSelected_clicked()
{
    if (MonitorVarTable *table = varTable())
        table->setAllModifyEnabled(m_selectButton->isChecked());
}

// ---- curve windows

void FBVarMonitorForm::on_comboBox_currentIndexChanged(int index)
{
    if (index >= 1 && index <= 4)
        showCurve(index - 1);
}

VarMonCurveDialog *FBVarMonitorForm::curveWindow(int index) const
{
    return index >= 0 && index < 4 ? m_curves[size_t(index)] : nullptr;
}

// The window's parent is a top-level widget instead of this form, so the form must close it
// itself, as hideEvent and the destructor do. Returns null if the application has no top-level
// widget.
VarMonCurveDialog *FBVarMonitorForm::openCurveWindow(int index)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    if (tops.isEmpty())
        return nullptr;
    auto *window = new VarMonCurveDialog(index, tops.first());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    connect(window, &VarMonCurveDialog::closeDialog, this, &FBVarMonitorForm::on_closeCurveDialog);
    m_curves[size_t(index)] = window;
    if (QScreen *screen = this->screen()) {
        QRect area(QPoint(), window->sizeHint());
        area.moveCenter(screen->geometry().center());
        // Windows are centred on the screen and then shifted by their index, so they do not cover
        // each other fully: index 0 sits in the centre, index 3 lies 150 pixels to the right and
        // down.
        window->move(area.topLeft() + QPoint(50 * index, 50 * index));
    }
    window->show();
    return window;
}

void FBVarMonitorForm::showCurve(int index)
{
    if (index < 0 || index > 3)
        return;
    if (VarMonCurveDialog *window = m_curves[size_t(index)])
        window->show();
    else
        openCurveWindow(index);
}

// Without a current variable in the table nothing happens, and no empty window is opened.
void FBVarMonitorForm::addToCurve(int index)
{
    MonitorVarTable *table = varTable();
    PLC_VAR_PTR var;
    QStringList path;
    if (index < 0 || index > 3 || !table || !table->currentVariable(m_monitoredVars, &var, &path))
        return;
    VarMonCurveDialog *window = m_curves[size_t(index)];
    if (window) {
        // Clears just the minimized bit, so a maximized window stays maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        window = openCurveWindow(index);
    }
    if (window)
        window->addVariables({var}, {path});
}

void FBVarMonitorForm::closeCurve(int index)
{
    VarMonCurveDialog *window = curveWindow(index);
    if (!window)
        return;
    // The signal is cut and the slot emptied before closing, so that a closeDialog sent during the
    // close cannot lead back into this method.
    disconnect(window, &VarMonCurveDialog::closeDialog, this, nullptr);
    m_curves[size_t(index)] = nullptr;
    // A visible window is deleted by close() through WA_DeleteOnClose; a hidden one is deleted
    // directly.
    if (window->isVisible())
        window->close();
    else
        window->deleteLater();
}

// Matches the sender to its slot and frees it, after which showCurve or addToCurve opens a new
// window for that index.
void FBVarMonitorForm::on_closeCurveDialog()
{
    for (int i = 0; i < 4; ++i) {
        if (m_curves[size_t(i)] && m_curves[size_t(i)] == sender())
            closeCurve(i);
    }
}

// Curve windows do not stay open without their form: hiding it, for instance by switching to
// another tab, closes them.
void FBVarMonitorForm::hideEvent(QHideEvent *event)
{
    for (int i = 0; i < 4; ++i)
        closeCurve(i);
    Framebase::hideEvent(event);
}

// Builds the write record: the number of path ids, the ids, then the id and value record of each
// variable. Ids {3, 17} give the 16-bit values 2, 3, 17 before the first variable; with no
// selected path the record starts with 0.
QByteArray FBVarMonitorForm::fbValueWriteRecord(const std::vector<quint16> &ids, const std::vector<PLC_VAR_PTR> &vars)
{
    QByteArray record;
    appendBE16(record, quint32(ids.size()));
    for (quint16 id : ids)
        appendBE16(record, id);
    for (const PLC_VAR_PTR &var : vars) {
        if (var)
            record.append(var->idValueRecord());
    }
    return record;
}

// Cuts at the first dot, bracket or caret: arr[2].x gives arr, and p^.x gives p.
QString FBVarMonitorForm::baseNameOf(const QString &operand)
{
    return operand.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('['), 0, 0).section(QLatin1Char('^'), 0, 0);
}

// Splits off what follows the base name, writing an index on the base as a member of its own:
// arr[2].x gives {ARRAY2, x}, p^.x gives {x}, and a plain name gives an empty list.
QStringList FBVarMonitorForm::memberPathOf(const QString &operand)
{
    QStringList path = operand.split(QLatin1Char('.'));
    const QString base = path.takeFirst();
    const int open = base.lastIndexOf(QLatin1Char('['));
    if (open >= 0) {
        const int close = base.indexOf(QLatin1Char(']'), open);
        path.prepend(QStringLiteral("ARRAY%1").arg(base.mid(open + 1, close < 0 ? -1 : close - open - 1)));
    }
    return path;
}

// Takes the innermost caller off a joined chain: "Main > A" gives caller A and outer "Main". A
// lone "Main" gives caller Main and an empty outer, while any other single name is refused. Both
// output pointers may be null.
bool FBVarMonitorForm::stepOutCaller(const QString &callers, QString *outer, QString *caller)
{
    if (callers.isEmpty())
        return false;
    const QStringList parts = callers.split(kSeparator);
    if (parts.size() == 1 && parts.first() != QLatin1String("Main"))
        return false;
    const QString last = parts.last();
    if (caller)
        *caller = last;
    // For a lone "Main" the length comes out as 4 - 3 - 4 = -3; the lower bound turns it into an
    // empty text.
    if (outer)
        *outer = callers.left(std::max(0, callers.size() - int(kSeparator.size()) - int(last.size())));
    return true;
}

// ---- frame operations

QString FBVarMonitorForm::compile(bool *error, PLC_Project *plc, int mode)
{
    (void)plc;
    (void)mode;
    // The monitor view contributes nothing to a build, so it reports no error and returns no
    // output.
    if (error)
        *error = false;
    return QString();
}

void FBVarMonitorForm::copy()
{
    if (m_copy)
        m_copy->copy();
}

void FBVarMonitorForm::onActive(bool active)
{
    if (!active || !m_monitoring)
        return;
    if (FrameHost *host = frameHost())
        host->activateFrame(this, QString());
}

// Follows a rename in the project tree; a missing item or a blank text leaves the present name.
void FBVarMonitorForm::onModyfiyTreeName(QTreeWidgetItem *treeItem)
{
    const QString text = treeItem ? treeItem->text(0).simplified() : QString();
    if (!text.isEmpty())
        setNameAndTitle(text, text);
}

void FBVarMonitorForm::showFrame(const QString &text)
{
    if (!m_unloaded && m_monitoring && m_copy)
        m_copy->showFrame(text);
}

// ---- stepping

bool FBVarMonitorForm::prepareBreakpointEntry(BreakpointEntry &entry)
{
    PLC_Project *plc = project();
    if (!plc || !m_copy)
        return false;
    // The entry names the source program but carries this form's path and the copy as its frame.
    // The source's editor does the resolving, so the entry fails once no source is loaded.
    entry.plcName = plc->name;
    entry.programName = m_sourcePath;
    entry.path = fullPath(true);
    entry.frame = m_copy;
    return m_source && m_source->editor() && m_source->editor()->resolveBreakpointEntry(entry);
}

void FBVarMonitorForm::connectStepSignals()
{
    // loadCopyFrom runs this again on the same copy. Without UniqueConnection each reload would
    // add a connection, and one step request would then run several times.
    connect(m_copy, &ProgramEditorFrame::breakpointsChanged, this, &FBVarMonitorForm::onSyncBreakpointsToManager,
            Qt::UniqueConnection);
    connect(m_copy, &ProgramEditorFrame::debugStepOverRequested, this, &FBVarMonitorForm::onMonitorStepOver,
            Qt::UniqueConnection);
    connect(m_copy, &ProgramEditorFrame::debugStepRunRequested, this, &FBVarMonitorForm::onMonitorStepRun,
            Qt::UniqueConnection);
    connect(m_copy, &ProgramEditorFrame::debugStepIntoRequested, this, &FBVarMonitorForm::onMonitorStepInto,
            Qt::UniqueConnection);
    connect(m_copy, &ProgramEditorFrame::debugStepOutRequested, this, &FBVarMonitorForm::onMonitorStepOut,
            Qt::UniqueConnection);
    connect(m_copy, &ProgramEditorFrame::conditionalBreakpointRequested, this,
            &FBVarMonitorForm::onAddConditionalBreakpointRequested, Qt::UniqueConnection);
    connect(m_copy, &ProgramEditorFrame::modifySelectionRequested, this, &FBVarMonitorForm::onModfiySelectvalue,
            Qt::UniqueConnection);
}

bool FBVarMonitorForm::canStep() const
{
    return m_monitoring && copyEditor() && project() && project()->debugger();
}

bool FBVarMonitorForm::isAtBlockEnd() const
{
    IProgramEditor *editor = copyEditor();
    return editor && editor->stepMarkerAtBlockEnd();
}

// Callers check canStep() first, because the editor, project and debugger are used here without a
// test. Entries that cannot be resolved are dropped; if none is left, the marker stays and nothing
// runs.
void FBVarMonitorForm::stepTo(const QList<BreakpointEntry> &entries)
{
    QList<BreakpointEntry> prepared;
    for (BreakpointEntry entry : entries) {
        if (prepareBreakpointEntry(entry))
            prepared.append(entry);
    }
    if (prepared.isEmpty())
        return;
    copyEditor()->clearStepMarker();
    project()->debugger()->stepOver(prepared);
}

void FBVarMonitorForm::onMonitorStepOver()
{
    if (!canStep())
        return;
    // At the end of the block there is no further place inside it to stop at, so stepping over
    // continues in the caller.
    if (isAtBlockEnd()) {
        onMonitorStepOut();
        return;
    }
    stepTo(copyEditor()->stepOverEntries());
}

void FBVarMonitorForm::onMonitorStepInto()
{
    if (canStep())
        stepTo(copyEditor()->stepIntoEntries());
}

void FBVarMonitorForm::onMonitorStepRun()
{
    if (!canStep())
        return;
    copyEditor()->clearStepMarker();
    project()->debugger()->stepRun();
}

void FBVarMonitorForm::onMonitorStepOut()
{
    PLC_Project *plc = project();
    if (!m_monitoring || !m_copy || !plc)
        return;
    if (IProgramEditor *editor = copyEditor())
        editor->clearStepMarker();
    const int index = m_pathBox->currentIndex();
    const FunctionBlockCallPathPtr path =
        index >= 0 && index < int(m_paths.size()) ? m_paths.at(size_t(index)) : FunctionBlockCallPathPtr();
    QString outer, caller;
    // The chain excludes the instance itself. For "Main > A > B" it is {Main, A}, so the step
    // leads into A, which is looked up below as called from "Main".
    if (!path || !stepOutCaller(path->callChain.join(kSeparator), &outer, &caller))
        return;
    PlcDebugger *debugger = plc->debugger();
    if (!debugger)
        return;
    ProgramEditorFrame *main = plc->mainProgramFrame();
    // The main program has its own frame, so no monitor form is opened for it and its editor gives
    // the place to stop.
    if (main && caller == main->name()) {
        if (!main->editor())
            return;
        BreakpointEntry entry;
        main->editor()->stepOutEntry(entry);
        if (entry.line > 0 && plc->prepareProgramBreakpointEntry(main, entry))
            debugger->stepOut(entry);
        return;
    }
    const std::shared_ptr<userFunInfo> site = plc->callerBlockInfo(outer, caller);
    if (!site)
        return;
    const QString block = site->funpath.section(QLatin1Char('/'), -1);
    // The form's name comes from the last part of the block path: Folder/Pump gives
    // Pump(FBMonitor) for a function block and Pump(FCMonitor) for a function.
    FBVarMonitorForm *frame =
        plc->fbMonitorFrame((site->isFB ? QStringLiteral("%1(FBMonitor)") : QStringLiteral("%1(FCMonitor)")).arg(block));
    if (!frame || !frame->blockCopy())
        return;
    frame->openCallPath(site);
    // Asked for after openCallPath, because loading the call site may have replaced the copy and
    // its editor.
    if (IProgramEditor *editor = frame->copyEditor()) {
        BreakpointEntry entry;
        editor->stepOutEntry(entry);
        if (entry.line > 0 && frame->prepareBreakpointEntry(entry))
            debugger->stepOut(entry);
    }
}

void FBVarMonitorForm::onSyncBreakpointsToManager()
{
    IProgramEditor *editor = copyEditor();
    PlcDebugger *debugger = project() ? project()->debugger() : nullptr;
    if (!editor || !debugger)
        return;
    QList<BreakpointEntry> entries = editor->breakpointEntries();
    // Ordered by line; the stable sort keeps entries on the same line in the editor's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BreakpointEntry &a, const BreakpointEntry &b) { return a.line < b.line; });
    const std::vector<quint16> ids = currentCallPathIds();
    const QList<quint16> idList(ids.begin(), ids.end());
    QList<BreakpointEntry> prepared;
    for (BreakpointEntry &entry : entries) {
        if (!prepareBreakpointEntry(entry))
            continue;
        // Both paths carry the ids of the selected call path, which ties the breakpoint to that
        // call of the block.
        entry.leftPath = idList;
        entry.rightPath = idList;
        prepared.append(entry);
    }
    debugger->setFrameBreakpoints(fullPath(true), prepared);
}

void FBVarMonitorForm::onAddConditionalBreakpointRequested(int line)
{
    PLC_Project *plc = project();
    PlcDebugger *debugger = plc ? plc->debugger() : nullptr;
    if (!debugger)
        return;
    BreakpointEntry entry;
    // Ends here when the question is not confirmed, before a breakpoint is added. The line is set
    // afterwards, so it overrides whatever the entry held.
    if (!debugger->askConditionalBreakpoint(m_monitoredVars, entry) || !m_copy)
        return;
    entry.line = line;
    const std::vector<quint16> ids = currentCallPathIds();
    entry.leftPath = QList<quint16>(ids.begin(), ids.end());
    entry.rightPath = entry.leftPath;
    if (IProgramEditor *editor = copyEditor())
        editor->addBreakpoint(entry);
}
