#pragma once

#include "TransferDialog.h"

class ProjectMag;

// The upload dialog: per PLC the program row and the configuration frames'
// rows, one worker thread per PLC, and when the last has ended the uploaded
// data handed to the PLC project and the frames.
class UploadDialog : public TransferDialog
{
    Q_OBJECT
public:
    UploadDialog(PLC_Project *plc, int mode, QWidget *parent = nullptr);
    UploadDialog(ProjectMag *project, QWidget *parent = nullptr);
    ~UploadDialog() override;

public slots:
    void on_pushButton_start_clicked();
    void onUploadFinished(PLC_Project *plc, bool success, QString message);
    void reject() override;

signals:
    // Reaches every worker directly, also while the dialog is being destroyed.
    void abortWorkers();

protected:
    void showProgress(QTreeWidgetItem *plcRow, int bytes) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void addPlcRows(PLC_Project *plc, int mode);
    QTreeWidgetItem *addItemRow(QTreeWidgetItem *parent, const QString &text);
    void applyUploads();

    ProjectMag *m_project = nullptr;
};
