#pragma once

#include <dunmeretool/model/menubase.h>

#include <QByteArray>
#include <QColor>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class QUdpSocket;
class uartthread;

// The gateway's Modbus communication log, one coloured line a message, while
// the page keeps the gateway reporting with a keep-alive every 400 ms.
class ModbusMonitor : public menubase
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 200;
    static constexpr int kKeepAliveMs = 400;
    // The longest serial message kept; a longer one is dropped whole.
    static constexpr int kMaxMessageBytes = 4096;

    explicit ModbusMonitor(QWidget *parent = nullptr);
    ~ModbusMonitor() override;

    void deactivatePage() override;
    void retranslatePage(int language) override;

    // Whether the filter drops this message: its first "=n" names a filtered slot.
    static bool filteredOut(const QString &filter, const QByteArray &message);
    static QColor colourOf(const QByteArray &message);
    // One received message as a line of the log, unless it is empty or filtered out.
    void showMessage(const QByteArray &message);

    QTextEdit *textEdit;
    QPushButton *open_pushButton;
    QPushButton *clean_pushButton;
    QPushButton *slave_pushButton;
    QLabel *label_2;
    QLineEdit *lineEdit_fiter;

public slots:
    void on_open_pushButton_clicked(bool checked);
    void messageReceive();
    void com_messageReceive();
    void Sendmonitorudpwdt();
    void on_clean_pushButton_clicked();
    void on_slave_pushButton_clicked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void stop();
    void appendPendingLines();
    QString moduleAddress() const;
    bool overSerial() const;

    QUdpSocket *socket = nullptr;
    uartthread *serial = nullptr;
    QTimer *keepAlive;
    QByteArray serialBuffer;
    // The serial message now arriving outgrew the buffer: its bytes go until its end.
    bool droppingMessage = false;
    struct PendingLine
    {
        QString text;
        QColor colour;
    };
    QList<PendingLine> pendingLines;
    bool monitoring = false;
};
