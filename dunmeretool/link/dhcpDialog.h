#pragma once

#include <QDialog>
#include <QStringList>

class QFile;
class QProcess;
class QPushButton;
class QTableWidget;
class QTextBrowser;
class QTimer;

// Hands out fixed addresses to modules by their MAC through the outside
// DHCP server, which runs only while the dialog is open.
class dhcpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit dhcpDialog(QWidget *parent = nullptr);
    ~dhcpDialog() override;

    bool isServing() const { return serverProcess != nullptr; }
    // Closing ends the server: it never outlives the dialog.
    void reject() override;

protected:
    void focusInEvent(QFocusEvent *event) override;

private slots:
    void on_AddmacButton_clicked();
    void on_DelmacButton_clicked();
    void on_StartButton_clicked();
    void on_StopButton_clicked();
    void on_LoadFileButton_clicked();
    void on_SaveFileButton_clicked();
    void on_ClrinfoButton_clicked();
    void on_closebutton_clicked();
    void onReadyRead();
    void onReadyStart();
    void tableInfoCurrentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

private:
    void buildForm();
    void appendRow(const QString &mac, const QString &ip);
    // The rows whose MAC or IP is not complete, as "row n"; empty when all are.
    QStringList incompleteRows() const;
    bool refuseIncompleteRows();
    void storeAssignments();
    void setServing(bool serving);
    void restartModules();
    void focusCurrentEditor();
    void endServer();

    QString serverEntries;
    QString logPath;
    QProcess *serverProcess = nullptr;
    QTimer *logTimer;
    QFile *logFile;

    QTableWidget *tableWidget;
    QTextBrowser *textBrowser;
    QPushButton *AddmacButton;
    QPushButton *DelmacButton;
    QPushButton *StartButton;
    QPushButton *StopButton;
    QPushButton *LoadFileButton;
    QPushButton *SaveFileButton;
};
