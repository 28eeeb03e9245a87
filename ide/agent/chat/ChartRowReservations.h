#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// Heights reserved in a turn row for inline children (cards, bodies) whose
// height is known before the row is laid out; a row's total is never below 40.
class ChartRowReservations : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the reservation changed.
    bool reserveChildHeight(QWidget *child, QWidget *row, int height);
    int rowTotal(QWidget *row) const { return m_rowTotals.value(row, 0); }
    // The child's height (and the spacing before it, when others stay) leaves its row's total.
    void releaseChild(QObject *child);
    // Every reserved child that is the widget or lies inside it.
    void releaseChildrenUnder(QWidget *widget);
    void clear();

signals:
    // A release shrank the row's total; the list gives the row that height.
    void rowTotalShrunk(QWidget *row, int height);

private:
    struct Reservation
    {
        QPointer<QWidget> row;
        int height = 1;
    };
    QHash<QObject *, Reservation> m_children;
    QHash<QWidget *, int> m_rowTotals;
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
