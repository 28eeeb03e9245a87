/*
 * Collects helpers for tree widgets, icons, menus and text cursors. The tree functions walk items
 * recursively and append to the caller's list without clearing it, so several subtrees can be
 * gathered into one. The icon functions keep what they create in local statics, which are first
 * filled on use because a pixmap needs a running GUI application.
 */
#include "WidgetHelpers.h"

#include <QAction>
#include <QGridLayout>
#include <QHash>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

void expandItemAndAncestors(QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        item->setExpanded(true);
}

namespace {

QTreeWidgetItem *findInChildren(QTreeWidget *tree, QWidget *widget, const QList<QTreeWidgetItem *> &items)
{
    for (QTreeWidgetItem *item : items) {
        for (int column = 0; column < tree->columnCount(); ++column) {
            if (tree->itemWidget(item, column) == widget)
                return item;
        }
        QList<QTreeWidgetItem *> children;
        for (int i = 0; i < item->childCount(); ++i)
            children.append(item->child(i));
        // The item's own columns were tested first, so with nested matches the outermost item
        // wins.
        if (QTreeWidgetItem *found = findInChildren(tree, widget, children))
            return found;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem *findItemWithWidget(QTreeWidget *tree, QWidget *widget, QTreeWidgetItem *start)
{
    if (!tree || !widget)
        return nullptr;
    QList<QTreeWidgetItem *> items;
    if (start) {
        // The start item itself is not tested, only what lies below it.
        for (int i = 0; i < start->childCount(); ++i)
            items.append(start->child(i));
    } else {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            items.append(tree->topLevelItem(i));
    }
    return findInChildren(tree, widget, items);
}

int collectAllTreeItems(QTreeWidget *tree, QList<QTreeWidgetItem *> &items)
{
    if (!tree)
        return 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectTreeItems(tree->topLevelItem(i), items);
    return tree->topLevelItemCount();
}

void collectTreeItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &items)
{
    if (!item)
        return;
    items.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectTreeItems(item->child(i), items);
}

void collectLeafItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &items)
{
    if (!item)
        return;
    // An item without children is its own leaf, so passing a childless root appends that root.
    if (item->childCount() == 0) {
        items.append(item);
        return;
    }
    for (int i = 0; i < item->childCount(); ++i)
        collectLeafItems(item->child(i), items);
}

QList<QTreeWidgetItem *> itemAncestorChain(QTreeWidgetItem *item, QTreeWidgetItem *stop)
{
    QList<QTreeWidgetItem *> chain;
    for (; item; item = item->parent()) {
        chain.append(item);
        // A stop that is not an ancestor, or is null, is never met, and the chain then runs to the
        // top-level item. A null item gives an empty list.
        if (item == stop)
            break;
    }
    return chain;
}

void ensureAppResources()
{
    static const bool registered = [] {
        // The macro declares a function, so it has to be used outside any namespace; that is why
        // this helper sits at global scope.
        Q_INIT_RESOURCE(ide_app);
        return true;
    }();
    Q_UNUSED(registered)
}

QIcon resourceIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    auto it = icons.find(path);
    if (it == icons.end())
        it = icons.insert(path, QIcon(path));
    // Returns a copy, which shares its data with the cached icon and stays valid when the hash
    // grows.
    return *it;
}

QIcon blankIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return icon;
}

void setActionCheckIcon(QAction *action, bool checked)
{
    if (!action)
        return;
    // The resources have to be registered before the path below can be read.
    ensureAppResources();
    action->setIcon(checked ? QIcon(QStringLiteral(":/ambrel/images/icon16X16/ok.png")) : blankIcon());
}

void fillMenuIcons(QWidget *widget)
{
    if (!widget || widget->objectName() != QLatin1String("blackmenu"))
        return;
    for (QAction *action : widget->actions()) {
        // A blank icon is not null, so a repeated call leaves the actions already served alone.
        if (!action->isSeparator() && action->icon().isNull())
            action->setIcon(blankIcon());
    }
}

void insertTextSelected(QTextCursor &cursor, const QString &text)
{
    QTextDocument *document = cursor.document();
    // Switching undo off also clears the document's existing undo stack, so earlier steps cannot
    // be undone after this call.
    if (document)
        document->setUndoRedoEnabled(false);
    // The start is kept because insertText() moves the cursor behind the new text. Replacing
    // positions 5 to 9 by "abc" ends with 5 to 8 selected.
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    cursor.setPosition(start);
    cursor.setPosition(start + text.size(), QTextCursor::KeepAnchor);
    if (document)
        document->setUndoRedoEnabled(true);
}

QGridLayout *flushGridLayout(QWidget *owner)
{
    auto *grid = new QGridLayout(owner);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}
