/*
 * Plots live samples for a fixed set of curves on a QCustomPlot widget, with automatic ranges, two
 * measuring cursors and small overlay panels. appendSample stores accepted samples in a bounded
 * history per curve and forwards them to that curve's graph, if it has one; showCurves rebuilds
 * the graphs from the histories and records their order in m_shown. Panning and wheel zoom raise
 * m_interacting, which suspends the automatic ranges until the gesture ends. loadUiState can
 * restore curve visibility only once showCurves has created the graphs and legend rows.
 */
#include "MultiCurvesPlot.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Largest magnitude accepted by appendSample; a sample beyond it on either side is dropped before
// it reaches the history, so one wild reading cannot flatten the automatic Y range.
constexpr double kValueLimit = 1e10;
// Indexed by cursor number and shared by the cursor lines, their labels and the check boxes, so
// that a box can be matched to its line by colour.
const QColor kCursorColors[2] = {QColor(255, 60, 60), QColor(60, 100, 255)};
const QColor kCustomSwatch(156, 160, 165);
// Only the panel itself: a rule for all its children would also strip the
// check box indicators, and unchecked boxes would vanish.
const char kPanelStyle[] = "QWidget#%1 { background: transparent; border: none; } QCheckBox, QRadioButton "
                           "{ font-size: 11px; }";

// The pixmap has the same 34 x 11 size as the icon size set on the legend's colour boxes, so it is
// shown unscaled.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(34, 11);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The object name does two jobs: it fills the %1 in kPanelStyle, so the transparent background
// applies to this widget alone, and it identifies the panel. The parent owns the result.
QWidget *makePanel(QWidget *parent, const char *name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAutoFillBackground(false);
    panel->setStyleSheet(QString::fromLatin1(kPanelStyle).arg(QLatin1String(name)));
    return panel;
}

// Very light curve colours would be unreadable as text on a light plot, so they are darkened for
// the label only; the curve keeps its own colour. White has lightness 255, passes the 243 limit
// and becomes a mid grey of about 159 per channel. An invalid colour gives a dark grey.
QString labelColorName(const QColor &colour)
{
    if (!colour.isValid())
        return QColor(34, 34, 34).name();
    return (colour.lightness() >= 243 ? colour.darker(160) : colour).name();
}

} // namespace

// ---- colour box

void LegendColorComboBox::showPopup()
{
    // The last entry is the custom colour. While the list is open it reads as an ellipsis instead
    // of a swatch, so its icon is parked in m_customIcon for hidePopup to put back. This happens
    // before the base call so that the list opens with the changed entry.
    if (count() > 0) {
        const int custom = count() - 1;
        m_customIcon = itemIcon(custom);
        setItemIcon(custom, QIcon());
        setItemText(custom, QCoreApplication::translate("MultiCurvesPlot", "\u2026"));
    }
    QComboBox::showPopup();
    // The closed box is narrow and the popup would follow its width; this keeps room for a full
    // swatch plus some padding. hidePopup lifts the limit again.
    if (view()) {
        view()->setMinimumWidth(iconSize().width() + 14);
        view()->updateGeometry();
    }
}

void LegendColorComboBox::hidePopup()
{
    if (count() > 0) {
        const int custom = count() - 1;
        setItemIcon(custom, m_customIcon);
        m_customIcon = QIcon();
        // The closed box shows the current entry's text beside its icon, so the ellipsis is
        // removed when the custom entry is the selected one. For another selection it stays in the
        // list, out of sight.
        if (currentIndex() == custom)
            setItemText(custom, QString());
    }
    if (view())
        view()->setMinimumWidth(0);
    QComboBox::hidePopup();
}

// ---- plot

QColor MultiCurvesPlot::paletteColor(int index)
{
    // Must keep exactly 15 entries: the wrap below and the loop that fills the legend's colour
    // boxes both count on that number.
    static const QColor palette[15] = {
        {231, 76, 60},  {52, 152, 219}, {46, 204, 113}, {155, 89, 182}, {241, 196, 15},
        {230, 126, 34}, {26, 188, 156}, {149, 165, 166}, {192, 57, 43}, {41, 128, 185},
        {39, 174, 96},  {142, 68, 173}, {211, 84, 0},   {52, 73, 94},   {127, 140, 141}};
    // The remainder of a negative number is negative or zero in C++, hence the second step: -1
    // gives -1, then 14, then 14, the last colour. Index 16 gives 1.
    return palette[((index % 15) + 15) % 15];
}

MultiCurvesPlot::MultiCurvesPlot(QWidget *parent) : QCustomPlot(parent)
{
    // Registering the type lets sendTracer_Data be used over queued connections as well as direct
    // ones.
    qRegisterMetaType<Tracer_Data>("Tracer_Data");
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setAntialiasedElements(QCP::aeAll);
    setNotAntialiasedElements(QCP::aeNone);
    setNoAntialiasingOnDrag(false);
    setPlottingHints(QCP::phNone);
    // The built-in legend is switched off because the curves are listed in the widget's own legend
    // panel, built by rebuildCurveLegendPanel.
    setAutoAddPlottableToLegend(false);
    legend->setVisible(false);

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss"));
    xAxis->setTicker(ticker);
    xAxis->setTickLabels(true);
    // The date and time ticker reads keys as seconds since the epoch, so milliseconds are divided
    // by 1000. Sample keys must use the same unit unless setNumericTimeAxis has replaced the
    // ticker.
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    xAxis->setRange(now, now + 100);
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);

    // Fills one colour and one name for each possible curve, so later code can index both lists
    // with any number below kCurveCount.
    for (int i = 0; i < kCurveCount; ++i) {
        m_colors << paletteColor(i);
        m_names << QStringLiteral("curve %1").arg(i);
    }
    // Must come before the range connections and buildPanels: the slots connected below move the
    // cursor items and arrows without checking whether they exist.
    buildCursorItems();
    connect(xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &MultiCurvesPlot::onXAxisRangeChangedForYAxisAuto);
    // Makes the right axis mirror the left one. setRightAxisEnabled breaks and restores this same
    // link, so the signal and slot given there have to match these.
    connect(yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), yAxis2,
            QOverload<const QCPRange &>::of(&QCPAxis::setRange));
    connect(xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &MultiCurvesPlot::refreshCursorDeltaTextAfterAxisRange);
    connect(yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &MultiCurvesPlot::refreshCursorDeltaTextAfterAxisRange);
    // Tick labels can change the margins during a replot and so move the axis rect; the panels are
    // positioned from that rect and are placed again after each replot.
    connect(this, &QCustomPlot::afterReplot, this, &MultiCurvesPlot::onAfterReplotRaiseOverlays);
    buildPanels();

    m_showAllAction = new QAction(tr("Show All"), this);
    m_clearAction = new QAction(tr("Clear Histroy"), this);
    connect(m_showAllAction, &QAction::triggered, this, &MultiCurvesPlot::showAllGraph);
    connect(m_clearAction, &QAction::triggered, this, &MultiCurvesPlot::clearAllData);
    addAction(m_showAllAction);
    addAction(m_clearAction);
    // With this policy Qt builds the context menu from the actions added just above.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

MultiCurvesPlot::~MultiCurvesPlot() = default;

// The plot is drawn into its buffers during this call; only the widget's repaint is left to the
// hint. As the constructor sets phNone, that repaint is queued, and several calls in a row can
// share it.
void MultiCurvesPlot::replotSoon()
{
    replot(QCustomPlot::rpRefreshHint);
}

// A curve's right axis flag counts only while the right axis is enabled. With it disabled each
// curve belongs to the left axis, but the flags are kept for the next time.
bool MultiCurvesPlot::onRightAxis(int idx) const
{
    return m_rightAxisEnabled && m_rightAxis.value(idx, false);
}

// ---- samples

void MultiCurvesPlot::appendSample(int curveIdx, double key, double value, bool replotNow)
{
    if (curveIdx < 0 || curveIdx >= kCurveCount) {
        qDebug() << QStringLiteral("warning:下位机企图绘制编号为%1的曲线！").arg(curveIdx);
        return;
    }
    if (value > kValueLimit || value < -kValueLimit)
        return;
    // The first sample moves the time window to start at its key, keeping the width but at least
    // 10. With a window 100 wide, key 5000 gives 5000 to 5100. clearHistory and setNumericTimeAxis
    // set the flag again so that the next sample does the same.
    if (m_firstSample) {
        if (m_autoX)
            xAxis->setRange(key, key + qMax(xAxis->range().size(), 10.0));
        m_firstSample = false;
    }
    QVector<Sample> &history = m_histories[size_t(curveIdx)];
    // Removing the oldest sample before appending keeps the history at no more than kHistoryLimit
    // entries.
    if (history.size() >= kHistoryLimit)
        history.removeFirst();
    // Claims the whole buffer with the first sample, so the vector does not have to grow and copy
    // itself while data streams in.
    if (history.isEmpty())
        history.reserve(kHistoryLimit);
    history.append({key, value});
    // A curve without an entry here is not shown; its sample lives only in the history until
    // showCurves builds a graph for it.
    if (QCPGraph *graph = m_graphs.value(curveIdx, nullptr)) {
        graph->addData(key, value);
        graph->data()->removeBefore(0);
    }
    // While the user pans, the view must not jump under the mouse. The sample is stored all the
    // same, and mouseReleaseEvent lets the ranges catch up.
    if (!m_interacting) {
        if (m_autoX) {
            // The window grows to the right in steps of 10 past the new key and keeps its lower
            // end, so it does not have to be changed for each sample.
            if (key > xAxis->range().upper)
                xAxis->setRange(xAxis->range().lower, key + 10);
            else if (key < xAxis->range().lower)
                autoScrollX();
        }
        // Needed even when the X range has changed above: a sample inside the current window emits
        // no range change, yet its value can lie outside the Y range.
        if (m_autoY)
            autoScaleY();
    }
    updateLegendValue(curveIdx);
    if (replotNow)
        replotSoon();
}

// Replaces the set of plotted curves. Every graph is created anew from its history, so colours,
// names and axis choices made in the meantime take effect here, and curves that were hidden in the
// legend become visible again.
void MultiCurvesPlot::showCurves(QList<quint16> _idxList)
{
    clearGraphs();
    // clearGraphs has deleted the graphs, so the pointers in this map are dangling and have to go
    // at once.
    m_graphs.clear();
    QList<quint16> shown;
    for (quint16 idx : _idxList) {
        // Unknown curve numbers are skipped, not reported. They must stay out of the loop below
        // because they would index past the histories, colours and names.
        if (idx >= kCurveCount)
            continue;
        QCPAxis *valueAxis = onRightAxis(idx) ? yAxis2 : yAxis;
        QCPGraph *graph = addGraph(xAxis, valueAxis);
        QVector<double> keys;
        QVector<double> values;
        for (const Sample &sample : m_histories[idx]) {
            keys << sample.key;
            values << sample.value;
        }
        // The true argument says that the keys are already in ascending order, which spares a sort
        // and relies on the order in which samples were appended.
        graph->setData(keys, values, true);
        graph->setPen(QPen(m_colors[idx]));
        graph->setLineStyle(QCPGraph::lsStepLeft);
        graph->setName(m_names[idx]);
        m_graphs.insert(idx, graph);
        // Appended in step with addGraph, so position i in m_shown is the curve number of
        // graph(i). emitReadout and rebuildCurveLegendPanel depend on this pairing.
        shown << idx;
    }
    m_shown = shown;
    replotSoon();
    // Has to follow the assignment of m_shown, which tells it the curve number for each legend
    // row.
    rebuildCurveLegendPanel();
    if (m_autoY && autoScaleY())
        replotSoon();
    // Runs for the first set of curves only. By then the ranges have been fitted to data, so
    // enabled cursors land in view; later calls leave them where the user has put them.
    if (!m_cursorsPlaced) {
        m_cursorsPlaced = true;
        if (m_cursors[0].on)
            placeCursor(0, 0.48);
        if (m_cursors[1].on)
            placeCursor(1, 0.52);
        replotSoon();
    }
}

void MultiCurvesPlot::setCurveName(int idx, QString newName)
{
    if (idx < 0 || idx >= kCurveCount) {
        qDebug() << "warning: MultiCurvesPlot::setCurveName -> invalid idx!";
        return;
    }
    m_names[idx] = newName;
    if (QCPGraph *graph = m_graphs.value(idx, nullptr))
        graph->setName(newName);
    updateLegendValue(idx);
}

void MultiCurvesPlot::setCurveColor(int idx, const QColor &colour)
{
    if (idx < 0 || idx >= kCurveCount)
        return;
    m_colors[idx] = colour;
    if (QCPGraph *graph = m_graphs.value(idx, nullptr)) {
        graph->setPen(QPen(colour));
        replotSoon();
    }
    refreshLegendRow(idx);
}

// Only records the choice. The value axis of a graph is picked when showCurves creates it, so
// showCurves has to run again before the curve moves.
void MultiCurvesPlot::setCurveOnRightAxis(int idx, bool right)
{
    if (idx >= 0)
        m_rightAxis.insert(idx, right);
}

// Returns false when the user declines, with nothing changed. On success both copies of the data
// are emptied, the graphs and the histories; clearing just one would bring old points back at the
// next showCurves or leave them on screen.
bool MultiCurvesPlot::clearHistory(bool confirm)
{
    if (confirm
        && ModernMessageBox::information(this, tr("Please confirm again"), tr("Are you sure you want to clear all data?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    for (int i = 0; i < graphCount(); ++i)
        graph(i)->data()->clear();
    for (auto &history : m_histories)
        history.clear();
    m_firstSample = true;
    // With the histories empty, legendText now yields a dash in place of the last value.
    for (quint16 idx : qAsConst(m_shown))
        updateLegendValue(idx);
    replotSoon();
    return true;
}

void MultiCurvesPlot::clearAllData()
{
    clearHistory(true);
}

// Fits the axes to the full history of the visible curves, not just the part inside the current
// window. It works regardless of the automatic range settings.
void MultiCurvesPlot::showAllGraph()
{
    // Starting from opposite infinities makes the first sample win both comparisons, and a bound
    // that is still infinite afterwards means that no sample was found for it.
    const double inf = std::numeric_limits<double>::infinity();
    double minKey = inf, maxKey = -inf;
    double leftMin = inf, leftMax = -inf, rightMin = inf, rightMax = -inf;
    for (quint16 idx : qAsConst(m_shown)) {
        QCPGraph *graph = m_graphs.value(idx, nullptr);
        if (!graph || !graph->visible())
            continue;
        const bool right = onRightAxis(idx);
        for (const Sample &sample : m_histories[idx]) {
            // The limit test in appendSample lets NaN through, since NaN compares false both ways,
            // and it does not look at the key. One such value would spoil the minimum and maximum.
            if (!std::isfinite(sample.key) || !std::isfinite(sample.value))
                continue;
            minKey = qMin(minKey, sample.key);
            maxKey = qMax(maxKey, sample.key);
            double &lo = right ? rightMin : leftMin;
            double &hi = right ? rightMax : leftMax;
            lo = qMin(lo, sample.value);
            hi = qMax(hi, sample.value);
        }
    }
    if (!std::isfinite(minKey))
        return;
    // Leaves 2 percent free on each side: keys 100 to 200 give a range of 98 to 202. The tiny
    // floor keeps the range from collapsing to zero width when there is a single key.
    const double pad = 0.02 * qMax(maxKey - minKey, 1e-9);
    xAxis->setRange(minKey - pad, maxKey + pad);
    const bool haveLeft = std::isfinite(leftMin);
    if (haveLeft)
        fitAxis(yAxis, leftMin, leftMax);
    // With the right axis disabled, onRightAxis has sent all curves to the left bounds. The range
    // is then copied by hand, because fitAxis emits no change when the left range already fits.
    if (m_rightAxisEnabled) {
        if (std::isfinite(rightMin))
            fitAxis(yAxis2, rightMin, rightMax);
    } else if (haveLeft) {
        yAxis2->setRange(yAxis->range());
    }
    replotSoon();
}

// ---- axes

bool MultiCurvesPlot::fitAxis(QCPAxis *axis, double min, double max)
{
    if (!axis || !std::isfinite(min) || !std::isfinite(max))
        return false;
    // Flat data has no extent to scale, so it is widened by one unit each way: a constant 5 is
    // treated as 4 to 6.
    if (std::fabs(max - min) < 1e-12) {
        min -= 1;
        max += 1;
    }
    const QRect rect = axisRect()->rect();
    const double height = rect.height();
    double lower, upper;
    // With 60 pixels or less there is no room for two 30 pixel margins, and the formula below
    // would divide by zero or turn negative. A margin in value units is used instead.
    if (!rect.isValid() || height <= 60) {
        const double margin = qMax(0.1 * (max - min), 1.0);
        lower = min - margin;
        upper = max + margin;
    } else {
        // Scales the data span up to the whole height. For data from 0 to 8 on 300 pixels: size is
        // 8 / (1 - 0.2) = 10, lower is 0 - 0.1 * 10 = -1 and upper is 9, so one unit, or 30
        // pixels, is free at each end.
        const double size = (max - min) / (1 - 60 / height);
        lower = min - (30 / height) * size;
        upper = lower + size;
    }
    // Differences this small come from rounding. Ignoring them stops repeated fits of unchanged
    // data from causing more range signals and replots.
    const double tolerance = qMax(1e-6 * axis->range().size(), 1e-6);
    if (std::fabs(lower - axis->range().lower) <= tolerance && std::fabs(upper - axis->range().upper) <= tolerance)
        return false;
    axis->setRange(lower, upper);
    return true;
}

// Finds the value span of the visible curves within the current X window, both ends included. A
// null axis accepts curves of either value axis. min and max are written only when a sample is
// found, so they may be used only if this returns true.
bool MultiCurvesPlot::visibleValueRange(QCPAxis *axis, double *min, double *max) const
{
    bool any = false;
    const QCPRange keys = xAxis->range();
    for (quint16 idx : m_shown) {
        QCPGraph *graph = m_graphs.value(idx, nullptr);
        if (!graph || !graph->visible() || (axis && graph->valueAxis() != axis))
            continue;
        for (const Sample &sample : m_histories[idx]) {
            if (sample.key < keys.lower || sample.key > keys.upper)
                continue;
            *min = any ? qMin(*min, sample.value) : sample.value;
            *max = any ? qMax(*max, sample.value) : sample.value;
            any = true;
        }
    }
    return any;
}

bool MultiCurvesPlot::autoScaleY()
{
    if (!m_autoY || m_interacting)
        return false;
    double min = 0, max = 0;
    // In mirrored mode only the left axis is fitted; its range signal carries the result to the
    // right axis.
    if (!m_rightAxisEnabled)
        return visibleValueRange(nullptr, &min, &max) && fitAxis(yAxis, min, max);
    bool changed = false;
    if (visibleValueRange(yAxis, &min, &max))
        changed = fitAxis(yAxis, min, max);
    // The call stands before "|| changed" on purpose. The other way round, a change on the left
    // axis would short-circuit and the right axis would not be fitted.
    if (visibleValueRange(yAxis2, &min, &max))
        changed = fitAxis(yAxis2, min, max) || changed;
    return changed;
}

// Brings the newest sample of the visible curves back into the window and does nothing if it is
// already inside. The last history entry is taken as the newest, again relying on ascending keys.
void MultiCurvesPlot::autoScrollX()
{
    if (!m_autoX || m_interacting)
        return;
    bool any = false;
    double newest = 0;
    for (quint16 idx : qAsConst(m_shown)) {
        QCPGraph *graph = m_graphs.value(idx, nullptr);
        if (!graph || !graph->visible() || m_histories[idx].isEmpty())
            continue;
        newest = any ? qMax(newest, m_histories[idx].last().key) : m_histories[idx].last().key;
        any = true;
    }
    if (!any)
        return;
    // Past the right end, the window only grows. Before the left end, it moves as a whole and
    // keeps its width: with a window of 100 to 160 and newest key 50 it becomes 40 to 100. An
    // empty window is given 10 on either side.
    const QCPRange range = xAxis->range();
    if (newest > range.upper)
        xAxis->setRange(range.lower, newest + 10);
    else if (newest < range.lower)
        xAxis->setRange(newest - 10, range.size() > 0 ? newest - 10 + range.size() : newest + 10);
}

// Switching off leaves the window as it stands; switching on catches up with the data straight
// away.
void MultiCurvesPlot::onXAxisAutoToggled(bool checked)
{
    m_autoX = checked;
    if (checked) {
        autoScrollX();
        if (m_autoY)
            autoScaleY();
        replotSoon();
    }
}

void MultiCurvesPlot::onYAxisAutoToggled(bool checked)
{
    m_autoY = checked;
    if (!checked)
        return;
    double min = 0, max = 0;
    // Keeps the user's current range if all visible data already fits in it. With an axis of 0 to
    // 10 and data from 2 to 8 nothing moves; data up to 12 leads to a new fit.
    if (!m_rightAxisEnabled && visibleValueRange(nullptr, &min, &max) && yAxis->range().contains(min)
        && yAxis->range().contains(max))
        return;
    autoScaleY();
    replotSoon();
}

// A different X window holds different samples, so the Y fit has to be repeated. This changes only
// the Y axes and therefore does not trigger itself.
void MultiCurvesPlot::onXAxisRangeChangedForYAxisAuto()
{
    if (!m_interacting && m_autoY && autoScaleY())
        replotSoon();
}

// Not symmetrical: switching on enables both axes, while switching off stops X only and leaves Y
// as it was.
void MultiCurvesPlot::setAutoRange(bool on)
{
    m_autoX = on;
    if (on)
        m_autoY = true;
    // Brings the check boxes into line with the flags. Their signals are blocked because the
    // toggled handlers would fit and replot on their own, which is done once below.
    for (QCheckBox *box : {m_autoXBox, on ? m_autoYBox : nullptr}) {
        if (!box)
            continue;
        const bool blocked = box->blockSignals(true);
        box->setChecked(box == m_autoXBox ? m_autoX : true);
        box->blockSignals(blocked);
    }
    if (on) {
        autoScrollX();
        autoScaleY();
        replotSoon();
    }
}

void MultiCurvesPlot::setRightAxisEnabled(bool on)
{
    // Besides saving work, this keeps the link between the axes single: Qt would add a second
    // connection if the mirror were switched on twice.
    if (on == m_rightAxisEnabled)
        return;
    m_rightAxisEnabled = on;
    // With its own curves the right axis needs its own range, so the mirror is cut. Existing
    // graphs keep their value axis until showCurves rebuilds them.
    if (on) {
        disconnect(yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), yAxis2,
                   QOverload<const QCPRange &>::of(&QCPAxis::setRange));
    } else {
        connect(yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), yAxis2,
                QOverload<const QCPRange &>::of(&QCPAxis::setRange));
        // The connection acts only on future changes, so the current range has to be copied once.
        // Dragging also returns to the left axis, as the right one no longer has an independent
        // range.
        yAxis2->setRange(yAxis->range());
        m_zoomDragRight = false;
    }
    yAxis2->setVisible(true);
    applyDragZoomAxes();
    updatePrimaryAxisBoxes();
}

// Switches the X axis from clock time to plain numbers. As m_firstSample is set again, the next
// sample moves the 0 to 10 window: key 3 gives 3 to 13 while automatic X is on.
void MultiCurvesPlot::setNumericTimeAxis(const QString &label)
{
    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    xAxis->setLabel(label);
    xAxis->setRange(0, 10);
    m_firstSample = true;
}

// Only one vertical axis at a time reacts to drag and zoom. The right one is used only if it is
// enabled and chosen as primary. To be called after either of those settings changes.
void MultiCurvesPlot::applyDragZoomAxes()
{
    QCPAxis *vertical = m_rightAxisEnabled && m_zoomDragRight ? yAxis2 : yAxis;
    axisRect()->setRangeDragAxes(xAxis, vertical);
    axisRect()->setRangeZoomAxes(xAxis, vertical);
}

// ---- cursors

void MultiCurvesPlot::buildCursorItems()
{
    // The overlay layer is drawn above the graphs, and clipping to the axis rect keeps lines and
    // labels off the tick labels.
    const auto clip = [this](QCPAbstractItem *item) {
        item->setLayer(QStringLiteral("overlay"));
        item->setClipToAxisRect(true);
        item->setClipAxisRect(axisRect());
        item->setVisible(false);
    };
    for (int c = 0; c < 2; ++c) {
        Cursor &cursor = m_cursors[c];
        QPen pen(kCursorColors[c], 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        for (QCPItemStraightLine **line : {&cursor.vertical, &cursor.horizontal}) {
            *line = new QCPItemStraightLine(this);
            (*line)->setPen(pen);
            clip(*line);
        }
        for (QCPItemText **label : {&cursor.valueLabel, &cursor.timeLabel}) {
            *label = new QCPItemText(this);
            (*label)->setColor(kCursorColors[c]);
            (*label)->setPadding(QMargins(4, 2, 4, 2));
            (*label)->setBrush(QColor(255, 255, 255, 210));
            (*label)->setPen(Qt::NoPen);
            clip(*label);
        }
        cursor.valueLabel->setPositionAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cursor.valueLabel->setTextAlignment(Qt::AlignRight);
        cursor.timeLabel->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    QFont deltaFont = font();
    // A font whose size was set in pixels reports a point size of -1, and the lower limit of 8
    // covers this case too.
    deltaFont.setPointSize(qMax(deltaFont.pointSize() - 1, 8));
    deltaFont.setBold(true);
    for (QCPItemLine **arrow : {&m_valueArrow, &m_timeArrow}) {
        *arrow = new QCPItemLine(this);
        (*arrow)->setPen(QPen(QColor(70, 70, 70), 1, Qt::SolidLine));
        (*arrow)->setHead(QCPLineEnding(QCPLineEnding::esLineArrow, 7, 9));
        (*arrow)->setTail(QCPLineEnding(QCPLineEnding::esLineArrow, 7, 9));
        clip(*arrow);
    }
    for (QCPItemText **text : {&m_valueArrowText, &m_timeArrowText}) {
        *text = new QCPItemText(this);
        (*text)->setColor(QColor(50, 50, 50));
        (*text)->setFont(deltaFont);
        (*text)->setPadding(QMargins(4, 2, 4, 2));
        (*text)->setBrush(QColor(255, 255, 255, 210));
        (*text)->setPen(Qt::NoPen);
        (*text)->setPositionAlignment(Qt::AlignCenter);
        clip(*text);
    }
    m_valueArrowText->setRotation(-90);
    // The tracer is never drawn. emitReadout uses it to look up samples, and without interpolation
    // it settles on a real sample instead of a computed point between two.
    m_tracer = new QCPItemTracer(this);
    m_tracer->setVisible(false);
    m_tracer->setInterpolating(false);
}

// A straight line item runs endlessly through its two points, so the values 0 and 1 serve only to
// make them differ and set a vertical direction. setCursorY does the same for the horizontal line.
void MultiCurvesPlot::setCursorX(int cursor, double key)
{
    Cursor &c = m_cursors[cursor];
    c.key = key;
    c.vertical->point1->setCoords(key, 0);
    c.vertical->point2->setCoords(key, 1);
    updateCursorLabels(cursor);
}

void MultiCurvesPlot::setCursorY(int cursor, double value)
{
    Cursor &c = m_cursors[cursor];
    c.value = value;
    c.horizontal->point1->setCoords(0, value);
    c.horizontal->point2->setCoords(1, value);
    updateCursorLabels(cursor);
}

// Places the cursor at a fraction of the current ranges: on an X range of 0 to 100, 0.48 means key
// 48. The value refers to the left axis, like all cursor values here.
void MultiCurvesPlot::placeCursor(int cursor, double fraction)
{
    setCursorX(cursor, xAxis->range().lower + fraction * xAxis->range().size());
    setCursorY(cursor, yAxis->range().lower + fraction * yAxis->range().size());
}

double MultiCurvesPlot::cursorKey(int cursor) const
{
    return m_cursors[cursor].key;
}

double MultiCurvesPlot::cursorValue(int cursor) const
{
    return m_cursors[cursor].value;
}

void MultiCurvesPlot::setCursorEnabled(int cursor, bool on)
{
    if (cursor < 0 || cursor > 1)
        return;
    // The flag must be set before placeCursor, which ends in updateCursorLabels and shows the
    // labels only for a cursor that is on.
    m_cursors[cursor].on = on;
    // Switching on always puts the cursor near the middle of the present view, since its former
    // position may have scrolled out of sight. The two fractions differ so that the cursors do not
    // cover each other.
    if (on)
        placeCursor(cursor, cursor == 0 ? 0.48 : 0.52);
    else
        m_arrowReset[0] = m_arrowReset[1] = true;
    m_cursors[cursor].vertical->setVisible(on);
    m_cursors[cursor].horizontal->setVisible(on);
    updateDeltaArrows();
    updateCursorLabels(cursor);
    replotSoon();
}

void MultiCurvesPlot::updateCursorLabels(int cursor)
{
    Cursor &c = m_cursors[cursor];
    c.valueLabel->setVisible(c.on);
    c.timeLabel->setVisible(c.on);
    if (!c.on)
        return;
    // Labels are held in pixels so that they keep 6 pixels from the edge at any zoom. They do not
    // follow the axes by themselves, which is why range changes call this method again.
    const double rightPixel = xAxis->coordToPixel(xAxis->range().upper) - 6;
    c.valueLabel->position->setType(QCPItemPosition::ptAbsolute);
    c.valueLabel->position->setCoords(rightPixel, yAxis->coordToPixel(c.value));
    c.valueLabel->setText(QString::number(c.value, 'f', 2));
    c.timeLabel->position->setType(QCPItemPosition::ptAbsolute);
    c.timeLabel->position->setCoords(xAxis->coordToPixel(c.key), yAxis->coordToPixel(yAxis->range().lower) - 6);
    // Rounding a NaN or infinite key to an integer has no defined result, so those show a dash.
    // Other keys are taken as seconds since the epoch and rounded to the nearest second.
    c.timeLabel->setText(std::isfinite(c.key)
                             ? QDateTime::fromSecsSinceEpoch(qint64(std::llround(c.key))).toString(QStringLiteral("hh:mm:ss"))
                             : QStringLiteral("-"));
}

void MultiCurvesPlot::setDeltaShown(bool on)
{
    m_deltaShown = on;
    updateDeltaArrows();
    replotSoon();
}

// Connected to both X and left Y range changes, because pixel positions worked out for the old
// range would leave the texts behind.
void MultiCurvesPlot::refreshCursorDeltaTextAfterAxisRange()
{
    updateDeltaArrows();
    updateCursorLabels(0);
    updateCursorLabels(1);
}

// Recomputes both arrows from the cursors. The value arrow stands upright at key m_valueArrowKey
// and spans the two cursor values; the time arrow lies at height m_timeArrowValue and spans the
// two keys. Nothing is shown unless both cursors are on.
void MultiCurvesPlot::updateDeltaArrows()
{
    const bool both = m_deltaShown && m_cursors[0].on && m_cursors[1].on;
    const QCPRange keys = xAxis->range();
    const QCPRange values = yAxis->range();
    // Keeps an arrow half a percent inside the range, so it stays within reach after zooming: on a
    // range of 0 to 100 it is held between 0.5 and 99.5. An empty range would make the bounds
    // cross, so the value is passed through.
    const auto clamp = [](double v, const QCPRange &range) {
        if (range.size() <= 0)
            return v;
        const double margin = 0.005 * range.size();
        return qBound(range.lower + margin, v, range.upper - margin);
    };
    const bool valueArrow = both && m_cursors[0].horizontal->visible() && m_cursors[1].horizontal->visible();
    if (valueArrow) {
        // A fresh arrow starts 2 percent of the range beyond the second cursor. After that the
        // position belongs to the user, who can drag it, and is only clamped.
        if (m_arrowReset[0]) {
            m_valueArrowKey = m_cursors[1].key + 0.02 * keys.size();
            m_arrowReset[0] = false;
        }
        m_valueArrowKey = clamp(m_valueArrowKey, keys);
        const double low = qMin(m_cursors[0].value, m_cursors[1].value);
        const double high = qMax(m_cursors[0].value, m_cursors[1].value);
        m_valueArrow->start->setCoords(m_valueArrowKey, low);
        m_valueArrow->end->setCoords(m_valueArrowKey, high);
        m_valueArrowText->position->setType(QCPItemPosition::ptAbsolute);
        m_valueArrowText->position->setCoords(xAxis->coordToPixel(m_valueArrowKey) + 10,
                                              yAxis->coordToPixel((low + high) / 2));
        // Rounded to two decimals: 5.0 and 6.236 differ by 1.236, shown as 1.24. The sign is
        // dropped because the cursors may stand in either order.
        m_valueArrowText->setText(QString::number(std::round(std::fabs(m_cursors[0].value - m_cursors[1].value) * 100) / 100, 'f', 2));
    }
    m_valueArrow->setVisible(valueArrow);
    m_valueArrowText->setVisible(valueArrow);
    const bool timeArrow = both && m_cursors[0].vertical->visible() && m_cursors[1].vertical->visible();
    if (timeArrow) {
        if (m_arrowReset[1]) {
            m_timeArrowValue = m_cursors[1].value + 0.02 * values.size();
            m_arrowReset[1] = false;
        }
        m_timeArrowValue = clamp(m_timeArrowValue, values);
        const double first = qMin(m_cursors[0].key, m_cursors[1].key);
        const double last = qMax(m_cursors[0].key, m_cursors[1].key);
        m_timeArrow->start->setCoords(first, m_timeArrowValue);
        m_timeArrow->end->setCoords(last, m_timeArrowValue);
        m_timeArrowText->position->setType(QCPItemPosition::ptAbsolute);
        m_timeArrowText->position->setCoords(xAxis->coordToPixel((first + last) / 2),
                                             yAxis->coordToPixel(m_timeArrowValue) - 10);
        m_timeArrowText->setText(
            QStringLiteral("%1s").arg(std::round(std::fabs(m_cursors[0].key - m_cursors[1].key) * 100) / 100, 0, 'f', 2));
    }
    m_timeArrow->setVisible(timeArrow);
    m_timeArrowText->setVisible(timeArrow);
}

QString MultiCurvesPlot::timeDeltaText() const
{
    return m_timeArrowText->text();
}

QString MultiCurvesPlot::valueDeltaText() const
{
    return m_valueArrowText->text();
}

bool MultiCurvesPlot::timeDeltaVisible() const
{
    return m_timeArrow->visible();
}

// Sends one message for each visible curve with data, giving the sample nearest to the cursor's
// key. A dragged horizontal line therefore still reports values at the key of its vertical line.
void MultiCurvesPlot::emitReadout(int cursor)
{
    for (int g = 0; g < graphCount(); ++g) {
        QCPGraph *plotted = graph(g);
        if (!plotted->visible() || plotted->data()->isEmpty())
            continue;
        m_tracer->setGraph(plotted);
        m_tracer->setGraphKey(m_cursors[cursor].key);
        m_tracer->updatePosition();
        Tracer_Data data;
        // Translates the graph's position into its curve number, using the common order of m_shown
        // and the graphs.
        data.curveIdx = m_shown.value(g);
        data.key = m_tracer->position->key();
        data.value = m_tracer->position->value();
        data.cursorIdx = cursor;
        emit sendTracer_Data(data);
    }
    // Lets go of the graph, which showCurves may delete later; otherwise the tracer would be left
    // with a stale pointer.
    m_tracer->setGraph(nullptr);
}

// Decides what a left press grabs: first a delta arrow, then a cursor line, and failing both the
// plot itself. Only the last case reaches QCustomPlot, so dragging a cursor does not pan the axes.
void MultiCurvesPlot::mousePressEvent(QMouseEvent *event)
{
    const QRect rect = axisRect()->rect();
    m_dragMode = DragNone;
    if (event->button() == Qt::LeftButton && rect.contains(event->pos())) {
        const QPointF at = event->pos();
        if (m_deltaShown && m_cursors[0].on && m_cursors[1].on) {
            const double x1 = xAxis->coordToPixel(m_cursors[0].key), x2 = xAxis->coordToPixel(m_cursors[1].key);
            const double y1 = yAxis->coordToPixel(m_cursors[0].value), y2 = yAxis->coordToPixel(m_cursors[1].value);
            // An arrow can be grabbed within 10 pixels across its line and up to 12 pixels past
            // its ends. It goes before the cursors because its ends lie on their lines.
            if (m_timeArrow->visible() && std::fabs(at.y() - yAxis->coordToPixel(m_timeArrowValue)) <= 10
                && at.x() >= qMin(x1, x2) - 12 && at.x() <= qMax(x1, x2) + 12)
                m_dragMode = DragTimeArrow;
            else if (m_valueArrow->visible() && std::fabs(at.x() - xAxis->coordToPixel(m_valueArrowKey)) <= 10
                     && at.y() >= qMin(y1, y2) - 12 && at.y() <= qMax(y1, y2) + 12)
                m_dragMode = DragValueArrow;
        }
        if (m_dragMode == DragNone) {
            // Picks the closest line within 12 pixels. If the mouse is 5 pixels from a cursor's
            // vertical line and 3 from its horizontal one, the vertical is chosen first and then
            // replaced. At equal distance the first one found stays.
            double best = 12;
            bool found = false;
            for (int c = 0; c < 2; ++c) {
                if (!m_cursors[c].on || !m_cursors[c].vertical->visible())
                    continue;
                const double dx = std::fabs(at.x() - xAxis->coordToPixel(m_cursors[c].key));
                const double dy = std::fabs(at.y() - yAxis->coordToPixel(m_cursors[c].value));
                if (dx <= 12 && (!found || dx < best)) {
                    best = dx;
                    found = true;
                    m_dragMode = CursorDragMode(c == 0 ? DragC1V : DragC2V);
                }
                if (dy <= 12 && (!found || dy < best)) {
                    best = dy;
                    found = true;
                    m_dragMode = CursorDragMode(c == 0 ? DragC1H : DragC2H);
                }
            }
        }
        if (m_dragMode != DragNone) {
            setCursor(Qt::ClosedHandCursor);
            event->accept();
            return;
        }
        // Set before the base class starts panning, so that the range changes it causes do not set
        // off automatic fitting. The axes are applied first too, since the drag works on those set
        // at the time of the press.
        m_interacting = true;
        applyDragZoomAxes();
    }
    QCustomPlot::mousePressEvent(event);
}

void MultiCurvesPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragMode != DragNone && (event->buttons() & Qt::LeftButton)) {
        // Outside the axis rect the cursor stops following, but the event is still consumed, so
        // the drag resumes when the mouse comes back.
        if (axisRect()->rect().contains(event->pos())) {
            const double key = xAxis->pixelToCoord(event->pos().x());
            const double value = yAxis->pixelToCoord(event->pos().y());
            // Same half percent margin as in updateDeltaArrows, so the arrow is not moved once
            // more when it is redrawn.
            const auto shrink = [](double v, const QCPRange &range) {
                const double margin = 0.005 * range.size();
                return range.size() > 0 ? qBound(range.lower + margin, v, range.upper - margin) : v;
            };
            switch (m_dragMode) {
            case DragC1V:
            case DragC2V: {
                const int c = m_dragMode == DragC1V ? 0 : 1;
                setCursorX(c, key);
                emitReadout(c);
                break;
            }
            case DragC1H:
            case DragC2H: {
                const int c = m_dragMode == DragC1H ? 0 : 1;
                setCursorY(c, value);
                emitReadout(c);
                break;
            }
            case DragValueArrow:
                m_valueArrowKey = shrink(key, xAxis->range());
                break;
            case DragTimeArrow:
                m_timeArrowValue = shrink(value, yAxis->range());
                break;
            default:
                break;
            }
            // Also covers the cursor cases: moving a cursor line changes the length and text of
            // the arrows between them.
            updateDeltaArrows();
            replotSoon();
        }
        event->accept();
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
}

void MultiCurvesPlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragMode != DragNone) {
        m_dragMode = DragNone;
        setCursor(Qt::ArrowCursor);
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
    // The automatic ranges were held back during the pan; they now catch up with samples that
    // arrived meanwhile. With automatic Y on, the fit replaces the vertical part of the pan.
    if (m_interacting) {
        m_interacting = false;
        autoScrollX();
        autoScaleY();
        replotSoon();
    }
}

// Brings the nearest enabled cursor to the clicked point. Distance is measured to the crossing of
// its two lines, and cursor 0 wins a tie. With no cursor on, the event goes to the base class.
void MultiCurvesPlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && axisRect()->rect().contains(event->pos())) {
        int nearest = -1;
        double best = 0;
        for (int c = 0; c < 2; ++c) {
            if (!m_cursors[c].on || !m_cursors[c].vertical->visible())
                continue;
            const QPointF point(xAxis->coordToPixel(m_cursors[c].key), yAxis->coordToPixel(m_cursors[c].value));
            const double distance = QLineF(point, event->pos()).length();
            if (nearest < 0 || distance < best) {
                nearest = c;
                best = distance;
            }
        }
        if (nearest >= 0) {
            setCursorX(nearest, xAxis->pixelToCoord(event->pos().x()));
            setCursorY(nearest, yAxis->pixelToCoord(event->pos().y()));
            emitReadout(nearest);
            updateDeltaArrows();
            replotSoon();
            event->accept();
            return;
        }
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

// Treats each wheel step as a short gesture: fitting is suspended while the base class zooms, then
// runs. With automatic Y on, a vertical zoom is thus refitted at once.
void MultiCurvesPlot::wheelEvent(QWheelEvent *event)
{
    m_interacting = true;
    applyDragZoomAxes();
    // Zooms along one direction only, as chosen by the Scale X and Scale Y buttons.
    axisRect()->setRangeZoom(m_scaleX ? Qt::Horizontal : Qt::Vertical);
    QCustomPlot::wheelEvent(event);
    m_interacting = false;
    autoScrollX();
    autoScaleY();
    replotSoon();
}

// ---- panels and legend

void MultiCurvesPlot::buildPanels()
{
    m_cursorPanel = makePanel(this, "cursorLegendPanel");
    auto *cursorLayout = new QVBoxLayout(m_cursorPanel);
    cursorLayout->setContentsMargins(2, 2, 2, 2);
    cursorLayout->setSpacing(2);
    for (int c = 0; c < 2; ++c) {
        m_cursorBoxes[c] = new QCheckBox(tr("Cursor %1").arg(c + 1), m_cursorPanel);
        m_cursorBoxes[c]->setStyleSheet(
            QStringLiteral("QCheckBox { color: %1; font-size: 11px; spacing: 6px; }")
                .arg(kCursorColors[c].name()));
        cursorLayout->addWidget(m_cursorBoxes[c]);
        connect(m_cursorBoxes[c], &QCheckBox::toggled, this, [this, c](bool on) { setCursorEnabled(c, on); });
    }
    m_deltaBox = new QCheckBox(tr("D-value"), m_cursorPanel);
    m_deltaBox->setToolTip(tr("Show delta arrows and values between cursors"));
    m_deltaBox->setStyleSheet(QStringLiteral("QCheckBox { color: #333; font-size: 11px; }"));
    cursorLayout->addWidget(m_deltaBox);
    connect(m_deltaBox, &QCheckBox::toggled, this, &MultiCurvesPlot::setDeltaShown);

    m_legendPanel = makePanel(this, "curveLegendPanel");
    auto *legendLayout = new QVBoxLayout(m_legendPanel);
    legendLayout->setContentsMargins(2, 1, 2, 1);
    legendLayout->setSpacing(1);
    m_legendPanel->setMinimumWidth(120);
    m_legendPanel->setMaximumWidth(380);
    m_legendPanel->hide();

    m_autoPanel = makePanel(this, "axisAutoPanel");
    auto *autoLayout = new QVBoxLayout(m_autoPanel);
    autoLayout->setContentsMargins(2, 2, 2, 2);
    autoLayout->setSpacing(2);
    m_autoXBox = new QCheckBox(tr("Auto X Axis"), m_autoPanel);
    m_autoYBox = new QCheckBox(tr("Auto Y Axis "), m_autoPanel);
    // Both boxes are checked before their signals are connected, so this start value triggers no
    // fitting.
    for (QCheckBox *box : {m_autoXBox, m_autoYBox}) {
        box->setChecked(true);
        box->setMinimumHeight(18);
        autoLayout->addWidget(box);
    }
    connect(m_autoXBox, &QCheckBox::toggled, this, &MultiCurvesPlot::onXAxisAutoToggled);
    connect(m_autoYBox, &QCheckBox::toggled, this, &MultiCurvesPlot::onYAxisAutoToggled);

    m_zoomPanel = makePanel(this, "zoomAxisPanel");
    auto *zoomLayout = new QVBoxLayout(m_zoomPanel);
    zoomLayout->setContentsMargins(2, 2, 2, 2);
    zoomLayout->setSpacing(2);
    m_scaleXButton = new QRadioButton(tr("Scale X"), m_zoomPanel);
    m_scaleYButton = new QRadioButton(tr("Scale Y"), m_zoomPanel);
    for (QRadioButton *button : {m_scaleXButton, m_scaleYButton}) {
        button->setMinimumHeight(18);
        zoomLayout->addWidget(button);
    }
    m_scaleYButton->setChecked(true);
    // A switch makes both radio buttons emit toggled, one with true and one with false. Each
    // handler reacts only to true, so the order of the two does not matter.
    connect(m_scaleXButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_scaleX = true;
    });
    connect(m_scaleYButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_scaleX = false;
    });

    m_primaryGroup = new QButtonGroup(this);
    m_primaryGroup->setExclusive(true);
    for (QCheckBox **box : {&m_primaryLeft, &m_primaryRight}) {
        *box = new QCheckBox(this);
        (*box)->setFixedSize(14, 14);
        (*box)->setAttribute(Qt::WA_TranslucentBackground);
        (*box)->setToolTip(tr("Primary axis for zoom and drag (choose one)"));
        (*box)->setProperty("useRightY", box == &m_primaryRight);
        (*box)->hide();
        m_primaryGroup->addButton(*box);
        // box points to the member variable, not to the widget, so comparing *box with
        // m_primaryRight tells which side was clicked. The members live as long as the plot, which
        // is also the context of the connection.
        connect(*box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (on) {
                m_zoomDragRight = *box == m_primaryRight;
                applyDragZoomAxes();
            } else if (!m_primaryLeft->isChecked() && !m_primaryRight->isChecked()) {
                QCheckBox *keep = m_zoomDragRight ? m_primaryRight : m_primaryLeft;
                const bool blocked = keep->blockSignals(true);
                keep->setChecked(true);
                keep->blockSignals(blocked);
            }
        });
    }
    // Done after the loop because the handler reads both boxes, and the second does not exist
    // until the loop has finished.
    m_primaryLeft->setChecked(true);

    for (QCheckBox *box : m_cursorBoxes)
        box->setChecked(false);
    m_scaleX = false;
    axisRect()->setRangeZoom(Qt::Vertical);
    applyDragZoomAxes();
}

QString MultiCurvesPlot::legendText(int idx) const
{
    if (idx < 0 || idx >= kCurveCount)
        return QString();
    const QVector<Sample> &history = m_histories[size_t(idx)];
    return QStringLiteral("%1 : %2")
        .arg(m_names[idx], history.isEmpty() ? QStringLiteral("-") : QString::number(history.last().value, 'f', 2));
}

// Finds a row by the curve number stored on it as a property. The panel's layout is a child as
// well, but the cast filters it out. Returns null for a curve that is not shown, which callers
// treat as nothing to update.
QWidget *MultiCurvesPlot::legendRowFor(int idx) const
{
    if (!m_legendPanel)
        return nullptr;
    for (QObject *child : m_legendPanel->children()) {
        auto *row = qobject_cast<QWidget *>(child);
        if (row && row->property("curveLegendCurveIdx").isValid() && row->property("curveLegendCurveIdx").toInt() == idx)
            return row;
    }
    return nullptr;
}

void MultiCurvesPlot::updateLegendValue(int idx)
{
    QWidget *row = legendRowFor(idx);
    if (auto *label = row ? row->findChild<QLabel *>(QStringLiteral("curveLegendName")) : nullptr)
        label->setText(legendText(idx));
}

// Brings colour box, label colour and text into line with the curve's data. setCurveColor ends
// here, so a colour set from code and one picked in the legend take the same path.
void MultiCurvesPlot::refreshLegendRow(int idx)
{
    QWidget *row = legendRowFor(idx);
    if (!row)
        return;
    if (auto *box = row->findChild<LegendColorComboBox *>()) {
        const bool blocked = box->blockSignals(true);
        selectColorInCombo(box, curveColor(idx));
        box->blockSignals(blocked);
    }
    if (auto *label = row->findChild<QLabel *>(QStringLiteral("curveLegendName"))) {
        label->setStyleSheet(QStringLiteral("QLabel#curveLegendName { font-size: 11px; color: %1; background: "
                                            "transparent; border: none; margin-left: 0px; padding-left: 0px; }")
                                 .arg(labelColorName(curveColor(idx))));
        label->setText(legendText(idx));
    }
}

// Selects the palette entry equal to the colour, or stores the colour in the last entry and
// selects that. A saved #ffe74c3c, for instance, reads back as (231, 76, 60) and matches the first
// entry.
void MultiCurvesPlot::selectColorInCombo(QComboBox *box, const QColor &colour)
{
    if (box->count() <= 1)
        return;
    for (int i = 0; i < box->count() - 1; ++i)
        if (box->itemData(i).value<QColor>() == colour) {
            box->setCurrentIndex(i);
            return;
        }
    const int custom = box->count() - 1;
    box->setItemIcon(custom, swatch(colour));
    box->setItemData(custom, colour);
    box->setItemText(custom, QString());
    box->setCurrentIndex(custom);
}

void MultiCurvesPlot::onLegendColorActivated(int curveIdx, int entry)
{
    QWidget *row = legendRowFor(curveIdx);
    auto *box = row ? row->findChild<LegendColorComboBox *>() : nullptr;
    if (!box)
        return;
    // The last entry opens the colour dialog, whatever colour it currently holds.
    if (entry == box->count() - 1) {
        const QColor chosen = QColorDialog::getColor(curveColor(curveIdx).isValid() ? curveColor(curveIdx) : Qt::black,
                                                     this, tr("Curve color"));
        if (chosen.isValid()) {
            setCurveColor(curveIdx, chosen);
        } else {
            // On cancel the box already stands on the custom entry, though the curve is unchanged,
            // so the selection is set back to the curve's real colour.
            const bool blocked = box->blockSignals(true);
            selectColorInCombo(box, curveColor(curveIdx));
            box->blockSignals(blocked);
        }
        return;
    }
    const QVariant data = box->itemData(entry);
    if (data.canConvert<QColor>())
        setCurveColor(curveIdx, data.value<QColor>());
}

void MultiCurvesPlot::rebuildCurveLegendPanel()
{
    if (!m_legendPanel || !m_legendPanel->layout())
        return;
    for (QObject *child : m_legendPanel->children())
        if (auto *row = qobject_cast<QWidget *>(child))
            delete row;
    if (graphCount() == 0) {
        m_legendPanel->hide();
        updatePrimaryAxisBoxes();
        return;
    }
    if (m_shown.size() != graphCount())
        qDebug() << "MultiCurvesPlot::rebuildCurveLegendPanel: idxList size" << m_shown.size() << "!= graphCount"
                 << graphCount();
    // Uses the smaller count so that neither m_shown nor the graphs are read past their end if the
    // two ever disagree.
    const int n = qMin(m_shown.size(), graphCount());
    for (int i = 0; i < n; ++i) {
        const int idx = m_shown[i];
        graph(i)->setVisible(true);
        auto *row = new QWidget(m_legendPanel);
        row->setProperty("curveLegendCurveIdx", idx);
        row->setMinimumHeight(18);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        auto *visible = new QCheckBox(row);
        visible->setToolTip(tr("Show / hide curve"));
        visible->setChecked(true);
        auto *box = new LegendColorComboBox(row);
        box->setFixedWidth(56);
        box->setIconSize(QSize(34, 11));
        box->setMaxVisibleItems(8);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; min-height: 16px; }"
                                          "QComboBox:hover, QComboBox:on { background: rgba(255,255,255,160); }"
                                          "QComboBox QAbstractItemView::item { min-height: 22px; }"));
        for (int p = 0; p < 15; ++p)
            box->addItem(swatch(paletteColor(p)), QString(), paletteColor(p));
        box->addItem(swatch(kCustomSwatch), QString());
        auto *label = new QLabel(row);
        label->setObjectName(QStringLiteral("curveLegendName"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(visible);
        layout->addWidget(box);
        layout->addWidget(label, 1);
        m_legendPanel->layout()->addWidget(row);
        refreshLegendRow(idx);
        // The curve number is captured instead of the graph pointer, because graphs are deleted
        // and rebuilt while the number stays valid. Hiding a curve takes it out of the Y fit and
        // may change the primary axis.
        connect(visible, &QCheckBox::toggled, this, [this, idx](bool on) {
            if (QCPGraph *plotted = m_graphs.value(idx, nullptr))
                plotted->setVisible(on);
            if (m_autoY)
                autoScaleY();
            syncPrimaryAxisChoice();
            replotSoon();
        });
        connect(box, QOverload<int>::of(&QComboBox::activated), this,
                [this, idx](int entry) { onLegendColorActivated(idx, entry); });
    }
    // 18 pixels for each row, 1 between rows and 2 for the margins: three rows need 54 + 2 + 2 =
    // 58.
    m_legendPanel->setMinimumHeight(qMax(20, 18 * n + qMax(n - 1, 0) + 2));
    m_legendPanel->adjustSize();
    m_legendPanel->show();
    placeOverlays();
    m_legendPanel->raise();
    m_cursorPanel->raise();
    updatePrimaryAxisBoxes();
    syncPrimaryAxisChoice();
    // The new rows get their final size only once the event loop has processed the layout, so
    // placing is repeated then. Passing this as context cancels the call if the plot is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        placeOverlays();
        raiseOverlays();
    });
}

void MultiCurvesPlot::updatePrimaryAxisBoxes()
{
    const bool shown = m_rightAxisEnabled && graphCount() > 0;
    m_primaryLeft->setVisible(shown);
    m_primaryRight->setVisible(shown);
    if (shown)
        placeOverlays();
}

// If exactly one curve is visible, its axis becomes primary, as that is the one worth dragging.
// With none or several visible, the user's choice stands. The boxes are then updated with their
// signals blocked.
void MultiCurvesPlot::syncPrimaryAxisChoice()
{
    if (!m_rightAxisEnabled || !m_primaryLeft || !m_primaryRight)
        return;
    int visibleCount = 0;
    int only = -1;
    for (quint16 idx : qAsConst(m_shown))
        if (QCPGraph *plotted = m_graphs.value(idx, nullptr); plotted && plotted->visible()) {
            ++visibleCount;
            only = idx;
        }
    if (visibleCount == 1)
        m_zoomDragRight = m_rightAxis.value(only, false);
    for (QCheckBox *box : {m_primaryLeft, m_primaryRight}) {
        const bool blocked = box->blockSignals(true);
        box->setChecked((box == m_primaryRight) == m_zoomDragRight);
        box->blockSignals(blocked);
    }
    applyDragZoomAxes();
}

QRect MultiCurvesPlot::referenceRect() const
{
    const QRect rect = axisRect()->rect();
    if (!rect.isValid() || rect.width() < 4 || rect.height() < 4)
        return viewport();
    return rect;
}

// Keeps the panel inside the widget: for a width of 400 and a panel of 120, x = 350 is pulled back
// to 280. A panel larger than the widget starts at 0.
void MultiCurvesPlot::placePanel(QWidget *panel, int x, int y)
{
    panel->adjustSize();
    const int maxX = qMax(0, width() - panel->width());
    const int maxY = qMax(0, height() - panel->height());
    panel->move(qBound(0, x, maxX), qBound(0, y, maxY));
}

void MultiCurvesPlot::placeOverlays()
{
    if (!m_cursorPanel)
        return;
    const QRect rect = referenceRect();
    if (m_legendPanel->isVisible())
        placePanel(m_legendPanel, rect.left() + 14, rect.top() + 8);
    // Both sizes must be current before the cursor panel is placed, since its left edge is lined
    // up with that of the automatic range panel below it.
    m_autoPanel->adjustSize();
    m_cursorPanel->adjustSize();
    placePanel(m_cursorPanel,
               m_autoPanel->isVisible() ? rect.right() - m_autoPanel->width() - 8 : rect.right() - m_cursorPanel->width() - 8,
               rect.top() + 8);
    placePanel(m_autoPanel, rect.right() - m_autoPanel->width() - 8, rect.bottom() - m_autoPanel->height() - 13);
    m_zoomPanel->adjustSize();
    // Lined up with the legend, so the legend has to be placed first. Without a visible legend the
    // same 14 pixel inset is used directly.
    placePanel(m_zoomPanel, m_legendPanel->isVisible() ? m_legendPanel->x() : rect.left() + 14,
               rect.bottom() - m_zoomPanel->height() - 8);
    if (m_primaryLeft->isVisible()) {
        // The axis label is drawn rotated around the centre, so half its text width is half its
        // height on screen; adding that and 8 pixels puts the box just below the label.
        const int centreY = rect.center().y() + fontMetrics().horizontalAdvance(yAxis->label()) / 2 + 8;
        const auto place = [this, centreY](QCheckBox *box, int stripCentre) {
            box->move(qBound(0, stripCentre - box->width() / 2, qMax(0, width() - box->width())),
                      qBound(2, centreY, qMax(2, height() - box->height() - 2)));
            box->raise();
        };
        place(m_primaryLeft, rect.left() - yAxis->offset() - yAxis->tickLabelPadding() - 40);
        place(m_primaryRight, rect.right() + yAxis2->offset() + yAxis2->tickLabelPadding() + 40);
    }
}

void MultiCurvesPlot::raiseOverlays()
{
    if (m_legendPanel->isVisible())
        m_legendPanel->raise();
    for (QWidget *widget : {m_cursorPanel, m_autoPanel, m_zoomPanel, static_cast<QWidget *>(m_primaryLeft),
                            static_cast<QWidget *>(m_primaryRight)})
        widget->raise();
}

void MultiCurvesPlot::onAfterReplotRaiseOverlays()
{
    placeOverlays();
    raiseOverlays();
}

// The base class goes first because it takes over the new size on which the panels depend. The
// arrow texts are placed in pixels and have to be worked out again.
void MultiCurvesPlot::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    placeOverlays();
    updateDeltaArrows();
}

// Placing depends on isVisible, which is false for panels as long as the plot itself is hidden, so
// it has to be repeated on showing.
void MultiCurvesPlot::showEvent(QShowEvent *event)
{
    QCustomPlot::showEvent(event);
    placeOverlays();
    raiseOverlays();
}

// ---- saved view state

void MultiCurvesPlot::saveUiState(QDomDocument &document, QDomElement &parent)
{
    QDomElement state = document.createElement(QStringLiteral("MultiCurvesPlotUi"));
    const auto flag = [](QAbstractButton *box) { return box && box->isChecked() ? 1 : 0; };
    state.setAttribute(QStringLiteral("cursor1"), flag(m_cursorBoxes[0]));
    state.setAttribute(QStringLiteral("cursor2"), flag(m_cursorBoxes[1]));
    state.setAttribute(QStringLiteral("delta"), flag(m_deltaBox));
    state.setAttribute(QStringLiteral("autoX"), flag(m_autoXBox));
    state.setAttribute(QStringLiteral("autoY"), flag(m_autoYBox));
    state.setAttribute(QStringLiteral("scaleX"), flag(m_scaleXButton));
    state.setAttribute(QStringLiteral("zoomDragRight"), m_zoomDragRight ? 1 : 0);
    for (auto it = m_graphs.constBegin(); it != m_graphs.constEnd(); ++it) {
        QDomElement curve = document.createElement(QStringLiteral("curve"));
        curve.setAttribute(QStringLiteral("idx"), it.key());
        curve.setAttribute(QStringLiteral("visible"), it.value()->visible() ? 1 : 0);
        const QColor colour = curveColor(it.key());
        // The format includes alpha, so translucent colours survive a round trip through
        // loadUiState.
        curve.setAttribute(QStringLiteral("color"), (colour.isValid() ? colour : QColor(Qt::black)).name(QColor::HexArgb));
        state.appendChild(curve);
    }
    parent.appendChild(state);
}

// Restores what saveUiState wrote; each missing attribute leaves its setting untouched. Boxes are
// set without signals and the effects are applied explicitly, so that the order below decides what
// happens.
void MultiCurvesPlot::loadUiState(const QDomElement &parent)
{
    const QDomElement state = parent.firstChildElement(QStringLiteral("MultiCurvesPlotUi"));
    if (state.isNull())
        return;
    const auto read = [&state](const char *name, bool *on) {
        if (!state.hasAttribute(QLatin1String(name)))
            return false;
        *on = state.attribute(QLatin1String(name)).toInt() > 0;
        return true;
    };
    const auto setQuietly = [](QAbstractButton *box, bool on) {
        const bool blocked = box->blockSignals(true);
        box->setChecked(on);
        box->blockSignals(blocked);
    };
    bool on = false;
    if (read("cursor1", &on))
        setQuietly(m_cursorBoxes[0], on);
    if (read("cursor2", &on))
        setQuietly(m_cursorBoxes[1], on);
    if (read("delta", &on))
        setQuietly(m_deltaBox, on);
    if (read("autoX", &on)) {
        setQuietly(m_autoXBox, on);
        m_autoX = on;
        if (on) {
            autoScrollX();
            if (m_autoY)
                autoScaleY();
            replotSoon();
        }
    }
    if (read("autoY", &on)) {
        setQuietly(m_autoYBox, on);
        onYAxisAutoToggled(on);
    }
    if (read("scaleX", &on)) {
        setQuietly(m_scaleXButton, on);
        setQuietly(m_scaleYButton, !on);
        // The radio button handlers that normally set this did not act on the silent change, so it
        // is set by hand.
        m_scaleX = on;
        applyDragZoomAxes();
    }
    if (read("zoomDragRight", &on)) {
        m_zoomDragRight = on;
        setQuietly(m_primaryRight, on);
        setQuietly(m_primaryLeft, !on);
        applyDragZoomAxes();
    }
    for (QDomElement curve = state.firstChildElement(QStringLiteral("curve")); !curve.isNull();
         curve = curve.nextSiblingElement(QStringLiteral("curve"))) {
        const int idx = curve.attribute(QStringLiteral("idx"), QStringLiteral("0")).toInt();
        const QColor colour(curve.attribute(QStringLiteral("color")));
        // setCurveColor checks the number itself, so an index out of range in the saved data has
        // no effect.
        if (colour.isValid())
            setCurveColor(idx, colour);
        if (curve.hasAttribute(QStringLiteral("visible"))) {
            // Visibility belongs to the graph, so it is restored only for curves that are shown at
            // this moment. The row's check box is set silently to avoid a new fit and replot for
            // each curve.
            if (QCPGraph *plotted = m_graphs.value(idx, nullptr)) {
                const bool visible = curve.attribute(QStringLiteral("visible")).toInt() > 0;
                plotted->setVisible(visible);
                if (QWidget *row = legendRowFor(idx))
                    if (auto *box = row->findChild<QCheckBox *>())
                        setQuietly(box, visible);
            }
        }
    }
    // The cursor and delta boxes were set silently above, so their signals are sent by hand to run
    // the connected handlers. Doing it after the ranges are restored places the cursors within the
    // final view.
    emit m_cursorBoxes[0]->toggled(m_cursorBoxes[0]->isChecked());
    emit m_cursorBoxes[1]->toggled(m_cursorBoxes[1]->isChecked());
    emit m_deltaBox->toggled(m_deltaBox->isChecked());
    // Runs after the visibilities are restored, since a single visible curve overrides the saved
    // primary axis.
    syncPrimaryAxisChoice();
    replotSoon();
}
