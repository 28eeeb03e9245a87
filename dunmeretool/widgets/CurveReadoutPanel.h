#pragma once

#include "MultiCurvesPlot.h"

#include <QGroupBox>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

// The cursor panel beside a curve window's plot: the time at the cursor, each
// plotted curve's value there, and the difference between two chosen curves.
class CurveReadoutPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CurveReadoutPanel(QWidget *parent = nullptr);

    // One row per curve, in list order, named as the plot names it.
    void setCurves(const QList<uint16_t> &curves, const dunmere::MultiCurvesPlot &plot);
    void showTracer(const dunmere::Tracer_Data &data);
    QLineEdit *valueEdit(int curve) const;

    QLineEdit *lineEdit_time;
    QComboBox *comboBox_diff1;
    QComboBox *comboBox_diff2;
    QLineEdit *lineEdit_value;

public slots:
    void calcdiffvalue();

private:
    double shownValue(const QComboBox *box) const;

    QVBoxLayout *panelLayout;
    QList<QWidget *> curveRows;
};

// "曲线设置" below a curve window's plot: the y-axis minimum and range and the
// cursor switch, in a row that a window may add its own controls to.
class CurveSettingsBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit CurveSettingsBox(QWidget *parent = nullptr);

    QHBoxLayout *row;
    QLineEdit *lineEdit_YMIN;
    QLineEdit *lineEdit_Y;
    QCheckBox *checkBox;
};

// The two y-axis entries of a curve window: a minimum below the upper bound
// moves the lower bound; a range sets the upper bound, 0 reading "自动".
namespace CurveAxisEntries {
void applyMinimum(dunmere::MultiCurvesPlot *plot, const QString &text);
void applyRange(dunmere::MultiCurvesPlot *plot, QLineEdit *entry, const QString &text);
} // namespace CurveAxisEntries
