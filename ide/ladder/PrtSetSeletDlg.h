#pragma once

#include <QDialog>
#include <QList>
#include <QRectF>

class LDEditbaseForm;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QSlider;

// "Program printing": the chosen networks of a ladder program laid out one
// below the other over pages, at a zoom of 10 % to 200 %.
class PrtSetSeletDlg : public QDialog
{
    Q_OBJECT
public:
    PrtSetSeletDlg(const QList<LDEditbaseForm *> &networks, QWidget *parent = nullptr);
    ~PrtSetSeletDlg() override;

    // Lays out and draws the checked networks; returns the number of pages.
    int paintPages(QPrinter *printer);
    QListWidget *networkList() const { return listWidget; }
    QSlider *zoomSlider() const { return ZoomSlider; }
    QLabel *zoomLabel() const { return labelZoom; }

public slots:
    void on_ZoomSlider_actionTriggered(int action);
    void on_btnPrt_clicked();
    void on_btnCancel_clicked() { close(); }
    void on_btnSel_clicked();
    void on_btnClear_clicked();
    void on_btnRevert_clicked();

private:
    QList<LDEditbaseForm *> checkedNetworks() const;

    QListWidget *listWidget = nullptr;
    QSlider *ZoomSlider = nullptr;
    QLabel *labelZoom = nullptr;
    QRectF m_pageRect;
};
