/*
 * Records samples per curve slot and draws a chosen subset of the slots. addData appends to a
 * slot's container whether or not it is shown, and showCurves builds graphs that share those
 * containers, so new samples need no copying. Names and colours are read when showCurves builds
 * the graphs, so later changes appear at its next call. Dragging the cursor line goes from
 * mousePressEvent through mouseMoveEvent to reportSamplesAt, which emits one sendTracer_Data per
 * graph that has samples.
 */
#include "MultiCurvesPlot.h"

#include <QRandomGenerator>

#include <QDateTime>
#include <QDebug>
#include <QMessageBox>
#include <QMouseEvent>

namespace dunmere {

namespace {

constexpr double kValueLimit = 1e10;
constexpr double kInitialWidthSeconds = 100;
constexpr double kKeyHeadroom = 10;
constexpr double kValueHeadroom = 100;
constexpr int kCursorGrabPixels = 10;

// Fractional seconds since the epoch, the unit the date-time ticker expects of the axis keys.
double nowSeconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

} // namespace

// curveCount is initialised from curveData.size(), so curveData must stay declared before it in
// the class.
MultiCurvesPlot::MultiCurvesPlot(QWidget *parent)
    : QCustomPlot(parent),
      curveData(kCurveSlots),
      curveCount(curveData.size()),
      clearAction(new QAction(this)),
      showAllAction(new QAction(this)),
      tracer(new QCPItemTracer(this))
{
    for (auto &curve : curveData)
        curve.reset(new QCPGraphDataContainer);
    // The name Qt knows the readout by must not be the IDE plot's "Tracer_Data".
    qRegisterMetaType<Tracer_Data>("dunmere::Tracer_Data");

    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectLegend);
    setNoAntialiasingOnDrag(true);
    connect(this, &QCustomPlot::selectionChangedByUser, this, &MultiCurvesPlot::when_selectionChangedByUser);

    legend->setVisible(true);
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    yAxis2->setVisible(true);
    // The right axis has no graphs of its own; it follows every range change of the left one so
    // that both show the same scale.
    connect(yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), yAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss\nyyyy-MM-dd"));
    xAxis->setTicker(ticker);
    xAxis->setTickLabels(true);
    const double now = nowSeconds();
    xAxis->setRange(now, now + kInitialWidthSeconds);
    qDebug() << "xAxis range" << xAxis->range().size();

    // Without interpolation the tracer lands on recorded samples, never on a computed point
    // between two. It stays invisible and serves as a lookup tool for reportSamplesAt.
    tracer->setInterpolating(false);
    tracer->setPen(QPen(Qt::black, 1, Qt::DashLine));
    tracer->setStyle(QCPItemTracer::tsCrosshair);
    tracer->setVisible(false);

    noniusLine = new QCPItemStraightLine(this);
    noniusLine->setLayer(QStringLiteral("overlay"));
    noniusLine->setPen(QPen(QBrush(Qt::red), 1.5, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    noniusLine->setClipToAxisRect(true);
    noniusLine->setVisible(false);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    showAllAction->setText(tr("全显"));
    connect(showAllAction, &QAction::triggered, this, &MultiCurvesPlot::showAllGraph);
    addAction(showAllAction);
    clearAction->setText(tr("清空历史数据"));
    connect(clearAction, &QAction::triggered, this, &MultiCurvesPlot::clearAllData);
    addAction(clearAction);

    curveColors.resize(curveCount);
    for (QColor &color : curveColors) {
        // Below 255 in every component, so no curve is pure white, red, green or blue.
        QRandomGenerator *random = QRandomGenerator::global();
        const int red = random->bounded(255);
        const int green = random->bounded(255);
        const int blue = random->bounded(255);
        color = QColor(red, green, blue, 255);
    }
    curveNames.resize(curveCount);
    for (int i = 0; i < curveCount; ++i)
        curveNames[i] = QStringLiteral("curve %1").arg(i);
}

MultiCurvesPlot::~MultiCurvesPlot() = default;

// Out-of-range curves and values beyond the limit are dropped before they can touch the axes or
// the store. Only the upper bounds grow here. A sample inside the current view requests no replot,
// so it is drawn with the next one.
void MultiCurvesPlot::addData(int curve, double key, double value)
{
    if (curve < 0 || curve >= curveCount) {
        qDebug().noquote() << QStringLiteral("warning:下位机企图绘制编号为%1的曲线！").arg(curve);
        return;
    }
    if (value > kValueLimit || value < -kValueLimit)
        return;
    // The first sample moves the time axis to its own key and keeps the width: with a width of
    // 100, key 5000 gives 5000 to 5100.
    if (firstPoint) {
        xAxis->setRange(key, key + xAxis->range().size());
        firstPoint = false;
    }
    // Shown or not, a curve keeps one store, which its graph shares.
    curveData[curve]->add(QCPGraphData(key, value));
    // The headroom spares a rescale for each slightly higher sample: a value of 150 above the
    // bound sets it to 250, and the next change comes only beyond that.
    if (value > yAxis->range().upper) {
        yAxis->setRange(yAxis->range().lower, value + kValueHeadroom);
        replot(rpQueuedRefresh);
    }
    if (key > xAxis->range().upper) {
        xAxis->setRange(xAxis->range().lower, key + kKeyHeadroom);
        replot(rpQueuedRefresh);
    }
}

// Deleting the old graphs loses no samples, because curveData also owns the containers. Both maps
// hold raw graph pointers and must be emptied along with them. The list is kept as given, so
// shown() also returns indexes that were skipped as out of range.
void MultiCurvesPlot::showCurves(QList<uint16_t> _idxList)
{
    clearGraphs();
    shownCurves = _idxList;
    curveGraphs.clear();
    graphCurves.clear();
    for (uint16_t index : qAsConst(shownCurves)) {
        if (index >= curveCount) {
            qDebug() << "warning: MultiCurvesPlot::showCurves->超出数据源max index";
            continue;
        }
        QCPGraph *graph = addGraph(xAxis, yAxis);
        curveGraphs.insert(index, graph);
        graphCurves.insert(graph, index);
        graph->setData(curveData[index]);
        graph->setPen(QPen(curveColors[index]));
        // Each value is held as a level line until the next sample's key.
        graph->setLineStyle(QCPGraph::lsStepLeft);
        graph->setName(curveNames[index]);
    }
    replot(rpQueuedRefresh);
}

void MultiCurvesPlot::setCurveName(int idx, QString newName)
{
    if (idx < 0 || idx >= curveCount) {
        qDebug() << "warning: MultiCurvesPlot::setCurveName -> invalid idx!";
        return;
    }
    curveNames[idx] = newName;
}

// An unknown curve has a null history and gives an empty vector. Keys and values walk the same
// container, so equal positions belong to the same sample as long as nothing is added between the
// two calls.
QVector<double> MultiCurvesPlot::keys(int curve) const
{
    QVector<double> keys;
    if (const auto store = history(curve))
        for (auto it = store->constBegin(); it != store->constEnd(); ++it)
            keys.append(it->key);
    return keys;
}

QVector<double> MultiCurvesPlot::values(int curve) const
{
    QVector<double> values;
    if (const auto store = history(curve))
        for (auto it = store->constBegin(); it != store->constEnd(); ++it)
            values.append(it->value);
    return values;
}

QString MultiCurvesPlot::curveName(int curve) const
{
    if (curve < 0 || curve >= curveCount)
        return QStringLiteral("notExist");
    return curveNames[curve];
}

// Takes a full set or nothing: the vector must hold one colour per slot. Graphs already on display
// keep their pens.
void MultiCurvesPlot::setColors(const QVector<QColor> &colors)
{
    if (colors.size() != curveCount) {
        qDebug() << "warning: MultiCurvesPlot::setColors failed!";
        return;
    }
    curveColors = colors;
}

void MultiCurvesPlot::setCursorVisible(bool on)
{
    noniusShown = on;
    if (!on) {
        noniusLine->setVisible(false);
        replot(rpQueuedRefresh);
        return;
    }
    // Switching on puts the line in the middle of the visible range, so it is in view wherever the
    // axis has moved since.
    placeCursor(xAxis->range().center());
    noniusLine->setVisible(true);
    replot(rpQueuedRefresh);
    noniusDragging = false;
}

void MultiCurvesPlot::storeAxisScope(bool x, bool y)
{
    if (x)
        xAxisScope = xAxis->range();
    if (y)
        yAxisScope = yAxis->range();
}

// Sets the ranges without a replot, so they become visible with the next one.
void MultiCurvesPlot::resumeAxisScope(bool x, bool y)
{
    // An axis refuses an empty range, so nothing stored restores nothing.
    if (x)
        xAxis->setRange(xAxisScope);
    if (y)
        yAxis->setRange(yAxisScope);
}

void MultiCurvesPlot::clearAllData()
{
    if (QMessageBox::information(this, tr("请再次确认"), tr("确认清空吗？"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The containers are emptied in place, not replaced, because the shown graphs share them.
    // Resetting firstPoint lets the next sample position the time axis again.
    for (auto &curve : curveData)
        curve->clear();
    firstPoint = true;
}

// The whole recorded span of the shown curves.
void MultiCurvesPlot::showAllGraph()
{
    // With no samples in any shown curve there is no span to fit, so the view stays as it is.
    bool any = false;
    for (QCPGraph *graph : qAsConst(curveGraphs))
        any = any || !graph->data()->isEmpty();
    if (!any)
        return;
    rescaleAxes(true);
    replot(rpQueuedRefresh);
}

void MultiCurvesPlot::when_selectionChangedByUser()
{
    // Legend and graph selection are independent: a selected legend entry
    // only marks its row.
}

void MultiCurvesPlot::mousePressEvent(QMouseEvent *event)
{
    QCustomPlot::mousePressEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || !noniusShown)
        return;
    if (!axisRect()->rect().contains(event->pos()))
        return;
    // The distance is measured in pixels, so the grab zone is equally wide at any zoom: a line at
    // pixel 200 is caught from 190 to 210.
    const double linePixel = xAxis->coordToPixel(noniusLine->point1->key());
    if (qAbs(event->pos().x() - linePixel) > kCursorGrabPixels)
        return;
    noniusDragging = true;
    setCursor(Qt::ClosedHandCursor);
}

void MultiCurvesPlot::mouseMoveEvent(QMouseEvent *event)
{
    // The base class has already seen the press and would pan the axes. Withholding the moves
    // during a cursor drag keeps the view still.
    if (!noniusShown || !noniusDragging) {
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    const double key = xAxis->pixelToCoord(event->pos().x());
    placeCursor(key);
    replot(rpQueuedRefresh);
    reportSamplesAt(key);
}

void MultiCurvesPlot::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class gets every release, including the one ending a cursor drag, so that it can
    // finish the press it was given.
    QCustomPlot::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        noniusDragging = false;
        setCursor(Qt::ArrowCursor);
    }
}

// Two points with the same key and different values define a vertical line, which extends beyond
// both; the values 0 and 1 only have to differ.
void MultiCurvesPlot::placeCursor(double key)
{
    noniusLine->point1->setCoords(key, 0);
    noniusLine->point2->setCoords(key, 1);
}

// The tracer sits on data points, so it finds each graph's sample nearest to
// the key (the first one left of every sample, the last one right of them).
void MultiCurvesPlot::reportSamplesAt(double key)
{
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph *graph = this->graph(i);
        if (graph->data()->isEmpty())
            continue;
        tracer->setGraph(graph);
        tracer->setGraphKey(key);
        // Setting the key does not move the tracer; without this call the position read below
        // would be out of date. With samples at 10 and 20, key 14 reports the one at 10 and key 16
        // the one at 20.
        tracer->updatePosition();
        Tracer_Data data;
        data.curveIndex = graphCurves.value(graph);
        data.key = tracer->position->key();
        data.value = tracer->position->value();
        qDebug() << "X,Y" << data.key << data.value;
        emit sendTracer_Data(data);
    }
    // Detached so that the tracer holds no pointer to a graph that showCurves may delete.
    tracer->setGraph(nullptr);
}

} // namespace dunmere
