#pragma once

#include <dunmeretool/widgets/CurveReadoutPanel.h>

#include <QDialog>
#include <QMap>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class module;
struct IoPoint;

// The I/O monitor's curve window: up to eight of the coupler's input points
// plotted over time, with a cursor readout and the difference of two curves.
class IO_Monitor_Curve_Dialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxCurves = 8;

    explicit IO_Monitor_Curve_Dialog(QWidget *parent = nullptr);

    // One row per input point of the coupler, in list order.
    void setIoPoints(module *coupler);

    QTreeWidget *treeWidget;
    dunmere::MultiCurvesPlot *widget;
    CurveReadoutPanel *widget_show;
    CurveSettingsBox *groupBox;
    QLineEdit *lineEdit_YMIN;
    QLineEdit *lineEdit_Y;
    QCheckBox *checkBox;

signals:
    void closeDialog();

public slots:
    void updatavalue();
    void getTracer_Data(dunmere::Tracer_Data data);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void showdiffvaule(int state);
    void on_lineEdit_YMIN_textChanged(const QString &text);
    void on_lineEdit_Y_textChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    module *station = nullptr;
    QList<uint16_t> ticked;
    QMap<int, IoPoint *> sampled;
};
