/*
 * Declares the widget in which one port's settings are edited and its answers shown. The private
 * slots serve the user's side, while the serial link finds the frame by class and port number and
 * calls appendInfo and the show functions with what came back. The widget pointers are public, so
 * code outside the class can reach them directly.
 */
#pragma once

#include "Channel_Ctrl.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// One port of the port settings page: I/O parameters, port configuration and
// single ISDU entries; every result is a time-stamped line in its information box.
class IoLinkPortSetFrame_Ctrl : public Channel_Ctrl
{
    Q_OBJECT
public:
    static constexpr int kIsduDataMax = 234;
    static constexpr int kInfoLines = 100;

    explicit IoLinkPortSetFrame_Ctrl(QWidget *parent = nullptr);

    void retranslateFrame();
    // The link passes failed as true when a set or write reply carries a non-zero result.
    void appendInfo(const QString &text, bool failed);
    // The link hands over the reply's whole payload here and to the two functions below, so byte 0
    // is the port number.
    void showIoParams(const QByteArray &record);
    void showPortConfig(const QByteArray &record);
    void showIsduData(const QByteArray &reply);

    QComboBox *comboBox_Fun, *comboBoxValidate, *comboBox_Enable, *comboBoxSafeMode;
    QLineEdit *lineEditVID, *lineEditDevID, *lineEditIoCircle, *lineEditInputLength, *lineEditOutputLength;
    QLineEdit *lineEditPin4, *lineEditPin2, *lineEditIndex, *lineEditSubIndex;
    QTextEdit *textEditData, *textEditInfo;
    QLabel *labelInputLenth, *labelOutputLenth;
    QPushButton *btnSetLinkPort, *pushButtonRefreshLinkPort, *btnIsDURead, *btnIsDUWrite;
    QPushButton *pushButtonSetInput, *pushButtonRefresInput;

private slots:
    void on_pushButtonSetInput_clicked();
    void on_pushButtonRefresInput_clicked();
    void on_btnSetLinkPort_clicked();
    void on_pushButtonRefreshLinkPort_clicked();
    void on_btnIsDURead_clicked();
    void on_btnIsDUWrite_clicked();
    void on_comboBox_Fun_currentIndexChanged(int index);
    void on_lineEditInputLength_textChanged(const QString &text);
    void on_lineEditOutputLength_textChanged(const QString &text);

private:
    void buildForm();
    void updateProcessLengths();
    bool warn(QWidget *field, const QString &text);
    void send(quint8 command, const QByteArray &payload);

    QList<QLabel *> captions;
    QList<QWidget *> boxes;
};
