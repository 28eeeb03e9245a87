#include "IO_Monitor_Curve_Dialog.h"

#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>

IO_Monitor_Curve_Dialog::IO_Monitor_Curve_Dialog(QWidget *parent)
    : QDialog(parent),
      treeWidget(new QTreeWidget(this)),
      widget(new dunmere::MultiCurvesPlot(this)),
      widget_show(new CurveReadoutPanel(this)),
      groupBox(new CurveSettingsBox(this)),
      lineEdit_YMIN(groupBox->lineEdit_YMIN),
      lineEdit_Y(groupBox->lineEdit_Y),
      checkBox(groupBox->checkBox)
{
    setObjectName(QStringLiteral("IO_Monitor_Curve_Dialog"));
    resize(796, 437);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("变量曲线"));

    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setMaximumWidth(150);
    treeWidget->setColumnCount(1);
    treeWidget->setHeaderLabels({tr("变量列表")});
    widget->setObjectName(QStringLiteral("widget"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(treeWidget, 0, 0, 2, 1);
    grid->addWidget(widget, 0, 1, 2, 1);
    grid->addWidget(widget_show, 0, 2);
    grid->addWidget(groupBox, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    QMetaObject::connectSlotsByName(this);
    connect(checkBox, &QCheckBox::stateChanged, this, &IO_Monitor_Curve_Dialog::showdiffvaule);
    connect(widget, &dunmere::MultiCurvesPlot::sendTracer_Data, this, &IO_Monitor_Curve_Dialog::getTracer_Data);
}

void IO_Monitor_Curve_Dialog::setIoPoints(module *coupler)
{
    station = coupler;
    treeWidget->clear();
    if (!station)
        return;
    for (IoPoint *point : qAsConst(station->ioPoints)) {
        if (point->direction != 0)
            continue;
        auto *row = new QTreeWidgetItem(treeWidget);
        row->setCheckState(0, Qt::Unchecked);
        row->setText(0, point->address);
        row->setData(0, Qt::UserRole, QVariant::fromValue<void *>(point));
    }
}

void IO_Monitor_Curve_Dialog::on_treeWidget_itemClicked(QTreeWidgetItem *, int)
{
    ticked.clear();
    for (int index = 0; index < treeWidget->topLevelItemCount(); ++index) {
        QTreeWidgetItem *row = treeWidget->topLevelItem(index);
        if (row->checkState(0) != Qt::Checked)
            continue;
        if (ticked.size() >= kMaxCurves) {
            QMessageBox::warning(this, tr("错误"), tr("超过最大监控数量"));
            continue;
        }
        ticked.append(uint16_t(index));
        auto *point = static_cast<IoPoint *>(row->data(0, Qt::UserRole).value<void *>());
        if (!sampled.contains(index))
            sampled.insert(index, point);
        widget->setCurveName(index, point->address);
    }
    widget->showCurves(ticked);
    widget_show->setCurves(ticked, *widget);
}

// Only points still in the coupler's list are sampled: a widening or a
// rebuilt list releases the old ones.
void IO_Monitor_Curve_Dialog::updatavalue()
{
    const double key = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    for (auto it = sampled.constBegin(); it != sampled.constEnd(); ++it)
        if (station && station->ioPoints.contains(it.value()))
            widget->addData(it.key(), key, double(it.value()->rawValue));
    widget->replot(QCustomPlot::rpQueuedRefresh);
}

void IO_Monitor_Curve_Dialog::getTracer_Data(dunmere::Tracer_Data data)
{
    widget_show->showTracer(data);
}

void IO_Monitor_Curve_Dialog::showdiffvaule(int state)
{
    widget->setCursorVisible(state != 0);
    widget_show->setEnabled(state != 0);
}

void IO_Monitor_Curve_Dialog::on_lineEdit_YMIN_textChanged(const QString &text)
{
    CurveAxisEntries::applyMinimum(widget, text);
}

void IO_Monitor_Curve_Dialog::on_lineEdit_Y_textChanged(const QString &text)
{
    CurveAxisEntries::applyRange(widget, lineEdit_Y, text);
}

void IO_Monitor_Curve_Dialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    emit closeDialog();
}
