/*
 * Shows a plot's cursor samples as text and turns typed text into y-axis ranges. setCurves builds
 * a row per curve and fills both combo boxes. showTracer then writes one sample per call into its
 * row, and calcdiffvalue recomputes the difference from the texts on display. The panel keeps no
 * numbers of its own: the row edits hold the values, and valueEdit finds them by object name.
 */
#include "CurveReadoutPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Takes a QString because the row edits build their names from the curve number, such as
// "curve_lineEdit_3", which valueEdit looks up later.
QLineEdit *namedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

CurveReadoutPanel::CurveReadoutPanel(QWidget *parent)
    : QWidget(parent),
      lineEdit_time(namedEdit(QStringLiteral("lineEdit_time"), this)),
      comboBox_diff1(new QComboBox(this)),
      comboBox_diff2(new QComboBox(this)),
      lineEdit_value(namedEdit(QStringLiteral("lineEdit_value"), this)),
      panelLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("widget_show"));
    setMaximumWidth(210);
    comboBox_diff1->setObjectName(QStringLiteral("comboBox_diff1"));
    comboBox_diff1->setMinimumWidth(99);
    comboBox_diff2->setObjectName(QStringLiteral("comboBox_diff2"));
    comboBox_diff2->setMinimumWidth(99);
    lineEdit_time->setReadOnly(true);

    panelLayout->setObjectName(QStringLiteral("verticalLayout"));
    panelLayout->setContentsMargins(panelLayout->contentsMargins().left(), 0, 0, 0);
    auto *timeRow = new QHBoxLayout;
    timeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    QLabel *timeLabel = namedLabel("label_3", tr("当前时间："), this);
    timeLabel->setMaximumWidth(50);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(lineEdit_time);
    panelLayout->addLayout(timeRow);
    // The stretch keeps the curve rows at the top under the time row and the difference grid at
    // the bottom.
    panelLayout->addStretch();
    auto *diffGrid = new QGridLayout;
    diffGrid->setObjectName(QStringLiteral("gridLayout_2"));
    diffGrid->setHorizontalSpacing(0);
    diffGrid->setVerticalSpacing(3);
    diffGrid->setContentsMargins(0, 0, 0, 6);
    QLabel *diffLabel = namedLabel("label_4", tr("求差："), this);
    diffLabel->setMinimumHeight(20);
    diffGrid->addWidget(diffLabel, 0, 0);
    diffGrid->addWidget(comboBox_diff1, 1, 0, 1, 2);
    diffGrid->addWidget(comboBox_diff2, 1, 2);
    diffGrid->addWidget(namedLabel("label_5", tr("值："), this), 2, 0);
    diffGrid->addWidget(lineEdit_value, 2, 1, 1, 2);
    panelLayout->addLayout(diffGrid);

    // The panel starts disabled, and nothing in this class enables it, so that is up to its owner.
    setEnabled(false);
    for (QComboBox *box : {comboBox_diff1, comboBox_diff2})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &CurveReadoutPanel::calcdiffvalue);
}

void CurveReadoutPanel::setCurves(const QList<uint16_t> &curves, const dunmere::MultiCurvesPlot &plot)
{
    // The old rows must go before new ones are built: a leftover edit with the same object name
    // could be the one valueEdit finds.
    qDeleteAll(curveRows);
    curveRows.clear();
    // Clearing and refilling the boxes changes their current index. With signals blocked,
    // calcdiffvalue runs once at the end instead of against half-built rows.
    const QSignalBlocker block1(comboBox_diff1);
    const QSignalBlocker block2(comboBox_diff2);
    comboBox_diff1->clear();
    comboBox_diff2->clear();
    for (uint16_t curve : curves) {
        auto *row = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setObjectName(QStringLiteral("curve_Layout"));
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(namedLabel("curve_label", plot.curveName(curve), row));
        QLineEdit *value = namedEdit(QStringLiteral("curve_lineEdit_%1").arg(curve), row);
        value->setReadOnly(true);
        rowLayout->addWidget(value);
        // Index 0 is the time row, so the first curve goes in at 1 and the third, with two rows
        // present, at 3, which stays ahead of the stretch.
        panelLayout->insertWidget(1 + curveRows.size(), row);
        row->show();
        curveRows.append(row);
        comboBox_diff1->addItem(plot.curveName(curve), curve);
        comboBox_diff2->addItem(plot.curveName(curve), curve);
    }
    calcdiffvalue();
}

// The search is recursive, which it has to be because the edits are children of the row widgets.
// Returns null for a curve without a row.
QLineEdit *CurveReadoutPanel::valueEdit(int curve) const
{
    return findChild<QLineEdit *>(QStringLiteral("curve_lineEdit_%1").arg(curve));
}

// Keys are seconds since the epoch, so 1.5 becomes 1500 ms, shown in local time. Each call
// overwrites the time, so with several curves it is that of the last sample received. A sample
// whose curve has no row changes only the time.
void CurveReadoutPanel::showTracer(const dunmere::Tracer_Data &data)
{
    lineEdit_time->setText(
        QDateTime::fromMSecsSinceEpoch(qint64(data.key * 1000)).toString(QStringLiteral("hh:mm:ss")));
    if (QLineEdit *edit = valueEdit(data.curveIndex))
        edit->setText(QString::number(data.value, 'f', 1));
    calcdiffvalue();
}

// Reads back the displayed text, so the result has one decimal: 1.24 and 1.16 both show as 1.2 and
// differ by 0.0. An empty box, a missing row or an edit not yet filled counts as 0.
double CurveReadoutPanel::shownValue(const QComboBox *box) const
{
    const QLineEdit *edit = valueEdit(box->count() > 0 ? box->currentData().toInt() : 0);
    return edit ? edit->text().toDouble() : 0;
}

void CurveReadoutPanel::calcdiffvalue()
{
    lineEdit_value->setText(QString::number(shownValue(comboBox_diff1) - shownValue(comboBox_diff2), 'f', 1));
}

CurveSettingsBox::CurveSettingsBox(QWidget *parent)
    : QGroupBox(tr("曲线设置"), parent),
      row(new QHBoxLayout(this)),
      lineEdit_YMIN(namedEdit(QStringLiteral("lineEdit_YMIN"), this)),
      lineEdit_Y(namedEdit(QStringLiteral("lineEdit_Y"), this)),
      checkBox(new QCheckBox(tr("游标"), this))
{
    setObjectName(QStringLiteral("groupBox"));
    setMaximumHeight(110);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    lineEdit_YMIN->setText(QStringLiteral("0"));
    lineEdit_YMIN->setMaximumWidth(100);
    // Uses the same context and source text as applyRange, so that its comparison also matches in
    // a translated interface.
    lineEdit_Y->setText(QCoreApplication::translate("CurveAxisEntries", "自动"));
    lineEdit_Y->setToolTip(tr(" 0 代表自动"));
    lineEdit_Y->setMaximumWidth(100);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    row->addWidget(namedLabel("label_6", tr("Y轴最小值"), this));
    row->addWidget(lineEdit_YMIN);
    row->addWidget(namedLabel("label_7", tr("Y轴范围"), this));
    row->addWidget(lineEdit_Y);
    row->addWidget(checkBox);
    row->addStretch();
}

// Text that is not an integer, including empty text, parses as 0. With an upper bound of 100, "40"
// gives 40 to 100, while "100" is ignored because the range would be empty.
void CurveAxisEntries::applyMinimum(dunmere::MultiCurvesPlot *plot, const QString &text)
{
    const int minimum = text.toInt();
    const double upper = plot->yAxis->range().upper;
    if (upper <= minimum)
        return;
    plot->yAxis->setRange(minimum, upper);
    plot->replot();
}

// The number is the upper bound itself, not a width: with a lower bound of 20, "80" gives 20 to
// 80. Zero, empty and non-numeric text all parse as 0, which leaves the axis alone and only
// normalises the entry.
void CurveAxisEntries::applyRange(dunmere::MultiCurvesPlot *plot, QLineEdit *entry, const QString &text)
{
    const int upper = text.toInt();
    if (upper == 0) {
        const QString automatic = QCoreApplication::translate("CurveAxisEntries", "自动");
        if (text != automatic)
            entry->setText(automatic);
        return;
    }
    plot->yAxis->setRange(plot->yAxis->range().lower, upper);
    plot->replot();
}
