/*
 * Shows the outline rows from a private list model, through a delegate that remembers the size of
 * each text. Rows come in whole by setRows. A drag within the list runs from startDrag to
 * dropEvent, which turns the drop point into a row number with dropRow, rebuilds the order in
 * moveRows and then emits rowsReordered. Model and delegate are children of the view, so they go
 * with it.
 */
#include "HmiOutlineList.h"

#include "HmiAiTable.h"

#include <QAbstractListModel>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QHash>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <algorithm>

class HmiOutlineList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QVector<HmiOutlineList::Row> &rows() const { return m_rows; }
    // The reset clears the view's selection without a selectionChanged signal, so
    // rowSelectionChanged does not fire for it; read selected ids before handing over new rows.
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

// The size of each row's text, kept by the text: every step shows the rows again, and an undo or redo of a paste
// of thousands shows texts measured already, which a layout would otherwise measure anew, a batch at each turn.
class HmiOutlineList::RowSizes : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The text alone is the key, while font and style arrive in option; that is why
        // changeEvent has to empty the sizes.
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto kept = m_sizes.constFind(text);
        if (kept != m_sizes.constEnd())
            return *kept;
        // Bounded: the texts of many steps' rows are let go at once.
        if (m_sizes.size() >= kKept)
            m_sizes.clear();
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_sizes.insert(text, size);
        return size;
    }
    // Another font or style lays the texts out otherwise.
    void forget() { m_sizes.clear(); }

private:
    static constexpr int kKept = 200000;
    mutable QHash<QString, QSize> m_sizes;
};

HmiOutlineList::HmiOutlineList(QWidget *parent)
    : QListView(parent), m_model(new Model(this)), m_rowSizes(new RowSizes(this))
{
    setModel(m_model);
    setItemDelegate(m_rowSizes);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &HmiOutlineList::rowSelectionChanged);
}

void HmiOutlineList::changeEvent(QEvent *event)
{
    // Emptied before the base class handles the event, since its new layout may ask for sizes
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_rowSizes->forget();
    QListView::changeEvent(event);
}

void HmiOutlineList::setRows(const QVector<Row> &rows)
{
    // An equal list causes no reset, so selection and scroll position stay.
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
    // value() gives a default Row for a number out of range, hence an empty text and not a crash.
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

// `before` counts in the old order, so it needs no correction for rows taken out above it. With
// rows A B C D, moved {2, 0} and before 3, the result is B A C D.
void HmiOutlineList::moveRows(QVector<int> moved, int before)
{
    const QVector<Row> &old = rows();
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    // Must come before isMoved is filled, which is indexed by these numbers unchecked.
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
    // The loop met `before` only if it lies in the list; otherwise the moved rows go last, so none
    // is lost.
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
    // Read before moveRows, whose reset clears the selection.
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        moved.append(index.row());
    if (!moved.isEmpty()) {
        moveRows(moved, dropRow(event->pos()));
        emit rowsReordered();
    }
    // Taken here: the drag's source keeps its rows (a move of them, not a copy to be removed).
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base class is not called on this path, so auto-scroll and the dragging state are ended
    // here.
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
    // The path references are added beside the model's own row data, so a reorder within the list
    // works as before.
    if (aiDragEnabled && aiDragEnabled()) {
        const QStringList paths = aiPaths ? aiPaths() : QStringList();
        if (!paths.isEmpty())
            mime->setData(Hmi::aiPathsMimeType(), Hmi::aiPathsPayload(paths));
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The resulting action is ignored: no rows are removed after the drag, unlike in
    // QAbstractItemView's own startDrag.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
