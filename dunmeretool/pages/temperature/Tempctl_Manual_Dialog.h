#pragma once

#include <QDialog>
#include <QVector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class modulebase;

// The temperature controller's monitor and debug window: the channels'
// status polled every 500 ms, and in debug mode temporary overrides written
// as the debug block (plug 19, sub-identifier 20), never into the parameters.
class Tempctl_Manual_Dialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kChannels = 8;
    static constexpr int kPollMs = 500;
    static constexpr int kFailureLimit = 5;

    explicit Tempctl_Manual_Dialog(modulebase *module = nullptr, QWidget *parent = nullptr);

    void setTargetModule(modulebase *module) { targetModule = module; }
    int readStatus();
    int writeDebugBlock();
    void showStatus(const QByteArray &block);
    void disconnectDevice();
    QByteArray debugBlock() const;

    QTableWidget *tableWidget;
    QTableWidget *tableWidget_modfiy;
    QComboBox *comboBox;
    QLabel *label;
    QPushButton *pushButton;

signals:
    void closeDialog();

public slots:
    void on_pushButton_clicked(bool checked);
    void on_comboBox_currentIndexChanged(int index);
    void modechanged(int index);
    void modfiyctrlreg(uint16_t value);
    void ModfiyValue(double value);
    void on_tableWidget_cellActivated(int row, int column);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct DebugRecord
    {
        quint16 words[8] = {};
    };
    void tick();
    // The channel and row of the debug table's widget that sent the signal; 0 for none.
    int senderChannel(int *row = nullptr) const;
    QDoubleSpinBox *debugBox(int row, int channel) const;

    modulebase *targetModule;
    QVector<DebugRecord> records;
    QTimer *pollTimer;
    bool connected = false;
    bool debugChanged = false;
    bool statusShownOnce = false;
    int failedReads = 0;
};
