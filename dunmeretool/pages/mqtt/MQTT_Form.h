/*
 * Declares the page that edits an MQTT gateway's configuration and keeps it in memory between
 * transfers. The public widget pointers are the editing surface; general, lastWill and the two
 * entry lists are the stored state behind them. The slots work on that state, with an EntryList
 * telling the shared entry methods which side to touch, and uploaded blocks enter through
 * upload_genral_lifo.
 */
#pragma once

#include "MqttRecords.h"

#include <dunmeretool/model/menubase.h>

#include <QList>

class IpAddressEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class Mqtt_Subscribe_Dialog;

// The page of an MQTT gateway: its client's connection settings, last will
// and publish entries, sent to and read from the gateway by the transfer
// dialogs. None of it is part of the parameter block.
class MQTT_Form : public menubase
{
    Q_OBJECT
public:
    explicit MQTT_Form(QWidget *parent = nullptr);
    ~MQTT_Form() override;

    int attachModule(modulebase *entry) override;

    // Gives the settings as of the last download or general upload, not what the user has typed
    // since.
    const MqttGeneralSettings &generalSettings() const { return general; }
    const MqttTopicEntry &lastWillEntry() const { return lastWill; }
    // The page keeps ownership; a deletion or an upload frees entries, so callers should not hold
    // on to the pointers.
    const QList<MqttTopicEntry *> &publishList() const { return publishEntries; }

    // Members are initialised in declaration order, so each group box must stay above the widgets
    // that take it as parent.
    QGroupBox *groupBox;
    QLineEdit *lineEdit_ClientID;
    IpAddressEdit *Service_IP;
    QLineEdit *lineEdit_port;
    QLineEdit *lineEdit_usrname;
    QLineEdit *lineEdit_Password;
    QSpinBox *spinBox_KeepAlive;
    QComboBox *comboBox_Reconnect;
    QSpinBox *spinBox_Period;
    QGroupBox *groupBox_lostwill;
    QPushButton *pushButton_lostwill;
    QLabel *label_info;
    QPushButton *pushButton_Publish;
    QPushButton *pushButton_subscribe;
    QPushButton *pushButton_Updown;
    QPushButton *pushButton_Down;
    QGroupBox *groupBox_Publish;
    QListWidget *listWidget_Publish;
    QGroupBox *groupBox_Subscribe;
    QListWidget *listWidget_Subscribe;

public slots:
    void upload_genral_lifo(int id, QString info);

private slots:
    // The on_ slots are connected by name, so a slot and its widget's object name must change
    // together.
    void on_groupBox_clicked(bool checked);
    void on_pushButton_Publish_clicked();
    void on_listWidget_Publish_itemDoubleClicked(QListWidgetItem *item);
    void on_listWidget_Publish_customContextMenuRequested(const QPoint &pos);
    void pubclish_delete(bool);
    void on_pushButton_subscribe_clicked();
    void on_listWidget_Subscribe_itemDoubleClicked(QListWidgetItem *item);
    void on_listWidget_Subscribe_customContextMenuRequested(const QPoint &pos);
    void subscribe_delete(bool);
    void on_pushButton_lostwill_clicked();
    void on_pushButton_Down_clicked();
    void on_pushButton_Updown_clicked();

private:
    struct EntryList
    {
        QList<MqttTopicEntry *> *entries;
        QListWidget *view;
        QString title;
        // True locks the retain and send period fields in the entry dialog.
        bool subscribe;
    };
    EntryList publishSide();
    EntryList subscribeSide();
    void addEntry(const EntryList &side);
    void editEntry(const EntryList &side, QListWidgetItem *item);
    void offerDelete(const EntryList &side, const QPoint &pos, void (MQTT_Form::*remove)(bool));
    void deleteCurrent(const EntryList &side);
    void replaceEntries(const EntryList &side, const QList<MqttTopicEntry *> &read);
    void prepareDialog(Mqtt_Subscribe_Dialog *dialog, const EntryList &side) const;
    void fillGeneral();
    void showGeneral();

    MqttGeneralSettings general;
    MqttTopicEntry lastWill;
    QList<MqttTopicEntry *> publishEntries;
    QList<MqttTopicEntry *> subscribeEntries;
};
