/*
 * Declares a QCustomPlot widget that keeps sample histories by curve number, along with the
 * graphs, colours, names, cursors and panels that present them. A host names its curves, passes
 * the numbers to show to showCurves, and then feeds values through appendSample under those same
 * numbers. Results come back through signals for cursor readouts and through plain getters for
 * histories, graphs and names. Curve numbers run from 0 to 15 and tie together the per-curve
 * containers.
 */
#pragma once

#include <qcustomplot.h>

#include <QComboBox>
#include <QDomElement>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QVector>

#include <array>

// The header only holds pointers to these classes, so forward declarations are enough; code that
// calls into them must include the real Qt headers.
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// One cursor readout: the point of a graph nearest to a cursor's key.
struct Tracer_Data
{
    int curveIdx = 0;
    double key = 0;
    double value = 0;
    int cursorIdx = 0;
};
// Lets a QVariant hold a Tracer_Data. The macro needs the complete type, so it has to stay below
// the struct.
Q_DECLARE_METATYPE(Tracer_Data)

// The colour box of a legend row: palette swatches and a custom entry that
// reads "…" while the list is open.
class LegendColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // QComboBox calls this virtual pair when the list opens and closes, which makes them the
    // places to switch the custom entry between its two looks.
    void showPopup() override;
    void hidePopup() override;

private:
    QIcon m_customIcon;
};

// The real-time trend plot: up to 16 numbered curves of bounded history
// against a time axis that follows new samples, value axes fitted to what is
// visible, two measurement cursors, and overlay panels with the legend.
class MultiCurvesPlot : public QCustomPlot
{
    Q_OBJECT
public:
    // Sizes the history array and is the upper bound in curveName and curveColor, so the name and
    // colour vectors must grow with it.
    static constexpr int kCurveCount = 16;
    static constexpr int kHistoryLimit = 7680;

    // The modes exclude each other: a single value records which line or arrow is held, and
    // DragNone means no drag is under way.
    enum CursorDragMode { DragNone = 0, DragC1V, DragC1H, DragC2V, DragC2H, DragValueArrow, DragTimeArrow };
    // Neither member has a default, so a bare "Sample s;" holds indeterminate numbers. Build one
    // with both values, as in Sample{key, value}.
    struct Sample
    {
        double key;
        double value;
    };

    explicit MultiCurvesPlot(QWidget *parent = nullptr);
    ~MultiCurvesPlot() override;

    static QColor paletteColor(int index);

    // The key is in the units of the horizontal axis; VarMonCurveDialog passes seconds since the
    // epoch, with milliseconds as the fraction.
    void appendSample(int curveIdx, double key, double value, bool replot);
    // False when the user declined the confirmation and nothing was cleared.
    bool clearHistory(bool confirm);
    void setCurveColor(int idx, const QColor &colour);
    void setCurveOnRightAxis(int idx, bool right);
    void setRightAxisEnabled(bool on);
    void setNumericTimeAxis(const QString &label);
    void setAutoRange(bool on);

    // Cursors and delta measurement.
    void setCursorEnabled(int cursor, bool on);
    void setCursorX(int cursor, double key);
    void setCursorY(int cursor, double value);
    void placeCursor(int cursor, double fraction);
    void setDeltaShown(bool on);
    double cursorKey(int cursor) const;
    double cursorValue(int cursor) const;
    QString timeDeltaText() const;
    QString valueDeltaText() const;
    bool timeDeltaVisible() const;
    CursorDragMode dragMode() const { return m_dragMode; }

    // Legend and saved view state.
    void saveUiState(QDomDocument &document, QDomElement &parent);
    // Loading only reads the element, while saving also takes the QDomDocument because new DOM
    // elements are created through it.
    void loadUiState(const QDomElement &parent);
    void rebuildCurveLegendPanel();
    void updateLegendValue(int idx);
    void refreshLegendRow(int idx);
    QString legendText(int idx) const;
    QWidget *legendRowFor(int idx) const;
    QWidget *curveLegendPanel() const { return m_legendPanel; }
    void onLegendColorActivated(int curveIdx, int entry);

    // State, for the windows that host the plot.
    const QVector<Sample> &history(int idx) const { return m_histories[size_t(idx)]; }
    // Returns a copy of the list, so changing it leaves the plot as it was; use showCurves to
    // change the selection.
    QList<quint16> shownCurves() const { return m_shown; }
    // Yields null for a number that has no graph, so test the result. The graph stays owned by the
    // plot and must not be deleted through this pointer.
    QCPGraph *graphOf(int idx) const { return m_graphs.value(idx, nullptr); }
    // The check is against kCurveCount, not the vector's size, so m_names must already hold 16
    // entries when this is called. Numbers such as -1 or 16 give an empty string.
    QString curveName(int idx) const { return idx >= 0 && idx < kCurveCount ? m_names[idx] : QString(); }
    // Follows the same rule as curveName; a number out of range gives a default QColor, for which
    // isValid() is false.
    QColor curveColor(int idx) const { return idx >= 0 && idx < kCurveCount ? m_colors[idx] : QColor(); }
    bool isInteracting() const { return m_interacting; }

signals:
    void sendTracer_Data(Tracer_Data data);
    void noniusValueChanged(int _curveIdx, QString val);

public slots:
    void setCurveName(int idx, QString newName);
    void showCurves(QList<quint16> _idxList);
    void clearAllData();
    void showAllGraph();
    void onXAxisAutoToggled(bool checked);
    void onYAxisAutoToggled(bool checked);
    void onXAxisRangeChangedForYAxisAuto();
    void refreshCursorDeltaTextAfterAxisRange();
    void onAfterReplotRaiseOverlays();

protected:
    // QCustomPlot runs its own range dragging, zooming and item events from these handlers, so a
    // path that does not forward to the base class loses that behaviour for the event.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Cursor
    {
        // Items built with the plot as their parent belong to QCustomPlot, which deletes them.
        // These pointers only refer to them; remove an item through the plot and then reset its
        // pointer.
        QCPItemStraightLine *vertical = nullptr;
        QCPItemStraightLine *horizontal = nullptr;
        QCPItemText *valueLabel = nullptr;
        QCPItemText *timeLabel = nullptr;
        double key = 0;
        double value = 0;
        bool on = false;
    };

    void buildCursorItems();
    void buildPanels();
    bool fitAxis(QCPAxis *axis, double min, double max);
    // Hands the bounds back through min and max, and being const it leaves the stored ranges
    // alone.
    bool visibleValueRange(QCPAxis *axis, double *min, double *max) const;
    bool autoScaleY();
    void autoScrollX();
    void applyDragZoomAxes();
    void updateCursorLabels(int cursor);
    void updateDeltaArrows();
    void emitReadout(int cursor);
    void placeOverlays();
    void raiseOverlays();
    QRect referenceRect() const;
    void placePanel(QWidget *panel, int x, int y);
    void updatePrimaryAxisBoxes();
    void syncPrimaryAxisChoice();
    bool onRightAxis(int idx) const;
    void selectColorInCombo(QComboBox *box, const QColor &colour);
    void replotSoon();

    // One fixed slot per curve number, present even when m_graphs has no entry for it. The array's
    // operator[] does no range check, so the number must be 0 to 15 before it is cast to size_t.
    std::array<QVector<Sample>, kCurveCount> m_histories;
    QMap<int, QCPGraph *> m_graphs;
    QVector<QColor> m_colors;
    QVector<QString> m_names;
    QList<quint16> m_shown;
    QMap<int, bool> m_rightAxis;
    QAction *m_clearAction = nullptr;
    QAction *m_showAllAction = nullptr;
    bool m_scaleX = false;
    bool m_zoomDragRight = false;
    bool m_autoX = true;
    bool m_autoY = true;
    bool m_interacting = false;
    bool m_firstSample = true;
    bool m_rightAxisEnabled = false;

    // This array, m_cursorBoxes and m_arrowReset have two elements, so a cursor number that
    // indexes them must be 0 or 1.
    Cursor m_cursors[2];
    QCPItemLine *m_valueArrow = nullptr;
    QCPItemText *m_valueArrowText = nullptr;
    QCPItemLine *m_timeArrow = nullptr;
    QCPItemText *m_timeArrowText = nullptr;
    double m_valueArrowKey = 0;
    double m_timeArrowValue = 0;
    bool m_deltaShown = false;
    CursorDragMode m_dragMode = DragNone;
    bool m_arrowReset[2] = {true, true};
    bool m_cursorsPlaced = false;
    QCPItemTracer *m_tracer = nullptr;

    // The panel and control pointers start null, so a handler that Qt calls before they are built
    // can detect that and return early.
    QWidget *m_cursorPanel = nullptr;
    QWidget *m_legendPanel = nullptr;
    QWidget *m_autoPanel = nullptr;
    QWidget *m_zoomPanel = nullptr;
    QCheckBox *m_cursorBoxes[2] = {nullptr, nullptr};
    QCheckBox *m_deltaBox = nullptr;
    QCheckBox *m_autoXBox = nullptr;
    QCheckBox *m_autoYBox = nullptr;
    QRadioButton *m_scaleXButton = nullptr;
    QRadioButton *m_scaleYButton = nullptr;
    QCheckBox *m_primaryLeft = nullptr;
    QCheckBox *m_primaryRight = nullptr;
    QButtonGroup *m_primaryGroup = nullptr;
};
