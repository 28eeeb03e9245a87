#pragma once

#include "VarTreeView.h"

class FBVarTreeModel;

// The view of a POU's interface table: its column editors, the menu with the
// section commands and the 256-row limit, and dragging a variable's name into
// the program editors.
class FBVarTreeView : public VarTreeView
{
    Q_OBJECT
public:
    explicit FBVarTreeView(QWidget *parent = nullptr);
    ~FBVarTreeView() override;

    void installDelegates() override;
    QMenu *createContextMenu() override;
    QList<QModelIndex> enableModifyForSelection();
    // The text a drag of the name cell at this index carries; empty when none starts.
    QString dragTextAt(const QModelIndex &index) const;

signals:
    void sigToggleEditMode();
    void sigToggleModifySelect();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    FBVarTreeModel *fbModel() const;
    void addRowChecked(bool append);
};
