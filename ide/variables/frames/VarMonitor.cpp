#include "VarMonitor.h"

#include <variables/const/DefineVar_Form.h>
#include <variables/const/VarDeclCommands.h>
#include "VarMoniterTreeModel.h"
#include "VarMoniterTreeView.h"
#include <variables/tables/VarTreeCommands.h>
#include <variables/tables/VarTreeOps.h>
#include "Var_formForm.h"

#include <app/HorizontalTabWidget.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <online/trend/VarMonCurveDialog.h>
#include <frames/FrameHost.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("VarMonitor", text);
}

QString rowKey(const QString &address, const QString &name)
{
    return address.trimmed().toUpper() + QChar(0) + name.trimmed().toUpper();
}

} // namespace

VarMonitor::VarMonitor(PLC_Project *plc, QWidget *parent) : Framebase(plc, parent)
{
    setObjectName(QStringLiteral("VarMonitor"));
    resize(949, 483);
    setUndoStack(&m_undoStack);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("titleWidget"));
    auto *row = new QHBoxLayout(title);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 0, 0);
    m_addRow = makeFrameButton(title, "pushButton_addrow", ":/ambrel/images/module/addline.png", QChar('+'),
                               tr_("Add Variable"), true);
    m_delRow = makeFrameButton(title, "pushButton_delRow", ":/ambrel/images/module/delete.png", QChar(0x2212),
                               QString(), false);
    m_undo = makeFrameButton(title, "btnUndo", ":/ambrel/images/module/undo.png", QChar(0x21B6), tr_("undo"), true);
    m_redo = makeFrameButton(title, "btnRedo", ":/ambrel/images/module/redo.png", QChar(0x21B7), tr_("redo"), true);
    m_write = makeFrameButton(title, "pushButton_write", ":/ambrel/images/modfiy_var.png", QChar(0x270E),
                              tr_("Modfiy"), true);
    m_selects = makeFrameButton(title, "pushButton_selects", ":/ambrel/images/Select All.png", QChar(0x2611),
                                tr_("Select all"), true);
    for (QPushButton *button : {m_addRow, m_delRow, m_undo, m_redo, m_write, m_selects})
        row->addWidget(button);
    m_curves = new QComboBox(title);
    m_curves->setObjectName(QStringLiteral("comboBox"));
    m_curves->setMinimumWidth(150);
    const QIcon curveIcon = frameButtonIcon(":/ambrel/images/d_curve.png", QChar(0x223F));
    m_curves->addItem(curveIcon, tr_("Disable curve "));
    for (int i = 1; i <= 4; ++i)
        m_curves->addItem(curveIcon, tr_("Curve_%1").arg(i));
    row->addWidget(m_curves);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(title);
    m_tabs = new HorizontalTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setIconSize(QSize(25, 25));
    m_tabs->setTabsClosable(true);
    layout->addWidget(m_tabs);
    enableTabBarExtras(m_tabs, true, true);

    setNameAndTitle(QStringLiteral("Var monitor"), tr("Monitor Variables"));
    addNewTab(QString(), false);
    if (auto *bar = qobject_cast<HorizontalTabar *>(m_tabs->tabBar()))
        connect(bar, &HorizontalTabar::sigtabNameChanged, this,
                [this](int index, const QString &newName, const QString &oldName) {
                    m_undoStack.push(new VarRenameTabCmd(m_tabs, index, newName, oldName));
                });
    if (QPushButton *add = tabAddButton(m_tabs))
        connect(add, &QPushButton::clicked, this, [this] { addNewTab(QString(), true); });
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &VarMonitor::closeTab);
    connect(&m_undoStack, &QUndoStack::canUndoChanged, m_undo, &QPushButton::setEnabled);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, m_redo, &QPushButton::setEnabled);
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    m_write->setEnabled(false);
    // New rows start disabled, so the first click enables them all.
    m_selects->setCheckable(true);
    m_selects->setChecked(false);
    connect(m_addRow, &QPushButton::clicked, this, &VarMonitor::on_pushButton_addrow_clicked);
    connect(m_delRow, &QPushButton::clicked, this, &VarMonitor::on_pushButton_delRow_clicked);
    connect(m_undo, &QPushButton::clicked, this, &VarMonitor::on_btnUndo_clicked);
    connect(m_redo, &QPushButton::clicked, this, &VarMonitor::on_btnRedo_clicked);
    connect(m_write, &QPushButton::clicked, this, &VarMonitor::on_pushButton_write_clicked);
    connect(m_selects, &QPushButton::clicked, this, &VarMonitor::on_pushButton_selects_clicked);
    connect(m_curves, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VarMonitor::on_comboBox_currentIndexChanged);
}

VarMonitor::~VarMonitor()
{
    for (int i = 0; i < 4; ++i)
        closeCurveDialog(m_curveDialogs[i]);
    m_undoStack.clear();
}

// ---- tabs

VarMoniterTreeView *VarMonitor::addNewTab(const QString &strNewName, bool bHasRedo)
{
    const QString name = strNewName.isEmpty() ? nextTabName(m_tabs, tr_("Monitor Variables")) : strNewName;
    auto *view = new VarMoniterTreeView(m_tabs);
    auto *model =
        new VarMoniterTreeModel(view, ownerProject(), ownerProject() ? ownerProject()->project : nullptr, m_tabs);
    model->setUndoStack(&m_undoStack);
    view->setModel(model);
    view->installDelegates();
    setUpVariableTablePage(view);
    connect(m_tabs, &QTabWidget::currentChanged, this, &VarMonitor::updateDelBtn, Qt::UniqueConnection);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &VarMonitor::updateDelBtn);
    connect(view, &VarMoniterTreeView::curveRequested, this, &VarMonitor::add_curve);
    const int index = appendTabPage(m_tabs, name, view, QMargins(10, 10, 0, 0));
    m_tabs->setCurrentIndex(index);
    if (bHasRedo)
        m_undoStack.push(new VarNewTabCmd(m_tabs, index));
    return view;
}

void VarMonitor::closeTab(int index)
{
    m_undoStack.push(new VarDelTabCmd(m_tabs, index));
}

VarMoniterTreeView *VarMonitor::viewAt(int index) const
{
    return qobject_cast<VarMoniterTreeView *>(tabPageAt(m_tabs, index));
}

VarMoniterTreeView *VarMonitor::getCurrentVarTreeView() const
{
    return qobject_cast<VarMoniterTreeView *>(currentTabPage(m_tabs));
}

VarMoniterTreeModel *VarMonitor::currentModel() const
{
    VarMoniterTreeView *view = getCurrentVarTreeView();
    return view ? qobject_cast<VarMoniterTreeModel *>(view->model()) : nullptr;
}

// ---- rows and clipboard

void VarMonitor::on_pushButton_addrow_clicked()
{
    act_addrow(false);
}

void VarMonitor::act_addrow(bool)
{
    if (VarMoniterTreeView *view = getCurrentVarTreeView())
        view->appendRow();
}

void VarMonitor::act_deleterow(bool)
{
    if (VarMoniterTreeView *view = getCurrentVarTreeView())
        view->deleteRows(view->selectedVariableRows());
}

void VarMonitor::on_pushButton_delRow_clicked()
{
    act_deleterow(false);
}

void VarMonitor::deleteItem()
{
    act_deleterow(false);
}

void VarMonitor::copy()
{
    if (VarMoniterTreeView *view = getCurrentVarTreeView())
        view->copyRows(view->selectedRowsForCopy());
}

void VarMonitor::cut()
{
    if (VarMoniterTreeView *view = getCurrentVarTreeView())
        view->cutRows(view->selectedRowsForCopy());
}

void VarMonitor::paste()
{
    if (VarMoniterTreeView *view = getCurrentVarTreeView())
        view->pasteRows(view->clipboardFormat());
}

void VarMonitor::updateDelBtn()
{
    VarMoniterTreeView *view = getCurrentVarTreeView();
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    m_delRow->setEnabled(current.isValid() && !current.parent().isValid());
}

void VarMonitor::on_btnUndo_clicked()
{
    if (m_undoStack.canUndo())
        m_undoStack.undo();
}

void VarMonitor::on_btnRedo_clicked()
{
    if (m_undoStack.canRedo())
        m_undoStack.redo();
}

void VarMonitor::on_pushButton_selects_clicked()
{
    if (VarMoniterTreeModel *model = currentModel())
        setColumnForAllRows(model, m_selects->isChecked() ? 1 : 0, model->modifyEnableTitle);
}

int VarMonitor::addToMonitor(const QList<PLC_VAR_PTR> &variables, bool activate)
{
    if (variables.isEmpty())
        return 0;
    if (!getCurrentVarTreeView())
        addNewTab(QString(), false);
    VarMoniterTreeView *view = getCurrentVarTreeView();
    VarMoniterTreeModel *model = currentModel();
    if (!view || !model)
        return 0;
    QSet<QString> keys;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        const QString address = cellDataByHeader(model, top, model->addressTitle, Qt::EditRole).toString();
        const QString name = cellDataByHeader(model, top, model->nameTitle, Qt::EditRole).toString();
        if (!address.trimmed().isEmpty() || !name.trimmed().isEmpty())
            keys.insert(rowKey(address, name));
    }
    QList<PLC_VAR_PTR> kept;
    for (const PLC_VAR_PTR &var : variables) {
        if (!var || var->name().trimmed().isEmpty() || var->address().trimmed().isEmpty() || !var->dataType().isValid())
            continue;
        const QString key = rowKey(var->address(), var->name());
        if (keys.contains(key))
            continue;
        keys.insert(key);
        kept << var;
    }
    int added = 0;
    if (!kept.isEmpty()) {
        m_undoStack.beginMacro(tr_("Add to Monitor"));
        for (const PLC_VAR_PTR &var : qAsConst(kept)) {
            const PLC_DataType type = var->dataType();
            QVector<QVector<QVariant>> extra(nodeCount(type), QVector<QVariant>(model->extraColumns.size()));
            const int comment = model->extraColumns.indexOf(model->descriptionTitle);
            if (comment >= 0 && !var->comment().isEmpty())
                extra[0][comment] = var->comment();
            QList<QStandardItem *> items = buildRowTree(model, var->name().trimmed(), var->address().trimmed(), type,
                                                        QByteArray(), extra, 0, PLC_DataType::invalid());
            if (items.isEmpty())
                continue;
            const int position = model->rowCount();
            insertModelRow(model, position, items, QModelIndex());
            m_undoStack.push(new VarTreeInsertCmd(model, position, QModelIndex()));
            ++added;
        }
        m_undoStack.endMacro();
    }
    if (added > 0) {
        view->scrollTo(model->index(model->rowCount() - 1, 0));
        if (activate) {
            PLC_Project *plc = ownerProject();
            if (FrameHost *host = plc && plc->project ? FrameHost::of(plc->project->mainWindow) : nullptr)
                host->activateFrame(this);
        }
    }
    return added;
}

// ---- monitoring

void VarMonitor::setMonitor(bool enable)
{
    if (!enable) {
        monitorClose();
        return;
    }
    m_monitoring = true;
    m_curves->setEnabled(true);
    m_write->setEnabled(true);
}

void VarMonitor::monitorClose()
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (VarMoniterTreeView *view = viewAt(i))
            if (auto *model = qobject_cast<VarMoniterTreeModel *>(view->model()))
                model->clearMonitoredVars();
    m_curves->setEnabled(false);
    m_write->setEnabled(false);
    m_monitoring = false;
}

void VarMonitor::collectMonitorVars(std::vector<PLC_VAR_PTR> &vars)
{
    if (!m_monitoring)
        return;
    if (VarMoniterTreeModel *model = currentModel())
        model->collectMonitoredVars(vars);
    // A curve variable equal to a collected one takes that one's values.
    for (const QPointer<VarMonCurveDialog> &window : m_curveDialogs) {
        if (window)
            window->appendVariablesTo(vars);
    }
}

void VarMonitor::refreshMonitorView(const std::vector<PLC_VAR_PTR> *)
{
    if (!m_monitoring)
        return;
    if (VarMoniterTreeModel *model = currentModel())
        model->refreshVisibleValues();
}

void VarMonitor::on_pushButton_write_clicked()
{
    VarMoniterTreeModel *model = currentModel();
    PLC_Project *plc = ownerProject();
    if (!m_monitoring || !model || !plc)
        return;
    QStringList refused;
    const std::vector<PLC_VAR_PTR> list = model->modifiedValues(&refused);
    // One write is what the user asked for: a value that cannot be sent stops all of it.
    if (!refused.isEmpty()) {
        ModernMessageBox::warning(this, tr_("Monitor Variables"),
                                  tr_("Nothing was written. These Modify Values are not valid:") + QLatin1Char('\n')
                                      + refused.join(QLatin1Char('\n')),
                                  QMessageBox::Ok);
        return;
    }
    if (!list.empty())
        plc->writeVariableValues(list);
}

// ---- curve windows

void VarMonitor::on_comboBox_currentIndexChanged(int index)
{
    if (index == 0) {
        for (int i = 0; i < 4; ++i)
            closeCurveDialog(m_curveDialogs[i]);
    } else {
        openCurve(index - 1);
    }
}

VarMonCurveDialog *VarMonitor::curveWindow(int index) const
{
    return index >= 0 && index < 4 ? m_curveDialogs[index].data() : nullptr;
}

void VarMonitor::openCurve(int index)
{
    if (index < 0 || index > 3)
        return;
    VarMonCurveDialog *window = m_curveDialogs[index];
    if (window) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    } else {
        window = new VarMonCurveDialog(index, nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setModal(false);
        connect(window, &VarMonCurveDialog::closeDialog, this, &VarMonitor::on_closeCurveDialog);
        m_curveDialogs[index] = window;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void VarMonitor::add_curve(int nIndex)
{
    VarMoniterTreeView *view = getCurrentVarTreeView();
    VarMoniterTreeModel *model = currentModel();
    if (nIndex < 0 || nIndex > 3 || !ownerProject() || !view || !model || !view->currentIndex().isValid())
        return;
    PLC_VAR_PTR var;
    QStringList path;
    const QModelIndex current = view->currentIndex();
    if (!rowVariable(model, var, path, current))
        return;
    path = namePath(model, current, topLevelIndexOf(current));
    openCurve(nIndex);
    if (VarMonCurveDialog *window = m_curveDialogs[nIndex])
        window->addVariables({var}, {path});
}

void VarMonitor::closeCurveDialog(VarMonCurveDialog *curveDialog)
{
    if (!curveDialog)
        return;
    disconnect(curveDialog, &VarMonCurveDialog::closeDialog, this, nullptr);
    for (QPointer<VarMonCurveDialog> &slot : m_curveDialogs)
        if (slot == curveDialog)
            slot = nullptr;
    if (curveDialog->isVisible())
        curveDialog->close();
    else
        curveDialog->deleteLater();
}

void VarMonitor::on_closeCurveDialog()
{
    if (auto *window = qobject_cast<VarMonCurveDialog *>(sender()))
        closeCurveDialog(window);
}

void VarMonitor::hideEvent(QHideEvent *event)
{
    for (int i = 0; i < 4; ++i)
        closeCurveDialog(m_curveDialogs[i]);
    Framebase::hideEvent(event);
}

// ---- project file

void VarMonitor::save(QDomDocument *domdoc, QDomElement *domnode)
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        VarMoniterTreeView *view = viewAt(i);
        if (!view || !m_tabs->isTabVisible(i))
            continue;
        QDomElement tab = domdoc->createElement(QStringLiteral("moiter_tab"));
        tab.setAttribute(QStringLiteral("tab_name"), m_tabs->tabText(i));
        if (auto *model = qobject_cast<VarMoniterTreeModel *>(view->model()))
            model->writeXml(*domdoc, tab, QStringLiteral("VarMonitor"));
        domnode->appendChild(tab);
    }
}

void VarMonitor::open(QDomElement &domnode)
{
    m_undoStack.clear();
    clearTabPages(m_tabs);
    for (QDomElement tab = domnode.firstChildElement(QStringLiteral("moiter_tab")); !tab.isNull();
         tab = tab.nextSiblingElement(QStringLiteral("moiter_tab"))) {
        VarMoniterTreeView *view = addNewTab(tab.attribute(QStringLiteral("tab_name")), false);
        if (auto *model = qobject_cast<VarMoniterTreeModel *>(view->model()))
            model->readXml(tab, QStringLiteral("VarMonitor"));
    }
    if (!domnode.hasChildNodes())
        addNewTab(QString(), false);
    if (tabPageCount(m_tabs) > 0)
        m_tabs->setCurrentIndex(0);
}
