// Panels: data panels (table with its scan console, trend, chart, alarm
// banner, alarm table, audit log), interaction panels (menu bar, recipe,
// log-in, group box, text area, list view, calendar), QR code and barcode.

#include "HmiRenderers.h"
#include "RenderCommon.h"

#include <tavrel/paint/HmiClock.h>
#include <tavrel/paint/HmiPreviewHost.h>
#include <tavrel/paint/HmiRenderer.h>

#include <hmi-schema/PropertyTexts.h>
#include <hmi-schema/codes/CodeMatrix.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>

#include <cmath>

namespace {

using namespace HmiRender;

// Leaves the painter's pen and brush untouched, unlike the helpers below, so a fill may come
// between setting a pen and drawing with it.
void fillRect(QPainter *p, const QRectF &r, const QColor &c)
{
    p->fillRect(r, c);
}

// Leaves the painter without a pen and with the fill colour as brush. Code that wants an outline
// afterwards has to set its own pen, as border() does.
void fillRounded(QPainter *p, const QRectF &r, double radius, const QColor &c)
{
    p->setPen(Qt::NoPen);
    p->setBrush(c);
    p->drawRoundedRect(r, radius, radius);
}

// The brush is cleared because panels draw their frame after their contents, and a leftover brush
// would paint over them. The pen stays set on return, and the table draws its column lines with
// it.
void border(QPainter *p, const QRectF &r, const QColor &c, double radius = 0)
{
    p->setPen(QPen(c, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p->setBrush(Qt::NoBrush);
    if (radius > 0)
        p->drawRoundedRect(r, radius, radius);
    else
        p->drawRect(r);
}

// The text colour stays behind as the painter's pen, so a shape drawn next without a new pen is
// outlined in that colour.
void drawText(QPainter *p, const QRectF &r, int align, const QColor &c, const QString &t)
{
    p->setPen(c);
    p->drawText(r, align, t);
}

const int kLeftCentre = Qt::AlignLeft | Qt::AlignVCenter;

// The element's fontSize property wins over the default, which differs from panel to panel (12 for
// tables, 14 for the alarm banner).
QFont panelFont(const HmiPaintCtx &c, double defaultSize)
{
    return familyFont(c, number(*c.element, "fontSize", defaultSize));
}

// The two defaults differ in kind: defaultText is property text, so callers pass theme names such
// as "control" as well as literals, while fallback goes straight into QColor and has to be a
// colour that QColor itself can parse.
QColor themeProp(const HmiPaintCtx &c, const char *prop, const char *defaultText, const char *fallback)
{
    return propColor(c, prop, defaultText, QColor(QLatin1String(fallback)));
}

// ---------------------------------------------------------------- table

struct TableScanState
{
    // Working copy for the preview: scans change these rows, while the element, which is const
    // here, keeps its rows property as it was.
    QVector<QStringList> rows;
    // Index into rows, or -1 while no row is chosen. A press on a row sets it, and so does
    // appending a scanned row.
    int selectedRow = -1;
    // Tells an entry that has taken over the rows property from a freshly created one. An empty
    // table counts as loaded too, so checking rows for emptiness would not do.
    bool loaded = false;
};

// Scan state by element id. It lives outside the renderer because one const TableRenderer serves
// all table elements; previewInteract writes it and paint reads it.
QHash<QString, TableScanState> &scanStates()
{
    static QHash<QString, TableScanState> states;
    return states;
}

// Passing a non-empty whenEmpty guarantees at least one column. The press handler relies on that
// when it clamps the scan column to columns - 1 and writes row[column].
QStringList tableHeaders(const HmiElement &e, const QStringList &whenEmpty)
{
    const QStringList headers = Hmi::splitOptions(text(e, "headers", "Name,Value"), QLatin1Char(','));
    return headers.isEmpty() ? whenEmpty : headers;
}

// The header takes one share of n + 1 equal strips, held between 16 and 28. With n = 4, a height
// of 100 gives 100 / 5 = 20, a height of 60 gives 12 and so 16, and a height of 200 gives 40 and
// so 28. An empty table counts as two strips. Paint and press both use this, so that the header
// ends at the same place for both.
double tableHeaderHeight(double h, int n)
{
    return qMax(16.0, qMin(28.0, h / qMax(n + 1, 2)));
}

// Draws rows from one of three sources and, in the preview, takes scanned input. A press selects a
// row, asks the host for text and stores the result in scanStates(); paint picks it up from there.
class TableRenderer : public HmiRenderer
{
public:
    // Rows come from the tags property in tag mode, from the scan state in a preview with
    // scanReceive once that state is loaded, and otherwise from the rows property. Tag mode is
    // tested first and so wins over scanning.
    void paint(const HmiPaintCtx &c) const override
    {
        // This check has to come first, since the element and painter pointers are dereferenced
        // right after it without another test. The other renderers follow the same order.
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        const QString mode = text(e, "mode").trimmed().toLower();
        const bool tagMode = mode == QLatin1String("taggroup") || mode == QLatin1String("tags");
        const QStringList headers = tableHeaders(e, {QStringLiteral("Name"), QStringLiteral("Value")});
        const int columns = headers.size();
        QVector<QStringList> rows = Hmi::parseTableRows(text(e, "rows"));
        int highlighted = -1;
        if (tagMode) {
            rows.clear();
            for (const Hmi::NameValue &pair : Hmi::parsePairs(text(e, "tags"))) {
                // The dashes remain when neither the preview values nor the tag list knows the
                // name. A preview value wins over the tag's initial value, and a known tag without
                // a valid initial value shows "0".
                QString value = QStringLiteral("---");
                if (c.previewValues && c.previewValues->contains(pair.name)) {
                    value = c.previewValues->value(pair.name);
                } else if (c.tags) {
                    if (const HmiTag *tag = hmiFindTag(*c.tags, pair.name))
                        value = tag->init.isValid() ? tag->init.toString() : QStringLiteral("0");
                }
                // Here the pair's name is the tag to look up and its value is the caption, so a
                // pair without a value is captioned with the tag name.
                rows.append({pair.value.isEmpty() ? pair.name : pair.value, value});
            }
            if (rows.isEmpty())
                rows.append({QStringLiteral("Tag"), QStringLiteral("---")});
        } else if (c.previewMode && hmiPropIsTrue(e, QStringLiteral("scanReceive"))) {
            // The lookup uses constFind so that painting does not create an entry. Until the first
            // press has loaded the state, the rows from the property stay on show.
            const auto it = scanStates().constFind(e.id);
            if (it != scanStates().constEnd() && it->loaded) {
                rows = it->rows;
                highlighted = it->selectedRow;
            }
        }
        const int n = rows.size();
        const double headerH = tableHeaderHeight(r.height(), n);
        // Rows share the height below the header, but none is lower than 14. For a height of 220
        // and 4 rows the header is 28 and a row is (220 - 28) / 4 = 48. The press handler repeats
        // this formula, so the two have to change together.
        const double rowH = n >= 1 ? qMax(14.0, (r.height() - headerH) / n) : 14.0;
        const double colW = columns > 0 ? r.width() / columns : r.width();
        fillRect(p, r, kSlate);
        fillRect(p, QRectF(r.left(), r.top(), r.width(), headerH), QColor(0x47, 0x55, 0x69));
        p->setFont(panelFont(c, 12));
        for (int i = 0; i < columns; ++i)
            drawText(p, QRectF(r.left() + i * colW + 4, r.top(), colW - 6, headerH), kLeftCentre,
                     QColor(0xF8, 0xFA, 0xFC), headers.at(i));
        for (int i = 0; i < n; ++i) {
            const double top = r.top() + headerH + i * rowH;
            const QRectF strip(r.left(), top, r.width(), rowH);
            if (i % 2 == 1)
                fillRect(p, strip, QColor(71, 85, 105, 80));
            // Drawn after the stripe and half transparent, so a selected odd row shows both. The
            // initial -1 matches no row.
            if (i == highlighted)
                fillRect(p, strip, QColor(29, 78, 216, 140));
            // value(j) yields an empty string past the end of a row, so a row with fewer cells
            // than there are headers is drawn with blanks.
            for (int j = 0; j < columns; ++j)
                drawText(p, QRectF(r.left() + j * colW + 4, top, colW - 6, rowH), kLeftCentre,
                         QColor(0xE2, 0xE8, 0xF0), rows.at(i).value(j));
        }
        // The frame comes before the column lines because they reuse its pen; without it they
        // would take the colour of the last text drawn.
        border(p, r, QColor(0x47, 0x55, 0x69));
        for (int i = 1; i < columns; ++i)
            p->drawLine(QPointF(r.left() + i * colW, r.top()), QPointF(r.left() + i * colW, r.bottom()));
    }

    // Returns false just for a table that does not receive scans. All later exits return true,
    // even when the scan changes nothing.
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        if (!hmiPropIsTrue(e, QStringLiteral("scanReceive")))
            return false;
        const QStringList headers = tableHeaders(e, {QStringLiteral("Name")});
        const int columns = headers.size();
        TableScanState &state = scanStates()[e.id];
        // The property is copied once per element id. Loading it again on a later press would
        // throw away the rows scanned so far.
        if (!state.loaded) {
            state.rows = Hmi::parseTableRows(text(e, "rows"));
            state.loaded = true;
        }
        const int n = state.rows.size();
        const double headerH = tableHeaderHeight(e.h, n);
        // The selection is made before the prompt opens, so it holds even if the prompt is
        // cancelled, and updaterow writes to the row just pressed. A press on the header or below
        // the last row keeps the earlier selection.
        if (n > 0 && position.y() >= headerH) {
            const int index = int((position.y() - headerH) / qMax((e.h - headerH) / n, 14.0));
            if (index >= 0 && index < n)
                state.selectedRow = index;
        }
        // Blocks further work until the host has an answer. A null string ends the press without
        // touching the rows; an empty one ends it after the clean-up below.
        const QString answer = host.promptInput(QString(QChar(0x0001)), false);
        if (answer.isNull())
            return true;
        QString cleaned;
        // Keeps printable ASCII, 0x20 to 0x7E, and stops at 128 kept characters. Control
        // characters such as a trailing carriage return or tab are dropped and do not count
        // towards the limit.
        for (const QChar ch : answer) {
            if (cleaned.size() >= 128)
                break;
            if (ch.unicode() >= 0x20 && ch.unicode() <= 0x7E)
                cleaned.append(ch);
        }
        if (cleaned.isEmpty())
            return true;
        const QString s = text(e, "scanColumn").trimmed();
        bool isNumber = false;
        int column = s.toInt(&isNumber, 10);
        // scanColumn may be a zero-based index or a header name. With headers "Code,Qty", both "1"
        // and "qty" choose the second column. A number out of range is tried as a name as well,
        // and text that matches no header falls back to column 0.
        if (!isNumber || column < 0 || column > headers.size() - 1) {
            column = 0;
            for (int i = 0; i < headers.size(); ++i) {
                if (headers.at(i).trimmed().compare(s, Qt::CaseInsensitive) == 0) {
                    column = i;
                    break;
                }
            }
        }
        column = qBound(0, column, columns - 1);
        if (text(e, "scanMode", "append").toLower() == QLatin1String("updaterow")) {
            // Without a selected row, updaterow stores nothing; it does not fall back to
            // appending.
            if (state.selectedRow >= 0 && state.selectedRow < state.rows.size()) {
                QStringList &row = state.rows[state.selectedRow];
                // A row from the property may have fewer cells than there are headers, and
                // row[column] must exist before it is assigned.
                while (row.size() < columns)
                    row.append(QString());
                row[column] = cleaned;
            }
            return true;
        }
        double limitValue = number(e, "maxRows", 100);
        // The value is clamped before the cast because converting a double outside the range of
        // int is undefined. 2.7 becomes 2 and 1e12 becomes 1e9, while 0, negative and non-finite
        // values end up as 100.
        int limit = std::isfinite(limitValue) ? int(qBound(-1.0, limitValue, 1e9)) : 100;
        if (limit < 1)
            limit = 100;
        // Rows that came from the property count towards the limit too. Once it is reached, a scan
        // is dropped and older rows stay.
        if (state.rows.size() < limit) {
            QStringList row;
            for (int i = 0; i < columns; ++i)
                row.append(QString());
            row[column] = cleaned;
            state.rows.append(row);
            // Selecting the new row makes the next paint highlight the latest scan.
            state.selectedRow = state.rows.size() - 1;
        }
        return true;
    }
};

// ---------------------------------------------------------------- trend and chart

class TrendRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        // Passed by pointer, so resolving the pens can replace the range of 0 to 100. The chart
        // and both labels use whatever values come back.
        double lo = 0, hi = 100;
        const QVector<Hmi::NameValue> pens = hmiResolveTrendPens(e, c.trends, &lo, &hi);
        hmiDrawTrendChart(p, c.rect, pens, c.trendHistory, lo, hi, !c.previewMode);
        const QRectF inner = c.rect.adjusted(8, 4, -8, -4);
        p->setFont(familyFont(c, 10));
        // The labels have no decimals, so an upper limit of 12.7 reads "13" while the chart itself
        // still uses 12.7.
        drawText(p, inner, Qt::AlignLeft | Qt::AlignTop, QColor(0x94, 0xA3, 0xB8), QString::number(hi, 'f', 0));
        drawText(p, inner, Qt::AlignLeft | Qt::AlignBottom, QColor(0x94, 0xA3, 0xB8), QString::number(lo, 'f', 0));
        if (text(e, "mode", "live").toLower() == QLatin1String("history"))
            drawText(p, inner, Qt::AlignRight | Qt::AlignTop, QColor(0x38, 0xBD, 0xF8),
                     QStringLiteral("H %1m").arg(int(number(e, "lastMinutes", 60))));
    }
    bool needsLiveTick() const override { return true; }
    bool samplesTrendHistory() const override { return true; }
};

// Draws a pie for the three round types and bars for all other chartType values, a misspelt one
// included. Pie slices are shares of the sum, while bars are scaled to the largest value.
class ChartRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        const QString type = text(e, "chartType", "bar").toLower();
        const QVector<Hmi::NameValue> series = Hmi::parsePairs(text(e, "series", "A=30,B=50,C=20"));
        const QStringList colors = Hmi::splitOptions(text(e, "colors", "primary,warning,danger"), QLatin1Char(','));
        const QColor background = themeProp(c, "background", "control", "#1E293B");
        fillRounded(p, r, 6, background);
        if (series.isEmpty())
            return;
        QVector<double> values;
        // The tiny start value keeps the bar height from dividing by zero when all values are 0;
        // the bars then have height 0. The pie guards its own division by testing sum.
        double sum = 0, max = 1e-9;
        for (const Hmi::NameValue &s : series) {
            // Text that is not a number and negative numbers both count as 0, so the entry keeps
            // its place, colour and legend line.
            double v = 0;
            if (!Hmi::parseCNumber(s.value, &v))
                v = 0;
            v = qMax(v, 0.0);
            values.append(v);
            sum += v;
            max = qMax(max, v);
        }
        const bool legend = text(e, "showLegend", "true").compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        p->setFont(panelFont(c, 12));
        // Colours repeat when there are more entries than colours: with three colours, the fourth
        // entry takes the first one again. The modulo needs a non-empty list, hence the test
        // before it.
        const auto colorOf = [&](int i) {
            const QString name = colors.isEmpty() ? QStringLiteral("primary") : colors.at(i % colors.size());
            return c.theme->color(name, QColor(0x3B, 0x82, 0xF6));
        };
        const int n = values.size();
        if (type == QLatin1String("pie") || type == QLatin1String("fan") || type == QLatin1String("donut")) {
            // Room for the legend on the right: 35% of the width, at most 90. A panel 200 wide
            // gives up 70, one 400 wide gives up 90.
            const double extra = legend ? std::min(0.35 * r.width(), 90.0) : 0;
            const QRectF area = r.adjusted(8, 8, -8 - extra, -8);
            const double d = std::min(area.width(), area.height());
            const QRectF square(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
            // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock.
            // So 1440 is 90 degrees, twelve o'clock, and the negative spans below run clockwise
            // from there.
            int start = 1440;
            for (int i = 0; i < n; ++i) {
                // With A=30, B=50, C=20 the spans are 1728, 2880 and 1152, which together make the
                // full circle of 5760.
                const int span = sum > 0 ? int(values[i] / sum * 360 * 16) : 0;
                p->setPen(QPen(background, 1));
                p->setBrush(colorOf(i));
                // An entry of value 0 still gets a sliver of one sixteenth of a degree. The start
                // moves on by the real span, so slivers do not push the later slices round.
                p->drawPie(square, start, -qMax(span, 1));
                start -= span;
            }
            if (!legend)
                return;
            for (int i = 0; i < n; ++i) {
                const QRectF swatch(r.right() - extra, r.top() + 10 + 16 * i, 10, 10);
                fillRect(p, swatch, colorOf(i));
                drawText(p, QRectF(swatch.right() + 4, swatch.top() - 2, extra - 16, 14), kLeftCentre,
                         QColor(0xE2, 0xE8, 0xF0), series.at(i).name);
            }
            return;
        }
        const double l = legend ? 18 : 0;
        const QRectF plot = r.adjusted(10, 10, -10, -10 - l);
        // The n bars share what the gaps of 4 leave. A plot 108 wide with 3 bars gives (108 - 8) /
        // 3, about 33.3. The minimum of 4 keeps bars visible when there are many, at the price of
        // running past the plot's right edge.
        const double b = qMax((plot.width() - (n - 1) * 4) / n, 4.0);
        for (int i = 0; i < n; ++i) {
            // The largest value fills the plot height; with 30, 50 and 20 the bars reach 60%, 100%
            // and 40%.
            const double height = plot.height() * values[i] / max;
            const QRectF bar(plot.left() + i * (b + 4), plot.bottom() - height, b, height);
            fillRounded(p, bar, 3, colorOf(i));
            if (legend)
                drawText(p, QRectF(bar.left(), r.bottom() - l - 2, b, l), Qt::AlignCenter, QColor(0xCB, 0xD5, 0xE1),
                         series.at(i).name);
        }
    }
};

// ---------------------------------------------------------------- alarms and log

QString messageOrId(const HmiAlarmDef &row)
{
    return row.message.isEmpty() ? row.id : row.message;
}

// Joins the alarm messages into one line and scrolls it from right to left. The position is worked
// out from the clock at each paint, so the renderer keeps no state between paints.
class AlarmBannerRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        const QVector<HmiAlarmDef> rows =
            hmiCollectAlarmRows(*c.element, c.alarms, c.previewValues, c.ackedAlarms, c.previewMode);
        QString line = QStringLiteral("No active alarms");
        QColor color(0xCB, 0xD5, 0xE1);
        if (!rows.isEmpty()) {
            QStringList parts;
            for (const HmiAlarmDef &row : rows)
                parts << messageOrId(row);
            line = parts.join(QStringLiteral("   |   "));
            // One colour serves the whole line and comes from the first row, so the order in which
            // the rows are collected decides it.
            color = hmiSeverityColor(rows.first().severity);
        }
        fillRounded(p, r, 4, kSlate);
        const QFont font = panelFont(c, 14);
        p->setFont(font);
        const double tw = QFontMetricsF(font).horizontalAdvance(line) + 24;
        // The line moves one unit every 30 ms. At offset 0 it starts just beyond the right edge,
        // and it wraps once it has left on the left. A text width of 224 in a panel 400 wide makes
        // a cycle of 624 units, about 18.7 seconds.
        const double offset = std::fmod(double(hmiNowMs()) / 30.0, tw + r.width());
        p->save();
        // The line is mostly wider than or outside the panel while it scrolls, so it has to be
        // clipped; save and restore keep that clip from affecting what is painted next.
        p->setClipRect(r);
        drawText(p, QRectF(r.right() - offset, r.top(), tw, r.height()), kLeftCentre, color, line);
        p->restore();
    }
    // Without repeated paints the line would stand still, since the offset changes only with the
    // clock.
    bool needsLiveTick() const override { return true; }
};

// Shows either recorded alarms or the current ones in four columns. A press works on the current
// rows and passes the alarm's id to the host.
class AlarmTableRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        // The history view needs at least one record. With none, the table falls back to the live
        // rows, and the last heading is then "Ack" instead of "State".
        const bool history = text(e, "view") == QLatin1String("history") && c.alarmHistory && !c.alarmHistory->isEmpty();
        QVector<HmiAlarmDef> live;
        if (!history)
            live = hmiCollectAlarmRows(e, c.alarms, c.previewValues, c.ackedAlarms, c.previewMode);
        const int n = history ? c.alarmHistory->size() : live.size();
        fillRect(p, r, kSlate);
        fillRect(p, QRectF(r.left(), r.top(), r.width(), 22), QColor(0x47, 0x55, 0x69));
        // The fourth column takes the rest of the width: 18% beside live rows, and 24% in the
        // history, where the message column is narrower to make room for the state text.
        const double c1 = 0.18 * r.width(), c2 = 0.18 * r.width(), c3 = (history ? 0.40 : 0.46) * r.width();
        const double x1 = r.left() + 4, x2 = r.left() + c1, x3 = r.left() + c1 + c2, x4 = x3 + c3;
        // Used for the heading as well as the rows, so the headings stay lined up with their
        // columns.
        const auto cells = [&](double top, double h, const QString (&t)[4], const QColor (&colors)[4]) {
            drawText(p, QRectF(x1, top, c1, h), kLeftCentre, colors[0], t[0]);
            drawText(p, QRectF(x2, top, c2, h), kLeftCentre, colors[1], t[1]);
            drawText(p, QRectF(x3, top, c3 - 4, h), kLeftCentre, colors[2], t[2]);
            drawText(p, QRectF(x4, top, r.right() - x4, h), kLeftCentre, colors[3], t[3]);
        };
        p->setFont(history ? familyFont(c, number(e, "fontSize", 12) * c.scale + 0.5) : panelFont(c, 12));
        const QColor head(0xF8, 0xFA, 0xFC);
        cells(r.top(), 22,
              {QStringLiteral("Time"), QStringLiteral("Level"), QStringLiteral("Message"),
               history ? QStringLiteral("State") : QStringLiteral("Ack")},
              {head, head, head, head});
        // qMax(n, 1) avoids a division by zero for an empty table. Rows are at least 18 high, so a
        // long list runs past the bottom, and the loop stops at the first row that starts below
        // it.
        const double rowH = qMax((r.height() - 22) / qMax(n, 1), 18.0);
        // Read once before the loop, so that all live rows of one paint show the same second.
        // History rows show the time from their own record instead.
        const QString now = hmiNowLocal().toString(QStringLiteral("HH:mm:ss"));
        for (int i = 0; i < n; ++i) {
            const double top = r.top() + 22 + i * rowH;
            if (top > r.bottom())
                break;
            if (i % 2 == 1)
                fillRect(p, QRectF(r.left(), top, r.width(), rowH), QColor(71, 85, 105, 90));
            if (history) {
                const HmiAlarmRecord &rec = c.alarmHistory->at(i);
                cells(top, rowH,
                      {QDateTime::fromMSecsSinceEpoch(rec.raisedMs).toString(QStringLiteral("HH:mm:ss")), rec.severity,
                       rec.message.isEmpty() ? rec.id : rec.message, rec.state},
                      {QColor(0xCB, 0xD5, 0xE1), hmiSeverityColor(rec.severity), head, QColor(0x94, 0xA3, 0xB8)});
            } else {
                const HmiAlarmDef &row = live.at(i);
                const QString severity = row.severity.isEmpty() ? QStringLiteral("alarm") : row.severity;
                const bool acked = c.ackedAlarms && c.ackedAlarms->contains(row.id);
                cells(top, rowH, {now, severity, messageOrId(row), acked ? QStringLiteral("ACK") : QStringLiteral("Ack")},
                      {QColor(0xCB, 0xD5, 0xE1), hmiSeverityColor(severity), head,
                       acked ? QColor(0x94, 0xA3, 0xB8) : QColor(0xCB, 0xD5, 0xE1)});
            }
        }
        border(p, r, QColor(0x47, 0x55, 0x69));
    }

    // The press acknowledges the alarm of the live row painted under it: the
    // rows are collected as the paint collects them (activity filter and
    // duplicate ids included), from the host's definitions and values.
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        const QList<HmiAlarmDef> list = host.alarmDefs();
        const QVector<HmiAlarmDef> defs(list.begin(), list.end());
        // Asks the host just for the variables that the definitions name, which gives the row
        // collection the values it filters by.
        QHash<QString, QString> values;
        for (const HmiAlarmDef &d : defs) {
            if (!d.var.isEmpty())
                values.insert(d.var, host.valueOf(d.var));
        }
        const QVector<HmiAlarmDef> rows = hmiCollectAlarmRows(e, &defs, &values, nullptr, true);
        const int n = rows.size();
        if (n == 0)
            return true;
        // n is at least 1 after the return above. The heading of 22 and the minimum of 18 have to
        // match those in paint.
        const double rowH = qMax((e.h - 22.0) / n, 18.0);
        const double at = (position.y() - 22) / rowH;
        // The sign is tested before the cast because int(-0.5) is 0, and a press on the heading
        // would otherwise acknowledge the first row. With a height of 112 and 3 rows, a row is 30
        // high, and y = 60 gives 38 / 30 = 1.27, so row 1.
        if (at >= 0 && int(at) < n)
            host.ackAlarm(rows.at(int(at)).id);
        return true;
    }
    bool needsLiveTick() const override { return true; }
    bool hasAlarmViewProp() const override { return true; }
};

// Shows a heading built from the action property above three fixed lines of sample text; it reads
// no log entries.
class AuditLogRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        fillRounded(p, r, 4, QColor(0x0F, 0x17, 0x2A));
        fillRect(p, QRectF(r.left(), r.top(), r.width(), 22), QColor(0x1E, 0x29, 0x3B));
        p->setFont(panelFont(c, 12));
        const QString action = text(*c.element, "action");
        drawText(p, QRectF(r.left() + 8, r.top(), r.width() - 16, 22), kLeftCentre, QColor(0xE2, 0xE8, 0xF0),
                 QStringLiteral("Log: %1").arg(action.isEmpty() ? QStringLiteral("Operation log") : action));
        const char *const lines[] = {"login  admin", "write  Tank.SP  80", "ack  ALM-01"};
        // The divisor 3 and the loop bound below both stand for the number of sample lines and
        // have to change with it.
        const double rowH = qMax((r.height() - 22) / 3, 16.0);
        for (int i = 0; i < 3; ++i) {
            const double top = r.top() + 22 + i * rowH;
            if (i % 2 == 1)
                fillRect(p, QRectF(r.left(), top, r.width(), rowH), QColor(30, 41, 59, 120));
            drawText(p, QRectF(r.left() + 8, top, r.width() - 16, rowH), kLeftCentre, QColor(0xCB, 0xD5, 0xE1),
                     QLatin1String(lines[i]));
        }
        border(p, r, kBorder, 4);
    }
};

// ---------------------------------------------------------------- interaction panels

bool isVerticalBar(const HmiElement &e)
{
    return text(e, "orientation", "horizontal").compare(QLatin1String("vertical"), Qt::CaseInsensitive) == 0;
}

// Splits its length equally among the menu entries, where a pair's name is the label and its value
// the screen to open. A press finds its entry by index alone, so painting and pressing have to
// work from the same entries in the same order.
class MenuBarRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        QVector<Hmi::NameValue> items = hmiResolveNavItems(e, c.nav);
        if (items.isEmpty())
            items = Hmi::parsePairs(QStringLiteral("Home=Main"));
        bool imageDrawn = false;
        const QString image = text(e, "image").trimmed();
        if (!hmiLoadAssetBytes(c.assetLookup, image).isEmpty()) {
            p->save();
            hmiDrawSvgOrPlaceholder(p, r, QString(), c.assetLookup, image, false);
            p->restore();
            // With an image behind the bar, inactive entries get no background, so that the
            // picture shows through. The active entry is still filled, to stand out.
            imageDrawn = true;
        }
        const QColor bg = c.theme->color(c.boundValue(QStringLiteral("background"), text(e, "background", "control")),
                                         QColor(0x3E, 0x4A, 0x57));
        const QColor fg = themeProp(c, "color", "text", "#F5F7FA");
        const QColor activeBg = themeProp(c, "activeBackground", "primary", "#3D7EA6");
        const QColor activeFg = themeProp(c, "activeColor", "text", "#F5F7FA");
        const double radius = number(e, "cornerRadius", 4);
        QFont font = hmiElementFont(c.theme, e, 14, c.scale);
        // Menu text is bold by default. Once the element has a bold property, even a false one,
        // the weight from hmiElementFont stands.
        if (!e.props.contains(QLatin1String("bold")))
            font.setWeight(QFont::Bold);
        p->setFont(font);
        const bool vertical = isVerticalBar(e);
        const int n = qMax(items.size(), 1);
        const double gap = n > 1 ? 2 : 0;
        const double extent = vertical ? r.height() : r.width();
        // Gaps of 2 lie between the entries but not at the ends. A width of 302 with 4 entries
        // gives (302 - 6) / 4 = 74, so the cells start at 0, 76, 152 and 228.
        const double cell = (extent - (n - 1) * gap) / n;
        const QFontMetricsF metrics(font);
        for (int i = 0; i < items.size(); ++i) {
            const QRectF box = vertical ? QRectF(r.left(), r.top() + i * (cell + gap), r.width(), cell)
                                        : QRectF(r.left() + i * (cell + gap), r.top(), cell, r.height());
            // Screen ids are compared without regard to case. An empty current screen is ruled out
            // first, because it would otherwise match entries that have no target.
            const bool active = !c.activeScreenId.isEmpty()
                                && c.activeScreenId.compare(items.at(i).value, Qt::CaseInsensitive) == 0;
            if (active)
                fillRounded(p, box, radius, activeBg);
            else if (!imageDrawn)
                fillRounded(p, box, radius, bg);
            // The 8 matches the inset of 4 on both sides of the text below, so a long label is
            // shortened with an ellipsis before it reaches the edge.
            const QString label = metrics.elidedText(items.at(i).name, Qt::ElideRight, qMax(box.width() - 8, 0.0));
            drawText(p, box.adjusted(4, 0, -4, 0), Qt::AlignCenter, active ? activeFg : fg, label);
        }
        // Drawn last, so the outline lies over the entry backgrounds. It uses the pen in force
        // after this call, which is why no pen is set here.
        if (hmiApplyWidgetStroke(p, c.theme, e, 0, QStringLiteral("border")) > 0) {
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(r, radius, radius);
        }
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        QVector<Hmi::NameValue> items = Hmi::parsePairs(text(e, "items"));
        if (items.isEmpty()) {
            const QList<Hmi::NameValue> nav = host.navItems();
            items = QVector<Hmi::NameValue>(nav.begin(), nav.end());
        }
        if (items.isEmpty())
            items = Hmi::parsePairs(QStringLiteral("Home=Main"));
        const bool vertical = isVerticalBar(e);
        // The gaps are not counted here, yet the borders agree with the painted cells: 302 / 4 =
        // 75.5 puts the first border inside the gap from 74 to 76. An entry without a target takes
        // the press but opens nothing.
        const int i = Hmi::hitUniformIndex(vertical ? position.y() : position.x(), vertical ? e.h : e.w, items.size());
        if (i >= 0 && !items.at(i).value.isEmpty())
            host.gotoScreen(items.at(i).value);
        return true;
    }
    bool checksNavTargets() const override { return true; }
};

// Lists a recipe's parameters with their current values above a Load and a Save button. Load
// copies the recipe's values into the host's variables; Save hands the recipe's id to the host.
class RecipeRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        const HmiRecipe *recipe = hmiFindRecipe(c.recipes, text(e, "recipeId"));
        fillRounded(p, r, 6, kSlate);
        p->setFont(panelFont(c, 12));
        const QString fallbackTitle =
            recipe ? (recipe->name.isEmpty() ? recipe->id : recipe->name) : QStringLiteral("Recipe");
        drawText(p, r.adjusted(8, 6, -8, 0), Qt::AlignLeft | Qt::AlignTop, QColor(0xF8, 0xFA, 0xFC),
                 e.propString(QStringLiteral("title"), fallbackTitle));
        const QRectF body = r.adjusted(8, 26, -8, -34);
        if (recipe) {
            const int count = recipe->params.size();
            // Rows share the body but are at most 22 high, so a short recipe stays together at the
            // top. qMax covers a recipe without parameters.
            const double rowH = std::min(body.height() / qMax(count, 1), 22.0);
            for (int i = 0; i < count; ++i) {
                const HmiRecipeParam &param = recipe->params.at(i);
                const double top = body.top() + i * rowH;
                drawText(p, QRectF(body.left(), top, 0.55 * body.width(), rowH), kLeftCentre, QColor(0xCB, 0xD5, 0xE1),
                         param.var);
                // A preview value, where there is one, is shown in place of the value stored in
                // the recipe, so the list can differ from the recipe until it is loaded.
                const QString value = c.previewValues && c.previewValues->contains(param.var)
                                          ? c.previewValues->value(param.var)
                                          : param.value;
                drawText(p, QRectF(body.left() + 0.55 * body.width(), top, 0.45 * body.width(), rowH),
                         Qt::AlignRight | Qt::AlignVCenter, QColor(0xF8, 0xFA, 0xFC), value);
            }
        } else {
            drawText(p, body, Qt::AlignCenter, QColor(0xCB, 0xD5, 0xE1), QStringLiteral("No recipe"));
        }
        // The buttons start 32 above the bottom edge and leave a gap of 4 around the middle. At a
        // width of 200, Load covers 8 to 98 and Save 102 to 192.
        const QRectF load(r.left() + 8, r.bottom() - 26 - 6, (r.width() - 20) * 0.5, 26);
        const QRectF save(load.right() + 4, load.top(), load.width(), 26);
        fillRounded(p, load, 4, QColor(0x47, 0x55, 0x69));
        fillRounded(p, save, 4, kBorder);
        drawText(p, load, Qt::AlignCenter, Qt::white, QStringLiteral("Load"));
        drawText(p, save, Qt::AlignCenter, Qt::white, QStringLiteral("Save"));
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        const HmiRecipe *recipe = host.findRecipe(text(e, "recipeId"));
        // 32 is the button height of 26 plus the margin of 6 below it, so the press area starts at
        // the buttons' upper edge. The margins beside and below them count as part of the buttons.
        if (!recipe || position.y() < e.h - 32)
            return true;
        if (position.x() < 0.5 * e.w) {
            // The loop runs over its own copy, so it does not depend on the recipe behind the
            // host's pointer staying unchanged while setValue runs. The copy is cheap because
            // QVector shares its data.
            const QVector<HmiRecipeParam> params = recipe->params;
            for (const HmiRecipeParam &param : params)
                host.setValue(param.var, param.value);
        } else {
            host.saveRecipe(recipe->id);
        }
        return true;
    }
    bool needsLiveTick() const override { return true; }
};

// Shows the user's name above one button. An empty user id decides the button's text in paint,
// while a press asks the host whether someone is logged in.
class LoginRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        fillRounded(p, r, 6, kSlate);
        p->setFont(panelFont(c, 13));
        const QString user = c.previewUserId ? *c.previewUserId : QString();
        QString name = hmiEffectiveUserName(c.users ? *c.users : QVector<HmiUser>(), user);
        // The texts are looked up under the "HmiCanvas" context; a different context name here
        // would miss their translations.
        if (name.isEmpty())
            name = QCoreApplication::translate("HmiCanvas", "Guest");
        drawText(p, r.adjusted(8, 4, -8, -r.height() / 2), kLeftCentre, QColor(0xF8, 0xFA, 0xFC), name);
        const QRectF button(r.left() + 8, r.center().y() + 2, r.width() - 16, 0.5 * r.height() - 8);
        // No pen is set, so the button is outlined in the light colour that drawText left behind
        // for the name.
        p->setBrush(QColor(0x47, 0x55, 0x69));
        p->drawRoundedRect(button, 4, 4);
        drawText(p, button, Qt::AlignCenter, Qt::white,
                 user.isEmpty() ? QCoreApplication::translate("HmiCanvas", "Log in")
                                : QCoreApplication::translate("HmiCanvas", "Log out"));
    }
    // The position is ignored: a press anywhere on the panel logs in or out, not just one on the
    // button.
    bool previewInteract(HmiPreviewHost &host, const HmiElement &, const QPointF &) const override
    {
        if (host.loggedIn())
            host.logout();
        else
            host.login();
        return true;
    }
    bool hasClickActions() const override { return true; }
};

// Draws a frame whose top edge is left open where the title stands. The frame is a single open
// path, so the title needs no background of its own to hide a line.
class GroupBoxRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        const QColor bg = c.theme->color(text(e, "background", "#00000000"), QColor(0, 0, 0, 0));
        // The default background is fully transparent, in which case nothing is filled.
        if (bg.alpha() > 0)
            fillRect(p, r, bg);
        const QColor frame = themeProp(c, "stroke", "#475569", "#475569");
        const double width = qMax(1.0, number(e, "strokeWidth", 1));
        const QString title = c.localeText(text(e, "textKey"), c.boundValue(QStringLiteral("text"), text(e, "title", "Group")));
        const QFont font = panelFont(c, 13);
        p->setFont(font);
        const double tw = QFontMetricsF(font).horizontalAdvance(title);
        // The top edge sits 8 below the panel's top, half the title's height of 16, so the title
        // is centred on the line.
        const QRectF f = r.adjusted(1, 8, -1, -1);
        const double tx = r.left() + 10;
        const double gapStart = qMax(tx - 2, f.left() + 6);
        // For a title 40 wide the gap runs from 8 to 60, measured from the panel's left edge. Both
        // ends are held clear of the rounded corners, so a long title cannot push the line past
        // the right one.
        const double gapEnd = qMin(tx + tw + 8 + 2, f.right() - 6);
        QPainterPath path;
        // Starts at the right end of the gap and goes clockwise round the four corners to the left
        // end. The path is not closed, since closing it would draw a line through the title.
        path.moveTo(gapEnd, f.top());
        path.lineTo(f.right() - 6, f.top());
        path.quadTo(f.topRight(), QPointF(f.right(), f.top() + 6));
        path.lineTo(f.right(), f.bottom() - 6);
        path.quadTo(f.bottomRight(), QPointF(f.right() - 6, f.bottom()));
        path.lineTo(f.left() + 6, f.bottom());
        path.quadTo(f.bottomLeft(), QPointF(f.left(), f.bottom() - 6));
        path.lineTo(f.left(), f.top() + 6);
        path.quadTo(f.topLeft(), QPointF(f.left() + 6, f.top()));
        path.lineTo(gapStart, f.top());
        p->setPen(QPen(frame, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
        drawText(p, QRectF(tx, r.top(), tw + 8, 16), kLeftCentre, themeProp(c, "color", "#111827", "#111827"), title);
    }
    bool canEditText() const override { return true; }
};

class TextAreaRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const double sw = number(e, "strokeWidth", 1);
        // A width of 0 needs Qt::NoPen, because QPen treats width 0 as a cosmetic line one pixel
        // wide and would still draw it.
        if (sw > 0)
            p->setPen(QPen(propColor(c, "stroke", "border", kBorder), sw, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        else
            p->setPen(Qt::NoPen);
        p->setBrush(themeProp(c, "background", "#64748B", "#64748B"));
        p->drawRoundedRect(c.rect, 4, 4);
        p->setPen(themeProp(c, "color", "#F8FAFC", "#F8FAFC"));
        p->setFont(hmiElementFont(c.theme, e, 14, c.scale));
        const QString shown = c.localeText(text(e, "textKey"), c.boundValue(QStringLiteral("text"), text(e, "text", "Text")));
        // Takes the horizontal part of the align property, replaces the vertical part with top and
        // adds word wrap, so that long text grows downwards from the upper edge.
        const int align = (hmiTextAlignFromProp(text(e, "align", "left")) & ~Qt::AlignVertical_Mask) | Qt::AlignTop
                          | Qt::TextWordWrap;
        p->drawText(c.rect.adjusted(6, 6, -6, -6), align, shown);
    }
    bool canEditText() const override { return true; }
};

struct ListEntries
{
    QStringList values;
    QStringList labels;
};

// Reads options, or items if options is empty. "1=Run" gives the value "1" and the label "Run";
// "Run" alone serves as both. An entry starting with "=" is kept whole. Both lists grow together,
// so one index fits both.
ListEntries listEntries(const HmiElement &e)
{
    QString source = text(e, "options");
    if (source.isEmpty())
        source = text(e, "items");
    ListEntries out;
    for (const QString &entry : Hmi::splitOptions(source, QLatin1Char(','))) {
        const int eq = entry.indexOf(QLatin1Char('='));
        out.values << (eq > 0 ? entry.left(eq).trimmed() : entry);
        out.labels << (eq > 0 ? entry.mid(eq + 1).trimmed() : entry);
    }
    return out;
}

// Shared by paint and press so that rows are found where they are drawn. A font size of 14 gives
// 24, and one of 10 is raised to 22.
double listRowHeight(const HmiElement &e)
{
    return qMax(number(e, "fontSize", 14) + 10, 22.0);
}

// Highlights the entry that matches the bound value; a press writes the chosen entry's value back
// to the bound variable.
class ListViewRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        const ListEntries entries = listEntries(e);
        p->setPen(QPen(kBorder, 1));
        p->setBrush(themeProp(c, "background", "#64748B", "#64748B"));
        p->drawRoundedRect(r, 4, 4);
        const QString current = c.boundValue(QStringLiteral("value"), entries.values.value(0));
        // The value is matched against the entries first and read as a row index only if that
        // fails: with a, b and c, the value "2" marks c. Other text marks the first row, and an
        // index out of range marks none.
        int selected = entries.values.indexOf(current);
        if (selected < 0) {
            bool ok = false;
            selected = current.toInt(&ok, 10);
            if (!ok)
                selected = 0;
        }
        const double rowH = listRowHeight(e);
        p->setFont(panelFont(c, 14));
        for (int i = 0; i < entries.labels.size(); ++i) {
            const QRectF row(r.left(), r.top() + 4 + i * rowH, r.width(), rowH);
            if (row.top() > r.bottom())
                break;
            if (i == selected)
                fillRect(p, row, QColor(0x1D, 0x4E, 0xD8));
            drawText(p, row.adjusted(8, 0, -8, 0), kLeftCentre, QColor(0xF1, 0xF5, 0xF9), entries.labels.at(i));
        }
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        const QString var = host.boundVar(e, QStringLiteral("value"));
        const QStringList values = listEntries(e).values;
        if (var.isEmpty() || values.isEmpty())
            return true;
        // The 4 is the margin above the first row. With rows 24 high, y = 60 gives 56 / 24 = 2.33,
        // so row 2. The test for at >= 0 keeps a press in the margin from being truncated to row
        // 0.
        const double at = (position.y() - 4) / listRowHeight(e);
        if (at >= 0 && int(at) < values.size()) {
            // The value is written before the event is run, so that actions on "select" find the
            // new choice in the variable.
            host.writeValue(var, values.at(int(at)));
            host.runEvent(QStringLiteral("select"), false);
        }
        return true;
    }
};

// Splits yyyymmdd digits: 19700101 gives year 1970, month 1 and day 1. Digits that form no real
// date, such as 19700231, give today instead, so callers get a valid date back.
QDate dateFromDigits(qint64 v)
{
    const QDate d(int(v / 10000), int((v / 100) % 100), int(v % 100));
    return d.isValid() ? d : hmiNowLocal().date();
}

// Shows the month of the bound date, or of today without a usable value. A press writes a day of
// that same month as yyyyMMdd digits, the form dateFromDigits reads.
class CalendarRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        QDate date = hmiNowLocal().date();
        const double raw = c.boundNumber(QStringLiteral("value"), 0);
        // An unbound value arrives as 0 and leaves today in place. The range is checked on the
        // double, before the cast to an integer.
        if (raw >= 19700101 && raw <= 20991231)
            date = dateFromDigits(qint64(raw));
        p->setPen(QPen(kBorder, 1));
        p->setBrush(themeProp(c, "background", "#64748B", "#64748B"));
        p->drawRoundedRect(r, 6, 6);
        p->setFont(panelFont(c, 12));
        drawText(p, QRectF(r.left(), r.top() + 4, r.width(), 18), Qt::AlignCenter, QColor(0xE2, 0xE8, 0xF0),
                 date.toString(QStringLiteral("yyyy-MM")));
        // Below the title strip of 24 come seven equal rows: one for the weekday names and six for
        // the weeks, the most a month can touch.
        const double cw = r.width() / 7, ch = (r.bottom() - (r.top() + 24)) / 7;
        const char *const days[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        for (int i = 0; i < 7; ++i)
            drawText(p, QRectF(r.left() + i * cw, r.top() + 24, cw, ch), Qt::AlignCenter, kSlate, QLatin1String(days[i]));
        const int g = QDate(date.year(), date.month(), 1).dayOfWeek();
        for (int d = 1; d <= date.daysInMonth(); ++d) {
            // s counts cells from the first Monday shown, and dayOfWeek is 1 for Monday. If the
            // month starts on a Wednesday, g is 3: day 1 has s = 2, the third column, and day 6
            // has s = 7, the first column of the next week. The largest s is 36, which still falls
            // in the sixth week.
            const int s = g + d - 2;
            const QRectF cell(r.left() + (s % 7) * cw, r.top() + 24 + (s / 7 + 1) * ch, cw, ch);
            QColor color(0xCB, 0xD5, 0xE1);
            if (d == date.day()) {
                p->setPen(Qt::NoPen);
                p->setBrush(QColor(0x1D, 0x4E, 0xD8));
                p->drawEllipse(cell.adjusted(2, 2, -2, -2));
                color = Qt::white;
            }
            drawText(p, cell, Qt::AlignCenter, color, QString::number(d));
        }
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        const QString var = host.boundVar(e, QStringLiteral("value"));
        if (var.isEmpty())
            return true;
        QDate date = hmiNowLocal().date();
        bool ok = false;
        const qint64 v = host.valueOf(var).toLongLong(&ok, 10);
        if (ok && v >= 19700101 && v <= 99991231LL)
            date = dateFromDigits(v);
        const double cw = e.w / 7.0, ch = (e.h - 24) / 7.0;
        // Presses on the title and the weekday names pick nothing. The size tests also protect the
        // divisions below from a zero cell size.
        if (position.y() < 24 + ch || cw <= 0 || ch <= 0)
            return true;
        const int col = int(position.x() / cw), row = int((position.y() - 24) / ch);
        const int g = QDate(date.year(), date.month(), 1).dayOfWeek();
        // Reverses the cell formula in paint, with row 1 as the first week because row 0 holds the
        // weekday names. For g = 3, column 2 in row 1 gives 2 + 7 - 3 - 5 = 1.
        const int d = col + 7 * row - g - 5;
        // The blank cells before day 1 and after the last day give numbers outside the month and
        // write nothing.
        if (d >= 1 && d <= date.daysInMonth())
            host.writeValue(var, QDate(date.year(), date.month(), d).toString(QStringLiteral("yyyyMMdd")));
        return true;
    }
    bool needsLiveTick() const override { return true; }
};

// ---------------------------------------------------------------- codes

QString codeText(const HmiPaintCtx &c, const char *fallback)
{
    const QString t = c.boundValue(QStringLiteral("text"), text(*c.element, "text"));
    return t.isEmpty() ? c.boundValue(QStringLiteral("value"), QLatin1String(fallback)) : t;
}

class QrCodeRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        hmiDrawCodeMatrix(c.painter, c.rect, Hmi::encodeQr(codeText(c, "HMI")),
                          themeProp(c, "color", "#111827", "#111827"), themeProp(c, "background", "#F8FAFC", "#F8FAFC"),
                          true);
    }
};

class BarcodeRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        const QString t = codeText(c, "HMI-001");
        const QColor dark = themeProp(c, "color", "#111827", "#111827");
        const bool showText = text(e, "showText", "true").compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        QRectF bars = c.rect;
        // The caption takes 16 at the bottom and the bars get the rest, but at least 8: a height
        // of 60 leaves 44 for the bars.
        if (showText)
            bars.setHeight(qMax(c.rect.height() - 16, 8.0));
        hmiDrawCodeMatrix(c.painter, bars, Hmi::encodeCode128(t), dark,
                          themeProp(c, "background", "#F8FAFC", "#F8FAFC"), false);
        if (!showText)
            return;
        c.painter->setFont(panelFont(c, 12));
        drawText(c.painter, QRectF(c.rect.left(), bars.bottom(), c.rect.width(), 16), Qt::AlignCenter, dark, t);
    }
};

} // namespace

namespace Hmi {

// With an extent of 300 and 3 cells, 150 gives 1.5 and so cell 1, while 300 gives 3 and so -1. The
// negated comparison also turns away NaN, which would pass a plain at <= -1.0 test and reach the
// cast.
int hitUniformIndex(double pos, double extent, int count)
{
    if (count <= 0 || extent <= 0)
        return -1;
    const double at = pos / (extent / count);
    if (!(at > -1.0) || at >= count) // truncation towards zero keeps (-1, 0) at 0
        return -1;
    return int(at);
}

} // namespace Hmi

void hmiRegisterPanelRenderers()
{
    // The registry is handed pointers, so the renderers are static and outlive this call. One
    // const object serves all elements of its type, which is why a renderer must not keep state of
    // a single element in itself.
    static const TableRenderer table;
    static const TrendRenderer trend;
    static const AlarmBannerRenderer alarmBanner;
    static const AlarmTableRenderer alarmTable;
    static const MenuBarRenderer menuBar;
    static const RecipeRenderer recipe;
    static const LoginRenderer login;
    static const GroupBoxRenderer groupBox;
    static const TextAreaRenderer textArea;
    static const ListViewRenderer listView;
    static const CalendarRenderer calendar;
    static const QrCodeRenderer qrCode;
    static const BarcodeRenderer barcode;
    static const ChartRenderer chart;
    static const AuditLogRenderer auditLog;
    // A new panel needs both a static object above and an entry here. The name, prefixed with
    // "builtin:" below, is the key under which it is registered.
    const std::pair<const char *, const HmiRenderer *> entries[] = {
        {"table", &table},         {"trend", &trend},       {"alarmbanner", &alarmBanner},
        {"alarmtable", &alarmTable}, {"menubar", &menuBar}, {"recipe", &recipe},
        {"login", &login},         {"groupbox", &groupBox}, {"textarea", &textArea},
        {"listview", &listView},   {"calendar", &calendar}, {"qrcode", &qrCode},
        {"barcode", &barcode},     {"chart", &chart},       {"auditlog", &auditLog}};
    for (const auto &entry : entries)
        HmiRendererRegistry::add(QStringLiteral("builtin:") + QLatin1String(entry.first), entry.second);
}
