#pragma once

#include <QHash>
#include <QPointer>
#include <QVector>

class ChartSessionVirtualList;
class QFont;
class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QWidget;

// Heights of the conversation's bubbles at the pane's width budget.
namespace ChartBubbleFits {

// The list's usable width less 34, at least 40; 400 without a list.
int widthBudget(const ChartSessionVirtualList *list);
// Wraps at the budget, or at the viewport when that is at least half of it; at least 28.
void fitAssistantBody(QTextBrowser *browser, int budget);
// Takes the font size and weight of its style sheet; at least 20.
void fitAssistantLabel(QLabel *label, int budget);
// A read-only plain-text view as high as its text at its width.
void fitPlainEditor(QPlainTextEdit *editor, int width);
int plainTextHeight(const QString &text, int width, const QFont &font);
int heightForWidthOf(QWidget *widget, int fallbackWidth);
// The sum of a vertical layout's shown items (nested rows too) with margins and
// spacing, each at least as high as the layout would make it at the inner width.
int contentHeight(QWidget *widget);
// The items contentHeight counts, each with its height (a non-widget item has no widget).
struct MeasuredItem
{
    QWidget *widget;
    int height;
};
QVector<MeasuredItem> measuredItems(QWidget *widget);

} // namespace ChartBubbleFits

// The last measured height of each bubble, so that a bubble that reports a
// momentary collapse during a relayout keeps its height.
class ChartMeasuredHeights
{
public:
    int bubbleHeight(QWidget *widget);
    void remember(QWidget *widget, int height);
    void clear() { m_heights.clear(); }

private:
    QHash<QWidget *, int> m_heights;
};
