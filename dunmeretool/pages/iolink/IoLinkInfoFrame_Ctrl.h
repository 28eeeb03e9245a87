#pragma once

#include "Channel_Ctrl.h"

#include <QMap>

class QLabel;
class QPushButton;
class QTextEdit;

// One port of the information page: the device's identification, process data
// and events, asked for every 2 s while the frame is on screen.
class IoLinkInfoFrame_Ctrl : public Channel_Ctrl
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 2000;

    explicit IoLinkInfoFrame_Ctrl(QWidget *parent = nullptr);

    void showPortInfo(const QByteArray &record);
    void retranslateFrame(int language);
    // The event code texts of that language: 0 Chinese, any other English.
    static QMap<quint16, QString> eventTexts(int language);

    QLabel *labelvendorid, *labeldeviceid, *labelVendor_Name, *labelProduct_ID, *labelProduct_Text;
    QLabel *labelFirmware_Revision, *labelApplication_specific_tag, *labelInput, *labeloutput;
    QLabel *labelin_len, *labelout_len;
    QTextEdit *textEditEvent;
    QPushButton *btnCopyVendorid, *btnCopyDeviceID;

protected:
    bool event(QEvent *event) override;

private slots:
    void on_btnCopyVendorid_clicked();
    void on_btnCopyDeviceID_clicked();

private:
    void buildForm();
    void requestInfo();

    int refreshTimer = 0;
    QList<QLabel *> captions;
    QList<QWidget *> boxes;
};
