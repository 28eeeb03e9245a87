#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVector>

// The tool's classes of the same names as the IDE's trend plot live in a
// namespace, so that Qt knows them under names of their own when both come
// into one process.
namespace dunmere {

// One cursor readout: a shown curve's sample nearest to the cursor line.
struct Tracer_Data
{
    int curveIndex = 0;
    double key = 0;
    double value = 0;
};

// The trend plot of the tool's curve windows: 16 curve slots that keep every
// sample since the last clear, a chosen subset of them shown as graphs over a
// time axis that starts at the first sample, and a draggable cursor line.
class MultiCurvesPlot : public QCustomPlot
{
    Q_OBJECT
public:
    static constexpr int kCurveSlots = 16;

    explicit MultiCurvesPlot(QWidget *parent = nullptr);
    ~MultiCurvesPlot() override;

    void addData(int curve, double key, double value);
    QString curveName(int curve) const;
    void setColors(const QVector<QColor> &colors);
    void setCursorVisible(bool on);

    // A curve's samples in key order; a shown curve's graph draws this very store.
    QSharedPointer<const QCPGraphDataContainer> history(int curve) const { return curveData.value(curve); }
    QVector<double> keys(int curve) const;
    QVector<double> values(int curve) const;
    const QVector<QColor> &colors() const { return curveColors; }
    const QList<uint16_t> &shown() const { return shownCurves; }
    QCPGraph *graphOf(int curve) const { return curveGraphs.value(curve); }
    QCPItemTracer *cursorTracer() const { return tracer; }
    QCPItemStraightLine *cursorLine() const { return noniusLine; }
    bool cursorVisible() const { return noniusShown; }

public slots:
    void showCurves(QList<uint16_t> _idxList);
    void setCurveName(int idx, QString newName);
    void storeAxisScope(bool x, bool y);
    void resumeAxisScope(bool x, bool y);
    void clearAllData();
    void showAllGraph();

signals:
    void sendTracer_Data(dunmere::Tracer_Data data);
    void noniusValueChanged(int _curveIdx, QString val);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void when_selectionChangedByUser();

private:
    void placeCursor(double key);
    void reportSamplesAt(double key);

    QVector<QSharedPointer<QCPGraphDataContainer>> curveData;
    int curveCount;
    QMap<int, QCPGraph *> curveGraphs;
    QMap<QCPGraph *, int> graphCurves;
    QVector<QColor> curveColors;
    QVector<QString> curveNames;
    QList<uint16_t> shownCurves;
    QAction *clearAction;
    QAction *showAllAction;
    QCPItemTracer *tracer;
    QCPItemStraightLine *noniusLine = nullptr;
    bool noniusDragging = false;
    bool noniusShown = false;
    QCPRange xAxisScope{0, 0};
    QCPRange yAxisScope{0, 0};
    bool firstPoint = true;
};

} // namespace dunmere

Q_DECLARE_METATYPE(dunmere::Tracer_Data)
