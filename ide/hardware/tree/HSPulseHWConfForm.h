#pragma once

#include "HSPluseBaseForm.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// The axis hardware page: outputs and inputs of the drive, limit switches,
// stop mode and speed curve, with the wiring, limit and profile diagrams.
class HSPulseHWConfForm : public HSPluseBaseForm
{
    Q_OBJECT
public:
    HSPulseHWConfForm(PLC_Project *project, menubase *group, QWidget *parent);

    void refreshView() override;
    void checkVelocityRange();
    void updatePolarityEnables();
    // The unit labels the frame relabels.
    QList<QLabel *> unitLabels() const;
    QComboBox *combo(const QString &name) const;

    QComboBox *pulse_out, *dir_out, *dir_Polarity, *output_Enable, *en_Polarity, *state_Input, *state_Polarity,
        *cpu_StopMode, *hw_left_limit, *hwLeftLimit_Polarity, *hw_right_limit, *hwRLimit_Polarity, *currve_Type;
    QDoubleSpinBox *start_velociy, *max_verlocity;
    QSpinBox *curve_time;
    QLabel *label_Curve_start_unit, *label_Curve_max_unit;
    HSPulseGraphicsView *graphicsViewHWConfig, *graphicsViewLimit, *graphicsViewCurve;
};
