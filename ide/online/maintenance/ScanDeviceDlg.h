#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QList>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QUdpSocket;

// Finds the controllers on the local IPv4 networks by a broadcast, lists
// them, and changes a controller's address settings, resets it to factory
// settings or starts and stops its program.
class ScanDeviceDlg : public QDialog
{
    Q_OBJECT
public:
    // A local address to scan from and the address its scan goes to.
    struct Endpoint
    {
        QHostAddress local;
        QHostAddress broadcast;
    };

    explicit ScanDeviceDlg(QWidget *parent = nullptr);
    ScanDeviceDlg(QWidget *parent, const QList<Endpoint> &endpoints, quint16 localPort, quint16 devicePort);
    ~ScanDeviceDlg() override;

    static QString normalizeIpText(const QString &text);

private slots:
    void on_pushButton_clicked();
    void messageReceive();
    void timerout();
    void on_actionButton_clicked();
    void on_tablewidget_sectionClicked(int column);
    void dhcpIndexChanged(const QString &text);

private:
    enum Column { TypeColumn, NameColumn, MacColumn, DhcpColumn, IpColumn, MaskColumn, GatewayColumn, ActionColumn };

    void buildForm();
    void bindSockets(const QList<Endpoint> &endpoints);
    void broadcast(const QByteArray &frame);
    void sendToController(const QByteArray &frame);
    void sendCommand(int command, const QByteArray &key);
    void modifyIp(const QByteArray &key);
    void askPasswordAndResend(int command);
    void handleScanReply(const QByteArray &datagram, int socketIndex);
    void handleModifyIpReply(const QByteArray &datagram);
    void handleResultReply(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);
    void showLater(const QString &title, const QString &text);
    int rowOfMac(const QString &mac) const;
    void takeTarget(const QTableWidgetItem *macItem);

    QTableWidget *m_table = nullptr;
    QLineEdit *m_scanTime = nullptr;
    QPushButton *m_scanButton = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_timer = nullptr;

    QList<QUdpSocket *> m_sockets;
    QList<QHostAddress> m_broadcasts;
    quint16 m_localPort;
    quint16 m_devicePort;
    int m_pendingKind = 0;
    QString m_targetMac;
    QHostAddress m_targetAddress;
    int m_targetSocket = -1;
    QByteArray m_lastFrame;
    int m_scanSeconds = 0;
};
