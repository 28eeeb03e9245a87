#pragma once

#include "MqttRecords.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class TitleForm;
class modulebase;

// The layout both MQTT transfer dialogs share: one button and one status
// label per block, and a button for all of them.
class MqttTransferDialog : public QDialog
{
    Q_OBJECT
public:
    void setTargetModule(modulebase *target) { targetModule = target; }

    TitleForm *widget;
    QPushButton *pushButton_General;
    QPushButton *pushButton_Lastwill;
    QPushButton *pushButton_publish;
    QPushButton *pushButton_subscribe;
    QPushButton *pushButton;
    QLabel *label_General;
    QLabel *label_Lastwill;
    QLabel *label_publish;
    QLabel *label_subscribe;

protected slots:
    // Bound by name to the buttons, one block each.
    virtual void on_pushButton_General_clicked() = 0;
    virtual void on_pushButton_Lastwill_clicked() = 0;
    virtual void on_pushButton_publish_clicked() = 0;
    virtual void on_pushButton_subscribe_clicked() = 0;
    // General settings, last will and publish entries, each whatever the one before gave.
    void on_pushButton_clicked();

protected:
    struct Texts
    {
        QString title, icon;
        QStringList buttons;  // general, last will, publish, subscribe, all
        QString status;
        int pauseMs;  // between the blocks of "all", while the labels repaint
    };
    MqttTransferDialog(const Texts &texts, QWidget *parent);
    bool overNetwork() const;
    QString targetAddress() const;

    modulebase *targetModule = nullptr;

private:
    int pauseMs;
};

// Writes the page's MQTT blocks to the gateway.
class MQTT_Down_Dialog : public MqttTransferDialog
{
    Q_OBJECT
public:
    explicit MQTT_Down_Dialog(QWidget *parent = nullptr);

    void setGeneral(MqttGeneralSettings *settings) { general = settings; }
    void setLastWill(MqttTopicEntry *entry) { lastWill = entry; }
    void setPublishEntries(const QList<MqttTopicEntry *> &entries) { publishEntries = entries; }
    void setSubscribeEntries(const QList<MqttTopicEntry *> &entries) { subscribeEntries = entries; }

private:
    void on_pushButton_General_clicked() override;
    void on_pushButton_Lastwill_clicked() override;
    void on_pushButton_publish_clicked() override;
    void on_pushButton_subscribe_clicked() override;

    void sendBlock(int subIdentifier, const QString &text, QLabel *status);

    MqttGeneralSettings *general = nullptr;
    MqttTopicEntry *lastWill = nullptr;
    QList<MqttTopicEntry *> publishEntries;
    QList<MqttTopicEntry *> subscribeEntries;
};

// Reads the gateway's MQTT blocks back and hands each text to the page.
class MQTT_Upload_Dialog : public MqttTransferDialog
{
    Q_OBJECT
public:
    explicit MQTT_Upload_Dialog(QWidget *parent = nullptr);

signals:
    void upload_generl(int id, QString info);

private:
    void on_pushButton_General_clicked() override;
    void on_pushButton_Lastwill_clicked() override;
    void on_pushButton_publish_clicked() override;
    void on_pushButton_subscribe_clicked() override;

    void receiveBlock(int subIdentifier, QLabel *status);
};
