// Project paths of the frame's pages and rows for the AI chat.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiScreenGallery.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/commands/AiChatCommands.h>
#include <project/ProjectMag.h>

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// Null when the frame has no owner project; the callers test for it before they hand paths to the
// chat.
QWidget *mainWindowOf(const HmiManagerFrame *frame)
{
    ProjectMag *project = frame->ownerProject();
    return project ? project->mainWindow : nullptr;
}

} // namespace

// Pairs each list with the key that becomes part of its project paths, so changing a key changes
// the paths given to the chat. A table pointer can be null, which the loops over this list check.
QList<QPair<QTableWidget *, QString>> HmiManagerFrame::aiTables() const
{
    return {{screenTable, QStringLiteral("screens")},     {templateTable, QStringLiteral("templates")},
            {dialogTable, QStringLiteral("dialogs")},     {alarmTable, QStringLiteral("alarms")},
            {recipeTable, QStringLiteral("recipes")},     {trendTable, QStringLiteral("trends")},
            {userTable, QStringLiteral("users")},         {tagTable, QStringLiteral("tags")},
            {scriptTable, QStringLiteral("scripts")},     {taskTable, QStringLiteral("tasks")},
            {connectionTable, QStringLiteral("connections")}, {localeTable, QStringLiteral("locales")},
            {resourceTable, QStringLiteral("resources")}};
}

QString HmiManagerFrame::pageKeyOfTable(const QWidget *widget) const
{
    for (const auto &entry : aiTables()) {
        // The null test keeps a null widget from matching a table that is not there.
        if (entry.first && entry.first == widget)
            return entry.second;
    }
    return QString();
}

// Gathers the rows of all selected ranges, or the current row if nothing is selected, and reads
// the ids from column 0. Blank and repeated ids are dropped.
QStringList HmiManagerFrame::selectedRowIds(const QTableWidget *table) const
{
    if (!table)
        return {};
    QList<int> rows;
    for (const QTableWidgetSelectionRange &range : table->selectedRanges()) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            if (!rows.contains(row))
                rows.append(row);
        }
    }
    if (rows.isEmpty() && table->currentRow() >= 0)
        rows.append(table->currentRow());
    // Ranges need not come in row order: 5 to 6 followed by 2 gives 5, 6, 2, which is sorted to 2,
    // 5, 6 so that the ids follow the table.
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (int row : qAsConst(rows)) {
        const QTableWidgetItem *item = table->item(row, 0);
        const QString id = item ? item->text().trimmed() : QString();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QStringList HmiManagerFrame::aiPathsForSelectedRows(const QTableWidget *table) const
{
    const QString root = hmiRootDir().trimmed();
    const QString key = pageKeyOfTable(table);
    if (root.isEmpty() || !table || key.isEmpty())
        return {};
    const bool screenList =
        key == QLatin1String("screens") || key == QLatin1String("templates") || key == QLatin1String("dialogs");
    QStringList paths;
    for (const QString &id : selectedRowIds(table)) {
        // Three forms, with R as the root and x as the id: R/screens/x for the three screen lists,
        // R/x for resources, where the key is left out, and R/alarms#x for rows of the other
        // tables.
        const QString path = screenList                          ? root + QLatin1Char('/') + key + QLatin1Char('/') + id
                             : key == QLatin1String("resources") ? root + QLatin1Char('/') + id
                                                                 : root + QLatin1Char('/') + key + QLatin1Char('#') + id;
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void HmiManagerFrame::sendCurrentTabToAi()
{
    const QString path = currentPageAiPath();
    QWidget *window = mainWindowOf(this);
    if (path.isEmpty() || !window)
        return;
    QStringList paths{path};
    const QString root = hmiRootDir().trimmed();
    // The users page stands for two content parts, so the settings path goes along with its own.
    if (tabs && tabs->tabBar()->tabData(tabs->currentIndex()).toString().trimmed() == QLatin1String("users")
        && !root.isEmpty())
        paths.append(root + QStringLiteral("/settings"));
    IdeCommands::insertAiPaths(window, paths);
}

void HmiManagerFrame::sendSelectedRowsToAi()
{
    QWidget *page = tabs ? tabs->currentWidget() : nullptr;
    QTableWidget *table = nullptr;
    for (const auto &entry : aiTables()) {
        if (!page || !entry.first)
            continue;
        // The table may be the page itself or lie deeper inside it; the first match in the list's
        // order is taken.
        if (entry.first == page || page->isAncestorOf(entry.first)) {
            table = entry.first;
            break;
        }
    }
    const QStringList paths = aiPathsForSelectedRows(table);
    // This also covers a page without a listed table: table is then null and no paths come back.
    if (paths.isEmpty()) {
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), tr("Select a row first."), QMessageBox::Ok);
        return;
    }
    if (QWidget *window = mainWindowOf(this))
        IdeCommands::insertAiPaths(window, paths);
}

// Sets a list up as a source of copy drags that carry project paths. Tables of another class are
// left as they are.
void HmiManagerFrame::enableListDrag(QTableWidget *table)
{
    auto *aiTable = qobject_cast<HmiAiTable *>(table);
    if (!aiTable)
        return;
    aiTable->setDragEnabled(true);
    aiTable->setDragDropMode(QAbstractItemView::DragOnly);
    aiTable->setDefaultDropAction(Qt::CopyAction);
    aiTable->pathsProvider = [this, aiTable] { return aiPathsForSelectedRows(aiTable); };
    if (HmiScreenGallery *gallery = galleryForTable(table)) {
        // The gallery copies the table's provider, so it has to be set first, and a drag from the
        // gallery carries the rows selected in the table.
        gallery->pathsProvider = aiTable->pathsProvider;
        gallery->canDrag = [this] { return aiChatShown(); };
    }
    // Held as a function, so that whether the chat is visible is looked up at the time of the call
    // and not fixed at set-up.
    aiTable->canDrag = [this] { return aiChatShown(); };
}

bool HmiManagerFrame::aiChatShown() const
{
    // The chat window comes with the assistant; without it nothing is dragged.
    QWidget *window = mainWindowOf(this);
    return window && IdeCommands::isAiChatVisible(window);
}
