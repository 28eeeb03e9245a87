#pragma once

#include "HSPulseDebug.h"
#include "UserVarInitValuePickDialog.h"

#include <hardware/tree/HSPulseForm.h>

#include <functional>

class AxisLeadScrewSlider;
class MultiCurvesPlot;
class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// The Debug page of a pulse axis frame: connects the axis to the PLC's axis
// debugging, moves, jogs and homes it, shows its lamps, errors and curves,
// and copies its position or speed into user variables' Init Values.
class HSPulseDebugForm : public HSPulseDebugPage
{
    Q_OBJECT
public:
    HSPulseDebugForm(PLC_Project *project, menubase *paramGroup, QWidget *parent = nullptr);
    ~HSPulseDebugForm() override;

    bool startAxisDebug() override;
    void stopAxisDebug() override;
    bool isMonitoring() const override;
    void setUnit(const QString &unit) override;
    void fitToHeight(int height) override;
    void saveXml(QDomDocument &document, QDomElement &pageElement) override;
    void loadXml(const QDomElement &pageElement) override;

    // The PLC's "HARD" matches this axis: 0 when checked (same tells), else the failing code.
    int verifyConfigSync(bool &same);
    static QString axisErrorText(int code);

    HSPulseDebug *link() const { return m_link; }
    bool isRunning() const { return m_running; }
    double curveTime() const { return m_curveTime; }
    qint64 lastSampleTime() const { return m_lastSampleTime; }
    void setLastSampleTime(qint64 ms) { m_lastSampleTime = ms; }
    // Milliseconds since the epoch; tests move it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    MultiCurvesPlot *plot() const { return m_plot; }
    InitVarCheckList positionPicks() const { return m_positionPicks; }
    InitVarCheckList speedPicks() const { return m_speedPicks; }

    // Replaces the hardware download dialog of the connect sequence (tests, other front ends).
    using HardwareDownload = std::function<void(PLC_Project *)>;
    static void setHardwareDownload(HardwareDownload download);

public slots:
    void on_comboBoxMode_currentIndexChanged(int index);
    void on_pushButtonStart_clicked();
    void on_pushButtonStop_clicked();
    void on_pushButtonGoHome_clicked();
    void on_pushButtonJogLeft_pressed();
    void on_pushButtonJogLeft_released();
    void on_pushButtonJogRight_pressed();
    void on_pushButtonJogRight_released();
    void on_spinBoxSampleInterval_valueChanged(int value);
    void onSetPosToUserVarClicked();
    void onSetSpeedToUserVarClicked();
    void onMonitorData(const QByteArray &body);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct SliderBinding
    {
        QAbstractSlider *slider = nullptr;
        QLabel *minLabel = nullptr;
        QLabel *maxLabel = nullptr;
        QDoubleSpinBox *target = nullptr;
        QDoubleSpinBox *rangeMin = nullptr;
        QDoubleSpinBox *rangeMax = nullptr;
        bool zeroBased = false;
        HSPulseDebugForm *page = nullptr;
        double minimum() const;
        void refresh();
    };

    void buildUi();
    void bindSlider(SliderBinding &binding);
    int currentMode() const;
    bool sendControl(AxisDebugAction action, AxisDebugOperation operation);
    void sendSampleInterval();
    void setLamp(QLabel *lamp, bool on, bool fault);
    void updateModeUi();
    void updateEnabledState();
    bool warnIfAxisRunning();
    void showCommandFailure(int code, const QString &text);
    void resetCurveIfStale();
    void resetCurveState();
    void setupCurves();
    void releaseHeldJog();
    void jogPressed(AxisDebugOperation operation);
    void jogReleased(AxisDebugOperation operation);
    void afterMotionStarted(bool resetCurve);
    void pickUserVariables(int kind);
    qint64 now() const;

    int m_limitDecimals = 2;
    int m_modeIndex = 0;
    bool m_modeGuard = false;
    bool m_running = false;
    bool m_firstSamplePlotted = false;
    double m_curveTime = 0.0;
    qint64 m_lastSampleTime = 0;
    quint16 m_lastErrorCode = 0;
    HSPulseDebug *m_link = nullptr;
    InitVarCheckList m_positionPicks;
    InitVarCheckList m_speedPicks;
    SliderBinding m_bindings[3];
    int m_heldJog = -1; // the jog operation whose button is down
    std::function<qint64()> m_clock;

    QComboBox *m_mode = nullptr;
    QDoubleSpinBox *m_speed = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_jogLeft = nullptr;
    QPushButton *m_jogRight = nullptr;
    QPushButton *m_goHome = nullptr;
    QLineEdit *m_curPos = nullptr;
    QLineEdit *m_curSpeed = nullptr;
    QLabel *m_lamps[6] = {};
    QPlainTextEdit *m_info = nullptr;
    QCheckBox *m_autoScroll = nullptr;
    QCheckBox *m_pause = nullptr;
    QSpinBox *m_interval = nullptr;
    MultiCurvesPlot *m_plot = nullptr;
    QGroupBox *m_commandGroup = nullptr;
    QGroupBox *m_statusGroup = nullptr;
    QGroupBox *m_sliderGroup = nullptr;
    QStackedWidget *m_sliderPages = nullptr;
    QComboBox *m_direction = nullptr;
    QComboBox *m_directionSlider = nullptr;
};

// Whether a "HARD" text holds this axis as the project has it: the first "Axis"
// of that number with the same parameter bytes and the same unit text.
bool axisConfigMatches(const QByteArray &hardText, int axisNumber, const QByteArray &block, const QString &unit,
                       bool *wellFormed = nullptr);

// Makes every axis frame from now on build this page on its Debug tab.
void installAxisDebugPage();
