#pragma once

#include "HSPluseBaseForm.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The axis homing page: home mode with its picture, home switch and speeds.
class HSPulseHomeForm : public HSPluseBaseForm
{
    Q_OBJECT
public:
    HSPulseHomeForm(PLC_Project *project, menubase *group, QWidget *parent);

    void refreshView() override;
    QList<QLabel *> unitLabels() const;
    // The picture of a home mode text; empty when the text cannot name one file.
    static QString homeModePicture(const QString &modeText);

    QComboBox *home_mode, *home_switch, *near_leval;
    QDoubleSpinBox *near_speed, *home_speed;
    QLabel *label_Approaching_uint, *label_home_speed_uint;
    HSPulseGraphicsView *graphicsViewHome;
};
