/*
 * Ties a PLC list, two clock editors, a connect and a disconnect radio button and a retry button
 * to private slots, with a repeating timer event beside them. Slot names of the form
 * on_object_signal follow the pattern that Qt's connectSlotsByName matches against object names,
 * so a rename on one side has to be made on the other too. Failed reads are remembered per PLC,
 * not for the dialog as a whole.
 */
#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QSet>

class PLC_Project;
class ProjectMag;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

// Shows the PC clock beside the clock of one PLC of the project and writes
// the PC time into the clocks of the ticked PLCs.
class PlcTimeDlg : public QDialog
{
    Q_OBJECT
public:
    PlcTimeDlg(ProjectMag *project, QWidget *parent = nullptr);

    bool getConnectFlag() const;
    bool isReadFailed(PLC_Project *plc) const;
    bool writeTime();

public slots:
    void updateStatus(bool forceRead = false);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_btnApply_clicked();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnSelectAll_clicked();
    void on_btnRevertSelect_clicked();
    void on_lstWidgetPlc_itemSelectionChanged();
    void on_radioButton_Connect_toggled(bool on);
    void on_radioButton_disConnect_toggled(bool on);
    void on_btnRetry_clicked();

private:
    void buildForm();
    PLC_Project *currentPlc() const;
    void clearAllReadFailedStates();
    void clearReadFailedState(PLC_Project *plc);
    void setReadFailedState(PLC_Project *plc, bool failed);
    void refreshRetryButton(PLC_Project *plc);
    bool getPlcDateTime(PLC_Project *plc, QDateTime &time);
    void setStatus(const QString &text, bool failed);

    QListWidget *m_list = nullptr;
    QRadioButton *m_connect = nullptr;
    QRadioButton *m_disconnect = nullptr;
    QDateTimeEdit *m_local = nullptr;
    QDateTimeEdit *m_plcTime = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_movie = nullptr;
    QPushButton *m_retry = nullptr;
    // Keyed by pointer: a PLC is in the set at most once, and the set neither owns it nor keeps it
    // alive.
    QSet<PLC_Project *> m_readFailed;
    QBasicTimer m_timer;
};
