#pragma once

#include <dunmeretool/widgets/CurveReadoutPanel.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QUdpSocket;
class modulebase;
class uartthread;

// The temperature controller's curve window: up to 16 curves, each the
// process value, set value or output of one channel, requested from the
// module once a sample period over UDP and plotted as its frames arrive.
class TempCurveDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kCurves = 16;
    static constexpr int kSilentTickLimit = 3;

    explicit TempCurveDialog(modulebase *module = nullptr, QWidget *parent = nullptr);
    ~TempCurveDialog() override;

    void setTargetModule(modulebase *module) { targetModule = module; }
    const QList<uint16_t> &enabledCurves() const { return enabled; }
    // A5, then index, channel, mode and 0 for each enabled curve, then 5A.
    QByteArray requestFrame() const;

    QTableWidget *tableWidget;
    dunmere::MultiCurvesPlot *widget;
    CurveReadoutPanel *widget_show;
    CurveSettingsBox *groupBox;
    QComboBox *comboBox_sampletime;
    QLineEdit *lineEdit_YMIN;
    QLineEdit *lineEdit_Y;
    QCheckBox *checkBox;
    QPushButton *pushButton;

signals:
    void closeDialog();

public slots:
    void on_pushButton_clicked(bool checked);
    void udpsend_data();
    void eth_messageReceive();
    void com_messageReceive();
    void ModeChanged(int index);
    void showdiffvaule(int check);
    void getTracer_Data(dunmere::Tracer_Data data);
    void on_lineEdit_Y_textChanged(const QString &text);
    void on_lineEdit_YMIN_textChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillChannelLists();
    void stopMonitoring();
    void receiveBytes(const QByteArray &bytes);
    void processFrame(const QByteArray &frame);
    QComboBox *channelCombo(int curve) const;
    QComboBox *modeCombo(int curve) const;
    QString moduleAddress() const;

    modulebase *targetModule;
    QUdpSocket *socket = nullptr;
    uartthread *serial = nullptr;
    QTimer *sampleTimer;
    QByteArray received;
    QList<uint16_t> enabled;
    bool running = false;
    int silentTicks = 0;
};
