#pragma once

#include "SimStyledDialog.h"

#include <QPointer>

class PLCInstance;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The live Modbus trace of one monitor type of a simulated PLC: polls the
// instance's monitor store every 100 ms and shows new lines coloured by
// direction, optionally hiding the lines of some master slots.
class SimModbusMonitorForm : public SimStyledDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2000;

    SimModbusMonitorForm(PLCInstance *instance, int type, const QString &title, QWidget *parent = nullptr);
    ~SimModbusMonitorForm() override;

    QPlainTextEdit *view() const { return m_view; }
    QLineEdit *hideSlots() const { return m_hideSlots; }
    QPushButton *refreshButton() const { return m_refreshButton; }

public slots:
    void onPoll();
    void onClear();
    void onStopRefreshToggled(bool paused);

private:
    void appendMonitorLine(const QString &text);
    bool isSlotHidden(const QString &line) const;

    QPointer<PLCInstance> m_instance;
    int m_type;
    quint64 m_lastSequence = 0;
    // The store numbers lines from 0: nothing shown yet means line 0 is still to come.
    bool m_shownAny = false;
    bool m_paused = false;
    QPlainTextEdit *m_view;
    QLineEdit *m_hideSlots = nullptr;
    QPushButton *m_refreshButton;
    QTimer *m_timer;
};
