#pragma once

#include <QTreeView>

class QMenu;
class QAction;
class QKeyEvent;
class PLC_DataType;
class VarTreeModel;

// The view of every variable table: delegates, the row menu, clipboard
// keys, selection commands, spreadsheet entries, sorting by header click
// and the member tool tip of STRUCT and enumeration types.
class VarTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit VarTreeView(QWidget *parent = nullptr);
    ~VarTreeView() override;

    void setModel(QAbstractItemModel *model) override;

    virtual void installDelegates();
    virtual bool isLocked() const;
    virtual QMenu *createContextMenu();

    void appendRow();
    void insertRow();
    void deleteRows(QList<QModelIndex> rows);
    void copyRows(const QList<QModelIndex> &rows);
    void cutRows(const QList<QModelIndex> &rows);
    void pasteRows(const QString &format);
    void selectAllRows();
    void invertSelection();
    QList<QModelIndex> selectedVariableRows() const;
    QList<QModelIndex> selectedRowsForCopy() const;
    QString clipboardFormat() const;
    void addExcelActions(QMenu *menu);
    void addSelectionActions(QMenu *menu);
    QAction *createGoToTypeAction();
    bool handleClipboardKey(QKeyEvent *event);
    // Sizes the columns to their contents; a table out of view is sized when first shown again, under its style.
    void fitColumns();
    static QString typeToolTipHtml(const PLC_DataType &type, const QString &typeName);

public slots:
    void onHeaderClicked(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;

private:
    VarTreeModel *varModel() const;
    bool isVariableRow(const QModelIndex &index) const;
    QList<QModelIndex> nonSectionRows() const;

    // A project opens with a table for each block out of view; their layout waits until each is shown.
    bool m_fitColumnsWhenShown = false;
    bool m_layOutWhenShown = false;
};

// The look of the variable and type tables: 24-pixel rows with black cell lines,
// dark grey header, light grey selection, no frames.
QString variableTableStyleSheet();
