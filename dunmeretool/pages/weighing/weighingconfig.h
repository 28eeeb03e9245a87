#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class modulebase;

// One channel of a weighing module: live weights, display settings, tare,
// parameters, calibration with and without test weights, factory reset.
class weighingconfig : public QWidget
{
    Q_OBJECT
public:
    weighingconfig(int channel, modulebase *module, QWidget *parent = nullptr);

    void handleReply(int command, const QByteArray &data);
    void setControlsEnabled(bool enabled);
    void requestParameters();
    void requestCalibrationPoints();
    float cityGravity() const;
    void selectCityGravity(float value);
    // Fixed with 5 decimals, trailing zeros and point dropped.
    static QString formatGravity(double value);

    QLineEdit *lineEdit_gross, *lineEdit_tare, *lineEdit_net;
    QLabel *label_State;
    QPushButton *pushButton_set_tare, *pushButton_clr_tare, *pushButton_Set, *pushButton_zero,
        *pushButton_factoryReset, *pushButton_DownParm, *pushButton_free_cali, *pushButton_zerocorrection,
        *pushButton_calib1, *pushButton_end, *ClrinfoButton;
    QPushButton *calibButtons[4];
    QCheckBox *calibChecks[4];  // [0] unused: row 1 has no enable box
    QDoubleSpinBox *calibSpins[4];
    QLabel *calibCaptions[4], *calibUnits[4];
    QComboBox *comboBox_filter, *comboBox_unit, *comboBox_Enable, *comboBox_powerset, *comboBox_Mode, *comboBox_DC,
        *comboBox_city;
    QDoubleSpinBox *doubleSpinBox, *doubleSpinBox_gain, *doubleSpinBox_offset, *doubleSpinBox_cap,
        *doubleSpinBox_sensitivity, *doubleSpinBox_g;
    QLabel *label_18, *label_16;
    QGroupBox *groupBox_freecali, *groupBox_cailb;
    QTextBrowser *textBrowser;

signals:
    void weighSendMessage(QByteArray &data);

private slots:
    void on_pushButton_factoryReset_clicked();
    void on_pushButton_set_tare_clicked();
    void on_pushButton_clr_tare_clicked();
    void on_pushButton_Set_clicked();
    void on_pushButton_zero_clicked();
    void on_pushButton_DownParm_clicked();
    void on_pushButton_zerocorrection_clicked();
    void on_pushButton_free_cali_clicked();
    void on_pushButton_calib1_clicked();
    void on_pushButton__calib2_clicked();
    void on_pushButton__calib3_clicked();
    void on_pushButton__calib4_clicked();
    void on_pushButton_end_clicked();
    void on_checkBox_calib2_stateChanged(int state);
    void on_checkBox_calib3_stateChanged(int state);
    void on_checkBox_calib4_stateChanged(int state);
    void on_groupBox_freecali_clicked(bool checked);
    void on_groupBox_cailb_clicked(bool checked);
    void on_comboBox_unit_currentTextChanged(const QString &text);

private:
    void buildForm();
    void loadCityGravity();
    void sendRequest(quint8 command, const QByteArray &payload = {});
    void log(const QString &text);
    void applyUnitText();
    void setCalibRowEnabled(int row, bool enabled);
    void saveCalibPoint(int row);
    void calibRowSwitched(int row, bool on);
    void showLiveData(const QByteArray &data);
    void showParameters(const QByteArray &data);
    void showCalibrationPoints(const QByteArray &data);

    int channel;
    modulebase *module;
};
