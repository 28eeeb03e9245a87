#pragma once

#include <QDialog>

class PLCConnect;
class PLC_Project;
class ProjectMag;
class QCheckBox;
class QComboBox;
class QDomDocument;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTextBrowser;
class QThread;

// The diagnosis log of one PLC: its events newest first with the texts of
// the family's error-code document, read once or every 1.5 s while
// "Online", and exported as tab-separated text.
class DiagnosisDialog : public QDialog
{
    Q_OBJECT
public:
    DiagnosisDialog(ProjectMag *project, QWidget *parent = nullptr);
    ~DiagnosisDialog() override;

    // The port of the link a read opens for an idle PLC; fixed for devices, another one in tests.
    void setDevicePort(quint16 port) { m_devicePort = port; }

public slots:
    void showDiagnosis(const QByteArray &log);
    void onDiagnosisResult(int err);

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_comboBox_PLC_currentIndexChanged(int index);
    void on_tableWidget_itemClicked(QTableWidgetItem *item);
    void on_pushButtonRefresh_clicked();
    void on_pushButtonExport_clicked();
    void onCheckBoxStateChanged(int state);

private:
    void buildForm();
    void connectLink();
    void disconnectLink();
    void loadErrorCodeTexts();
    bool rejectIfSimulating();
    void stopOnline();
    void ensureWorker();
    void requestDiagnosis();
    void readWithTemporaryLink(int kind, const QStringList &params, quint16 port, quint64 generation);
    void stopTimer();

    ProjectMag *m_project;
    PLC_Project *m_plc = nullptr;
    QDomDocument *m_errorCodes = nullptr;
    int m_timerId = -1;
    bool m_busy = false;
    quint64 m_generation = 0;
    QThread *m_workerThread = nullptr;
    QObject *m_worker = nullptr;
    bool m_noticePending = false;
    quint16 m_devicePort;

    QComboBox *m_plcs = nullptr;
    QCheckBox *m_online = nullptr;
    QPushButton *m_refresh = nullptr;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_id = nullptr;
    QTextBrowser *m_help = nullptr;
};
