/*
 * Shows properties as rows of a two-column tree, with an editor widget or plain text in the second
 * column. A manager is registered with its factory first; adding a property then builds its row
 * and, recursively, those of its sub-properties. m_items maps each property to its row and serves
 * refreshing, shading and lookup. Value signals from the manager update text rows, and its
 * destruction removes the top-level rows it owned.
 */
#include "QtTreePropertyBrowser.h"

#include "QtProperty.h"
#include "QtVariantEditorFactory.h"
#include "QtVariantPropertyManager.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget *parent)
    : QWidget(parent), m_tree(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setObjectName(QStringLiteral("propertyTree"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->header()->setSectionsMovable(false);
    setResizeMode(Stretch);
}

QtTreePropertyBrowser::~QtTreePropertyBrowser() = default;

void QtTreePropertyBrowser::setFactoryForManager(QtVariantPropertyManager *manager, QtVariantEditorFactory *factory)
{
    // A manager already known only gets its factory replaced, since connecting again would handle
    // each signal twice. Rows already built keep the editor they have; the new factory applies to
    // rows added later.
    if (!manager || m_factories.contains(manager)) {
        if (manager)
            m_factories.insert(manager, factory);
        return;
    }
    m_factories.insert(manager, factory);
    // Rows without an editor show the value as text; a property gone with its
    // manager leaves no row behind.
    connect(manager, &QtVariantPropertyManager::valueChanged, this,
            [this](QtProperty *property, const QVariant &) { refreshRow(property); });
    connect(manager, &QObject::destroyed, this, [this, manager] {
        m_factories.remove(manager);
        // The properties are already freed: only their addresses are used.
        for (int i = m_topLevel.size() - 1; i >= 0; --i) {
            // The owner was recorded when the property was added, because a freed property can no
            // longer be asked for its manager. The loop runs backwards since each removal shortens
            // m_topLevel.
            if (m_owners.value(m_topLevel.at(i)) == manager)
                removeProperty(m_topLevel.at(i));
        }
    });
}

QTreeWidgetItem *QtTreePropertyBrowser::addProperty(QtProperty *property)
{
    if (!property || m_topLevel.contains(property))
        return nullptr;
    m_topLevel.append(property);
    m_owners.insert(property, property->propertyManager());
    QTreeWidgetItem *item = addRow(property, nullptr);
    // Run after the whole subtree exists, so child rows are shaded too.
    applyMarks();
    return item;
}

QTreeWidgetItem *QtTreePropertyBrowser::addRow(QtProperty *property, QTreeWidgetItem *parent)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, property->propertyName());
    item->setToolTip(0, property->propertyName());
    // Child rows are entered here as well, so a sub-property can be refreshed or looked up like a
    // top-level one.
    m_items.insert(property, item);
    QtVariantEditorFactory *factory = m_factories.value(property->propertyManager());
    // The editor stays null without a factory, for a pure group, or when the factory has none for
    // the type; the row then falls back to text.
    QWidget *editor = factory && property->hasValue() ? factory->createEditor(property, m_tree) : nullptr;
    if (editor) {
        // An item widget lies over its cell, so it must paint its own background or the cell would
        // show through.
        editor->setAutoFillBackground(true);
        m_tree->setItemWidget(item, 1, editor);
    } else {
        item->setText(1, property->valueText());
    }
    for (QtProperty *sub : property->subProperties())
        addRow(sub, item);
    return item;
}

void QtTreePropertyBrowser::removeProperty(QtProperty *property)
{
    // Only top-level properties can be removed. From here on the pointer serves purely as a key
    // and is never dereferenced, which the removal after a manager's destruction relies on.
    if (!m_topLevel.removeOne(property))
        return;
    m_owners.remove(property);
    QTreeWidgetItem *item = m_items.value(property);
    // The map entries go first, while the child items can still be walked; deleting the item also
    // deletes its children.
    forgetRow(item);
    delete item;
}

void QtTreePropertyBrowser::forgetRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        forgetRow(item->child(i));
    // Searches by row rather than by property, so no property is touched. erase() returns the next
    // valid iterator, hence no increment in that branch.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it.value() == item)
            it = m_items.erase(it);
        else
            ++it;
    }
}

void QtTreePropertyBrowser::refreshRow(QtProperty *property)
{
    QTreeWidgetItem *item = m_items.value(property);
    // Rows with an editor are skipped, as the editor follows the value itself. Properties of the
    // manager that have no row here are ignored.
    if (item && !m_tree->itemWidget(item, 1))
        item->setText(1, property->valueText());
}

void QtTreePropertyBrowser::setRootIsDecorated(bool show)
{
    m_tree->setRootIsDecorated(show);
}

bool QtTreePropertyBrowser::rootIsDecorated() const
{
    return m_tree->rootIsDecorated();
}

void QtTreePropertyBrowser::setPropertiesWithoutValueMarked(bool mark)
{
    m_markWithoutValue = mark;
    applyMarks();
}

void QtTreePropertyBrowser::applyMarks()
{
    const QBrush shade = palette().brush(QPalette::Dark);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const bool marked = m_markWithoutValue && !it.key()->hasValue();
        // Unmarked rows get an empty brush, which removes shading left from an earlier pass.
        for (int column = 0; column < 2; ++column)
            it.value()->setBackground(column, marked ? shade : QBrush());
    }
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    m_resizeMode = mode;
    QHeaderView::ResizeMode headerMode = QHeaderView::Stretch;
    switch (mode) {
    case Interactive: headerMode = QHeaderView::Interactive; break;
    case Fixed: headerMode = QHeaderView::Fixed; break;
    case ResizeToContents: headerMode = QHeaderView::ResizeToContents; break;
    case Stretch: break;
    }
    // The value column always fills the remaining width, so the chosen mode is applied to the name
    // column alone.
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setSectionResizeMode(0, headerMode);
}

QWidget *QtTreePropertyBrowser::editor(const QtProperty *property) const
{
    QTreeWidgetItem *item = m_items.value(property);
    // Null both for a property without a row and for a row shown as text.
    return item ? m_tree->itemWidget(item, 1) : nullptr;
}
