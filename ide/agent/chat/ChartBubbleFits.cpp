/*
 * Works out how high chat bubbles must be at a given width and pins text bodies, labels and
 * editors to that height. The fit functions first lift the limits left by an earlier fit, then lay
 * the text out at the width and set a fixed height. contentHeight and measuredItems call each
 * other to add up nested vertical layouts, and heightForWidthOf answers for widgets without one.
 * ChartMeasuredHeights keeps the last heights handed to remember, and bubbleHeight falls back on
 * them when a bubble suddenly reports almost nothing.
 */
#include "ChartBubbleFits.h"

#include <agent/chatpane/ChartSessionVirtualList.h>

#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

const int kNoLimit = 16777215;

// setFixedHeight sets the minimum and the maximum alike, so both have to be reset before a widget
// can take a new height.
void releaseLimits(QWidget *widget)
{
    widget->setMinimumHeight(0);
    widget->setMaximumHeight(kNoLimit);
}

// Lays the text out in a temporary document, so no widget changes. A long word without spaces
// breaks anywhere instead of running past the width, and a fractional height is rounded, 33.5 to
// 34.
int documentHeight(const QString &text, int width, const QFont &font, double margin)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(margin);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(width);
    return int(std::lround(document.size().height()));
}

// What the layout gives an item at that width, within its limits; measures without changing them.
int itemHeightAt(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

namespace ChartBubbleFits {

int widthBudget(const ChartSessionVirtualList *list)
{
    return list ? qMax(list->usableWidth() - 34, 40) : 400;
}

void fitAssistantBody(QTextBrowser *browser, int budget)
{
    if (!browser || !browser->document())
        return;
    releaseLimits(browser);
    int width = qMax(budget, 40);
    // With a budget of 400, a viewport of 300 narrows the wrap width to 300, while one of 150 is
    // ignored (158 is below 200) and the budget stays.
    const int viewportWidth = browser->viewport()->width();
    if (viewportWidth >= 40 && viewportWidth + 8 >= width / 2 && width > viewportWidth)
        width = viewportWidth;
    browser->ensurePolished();
    browser->document()->setTextWidth(width);
    // The browser lays its own document out lazily: a copy gives the whole height at once.
    std::unique_ptr<QTextDocument> copy(browser->document()->clone());
    copy->setTextWidth(width);
    const int height = qMax(int(std::lround(copy->size().height())) + 2 * browser->frameWidth() + 8, 28);
    browser->setFixedHeight(height);
    browser->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void fitAssistantLabel(QLabel *label, int budget)
{
    if (!label)
        return;
    releaseLimits(label);
    QFont font = label->font();
    const QString style = label->styleSheet();
    static const QRegularExpression size(QStringLiteral("font-size:\\s*(\\d+)px"));
    const QRegularExpressionMatch match = size.match(style);
    if (match.hasMatch())
        font.setPixelSize(match.captured(1).toInt());
    if (style.contains(QLatin1String("font-weight:600")) || style.contains(QLatin1String("font-weight: 600")))
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    label->setMaximumWidth(budget);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->ensurePolished();
    // The text is measured as plain text with the font taken from the style sheet; a result under
    // 8 leaves the answer to the label itself.
    int height = documentHeight(label->text(), budget, font, 4);
    if (height < 8)
        height = label->heightForWidth(budget);
    // A measured 40 becomes 56 when the style sheet mentions padding and 46 when it does not.
    height = qMax((style.contains(QLatin1String("padding")) ? height : height - 10) + 16, 20);
    label->setFixedHeight(height);
    label->updateGeometry();
}

void fitPlainEditor(QPlainTextEdit *editor, int width)
{
    if (!editor)
        return;
    releaseLimits(editor);
    // At a width of 8 or less this is 0, and the floor below still leaves room for one line.
    const int height = plainTextHeight(editor->toPlainText(), width, editor->font());
    editor->setFixedHeight(qMax(height + 2 * editor->frameWidth() + 4, editor->fontMetrics().lineSpacing() + 8));
}

int plainTextHeight(const QString &text, int width, const QFont &font)
{
    return width <= 8 ? 0 : documentHeight(text, width, font, 2);
}

int heightForWidthOf(QWidget *widget, int fallbackWidth)
{
    if (!widget)
        return 1;
    // The limits stay lifted after the measurement, so a caller that wants a fixed height has to
    // set it afterwards.
    releaseLimits(widget);
    if (widget->hasHeightForWidth()) {
        const int width = widget->width() >= 40 ? widget->width() : qMax(fallbackWidth, 40);
        const int height = widget->heightForWidth(width);
        if (height > 0)
            return qMax(height, 1);
    }
    int height = widget->minimumSizeHint().height();
    if (height < 1)
        height = widget->sizeHint().height();
    return qMax(height, 1);
}

QVector<MeasuredItem> measuredItems(QWidget *widget)
{
    QVector<MeasuredItem> items;
    auto *layout = widget ? qobject_cast<QVBoxLayout *>(widget->layout()) : nullptr;
    if (!layout)
        return items;
    layout->activate();
    const QMargins margins = layout->contentsMargins();
    const int innerWidth = qMax(widget->contentsRect().width() - margins.left() - margins.right(), 40);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem() || item->isEmpty())
            continue;
        QWidget *child = item->widget();
        // A child narrower than the row by its maximum width wraps earlier and gets higher, so it
        // is measured at its own width.
        int childHeight = itemHeightAt(item, child ? qMin(innerWidth, child->maximumWidth()) : innerWidth);
        // Bubbles fit their bodies later than the layout sees them: the larger of the two counts.
        if (child && child->layout())
            childHeight = qMax(childHeight, contentHeight(child));
        if (childHeight <= 0)
            continue;
        items.append({child, childHeight});
    }
    return items;
}

int contentHeight(QWidget *widget)
{
    if (!widget)
        return 1;
    auto *layout = qobject_cast<QVBoxLayout *>(widget->layout());
    if (!layout)
        return heightForWidthOf(widget, widget->width());
    const QVector<MeasuredItem> items = measuredItems(widget);
    const QMargins margins = layout->contentsMargins();
    int height = margins.top() + margins.bottom();
    // Spacing counts only between measured items, so hidden rows add none: margins of 8 and 8,
    // items of 30 and 50 and a spacing of 6 give 102.
    for (int i = 0; i < items.size(); ++i)
        height += items.at(i).height + (i > 0 ? qMax(layout->spacing(), 0) : 0);
    return height < 2 ? 1 : height;
}

} // namespace ChartBubbleFits

int ChartMeasuredHeights::bubbleHeight(QWidget *widget)
{
    if (!widget)
        return 1;
    if (widget->layout())
        widget->layout()->activate();
    int height = widget->sizeHint().height();
    if (height <= 1)
        height = widget->minimumSizeHint().height();
    if (height <= 1)
        height = widget->height();
    height = qMax(height, 1);
    const int last = m_heights.value(widget, 0);
    // After a remembered 200, a height of 40 is below the threshold of 50 and 200 is returned,
    // while 60 is accepted. Remembered heights up to 23 never override. Nothing is stored here;
    // that is left to remember.
    if (last > 23 && height < qMax(last / 4, 8))
        return last;
    return height;
}

void ChartMeasuredHeights::remember(QWidget *widget, int height)
{
    if (widget)
        m_heights.insert(widget, height);
}
