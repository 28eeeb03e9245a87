// The frame menu, the screen menu and the order of screens among their kind.
#include "HmiManagerFrame.h"

#include "HmiScreenEditor.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/commands/AiChatCommands.h>
#include <tavrel/store/HmiScreenCommands.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>

#include <QCursor>
#include <QMenu>

namespace {

// The common object name lets a style sheet or a child lookup address these menus. With a null
// parent the menu belongs to nobody but the caller, which has to delete it.
QMenu *blackMenu(QWidget *parent, const QString &title = QString())
{
    auto *menu = new QMenu(title, parent);
    menu->setObjectName(QStringLiteral("blackmenu"));
    return menu;
}

// Kinds are matched without regard to case. Anything other than template or popup, an empty kind
// included, lands in "screens".
QString folderOfKind(const QString &kind)
{
    if (kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("templates");
    if (kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("dialogs");
    return QStringLiteral("screens");
}

void sendPathsToAi(QWidget *window, const QStringList &paths)
{
    if (window)
        IdeCommands::insertAiPaths(window, paths);
}

} // namespace

// Prefers the tree of the device, then the project's own tree. The result may be null, in which
// case the menu is built without a parent.
QWidget *HmiManagerFrame::menuParent() const
{
    if (device && device->tree)
        return device->tree;
    return plcProject ? plcProject->projectTree() : nullptr;
}

// Null when the screen has no entry among the editors.
QObject *HmiManagerFrame::openEditorForScreen(const QString &screenId) const
{
    return screenEditors.value(screenId);
}

// Lists only screens of kind page, with the present startup screen ticked, so a template or a
// popup cannot be chosen here.
void HmiManagerFrame::fillStartupMenu(QMenu *menu)
{
    if (!menu)
        return;
    const QString startup = store.index().startupScreenId;
    for (const HmiScreenRef &ref : store.index().screens) {
        if (screenKind(ref.screenId).compare(QLatin1String("page"), Qt::CaseInsensitive) != 0)
            continue;
        QAction *action = menu->addAction(ref.screenId);
        action->setCheckable(true);
        action->setChecked(ref.screenId == startup);
        // The action fires after this loop has ended, so it captures its own copy of the id and
        // not the reference into the store's list.
        const QString id = ref.screenId;
        connect(action, &QAction::triggered, this, [this, id] {
            // The read-only check comes first and short-circuits, so setStartupScreen is not even
            // tried on a read-only project.
            if (refusedWhileReadOnly() || !setStartupScreen(id))
                return;
            refreshAllViews();
        });
    }
    // Without any page the submenu stays visible but greyed out.
    menu->setEnabled(!menu->actions().isEmpty());
}

// The caller owns the result and deletes it after use. State such as the startup tick, the upload
// entry and the AI path is read once, while building, so a menu is meant for one showing.
QMenu *HmiManagerFrame::buildTreeMenu()
{
    QMenu *menu = blackMenu(menuParent());
    auto entry = [this, menu](const QString &text, void (HmiManagerFrame::*slot)()) {
        QAction *action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    entry(tr("Open"), &HmiManagerFrame::openManagerTriggered);
    menu->addSeparator();
    entry(tr("Download"), &HmiManagerFrame::downloadHmiTriggered);
    entry(tr("Simulation"), &HmiManagerFrame::simulateHmiTriggered);
    entry(tr("Communication settings"), &HmiManagerFrame::communicationSettingsTriggered);
    // Left out altogether, not greyed, unless there is a PLC project and the HMI is downloadable.
    if (plcProject && isDownloadable())
        entry(tr("Upload HMI"), &HmiManagerFrame::uploadHmiTriggered);
    menu->addSeparator();
    entry(tr("New screen"), &HmiManagerFrame::newScreenTriggered);
    entry(tr("New template"), &HmiManagerFrame::newTemplateTriggered);
    entry(tr("New dialog"), &HmiManagerFrame::newDialogTriggered);
    entry(tr("Import screen"), &HmiManagerFrame::importScreenTriggered);
    menu->addSeparator();
    // Parented to the main menu, so deleting that one also deletes the submenu.
    QMenu *startup = blackMenu(menu, tr("Set startup screen"));
    fillStartupMenu(startup);
    menu->addMenu(startup);
    entry(tr("Export pack"), &HmiManagerFrame::exportPackTriggered);
    entry(tr("Validate"), &HmiManagerFrame::validateProjectTriggered);
    entry(tr("Open folder in File Explorer"), &HmiManagerFrame::openPackFolderTriggered);
    entry(tr("Reload runtime"), &HmiManagerFrame::reloadRuntimeTriggered);
    menu->addSeparator();
    // Path and window are captured by value for the action, which needs both: without a path or a
    // main window it is disabled.
    const QString path = fullPath(true).trimmed();
    QWidget *window = ownerProject() ? ownerProject()->mainWindow : nullptr;
    QAction *ai = menu->addAction(tr("Send to AI"));
    ai->setEnabled(!path.isEmpty() && window);
    connect(ai, &QAction::triggered, this, [window, path] { sendPathsToAi(window, {path}); });
    return menu;
}

void HmiManagerFrame::treeMenu()
{
    QMenu *menu = buildTreeMenu();
    // exec() blocks until the menu closes and the chosen action has run, so the menu can be
    // deleted right after it.
    menu->exec(QCursor::pos());
    delete menu;
}

// Counts only screens of the same kind. For the order page A, popup P, page B, asking for B gives
// position 1 and count 2. An id that is not in the index gives -1.
int HmiManagerFrame::sameKindPosition(const QString &screenId, int *count) const
{
    const QString kind = screenKind(screenId);
    int position = -1;
    int n = 0;
    for (const HmiScreenRef &ref : store.index().screens) {
        if (screenKind(ref.screenId).compare(kind, Qt::CaseInsensitive) != 0)
            continue;
        if (position < 0 && ref.screenId.compare(screenId, Qt::CaseInsensitive) == 0)
            position = n;
        // The loop runs on after the match, because count has to cover the whole kind.
        ++n;
    }
    if (count)
        *count = n;
    return position;
}

QMenu *HmiManagerFrame::buildScreenMenu(const QString &screenId)
{
    const QString kind = screenKind(screenId);
    const bool page = kind.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0;
    const bool isTemplate = kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0;
    int count = 0;
    // Taken once while the menu is built; the move entries use this number later and do not look
    // it up again.
    const int position = sameKindPosition(screenId, &count);
    QMenu *menu = blackMenu(menuParent());
    auto entry = [this, menu](const QString &text, const std::function<void()> &run) {
        QAction *action = menu->addAction(text);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    // What changes the HMI is refused, with the reason, while it is read-only.
    auto edit = [this](const std::function<void()> &run) {
        return [this, run] {
            if (!refusedWhileReadOnly())
                run();
        };
    };
    entry(tr("Open"), [this, screenId] { openScreen(screenId, false, QString()); });
    entry(tr("Rename"), [this, screenId] { renameScreenDialog(screenId); });
    entry(tr("Duplicate"), edit([this, screenId] { duplicateScreen(screenId); }));
    // Not wrapped in edit because moveScreen makes the read-only check itself. At position 1 of 3
    // it passes 0; at position 0, or -1 for an unknown id, it is disabled.
    entry(tr("Move earlier"), [this, screenId, position] { moveScreen(screenId, position - 1); })
        ->setEnabled(position > 0);
    // The target is given as position + 2: at position 1 of 3 it passes 3. The last screen,
    // position 2 of 3, fails 2 < 2 and is disabled.
    entry(tr("Move later"), [this, screenId, position] { moveScreen(screenId, position + 2); })
        ->setEnabled(position >= 0 && position < count - 1);
    entry(tr("Set as startup screen"), edit([this, screenId] {
        if (!setStartupScreen(screenId)) {
            ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"),
                                      tr("Cannot set %1 as startup screen.").arg(screenId),
                                      QMessageBox::Ok);
            return;
        }
        refreshAllViews();
    }))->setEnabled(page);
    // Appears for templates only, whereas the entries meant for pages are shown to every kind and
    // merely disabled.
    if (isTemplate)
        entry(tr("Set as default"), edit([this, screenId] { setDefaultTemplate(screenId); }));
    entry(tr("Save as template"), edit([this, screenId] { saveScreenAsTemplate(screenId); }))->setEnabled(page);
    entry(tr("Export"), [this, screenId] { exportScreenDialog(screenId); });
    entry(tr("Delete"), [this, screenId] { confirmDeleteScreen(screenId); });
    menu->addSeparator();
    QWidget *window = ownerProject() ? ownerProject()->mainWindow : nullptr;
    // A page named Main gives the HMI root followed by /screens/Main; a popup would go under
    // /dialogs.
    const QString path = hmiRootDir() + QLatin1Char('/') + folderOfKind(kind) + QLatin1Char('/') + screenId;
    QAction *ai = menu->addAction(tr("Send to AI"));
    ai->setEnabled(!screenId.isEmpty() && window);
    connect(ai, &QAction::triggered, this, [window, path] { sendPathsToAi(window, {path}); });
    return menu;
}

// Kind 1 means templates and 2 dialogs; any other value gets the screen entries, the only ones
// with an import.
QMenu *HmiManagerFrame::buildScreenListMenu(int kind)
{
    QMenu *menu = blackMenu(menuParent());
    auto entry = [this, menu](const QString &text, void (HmiManagerFrame::*slot)()) {
        connect(menu->addAction(text), &QAction::triggered, this, slot);
    };
    if (kind == 1) {
        entry(tr("New template"), &HmiManagerFrame::newTemplateTriggered);
    } else if (kind == 2) {
        entry(tr("New dialog"), &HmiManagerFrame::newDialogTriggered);
    } else {
        entry(tr("New screen"), &HmiManagerFrame::newScreenTriggered);
        entry(tr("Import screen"), &HmiManagerFrame::importScreenTriggered);
    }
    return menu;
}

void HmiManagerFrame::screenListMenu(int kind)
{
    QMenu *menu = buildScreenListMenu(kind);
    menu->exec(QCursor::pos());
    delete menu;
}

// The index counts within the screen's own kind, as sameKindPosition does, and goes to the store
// command unchanged. The command's objection, if there is one, is shown to the user.
void HmiManagerFrame::moveScreen(const QString &screenId, int toIndex)
{
    if (refusedWhileReadOnly())
        return;
    shownRefusal(HmiScreenCommands(store).move(screenId, toIndex));
}
