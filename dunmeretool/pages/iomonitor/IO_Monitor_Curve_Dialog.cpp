#include "IO_Monitor_Curve_Dialog.h"

#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel *namedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QLineEdit *namedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

IO_Monitor_Curve_Dialog::IO_Monitor_Curve_Dialog(QWidget *parent)
    : QDialog(parent),
      treeWidget(new QTreeWidget(this)),
      widget(new dunmere::MultiCurvesPlot(this)),
      widget_show(new QWidget(this)),
      lineEdit_time(namedEdit(QStringLiteral("lineEdit_time"), widget_show)),
      comboBox_diff1(new QComboBox(widget_show)),
      comboBox_diff2(new QComboBox(widget_show)),
      lineEdit_value(namedEdit(QStringLiteral("lineEdit_value"), widget_show)),
      groupBox(new QGroupBox(this)),
      lineEdit_YMIN(namedEdit(QStringLiteral("lineEdit_YMIN"), groupBox)),
      lineEdit_Y(namedEdit(QStringLiteral("lineEdit_Y"), groupBox)),
      checkBox(new QCheckBox(groupBox))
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
    widget_show->setObjectName(QStringLiteral("widget_show"));
    widget_show->setMaximumWidth(210);
    comboBox_diff1->setObjectName(QStringLiteral("comboBox_diff1"));
    comboBox_diff1->setFixedWidth(99);
    comboBox_diff2->setObjectName(QStringLiteral("comboBox_diff2"));
    comboBox_diff2->setMinimumWidth(99);
    lineEdit_time->setReadOnly(true);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setTitle(tr("曲线设置"));
    groupBox->setMaximumHeight(110);
    lineEdit_YMIN->setMaximumWidth(100);
    lineEdit_YMIN->setText(QStringLiteral("0"));
    lineEdit_Y->setMaximumWidth(100);
    lineEdit_Y->setText(tr("自动"));
    lineEdit_Y->setToolTip(tr(" 0 代表自动"));
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setText(tr("游标"));

    panelLayout = new QVBoxLayout(widget_show);
    panelLayout->setObjectName(QStringLiteral("verticalLayout"));
    panelLayout->setContentsMargins(panelLayout->contentsMargins().left(), 0, 0, 0);
    auto *timeRow = new QHBoxLayout;
    timeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    QLabel *timeLabel = namedLabel(QStringLiteral("label_3"), widget_show);
    timeLabel->setText(tr("当前时间："));
    timeLabel->setMaximumWidth(50);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(lineEdit_time);
    panelLayout->addLayout(timeRow);
    panelLayout->addStretch();
    auto *diffGrid = new QGridLayout;
    diffGrid->setObjectName(QStringLiteral("gridLayout_2"));
    diffGrid->setHorizontalSpacing(0);
    diffGrid->setVerticalSpacing(3);
    diffGrid->setContentsMargins(0, 0, 0, 6);
    QLabel *diffLabel = namedLabel(QStringLiteral("label_4"), widget_show);
    diffLabel->setText(tr("求差："));
    diffLabel->setMinimumHeight(20);
    diffGrid->addWidget(diffLabel, 0, 0);
    diffGrid->addWidget(comboBox_diff1, 1, 0, 1, 2);
    diffGrid->addWidget(comboBox_diff2, 1, 2);
    QLabel *valueLabel = namedLabel(QStringLiteral("label_5"), widget_show);
    valueLabel->setText(tr("值："));
    diffGrid->addWidget(valueLabel, 2, 0);
    diffGrid->addWidget(lineEdit_value, 2, 1, 1, 2);
    panelLayout->addLayout(diffGrid);

    auto *settings = new QHBoxLayout(groupBox);
    settings->setObjectName(QStringLiteral("horizontalLayout"));
    QLabel *minLabel = namedLabel(QStringLiteral("label_6"), groupBox);
    minLabel->setText(tr("Y轴最小值"));
    QLabel *rangeLabel = namedLabel(QStringLiteral("label_7"), groupBox);
    rangeLabel->setText(tr("Y轴范围"));
    settings->addWidget(minLabel);
    settings->addWidget(lineEdit_YMIN);
    settings->addWidget(rangeLabel);
    settings->addWidget(lineEdit_Y);
    settings->addWidget(checkBox);
    settings->addStretch();

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(treeWidget, 0, 0, 2, 1);
    grid->addWidget(widget, 0, 1, 2, 1);
    grid->addWidget(widget_show, 0, 2);
    grid->addWidget(groupBox, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    widget_show->setEnabled(false);
    QMetaObject::connectSlotsByName(this);
    connect(checkBox, &QCheckBox::stateChanged, this, &IO_Monitor_Curve_Dialog::showdiffvaule);
    connect(widget, &dunmere::MultiCurvesPlot::sendTracer_Data, this, &IO_Monitor_Curve_Dialog::getTracer_Data);
    connect(comboBox_diff1, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &IO_Monitor_Curve_Dialog::calcdiffvalue);
    connect(comboBox_diff2, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &IO_Monitor_Curve_Dialog::calcdiffvalue);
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
    rebuildCurveRows();
}

void IO_Monitor_Curve_Dialog::rebuildCurveRows()
{
    qDeleteAll(curveRows);
    curveRows.clear();
    const QSignalBlocker block1(comboBox_diff1);
    const QSignalBlocker block2(comboBox_diff2);
    comboBox_diff1->clear();
    comboBox_diff2->clear();
    for (uint16_t index : qAsConst(ticked)) {
        auto *row = new QWidget(widget_show);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setObjectName(QStringLiteral("curve_Layout"));
        rowLayout->setContentsMargins(0, 0, 0, 0);
        QLabel *name = namedLabel(QStringLiteral("curve_label"), row);
        name->setText(widget->curveName(index));
        QLineEdit *value = namedEdit(QStringLiteral("curve_lineEdit_%1").arg(index), row);
        value->setReadOnly(true);
        rowLayout->addWidget(name);
        rowLayout->addWidget(value);
        panelLayout->insertWidget(1 + curveRows.size(), row);
        row->show();
        curveRows.append(row);
        comboBox_diff1->addItem(widget->curveName(index), index);
        comboBox_diff2->addItem(widget->curveName(index), index);
    }
    calcdiffvalue(0);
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
    lineEdit_time->setText(QDateTime::fromMSecsSinceEpoch(qint64(data.key * 1000)).toString(QStringLiteral("hh:mm:ss")));
    if (auto *edit = widget_show->findChild<QLineEdit *>(QStringLiteral("curve_lineEdit_%1").arg(data.curveIndex)))
        edit->setText(QString::number(data.value, 'f', 1));
    calcdiffvalue(0);
}

double IO_Monitor_Curve_Dialog::shownValue(const QComboBox *box) const
{
    const int curve = box->count() > 0 ? box->currentData().toInt() : 0;
    const auto *edit = widget_show->findChild<QLineEdit *>(QStringLiteral("curve_lineEdit_%1").arg(curve));
    return edit ? edit->text().toDouble() : 0;
}

void IO_Monitor_Curve_Dialog::calcdiffvalue(int)
{
    lineEdit_value->setText(QString::number(shownValue(comboBox_diff1) - shownValue(comboBox_diff2), 'f', 1));
}

void IO_Monitor_Curve_Dialog::showdiffvaule(int state)
{
    widget->setCursorVisible(state != 0);
    widget_show->setEnabled(state != 0);
}

void IO_Monitor_Curve_Dialog::on_lineEdit_YMIN_textChanged(const QString &text)
{
    const int minimum = text.toInt();
    const double upper = widget->yAxis->range().upper;
    if (upper <= minimum)
        return;
    widget->yAxis->setRange(minimum, upper);
    widget->replot();
}

void IO_Monitor_Curve_Dialog::on_lineEdit_Y_textChanged(const QString &text)
{
    const int upper = text.toInt();
    if (upper == 0) {
        if (text != tr("自动"))
            lineEdit_Y->setText(tr("自动"));
        return;
    }
    widget->yAxis->setRange(widget->yAxis->range().lower, upper);
    widget->replot();
}

void IO_Monitor_Curve_Dialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    emit closeDialog();
}
