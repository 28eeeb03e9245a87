#pragma once

#include <QTreeWidget>

class PLCFun;
class QMimeData;
class QTreeWidgetItem;

// The tree of a palette page: a left press on an entry starts its drag at once.
class FunTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FunTree(QWidget *parent = nullptr);

    static constexpr const char *mimeType = "darg_funtion_tree";
    // The entry's name and family in the palette's drag format.
    static QMimeData *mimeDataFor(const PLCFun *entry);
    // The role of a project block item's full path; a block drags as the project tree drags it.
    static constexpr int blockPathRole = Qt::UserRole + 1;
    static constexpr const char *blockMimeType = "darg_project_tree";
    // What a press on the item drags: an entry or a block; null for a group.
    static QMimeData *mimeDataOf(const QTreeWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
