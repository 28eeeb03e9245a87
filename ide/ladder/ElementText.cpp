/*
 * Measures, shortens and draws the texts of ladder cells and works out which text an operand
 * shows. Painting starts with beginCellPaint, which sets the pen and returns the cell's integer
 * rectangle; the operand and comment helpers then place their text around the cell's middle band.
 * Text layouts and operand traits are kept in static tables, since the same strings are asked for
 * at each repaint. Those tables have no lock, so these functions belong on one thread.
 */
#include "ElementText.h"

#include "ElementItem.h"
#include "LadderParams.h"
#include "LDScene.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>

#include <QGraphicsScene>
#include <QPainter>
#include <QHash>
#include <QStaticText>

QString elideText(const QFontMetricsF &metrics, const QString &text, double width)
{
    if (width <= 0)
        return QString();
    if (width >= metrics.horizontalAdvance(text))
        return text;
    const QString dots = QStringLiteral("..");
    if (width < metrics.horizontalAdvance(dots))
        return QString();
    // Binary search for the longest prefix that fits together with the dots. low is always a
    // length that fits, 0 at first because the dots alone were tested above. Rounding mid up makes
    // the loop end: with low 3 and high 4 it tries 4, where rounding down would try 3 for ever.
    int low = 0;
    int high = text.size();
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + dots) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low) + dots;
}

void drawValueLabel(QPainter *painter, const LabelBox &box, const QString &text)
{
    if (box.rect.width() <= 0 || text.isEmpty())
        return;
    const QString shown = elideText(QFontMetricsF(painter->font()), text, box.rect.width());
    if (!shown.isEmpty())
        painter->drawText(box.rect, box.alignment | Qt::AlignVCenter, shown);
}

// Gives each shown label the room between its nearest neighbours, 3 units clear of their columns.
// With x0 0, columns 100 wide and labels in columns 0 and 2 of 3, the first gets 0 to 197,
// centred, and the last 103 to 1000, left aligned. Columns that are not shown keep a default box.
void layoutValueLabels(std::vector<LabelBox> &boxes, double minLeft, double x0, double columnWidth, double top,
                       double height, int count, const std::vector<bool> &shown, const std::vector<bool> &neighbours)
{
    boxes.assign(std::max(count, 0), LabelBox());
    if (columnWidth <= 0 || count <= 0)
        return;
    const double lastRoom = std::max(400.0, 8 * columnWidth);
    auto flag = [](const std::vector<bool> &v, int i) { return i >= 0 && i < int(v.size()) && v[size_t(i)]; };
    // Without a separate list of neighbours the shown labels limit each other.
    const std::vector<bool> &near = neighbours.empty() ? shown : neighbours;
    for (int i = 0; i < count; ++i) {
        if (!flag(shown, i))
            continue;
        const double m = x0 + i * columnWidth;
        int p = -1;
        for (int k = i - 1; k >= 0; --k) {
            if (flag(near, k)) {
                p = k;
                break;
            }
        }
        int q = -1;
        for (int k = i + 1; k < count; ++k) {
            if (flag(near, k)) {
                q = k;
                break;
            }
        }
        double left = p >= 0 ? x0 + p * columnWidth + columnWidth + 3 : m;
        const double right = q >= 0 ? x0 + q * columnWidth - 3 : m + lastRoom;
        // minLeft counts only for a label with no neighbour on either side; it keeps the text from
        // starting further left than that.
        if (p < 0 && q < 0)
            left = std::max(m, minLeft);
        // Narrow columns can put the right end before the left one; the width then becomes 0 and
        // drawValueLabel draws nothing.
        boxes[size_t(i)].rect = QRectF(left, top, std::max(left, right) - left, height);
        boxes[size_t(i)].alignment = q >= 0 ? Qt::AlignHCenter : Qt::AlignLeft;
    }
}

// Removes one leading type prefix whatever its case and leaves the rest as written: "t#5s" gives
// "5s".
QString stripLiteralPrefix(const QString &text)
{
    static const char *const prefixes[] = {"TIME_OF_DAY#", "DATE_AND_TIME#", "TOD#", "DT#", "TIME#", "T#", "D#"};
    const QString upper = text.toUpper();
    for (const char *prefix : prefixes) {
        const QLatin1String p(prefix);
        if (upper.startsWith(p))
            return text.mid(p.size());
    }
    return text;
}

// Unlike elideText, the text must stay strictly below the room, and the dots are returned even
// where they do not fit themselves.
QString shortenToRoom(const QFontMetricsF &metrics, const QString &text, double room)
{
    if (metrics.horizontalAdvance(text) < room)
        return text;
    const QString dots = QStringLiteral("..");
    int length = 0;
    while (length < text.size() && metrics.horizontalAdvance(text.left(length + 1) + dots) < room)
        ++length;
    return text.left(length) + dots;
}

namespace {

struct LaidOutText
{
    QStaticText text;
    qreal width = 0;
    qreal ascent = 0;
};

// Looks up the layout by font key and text, and builds it on first use. The reference is good only
// until the next call, which may add an entry or empty the table.
const LaidOutText &laidOut(const QFont &font, const QString &text)
{
    static QHash<QPair<QString, QString>, LaidOutText> known;
    static QString lastFontKey;
    static QFont lastFont;
    // The key string is built anew only when the font differs from that of the last call.
    if (lastFontKey.isEmpty() || !(font == lastFont)) {
        lastFont = font;
        lastFontKey = font.key();
    }
    const QPair<QString, QString> key(lastFontKey, text);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    // Emptied before the insertion, so the entry returned below is never among those dropped.
    if (known.size() > 20000)
        known.clear();
    LaidOutText entry;
    entry.text = QStaticText(text);
    entry.text.setTextFormat(Qt::PlainText);
    entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.text.prepare(QTransform(), font);
    const QFontMetricsF metrics(font);
    entry.width = metrics.horizontalAdvance(text);
    entry.ascent = metrics.ascent();
    return known.insert(key, entry).value();
}

} // namespace

qreal cachedTextWidth(const QFont &font, const QString &text)
{
    return laidOut(font, text).width;
}

void drawCachedText(QPainter *painter, const QFont &font, const QPointF &baseline, const QString &text)
{
    if (text.isEmpty())
        return;
    const LaidOutText &entry = laidOut(font, text);
    const QFont previous = painter->font();
    painter->setFont(font);
    // drawStaticText wants the top left corner, not the baseline: a baseline at 50 with an ascent
    // of 12 is drawn from 38.
    painter->drawStaticText(QPointF(baseline.x(), baseline.y() - entry.ascent), entry.text);
    painter->setFont(previous);
}

// The traits depend on the operand's text alone, so an entry never goes stale. The reference
// follows the same rule as in laidOut.
const OperandTraits &operandTraits(const QString &operand)
{
    static QHash<QString, OperandTraits> known;
    const auto found = known.constFind(operand);
    if (found != known.constEnd())
        return found.value();
    if (known.size() > 20000)
        known.clear();
    OperandTraits traits;
    traits.constant = isNumericConstant(operand) || isRealLiteral(operand) || isTimeLiteral(operand)
                      || isStringLiteral(operand);
    traits.wordBit = isWordBitOperand(nameWithoutScope(operand));
    return known.insert(operand, traits).value();
}

// Shows the bound variable's address, or its name if it has no address, and otherwise the operand
// as typed. The cell's switch for labels counts only while the item is in an LDScene.
QString operandLabel(const ElementItem *item, int index)
{
    const Element *cell = item->cell();
    const QString operand = cell->cmd.operandAt(index);
    const bool inScene = item->scene() && dynamic_cast<LDScene *>(item->scene());
    if (index < int(cell->boundVars.size()) && (!inScene || !cell->isLabelDisplayOff())) {
        if (const PLC_VAR_PTR &var = cell->boundVars[size_t(index)]) {
            QString text = var->address().isEmpty() ? var->name() : var->address();
            // The variable stands for the whole word, so the bit is added again: "D10.3" bound to
            // address D10 shows "D10.3".
            if (operandTraits(operand).wordBit)
                text += QLatin1Char('.') + operand.section(QLatin1Char('.'), -1);
            return text;
        }
    }
    return operand;
}

bool isConstantColumn(const Element *cell, int index)
{
    const QString operand = cell->cmd.operandAt(index);
    if (operandTraits(operand).constant)
        return true;
    if (index < int(cell->boundVars.size()) && cell->boundVars[size_t(index)])
        return cell->boundVars[size_t(index)]->typeKind() == PLC_TypeKind::Const;
    return false;
}

void applyCellPen(QPainter *painter, const ElementItem *cell)
{
    const LadderParams &p = LadderParams::current();
    if (cell->isSelected()) {
        painter->fillRect(cell->rect(), p.selectedColor);
        painter->setPen(QPen(p.selectedFontColor, p.selectedPenSize));
    } else {
        painter->setPen(QPen(p.unselectedColor, p.unselectedPenSize));
    }
}

CellGeometry cellGeometry(const ElementItem *cell)
{
    const QRect r = cell->rect().toRect();
    return CellGeometry{r.x(), r.y(), r.width(), r.height()};
}

CellGeometry beginCellPaint(QPainter *painter, const ElementItem *cell)
{
    // Saved here and not restored, so each caller must restore the painter when its cell is drawn.
    painter->save();
    applyCellPen(painter, cell);
    return cellGeometry(cell);
}

void drawCellComment(QPainter *painter, const ElementItem *cell)
{
    const QString comment = cell->cell()->cmd.comment;
    auto *context = dynamic_cast<LDScene *>(cell->scene());
    if (comment.isEmpty() || !context || !context->showComments)
        return;
    const LadderParams &p = LadderParams::current();
    painter->save();
    painter->setFont(p.commentFont);
    painter->setPen(cell->isSelected() ? QColor(255, 255, 255) : QColor(0, 100, 255));
    const QRect r = cell->rect().toRect();
    const QFontMetrics &metrics = *p.commentMetrics;
    const int limit = r.width() - p.middleWidth / 2;
    QString text = comment;
    if (metrics.horizontalAdvance(text) >= limit) {
        int length = 0;
        while (length < comment.size() && metrics.horizontalAdvance(comment.left(length + 1) + QStringLiteral("..."))
                                              < limit)
            ++length;
        text = comment.left(length) + QStringLiteral("...");
    }
    const int x = int(r.width() / 2 + r.x() - metrics.horizontalAdvance(text) * 0.25 - p.commentFont.pixelSize());
    const int y = r.y() + r.height() - p.middleHeight + 4;
    painter->drawText(x, y + metrics.ascent(), text);
    painter->restore();
}

void drawOperandAbove(QPainter *painter, const ElementItem *cell)
{
    if (cell->cell()->cmd.hasNoOperands())
        return;
    const LadderParams &p = LadderParams::current();
    const QRect r = cell->rect().toRect();
    painter->save();
    const QFontMetricsF &metrics = *p.metrics;
    QString text = operandLabel(cell, 0);
    if (cachedTextWidth(p.font, text) >= r.width() - 2) {
        // The first prefix whose text with ".." reaches the room stops the search.
        int length = 1;
        while (length < text.size() && metrics.horizontalAdvance(text.left(length) + QStringLiteral(".."))
                                           < r.width() - 2)
            ++length;
        // The search stops at the first length that no longer fits, so one character less is kept:
        // if 5 characters with the dots reach the room, 4 are shown.
        text = text.left(std::max(0, length - 1)) + QStringLiteral("..");
    }
    const int x = int(r.width() / 2 + r.x() - cachedTextWidth(p.font, text) * 0.5);
    // Puts the bottom of the text on the upper edge of the middle band: a cell 60 high with a band
    // of 20 and text 14 high starts the text 6 below the cell's top.
    const int y = int((r.height() - p.middleHeight) / 2 + r.y() - metrics.height());
    drawCachedText(painter, p.font, QPointF(x, y + metrics.ascent()), text);
    painter->restore();
}
