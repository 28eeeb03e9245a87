#pragma once

#include <QTreeWidget>

class PLCFun;
class QMimeData;

// The tree of a palette page: a left press on an entry starts its drag at once.
class FunTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FunTree(QWidget *parent = nullptr);

    static constexpr const char *mimeType = "darg_funtion_tree";
    // The entry's name and family in the palette's drag format.
    static QMimeData *mimeDataFor(const PLCFun *entry);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
