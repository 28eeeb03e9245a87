#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPointer>

class FirmwareFileForm;
class QCheckBox;
class QPushButton;
class QTableWidget;
class module;

// One row of the firmware table; kept while the table is regrouped.
struct FirmwareRow
{
    QString name;
    QString filePath;
    QString address;
    FirmwareFileForm *fileForm = nullptr;
    QCheckBox *checkBox = nullptr;
    QString progress;
    QPointer<module> coupler;
    bool checked = true;
    int row = 0;
};

// A firmware file read and parsed: its image and header, or why it is refused.
struct PreparedFirmware
{
    QByteArray image;
    QByteArray header;
    QString refusal;
};

// Upgrades the firmware of couplers from Intel HEX files, three at a time. The files are read and parsed off the
// window's thread, each once however many rows name it; the download starts when all are read.
class FirmwareDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWorkers = 3;

    explicit FirmwareDialog(QWidget *parent = nullptr);
    ~FirmwareDialog() override;

    void setCouplers(const QList<module *> &couplers);
    // The couplers each worker got at the last start.
    const QList<module *> &group(int worker) const { return firmwareGroups[worker]; }
    bool isUpgrading() const { return reading || runningWorkers > 0; }
    // Refused while workers run: they read the couplers.
    void reject() override;

signals:
    void startdownsignal();

private slots:
    void on_pushButton_clicked();
    void SetCurScanIP(const QString &moduleinfo);
    void Sancefinished();
    void on_checkBox_stateChanged(int state);
    void tablewidgetSectionClicked(int column);

private:
    void buildForm();
    void rebuildTable();
    void collectRows();
    void groupByName();
    void groupByProgress();
    void startWorker(const QList<module *> &couplers);
    // The rows chosen at the start, each with its file's image or refusal.
    void startDownload(const QList<QPair<FirmwareRow *, QString>> &chosen, const QHash<QString, PreparedFirmware> &files);

    QList<FirmwareRow *> rows;
    QList<module *> firmwareGroups[kWorkers];
    int runningWorkers = 0;
    bool reading = false; // the files of a start are being read
    QFutureWatcher<QHash<QString, PreparedFirmware>> reader;
    QTableWidget *tableWidget;
    QCheckBox *checkBox;
    QPushButton *pushButton;
};
