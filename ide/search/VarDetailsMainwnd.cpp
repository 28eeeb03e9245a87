/*
 * Fills a three-column tree with the places where variables are used and opens the editor at a
 * place on a double click. The tree has two sources: references stored on the variables
 * themselves, and a fresh search of the program blocks through findVarReferences. Either source
 * clears the tree and m_results together, because rows from a search hold only an index into
 * m_results. The double click reads the roles on the row to tell the sources apart, then goes to
 * an ST selection, a ladder cell or, failing that, just the block.
 */
#include "VarDetailsMainwnd.h"

#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/MainWindowCommands.h>
#include <ladder/cells/Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <st/forms/StEditor.h>

#include <app/WidgetHelpers.h>

#include <QGridLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QTextBlock>
#include <QTreeWidget>

namespace {

// Set on column 0 of place rows only; PLC and variable rows carry none, which is how a double
// click ignores them. Kind 0 goes with PathRole, kind 1 with IndexRole.
enum ItemRoles { KindRole = Qt::UserRole, IndexRole = Qt::UserRole + 1, PathRole = Qt::UserRole + 2 };

QString varItemText(const PLC_VAR_PTR &var)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the name is not
    // taken for a place marker. Name Motor at M5 shows as Motor(M5).
    return var->address().isEmpty() ? var->name() : QStringLiteral("%1(%2)").arg(var->name(), var->address());
}

} // namespace

VarDetailsMainwnd::VarDetailsMainwnd(ProjectMag *project, QWidget *parent) : QMainWindow(parent), m_project(project)
{
    setObjectName(QStringLiteral("VarDetailsMainwnd"));
    resize(800, 600);
    setWindowTitle(tr("MainWindow"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    QGridLayout *grid = flushGridLayout(central);
    m_tree = new QTreeWidget(central);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    grid->addWidget(m_tree, 0, 0);
    setCentralWidget(central);

    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({tr("Object"), tr("Path"), tr("Pos")});
    m_tree->setColumnWidth(0, 250);
    m_tree->setColumnWidth(1, 350);
    m_tree->setColumnWidth(2, 200);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { height: 24px; border-right: 1px solid black; border-bottom: 1px solid black; } "
        "QTreeWidget::item:selected { color: black; background-color: #E0E0E0; } "
        "QHeaderView::section { background-color: rgb(80, 80, 80); color: white; border-left: none; "
        "border-right: none; }"));
    // The slot's name fits Qt's connectSlotsByName pattern; calling that here too would run the
    // slot twice per double click.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &VarDetailsMainwnd::on_treeWidget_itemDoubleClicked);
    refreshAll();
}

// Turns a frame's full path into its path in the device tree, for display. A missing link, such as
// no project, host, frame or tree item, gives the path back as it came.
QString VarDetailsMainwnd::shownPath(const QString &path) const
{
    if (path.isEmpty() || !m_project)
        return path;
    Framebase *frame = m_project->findFrameByFullPath(path);
    FrameHost *host = FrameHost::of(m_project->mainWindow);
    QTreeWidget *tree = host ? host->deviceTree() : nullptr;
    QTreeWidgetItem *item = frame && tree ? ProjectTree::findItemOfFrame(tree, frame) : nullptr;
    const QString shown = item ? ProjectTree::itemPath(item) : QString();
    return shown.isEmpty() ? path : shown;
}

void VarDetailsMainwnd::refreshAll()
{
    m_mode = 0;
    m_tree->clear();
    m_results.clear();
    if (!m_project)
        return;
    for (PLC_Project *plc : m_project->plcs) {
        QTreeWidgetItem *plcItem = nullptr;
        for (const std::vector<PLC_VAR_PTR> *list : {&plc->globalVars, &plc->operandVars}) {
            for (const PLC_VAR_PTR &var : *list) {
                if (!var || var->references().empty())
                    continue;
                // Made at the first referenced variable, so a PLC without one gets no row.
                if (!plcItem)
                    plcItem = new QTreeWidgetItem(m_tree, {plc->name});
                auto *varItem = new QTreeWidgetItem(plcItem, {varItemText(var)});
                for (const PLC_VarReference &ref : var->references()) {
                    auto *place = new QTreeWidgetItem(varItem, {QString(), shownPath(ref.first), ref.second});
                    place->setData(0, KindRole, 0);
                    // The double click needs the recorded path; column 1 may show the device
                    // tree's path instead.
                    place->setData(0, PathRole, ref.first);
                }
            }
        }
        if (plcItem)
            plcItem->setExpanded(true);
    }
    m_tree->expandAll();
}

// A null plc means every PLC of the project. A null variable still empties the tree and leaves
// mode 1.
void VarDetailsMainwnd::showVarReferences(const PLC_VAR_PTR &var, PLC_Project *plc)
{
    m_mode = 1;
    m_tree->clear();
    m_results.clear();
    if (!m_project || !var)
        return;
    if (plc) {
        addPlcReferences(var, plc);
    } else {
        for (PLC_Project *each : m_project->plcs)
            addPlcReferences(var, each);
    }
    m_tree->expandAll();
}

void VarDetailsMainwnd::addPlcReferences(const PLC_VAR_PTR &var, PLC_Project *plc)
{
    const QList<VarReference> hits = findVarReferences(m_project, var, plc);
    if (hits.isEmpty())
        return;
    auto *plcItem = new QTreeWidgetItem(m_tree, {plc->name});
    auto *varItem = new QTreeWidgetItem(plcItem, {varItemText(var)});
    for (const VarReference &hit : hits) {
        auto *place = new QTreeWidgetItem(varItem, {hit.description, shownPath(hit.block), hit.location});
        place->setData(0, KindRole, 1);
        // Read before the append, so the size is the index this hit is about to get, also when an
        // earlier PLC has already added hits.
        place->setData(0, IndexRole, m_results.size());
        m_results.append(hit);
    }
    plcItem->setExpanded(true);
    varItem->setExpanded(true);
}

void VarDetailsMainwnd::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item || !item->data(0, KindRole).isValid() || !m_project || !m_project->mainWindow)
        return;
    m_tree->clearSelection();
    m_tree->setCurrentItem(item);
    QWidget *window = m_project->mainWindow;
    const auto showFrame = [window](const QString &path, const QString &info) {
        IdeCommands::showFrame(window, path, info);
    };
    if (item->data(0, KindRole).toInt() == 0) {
        const QString path = item->data(0, PathRole).toString();
        if (!path.isEmpty())
            showFrame(path, item->text(2));
        return;
    }
    const int index = item->data(0, IndexRole).toInt();
    if (index < 0 || index >= m_results.size())
        return;
    const VarReference &hit = m_results.at(index);
    // The block may be gone since the search. With a null frame an ST hit ends early, and a ladder
    // hit falls through to the plain showFrame at the end.
    auto *frame = qobject_cast<ProgramEditorFrame *>(m_project->findFrameByFullPath(hit.block));
    FrameHost *host = FrameHost::of(window);
    if (hit.kind == VarReference::StText) {
        auto *st = frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr;
        if (!st || !st->editForm() || !st->editForm()->document())
            return;
        if (host)
            host->activateFrame(frame, QString());
        QTextCursor cursor(st->editForm()->document()->findBlockByNumber(hit.line - 1));
        if (hit.column >= 2)
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, hit.column - 1);
        if (hit.length > 0)
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, hit.length);
        st->editForm()->setTextCursor(cursor);
        st->editForm()->ensureCursorVisible();
        st->editForm()->setFocus();
        return;
    }
    auto *ladder = frame ? dynamic_cast<ldeditsForm *>(frame->editor()) : nullptr;
    if (ladder && hit.serial >= 0) {
        // The serial is looked up in the cells as they are now, so a cell that has moved but kept
        // its serial is still found.
        for (LDEditbaseForm *network : ladder->networkList()) {
            Element *cell = network->network()->cells().elementById(hit.serial);
            if (!cell)
                continue;
            network->setExpanded(true);
            ladder->selectNetworkCell(network, cell->row, cell->col, true);
            if (host)
                host->activateFrame(frame, QString());
            ladder->ensureNetworkRectVisible(network, cell->gridRect().toRect());
            return;
        }
    }
    showFrame(hit.block, hit.location);
}

RefDetailsDockWidget::RefDetailsDockWidget(ProjectMag *project, QWidget *parent) : QDockWidget(parent)
{
    resize(1220, 498);
    setWindowTitle(tr("Var ref details"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    QGridLayout *grid = flushGridLayout(contents);
    m_mainWnd = new VarDetailsMainwnd(project, contents);
    // QMainWindow starts as a top-level window; the Widget flag makes it an embedded child that
    // the layout can hold.
    m_mainWnd->setWindowFlags(Qt::Widget);
    grid->addWidget(m_mainWnd, 0, 0);
    setWidget(contents);
}
