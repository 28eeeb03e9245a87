#pragma once

#include <hardware/modbus/doc/ModbusFrameKinds.h>

#include <frames/Framebase.h>

#include <QByteArray>

class ModbusManager;
class ModebusCommamdTableView;
class modbusMonitorForm;
class HorizontalTabWidget;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// Writes a prepared section to the PLC as the device file of that name:
// 2 without a link, 128 with nothing prepared, 3 when opening the link threw.
int downloadModbusSection(PLC_Project *plc, const QString &section, const QByteArray &buffer);

// The frame of one Modbus master of a PLC: its command table, the tool bar
// above it and the monitor page.
class ModbusConfig : public Framebase
{
    Q_OBJECT
public:
    ModbusConfig(PLC_Project *plc, bool tcp, QWidget *parent = nullptr);
    ~ModbusConfig() override;

    bool isTcp() const { return m_tcp; }
    ModebusCommamdTableView *commandTable() const { return m_table; }
    QString varTabName() const { return m_varTabName; }
    void setVarTabName(const QString &name);
    void attachMonitor(ModbusManager *manager);
    modbusMonitorForm *monitor() const { return m_monitor; }
    QWidget *toolBarRow() const { return m_top; }
    HorizontalTabWidget *tabs() const { return m_tabs; }
    QByteArray downloadBuffer() const { return m_buffer; }
    static QString sectionName(bool tcp) { return QString::fromLatin1(kModbusFrameKinds[tcp ? 0 : 2].section); }

    int uploadFromDevice() override { return -1; }
    int downloadToDevice() override;
    int prepareDownloadData() override;
    void open(QDomElement &element) override;
    void save(QDomDocument *doc, QDomElement *element) override;
    void copy() override;
    void paste() override;
    // Lists every row with a mapping address whose cells fail their checks.
    QString compile(bool *error, PLC_Project *plc, int mode) override;

    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;

public slots:
    void on_btnNew_clicked();
    void on_btnInsert_clicked();
    void on_btnDel_clicked();
    void on_btnExport_clicked();
    void on_btnImport_clicked();
    void on_btnCollapse_clicked();
    void on_btnUndo_clicked();
    void on_btnRedo_clicked();
    void on_radioButtonHex_toggled(bool checked);
    void on_tabWidget_currentChanged(int index);

private:
    bool m_tcp;
    QString m_varTabName;
    QByteArray m_buffer;
    ModebusCommamdTableView *m_table = nullptr;
    modbusMonitorForm *m_monitor = nullptr;
    HorizontalTabWidget *m_tabs = nullptr;
    QWidget *m_top = nullptr;
    QPushButton *m_collapse = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QRadioButton *m_hex = nullptr;
    QRadioButton *m_dec = nullptr;
};

// The frame of one Modbus slave of a PLC: its port settings and the monitor page.
class ModbusSlaveConfig : public Framebase
{
    Q_OBJECT
public:
    ModbusSlaveConfig(PLC_Project *plc, bool tcp, QWidget *parent = nullptr);

    bool isTcp() const { return m_tcp; }
    void attachManager(ModbusManager *manager);
    modbusMonitorForm *monitor() const { return m_monitor; }
    QByteArray downloadBuffer() const { return m_buffer; }

    int downloadToDevice() override;
    int prepareDownloadData() override;
    void open(QDomElement &element) override;
    void save(QDomDocument *doc, QDomElement *element) override;

    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;

    // Every item text is checked before anything is set, so a refused value changes nothing.
    bool applyTcpSettings(int port, const QString &mode, const QString &access, const QString &connectMode,
                          int timeout, QString *message);
    bool applyComSettings(const QString &portName, int slaveId, const QString &mode, const QString &access,
                          int timeout, QString *message);
    QJsonObject settingsJson() const;
    QString comPortName() const;

    QSpinBox *spinBox_tcpport = nullptr;
    QComboBox *comboBox_tcpmode = nullptr;
    QComboBox *comboBox_tcpascess = nullptr;
    QComboBox *comboBox_connectMode = nullptr;
    QSpinBox *spinBox_Tcptimerout = nullptr;
    QComboBox *comboBox_com = nullptr;
    QSpinBox *spinBox_ID = nullptr;
    QComboBox *comboBox_mode = nullptr;
    QComboBox *comboBox_ascess = nullptr;
    QSpinBox *spinBox_timeout = nullptr;

private:
    // Says so when this slave takes the simulator's one Modbus TCP slave over from another PLC's.
    void noteSimulatedSlaveTakeOver();

    bool m_tcp;
    QByteArray m_buffer;
    modbusMonitorForm *m_monitor = nullptr;
    QStackedWidget *m_stack = nullptr;
};
