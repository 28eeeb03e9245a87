/*
 * Declares a panel that is configured from outside and then fed through its slots. The setters fix
 * the manager, the node path, the kind of node and the slot count, while the receiving slots take
 * raw bytes. The byte buffer, the text history and the connected flag are the state the read
 * accessors expose, beside direct access to the child widgets.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class ModbusManager;
class PLCConnect;
class PLC_Project;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The live Modbus trace of one Modbus node: it subscribes to the PLC's trace
// channel of the node's kind and shows each record as a coloured line.
class modbusMonitorForm : public QWidget
{
    Q_OBJECT
public:
    explicit modbusMonitorForm(QWidget *parent = nullptr);
    ~modbusMonitorForm() override;

    void setManager(ModbusManager *manager);
    ModbusManager *manager() const { return m_manager; }
    // 0 TCP master, 1 TCP slave, 2 serial master, 3 serial slave.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setNodeInfo(const QString &path, int configuredSlots);
    QString nodePath() const { return m_path; }
    int configuredSlots() const { return m_slots; }
    bool isConnected() const { return m_connected; }
    // Static and given the mode as an argument, so a channel can be worked out without a form.
    static int traceChannel(int mode);
    static int lineBudget(int configuredSlots);

    QString recentTraceText(int n) const;
    // Returned by value, so the caller holds a snapshot that later records do not change.
    QStringList history() const { return m_history; }
    QByteArray pendingBytes() const { return m_buffer; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QLineEdit *filterEdit() const { return m_filter; }
    QPushButton *connectButton() const { return m_connect; }
    QCheckBox *autoUnregisterBox() const { return m_autoUnregister; }

public slots:
    void on_btnConnect_clicked(bool checked);
    void on_btnStopRefresh_clicked(bool checked);
    void on_btnClear_clicked();
    void on_btnExport_clicked();
    void on_btnSendToAi_clicked();
    void onRealDataReceived(const QByteArray &realData);
    void showdata(const QByteArray &datagram);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    PLCConnect *traceLink() const;
    QString sendPrompt();

    QByteArray m_buffer;
    QStringList m_history;
    bool m_paused = false;
    // Starts null, so manager() can return null before setManager() is called.
    ModbusManager *m_manager = nullptr;
    PLC_Project *m_plc = nullptr;
    // Starts one past the four modes 0 to 3, so mode() names no kind of node until setMode() is
    // called; setMode() stores its argument without a range check.
    int m_mode = 4;
    QString m_path;
    int m_slots = 0;
    bool m_connected = false;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_filter = nullptr;
    QCheckBox *m_autoUnregister = nullptr;
    QPushButton *m_stopRefresh = nullptr;
    QPushButton *m_connect = nullptr;
};
