/*
 * Shows instructions and blocks in a searchable tree from which they can be dragged. A page fills
 * its tree from its own entries and blocks, or, while a search runs over linked pages, from the
 * matches of those pages. A changed search text is copied to the linked pages and each tree is
 * rebuilt by updatTree. Tree items carry either an entry pointer or a block path, and FunTree
 * turns whichever it finds into the drag's mime data.
 */
#include "FunForm.h"

#include "FunTree.h"

#include <QDataStream>
#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const pageStyle =
    "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F4FEFF, stop:1 #FCF9EA);";

InstructionDef *entryOf(const QTreeWidgetItem *item)
{
    // Null for group headings and block items too, as they store nothing under this role. The item
    // holds a bare pointer, so the definition must outlive it.
    return item ? static_cast<InstructionDef *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}
} // namespace

FunTree::FunTree(QWidget *parent)
    : QTreeWidget(parent)
{
}

QMimeData *FunTree::mimeDataFor(const PLCFun *entry)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Whoever decodes the drop has to read in this order and with these types: the name as a
    // QString, then the family as a qint32.
    stream << entry->name() << qint32(entry->family());
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeType), bytes);
    return mime;
}

QMimeData *FunTree::mimeDataOf(const QTreeWidgetItem *item)
{
    if (const InstructionDef *def = entryOf(item))
        return mimeDataFor(def);
    // Not an instruction, so it is a block or a heading; a heading has no path and gives null,
    // which keeps it from being dragged.
    const QString blockPath = item ? item->data(0, blockPathRole).toString() : QString();
    if (blockPath.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(blockMimeType), blockPath.toUtf8());
    return mime;
}

void FunTree::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first because it makes the pressed item current, and currentItem() is
    // read below.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QTreeWidgetItem *item = currentItem();
    QMimeData *mime = mimeDataOf(item);
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(32, 32));
    // exec() runs until the drop or cancel. The drag owns the mime data, so neither is deleted
    // here.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

FunForm::FunForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FunForm"));
    resize(365, 420);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    searchRow->setObjectName(QStringLiteral("horizontalLayout"));
    searchRow->setSpacing(0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("lineEditSearch"));
    m_search->setStyleSheet(QString());
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search);
    m_toolButton = new QToolButton(this);
    m_toolButton->setObjectName(QStringLiteral("toolButton"));
    m_toolButton->setText(QStringLiteral("..."));
    m_toolButton->setIcon(QIcon(QStringLiteral(":/ambrel/images/find.png")));
    m_toolButton->setStyleSheet(QLatin1String(pageStyle));
    searchRow->addWidget(m_toolButton);
    layout->addLayout(searchRow);
    m_tree = new FunTree(this);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setStyleSheet(QLatin1String(pageStyle));
    layout->addWidget(m_tree);
    // Binds on_lineEditSearch_textChanged by object name, so it must run after the children exist
    // and are named; renaming "lineEditSearch" would silently cut the search off.
    QMetaObject::connectSlotsByName(this);
    m_search->installEventFilter(this);
}

void FunForm::setSearchText(const QString &text) { m_search->setText(text); }

QTreeWidgetItem *FunForm::entryItem(InstructionDef *def, const QString &icon) const
{
    auto *item = new QTreeWidgetItem({def->name() + QStringLiteral(" (") + def->comment() + QLatin1Char(')')});
    item->setToolTip(0, def->notes().isEmpty() ? def->comment() : def->notes());
    item->setIcon(0, iconOf(icon));
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(def)));
    return item;
}

QIcon FunForm::iconOf(const QString &path) const
{
    // Each path is loaded once and shared afterwards, which matters because the trees are rebuilt
    // on every change of the search text.
    auto made = m_icons.find(path);
    if (made == m_icons.end())
        made = m_icons.insert(path, QIcon(path));
    return *made;
}

QTreeWidgetItem *FunForm::blockItem(const PaletteBlock &block, const QString &icon) const
{
    // Line breaks and repeated spaces in the comment are folded to keep the item on one line.
    const QString comment = block.comment.simplified();
    auto *item = new QTreeWidgetItem(
        {comment.isEmpty() ? block.name : block.name + QStringLiteral(" (") + comment + QLatin1Char(')')});
    item->setToolTip(0, block.path);
    item->setIcon(0, iconOf(icon));
    item->setData(0, FunTree::blockPathRole, block.path);
    return item;
}

void FunForm::fillAllEntries()
{
    QString group;
    QTreeWidgetItem *groupItem = nullptr;
    for (const PaletteBlock &block : blocks) {
        // A heading starts whenever the group changes, so blocks of one group must be adjacent: A,
        // A, B, A gives three headings. The null test gives a first block with an empty group its
        // heading.
        if (!groupItem || block.group != group) {
            group = block.group;
            groupItem = new QTreeWidgetItem(m_tree, {group});
            groupItem->setIcon(0, iconOf(iconPath));
        }
        groupItem->addChild(blockItem(block, iconPath));
    }
    // Reset so that the instructions open headings of their own instead of joining the last block
    // group.
    group.clear();
    groupItem = nullptr;
    for (InstructionDef *def : entries) {
        if (!def)
            continue;
        if (def->groupName() != group) {
            group = def->groupName();
            groupItem = new QTreeWidgetItem(m_tree, {def->groupTitle()});
            groupItem->setIcon(0, iconOf(iconPath));
        }
        if (groupItem)
            groupItem->addChild(entryItem(def, iconPath));
    }
}

void FunForm::fillMatchingEntries(const QString &lowerText)
{
    for (FunForm *page : linkedForms) {
        QTreeWidgetItem *groupItem = nullptr;
        // The heading is made with the first match, so a page without matches leaves no empty
        // heading.
        auto add = [&](QTreeWidgetItem *item) {
            if (!groupItem) {
                groupItem = new QTreeWidgetItem(m_tree, {page->pageLabel.isEmpty() ? page->windowTitle()
                                                                                   : page->pageLabel});
                groupItem->setIcon(0, iconOf(page->iconPath));
            }
            groupItem->addChild(item);
        };
        for (const PaletteBlock &block : page->blocks) {
            // Matches the start of the name, ignoring case: "to" finds "TON" but not "CTO".
            if (block.name.toLower().startsWith(lowerText))
                add(blockItem(block, page->iconPath));
        }
        for (InstructionDef *def : page->entries) {
            if (def && def->name().toLower().startsWith(lowerText))
                add(entryItem(def, page->iconPath));
        }
    }
}

void FunForm::updatTree()
{
    m_tree->setUpdatesEnabled(false);
    m_tree->header()->hide();
    m_tree->clear();
    const QString text = m_search->text().trimmed();
    // Without linked pages there is nothing to search through: the page then shows its full
    // content, expanded while a text is entered.
    if (text.isEmpty() || linkedForms.isEmpty()) {
        fillAllEntries();
        if (!text.isEmpty())
            m_tree->expandAll();
    } else {
        fillMatchingEntries(text.toLower());
        m_tree->expandAll();
    }
    m_tree->setUpdatesEnabled(true);
    m_tree->viewport()->update();
}

void FunForm::on_lineEditSearch_textChanged(const QString &text)
{
    refreshClearButton();
    for (FunForm *page : linkedForms) {
        if (page == this)
            continue;
        {
            // Without the blocker, setText would run the other page's handler, which would in turn
            // write to its linked pages and rebuild trees again.
            const QSignalBlocker block(page->m_search);
            page->m_search->setText(text);
        }
        // The blocked signal also keeps the line edit from updating its clear button, so that is
        // done by hand.
        page->refreshClearButton();
        page->updatTree();
    }
    updatTree();
}

void FunForm::refreshClearButton()
{
    // Only showing is forced; hiding the button for an empty text is left to the line edit.
    if (m_search->text().isEmpty())
        return;
    for (QToolButton *button : m_search->findChildren<QToolButton *>()) {
        button->show();
        button->setProperty("opacity", 1.0);
        button->update();
    }
}

bool FunForm::eventFilter(QObject *watched, QEvent *event)
{
    // Deferred to the next event loop pass, so that the line edit has handled the focus change
    // before the button is shown again. The event itself is passed on.
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, [this] { refreshClearButton(); });
    return QWidget::eventFilter(watched, event);
}
