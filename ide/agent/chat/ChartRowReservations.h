#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

// Heights reserved in a turn row for inline children (cards, bodies) whose
// height is known before the row is laid out. A row's total is its layout's
// arithmetic over the reserved children: its margins, the children and the
// spacing between them; children inside a nested box (the live reply wrap of
// a turn) count with that box's margins and spacing. A total is never below 40.
class ChartRowReservations : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the reservation changed.
    bool reserveChildHeight(QWidget *child, QWidget *row, int height);
    int rowTotal(QWidget *row) const { return m_rowTotals.value(row, 0); }
    bool hasReservations(const QWidget *row) const;
    bool isReserved(const QObject *child) const { return m_children.contains(child); }
    int childHeight(const QObject *child) const { return m_children.value(child).height; }
    // The reserved children of a row.
    QList<QObject *> childrenOf(const QWidget *row) const;
    // The child's height (and the spacing beside it, when others stay) leaves its row's total.
    void releaseChild(QObject *child);
    // Every reserved child that is the widget or lies inside it.
    void releaseChildrenUnder(QWidget *widget);
    void clear();

signals:
    // A release shrank the row's total; the list gives the row that height.
    void rowTotalShrunk(QWidget *row, int height);

private:
    // Margins (top + bottom) and spacing of a box, taken when a child is reserved in it.
    struct Box
    {
        int margins = 0;
        int spacing = 4;
    };
    struct Reservation
    {
        QPointer<QWidget> row;
        QWidget *rowKey = nullptr;
        int height = 1;
        // The nested box the child sits in; null when it sits in the row's own layout.
        const QObject *box = nullptr;
    };
    static Box boxOf(const QWidget *widget);
    int computeTotal(const QWidget *row) const;

    QHash<const QObject *, Reservation> m_children;
    QHash<const QWidget *, int> m_rowTotals;
    QHash<const QObject *, Box> m_boxes;
    QSet<const QWidget *> m_watchedRows;
};

// Ends the loading of a stored conversation once the scroll range stays the same.
class ChartHistorySettle
{
public:
    // The delay before the next look, or -1 when loading ends now.
    int observe(int scrollMaximum);
    void reset() { *this = ChartHistorySettle(); }

private:
    int m_attempts = 0;
    int m_stable = 0;
    int m_lastMaximum = -1;
};
