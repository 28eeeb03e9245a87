#pragma once

#include <dunmeretool/model/modulebase.h>

#include <QDialog>

class IpAddressEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QTimer;
class TCPThread;

// Finds couplers: over the network through a chosen local interface, or on
// one serial port. Every reply goes on to the main window.
class SCANDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SCANDialog(QWidget *parent = nullptr);
    ~SCANDialog() override;

    void setScanRange(const QString &start, const QString &end);
    QString startAddress() const;
    QString endAddress() const;
    bool getParamChecked() const;

    // Stops a running network scan and waits for its worker.
    void reject() override;

signals:
    void stopscan();
    void startscan(const QString &startip, const QString &endip);
    void startscan(const QString &comstr);
    void endscan();
    void Sendmodule(const QByteArray &modulueinfo, modulebase::CONNEST_TYPE connType);
    void SendmodulePrm(const QByteArray &modulueinfo);

private slots:
    void on_closebutton_clicked();
    void SetCurScanIP(const QString &moduleinfo);
    void on_pushButton_clicked();
    void Sancefinished();
    void on_pushButton_2_clicked();
    void Getmoduleinfo(const QByteArray &info);
    void GetmoduleinfoPrm(const QByteArray &frame);
    void on_radioButton_net_clicked();
    void on_radioButton_com_clicked();
    void refreshSerialPortsIfNeeded();

private:
    void buildForm();
    void refreshPorts();
    void applyHostMode();
    void startNetworkScan();
    void runSerialScan();
    void releaseNetworkScan();

    TCPThread *scanWorker = nullptr;
    QThread *scanThread = nullptr;
    bool scanning = false;
    int connType = 255;
    QString comstr;
    QTimer *refreshTimer;

    QRadioButton *radioButton_net;
    QRadioButton *radioButton_com;
    QGroupBox *groupBox_net;
    QGroupBox *groupBox_com;
    QComboBox *comboBox_Local;
    QComboBox *comboBox;
    IpAddressEdit *StartIP;
    IpAddressEdit *EndIP;
    QProgressBar *progressBar;
    QCheckBox *checkBoxGetParam;
    QPushButton *pushButton;
    QPushButton *pushButton_2;
};
