#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTableWidget;
class module;

// One row of the download table.
struct DownRow
{
    QCheckBox *checkBox = nullptr;
    QPointer<module> coupler;
    int row = 0;
    QString address;
};

// Downloads the parameter blocks of the couplers: serial ones one after
// another on this thread, network ones by a worker on a thread of its own.
class DownDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DownDialog(QWidget *parent = nullptr);

    void setCouplers(const QList<module *> &couplers);
    bool isDownloading() const { return networkRunning; }
    // Refused while the network worker runs: it reads the couplers.
    void reject() override;

signals:
    void startdownsignal();

private slots:
    void on_pushButton_clicked();
    void onConnCellClicked(int row, int column);
    void SetCurScanIP(const QString &moduleinfo);
    void Sancefinished();

private:
    void buildForm();
    void startDownload();
    void setIdle(bool idle);
    // Widens the dialog so that every column shows whole, as far as the screen lets it.
    void fitToTable();
    void markNotConfigured(const module *coupler);
    void startNetworkWorker(const QList<module *> &network);

    QList<DownRow> rows;
    QList<module *> downloadList;
    bool networkRunning = false;
    QTableWidget *tableWidget;
    QPushButton *pushButton;
    QProgressBar *progressBar;
};
