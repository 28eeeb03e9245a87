#pragma once

#include <QListView>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The element outline of the screen editor, front to back. Its rows are a plain list it is handed whole: a
// paste of thousands replaces the list at once, and only the rows in sight are read. Dragging rows reorders
// them; while the AI chat is visible the drag also carries the rows' path references.
class HmiOutlineList : public QListView
{
    Q_OBJECT
public:
    struct Row
    {
        QString id;
        QString text;
        bool operator==(const Row &other) const { return id == other.id && text == other.text; }
    };

    explicit HmiOutlineList(QWidget *parent = nullptr);

    // The rows shown, told to the view once (as a reset) when they differ from those it shows.
    void setRows(const QVector<Row> &rows);
    const QVector<Row> &rows() const;
    int count() const;
    QString rowText(int row) const;
    QString rowId(int row) const;
    // The ids of the selected rows, in the order the selection lists them.
    QStringList selectedIds() const;
    // The rows at `rows` moved, in their order, to lie together before the row `before` (count() for the end).
    void moveRows(QVector<int> rows, int before);

    std::function<QStringList()> aiPaths;
    std::function<bool()> aiDragEnabled;

signals:
    void rowSelectionChanged();
    // Rows were moved by a drag.
    void rowsReordered();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Model;
    class RowSizes;

    int dropRow(const QPoint &at) const;

    Model *m_model = nullptr;
    RowSizes *m_rowSizes = nullptr;
};
