#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

class QtProperty;
class QtVariantEditorFactory;
class QtVariantPropertyManager;
class QTreeWidget;
class QTreeWidgetItem;

// A two-column grid of properties ("Property", "Value"). Every row whose
// manager has a factory shows that factory's editor; other rows show the
// value as text and follow its changes. Sub-properties are child rows.
class QtTreePropertyBrowser : public QWidget
{
    Q_OBJECT
public:
    enum ResizeMode { Interactive, Stretch, Fixed, ResizeToContents };

    explicit QtTreePropertyBrowser(QWidget *parent = nullptr);
    ~QtTreePropertyBrowser() override;

    void setFactoryForManager(QtVariantPropertyManager *manager, QtVariantEditorFactory *factory);
    // Appends a top-level row for the property and rows for its sub-properties.
    QTreeWidgetItem *addProperty(QtProperty *property);
    void removeProperty(QtProperty *property);
    QList<QtProperty *> properties() const { return m_topLevel; }

    void setRootIsDecorated(bool show);
    bool rootIsDecorated() const;
    // Rows of properties without a value of their own get a shaded background.
    void setPropertiesWithoutValueMarked(bool mark);
    bool propertiesWithoutValueMarked() const { return m_markWithoutValue; }
    void setResizeMode(ResizeMode mode);
    ResizeMode resizeMode() const { return m_resizeMode; }

    QTreeWidget *treeWidget() const { return m_tree; }
    // The editor shown in the property's row, null when it has none.
    QWidget *editor(const QtProperty *property) const;
    QTreeWidgetItem *itemOf(const QtProperty *property) const { return m_items.value(property); }

private:
    QTreeWidgetItem *addRow(QtProperty *property, QTreeWidgetItem *parent);
    void forgetRow(QTreeWidgetItem *item);
    void refreshRow(QtProperty *property);
    void applyMarks();

    QTreeWidget *m_tree;
    QHash<QtVariantPropertyManager *, QtVariantEditorFactory *> m_factories;
    QList<QtProperty *> m_topLevel;
    QHash<const QtProperty *, QTreeWidgetItem *> m_items;
    QHash<const QtProperty *, QtVariantPropertyManager *> m_owners;
    bool m_markWithoutValue = false;
    ResizeMode m_resizeMode = Stretch;
};
