/*
 * Builds the hardware page of a pulse axis, with three boxes of fields on the left and a diagram
 * beside each. The constructor makes, places and connects the widgets; refreshView() later carries
 * what the fields hold into the diagrams and redraws them. The connections made here lead to two
 * light checks, which colour the velocities and enable the polarity boxes, and do not redraw a
 * diagram. A combo value of 0 counts as a signal not in use.
 */
#include "HSPulseHWConfForm.h"

#include "HSPulseGraphicsView.h"

#include <app/PathHelpers.h>
#include <hardware/doc/HardwareFieldValues.h>
#include <hardware/doc/HardwarePins.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// The object name is the key by which combo() finds the box, so changing it breaks lookups by the
// old name. The box starts without entries.
QComboBox *newCombo(QWidget *parent, const char *name, const QString &tip, int minWidth)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setToolTip(tip);
    combo->setMinimumWidth(minWidth);
    return combo;
}

QLabel *newLabel(QWidget *parent, const char *name, const QString &text, const QString &tip = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        label->setToolTip(tip);
    return label;
}

// Decimals come before the range because QDoubleSpinBox rounds its limits to the decimals in force
// at that moment.
QDoubleSpinBox *newVelocity(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(kVelocityDecimals);
    box->setRange(kUnboundVelocityMinimum, kUnboundVelocityMaximum);
    box->setMinimumSize(120, 21);
    box->setMaximumHeight(21);
    return box;
}

// The size holds even before the page is shown, so a redraw() from the constructor already works
// with the right width and height.
HSPulseGraphicsView *newView(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *view = new HSPulseGraphicsView(parent);
    view->setObjectName(QLatin1String(name));
    view->setGeometry(geometry);
    view->setFixedSize(geometry.size());
    return view;
}

// The grid that gets the item owns it, so each place needs a new one.
QSpacerItem *spacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

HSPulseHWConfForm::HSPulseHWConfForm(PLC_Project *project, menubase *group, QWidget *parent)
    : HSPluseBaseForm(project, group, parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(891, 640);
    // The boxes and views have absolute positions that reach x = 871 and y = 619; a smaller page
    // would cut them off.
    setMinimumSize(891, 640);

    // Created in the order in which the page element lists the fields.
    auto *groupBox3 = new QGroupBox(tr("Curve Setting"), this);
    groupBox3->setObjectName(QStringLiteral("groupBox_3"));
    groupBox3->setGeometry(10, 461, 400, 158);
    curve_time = new QSpinBox(groupBox3);
    curve_time->setObjectName(QStringLiteral("curve_time"));
    curve_time->setMaximumHeight(21);
    currve_Type = newCombo(groupBox3, "currve_Type", tr("currve type"), 120);
    currve_Type->setMinimumHeight(21);
    max_verlocity = newVelocity(groupBox3, "max_verlocity");
    start_velociy = newVelocity(groupBox3, "start_velociy");

    auto *groupBox2 = new QGroupBox(tr("Limit switch"), this);
    groupBox2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox2->setGeometry(10, 293, 400, 158);
    groupBox2->setFixedWidth(400);
    hwRLimit_Polarity = newCombo(groupBox2, "hwRLimit_Polarity", tr("hw right limit polarity"), 116);
    hwLeftLimit_Polarity = newCombo(groupBox2, "hwLeftLimit_Polarity", tr("hw left limit polarity"), 116);
    hw_left_limit = newCombo(groupBox2, "hw_left_limit", axisPinTip("hw_left_limit"), 116);
    hw_right_limit = newCombo(groupBox2, "hw_right_limit", axisPinTip("hw_right_limit"), 116);

    auto *groupBox = new QGroupBox(tr("Drive"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(10, 10, 400, 281);
    groupBox->setFixedWidth(400);
    pulse_out = newCombo(groupBox, "pulse_out", axisPinTip("pulse_out"), 182);
    state_Polarity = newCombo(groupBox, "state_Polarity", tr("state Input  polarity"), 182);
    dir_Polarity = newCombo(groupBox, "dir_Polarity", tr("direct polarity"), 182);
    en_Polarity = newCombo(groupBox, "en_Polarity", tr("enable  output  polarity"), 182);
    cpu_StopMode = newCombo(groupBox, "cpu_StopMode", tr("cpu stop mode"), 182);
    state_Input = newCombo(groupBox, "state_Input", axisPinTip("state_Input"), 182);
    output_Enable = newCombo(groupBox, "output_Enable", axisPinTip("output_Enable"), 182);
    dir_out = newCombo(groupBox, "dir_out", axisPinTip("dir_out"), 182);

    // The grid sets the visible order, which leaves the creation order free: dir_out is made last
    // but stands in the second row.
    auto *grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(newLabel(groupBox, "label", tr("Pulse output:"), tr("Pulse output")), 0, 0);
    grid->addWidget(pulse_out, 0, 1);
    grid->addWidget(newLabel(groupBox, "label_2", tr("Direction  output:"), tr("Direction  output")), 1, 0);
    grid->addWidget(dir_out, 1, 1);
    // A polarity belongs to the signal in the row above and has no label of its own, so a spacer
    // fills its first column.
    grid->addItem(spacer(), 2, 0);
    grid->addWidget(dir_Polarity, 2, 1);
    grid->addWidget(newLabel(groupBox, "label_3", tr("Enable  output:"), tr("Enable  output")), 3, 0);
    grid->addWidget(output_Enable, 3, 1);
    grid->addItem(spacer(), 4, 0);
    grid->addWidget(en_Polarity, 4, 1);
    grid->addWidget(newLabel(groupBox, "label_4", tr("State input:")), 5, 0);
    grid->addWidget(state_Input, 5, 1);
    grid->addItem(spacer(), 6, 0);
    grid->addWidget(state_Polarity, 6, 1);
    grid->addWidget(newLabel(groupBox, "label_11", tr("Cpu stop :")), 8, 0);
    grid->addWidget(cpu_StopMode, 8, 1);

    auto *grid2 = new QGridLayout(groupBox2);
    grid2->setObjectName(QStringLiteral("gridLayout_2"));
    grid2->addWidget(newLabel(groupBox2, "label_5", tr("HW left limit switchs")), 0, 0);
    grid2->addWidget(hw_left_limit, 1, 0);
    grid2->addWidget(hwLeftLimit_Polarity, 2, 0);
    grid2->addWidget(newLabel(groupBox2, "label_6", tr("HW right limit switchs")), 0, 2);
    grid2->addWidget(hw_right_limit, 1, 2);
    grid2->addWidget(hwRLimit_Polarity, 2, 2);
    grid2->addItem(spacer(), 1, 1);

    auto *grid3 = new QGridLayout(groupBox3);
    grid3->setObjectName(QStringLiteral("gridLayout_3"));
    grid3->addWidget(newLabel(groupBox3, "label_7", tr("Curve type:")), 0, 0);
    grid3->addWidget(currve_Type, 0, 1);
    grid3->addWidget(newLabel(groupBox3, "label_Curve_start", tr("Curve start velocity:")), 1, 0);
    grid3->addWidget(start_velociy, 1, 1);
    label_Curve_start_unit = newLabel(groupBox3, "label_Curve_start_unit", QStringLiteral("(HZ)"));
    label_Curve_start_unit->setMinimumWidth(40);
    grid3->addWidget(label_Curve_start_unit, 1, 2);
    grid3->addWidget(newLabel(groupBox3, "label_Curve_max", tr("Curve max velocity:")), 2, 0);
    grid3->addWidget(max_verlocity, 2, 1);
    label_Curve_max_unit = newLabel(groupBox3, "label_Curve_max_unit", QStringLiteral("(HZ)"));
    label_Curve_max_unit->setMinimumWidth(40);
    grid3->addWidget(label_Curve_max_unit, 2, 2);
    grid3->addWidget(newLabel(groupBox3, "label_10", tr("Curve Time(ms)")), 3, 0);
    grid3->addWidget(curve_time, 3, 1);

    graphicsViewHWConfig = newView(this, "graphicsViewHWConfig", QRect(416, 18, 455, 272));
    graphicsViewLimit = newView(this, "graphicsViewLimit", QRect(416, 300, 455, 150));
    graphicsViewCurve = newView(this, "graphicsViewCurve", QRect(416, 468, 455, 150));

    graphicsViewHWConfig->setDisplayMode(HSPulseGraphicsView::OutputWiring);
    graphicsViewCurve->setDisplayMode(HSPulseGraphicsView::TrapezoidProfile);
    graphicsViewLimit->setDisplayMode(HSPulseGraphicsView::LimitSwitches);
    // No signal is set yet, so this draws the bare travel bar.
    graphicsViewLimit->redraw();
    // If the load fails the pixmap stays null, and the wiring diagram leaves the drive out but
    // keeps its arrows.
    graphicsViewHWConfig->drivePicture.load(deviceImagesDir() + QLatin1String("/driver.png"));
    const QString module = modulePicturePath();
    if (!module.isEmpty())
        graphicsViewHWConfig->modulePicture.load(module);

    connect(start_velociy, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &HSPulseHWConfForm::checkVelocityRange);
    connect(max_verlocity, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &HSPulseHWConfForm::checkVelocityRange);
    // The connections report later changes alone, so the starting values need this one direct
    // check.
    checkVelocityRange();
    // pulse_out is left out because it has no polarity box to enable.
    for (QComboBox *signal : {dir_out, output_Enable, state_Input, hw_left_limit, hw_right_limit})
        connect(signal, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HSPulseHWConfForm::updatePolarityEnables);
}

// The curve time is not in the list, since its label names milliseconds whatever unit the
// velocities use.
QList<QLabel *> HSPulseHWConfForm::unitLabels() const
{
    return {label_Curve_start_unit, label_Curve_max_unit};
}

// The search has to go below direct children, because the combos belong to the group boxes. The
// result is null when no combo has that name.
QComboBox *HSPulseHWConfForm::combo(const QString &name) const
{
    return findChild<QComboBox *>(name);
}

// Run this after the fields are filled. Each view gets its entries before its redraw(), which
// reads them while it builds the items.
void HSPulseHWConfForm::refreshView()
{
    // The offset turns curve values 0, 1 and 2 into NoProfile, TrapezoidProfile and SmoothProfile,
    // so the combo values and the DisplayMode order must stay in step.
    graphicsViewCurve->setDisplayMode(comboValue(currve_Type) + 2);
    graphicsViewCurve->redraw();
    // The pulse has no polarity, so its entry is filled directly; any non-zero state would draw
    // the same glyph.
    HSPulseGraphicsView::SignalEntry &pulse = graphicsViewHWConfig->signalEntries[0];
    pulse.caption = tr("Pulse:") + pulse_out->currentText();
    pulse.state = comboValue(pulse_out) != 0 ? 2 : 0;
    // Slots 1 to 3 are those the output wiring reads, and 4 and 5 further down those of the limit
    // diagram.
    setSignalLabel(graphicsViewHWConfig, 1, dir_out, dir_Polarity, tr("Direct"));
    setSignalLabel(graphicsViewHWConfig, 2, output_Enable, en_Polarity, tr("Enable"));
    setSignalLabel(graphicsViewHWConfig, 3, state_Input, state_Polarity, tr("Status"));
    graphicsViewHWConfig->redraw();
    setSignalLabel(graphicsViewLimit, 4, hw_left_limit, hwLeftLimit_Polarity, tr("Left"));
    setSignalLabel(graphicsViewLimit, 5, hw_right_limit, hwRLimit_Polarity, tr("Right"));
    graphicsViewLimit->redraw();
    // Called here as well, so that colours and enabled states are right even if the fields were
    // filled with their signals blocked.
    checkVelocityRange();
    updatePolarityEnables();
}

// Turns both boxes red when the start velocity is above the maximum, such as 500 against 400;
// equal values pass. The values themselves are not changed, and an empty style sheet brings back
// the normal look.
void HSPulseHWConfForm::checkVelocityRange()
{
    const QString style = start_velociy->value() > max_verlocity->value() ? QStringLiteral("QDoubleSpinBox { color: red; }")
                                                                           : QString();
    start_velociy->setStyleSheet(style);
    max_verlocity->setStyleSheet(style);
}

// A polarity can be edited while its signal's value is not 0. Disabling the box keeps its
// selection, which is still there when the signal is chosen again.
void HSPulseHWConfForm::updatePolarityEnables()
{
    dir_Polarity->setEnabled(comboValue(dir_out) != 0);
    en_Polarity->setEnabled(comboValue(output_Enable) != 0);
    state_Polarity->setEnabled(comboValue(state_Input) != 0);
    hwLeftLimit_Polarity->setEnabled(comboValue(hw_left_limit) != 0);
    hwRLimit_Polarity->setEnabled(comboValue(hw_right_limit) != 0);
}
