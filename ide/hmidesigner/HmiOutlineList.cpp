#include "HmiOutlineList.h"

#include "HmiAiTable.h"

#include <QAbstractListModel>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>

#include <algorithm>

class HmiOutlineList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QVector<HmiOutlineList::Row> &rows() const { return m_rows; }
    void setRows(const QVector<HmiOutlineList::Row> &rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_rows.size(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_rows.at(index.row()).text;
        if (role == Qt::UserRole)
            return m_rows.at(index.row()).id;
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Rows are dropped between rows (the list itself takes the drop), never onto one.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

private:
    QVector<HmiOutlineList::Row> m_rows;
};

HmiOutlineList::HmiOutlineList(QWidget *parent) : QListView(parent), m_model(new Model(this))
{
    setModel(m_model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &HmiOutlineList::rowSelectionChanged);
}

void HmiOutlineList::setRows(const QVector<Row> &rows)
{
    if (rows != this->rows())
        m_model->setRows(rows);
}

const QVector<HmiOutlineList::Row> &HmiOutlineList::rows() const
{
    return m_model->rows();
}

int HmiOutlineList::count() const
{
    return rows().size();
}

QString HmiOutlineList::rowText(int row) const
{
    return rows().value(row).text;
}

QString HmiOutlineList::rowId(int row) const
{
    return rows().value(row).id;
}

QStringList HmiOutlineList::selectedIds() const
{
    QStringList ids;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        ids.append(rowId(index.row()));
    return ids;
}

void HmiOutlineList::moveRows(QVector<int> moved, int before)
{
    const QVector<Row> &old = rows();
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    moved.erase(std::remove_if(moved.begin(), moved.end(), [&old](int row) { return row < 0 || row >= old.size(); }),
                moved.end());
    QVector<bool> isMoved(old.size(), false);
    for (const int row : qAsConst(moved))
        isMoved[row] = true;
    QVector<Row> order;
    order.reserve(old.size());
    const auto putMoved = [&] {
        for (const int row : qAsConst(moved))
            order.append(old.at(row));
    };
    for (int row = 0; row < old.size(); ++row) {
        if (row == before)
            putMoved();
        if (!isMoved.at(row))
            order.append(old.at(row));
    }
    if (before < 0 || before >= old.size())
        putMoved();
    setRows(order);
}

int HmiOutlineList::dropRow(const QPoint &at) const
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return count();
    // The lower half of a row drops below it.
    return visualRect(index).center().y() < at.y() ? index.row() + 1 : index.row();
}

void HmiOutlineList::dropEvent(QDropEvent *event)
{
    if (event->source() != this || dragDropMode() != QAbstractItemView::InternalMove) {
        QListView::dropEvent(event);
        return;
    }
    QVector<int> moved;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        moved.append(index.row());
    if (!moved.isEmpty()) {
        moveRows(moved, dropRow(event->pos()));
        emit rowsReordered();
    }
    // Taken here: the drag's source keeps its rows (a move of them, not a copy to be removed).
    event->setDropAction(Qt::CopyAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void HmiOutlineList::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return;
    QMimeData *mime = model()->mimeData(rows);
    if (!mime)
        return;
    if (aiDragEnabled && aiDragEnabled()) {
        const QStringList paths = aiPaths ? aiPaths() : QStringList();
        if (!paths.isEmpty())
            mime->setData(Hmi::aiPathsMimeType(), Hmi::aiPathsPayload(paths));
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
