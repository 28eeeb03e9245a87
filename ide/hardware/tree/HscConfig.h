/*
 * Exposes the counter page's editors as public members, so that outside code can fill and read
 * them, while the page itself handles the dependencies between them.
 */
#pragma once

#include "HSPluseBaseForm.h"

#include <app/Global.h>

#include <QVariant>

class QComboBox;
class QSpinBox;
class QStackedWidget;

// The settings page of one high-speed counter: counting mode and inputs,
// external trigger, compare interrupt and the counter wiring diagram.
class HscConfig : public HSPluseBaseForm
{
    Q_OBJECT
public:
    HscConfig(PLC_Project *project, menubase *group, QWidget *parent);

    void bindParameters(QList<QComboBox *> *hostCombos) override;
    void refreshView() override;
    void applyOperatingPhase();
    void updateEnabledInputs();
    QString boundInterruptName() const;

    QComboBox *type_of_counting, *operating_phase, *frequency_measuring_period, *trigger_input, *trigger_plarity,
        *function_select, *inqr_id, *clock_a, *clock_b, *clock_generator_input, *direction_input, *direction_plarity;
    QSpinBox *pulse_per_revolution, *filtering, *initial_counter_value, *cmp_val;
    QStackedWidget *stackedWidget;
    HSPulseGraphicsView *graphicsView;

public slots:
    void onBroadcastMsg(BroadcastMsg code, QVariant value);

private:
    // Belongs to the caller of bindParameters() and is null until that call. applyOperatingPhase()
    // adds and removes combos in it, so the caller's own list changes.
    QList<QComboBox *> *m_hostCombos = nullptr;
};
