/*
 * Sends the MQTT configuration blocks to a gateway or fetches them, with one button per block and
 * one that runs several. The base class builds the window and answers questions about the target;
 * the download class turns the page's settings into text, and the upload class emits received text
 * as a signal. Network targets are reached by plug configuration calls, each block under its own
 * sub identifier. A target module has to be set before a transfer can start.
 */
#include "MqttTransferDialogs.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/menubase.h>
#include <dunmeretool/model/modulebase.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MqttTransfer;

namespace {

constexpr int kDownloadPauseMs = 100;
constexpr int kUploadPauseMs = 50;

QFont rowFont()
{
    QFont font;
    font.setPointSize(9);
    return font;
}

} // namespace

MqttTransferDialog::MqttTransferDialog(const Texts &texts, QWidget *parent) : QDialog(parent), pauseMs(texts.pauseMs)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet());
    widget = TitleForm::forDialog(this, "widget", texts.icon, texts.title);
    widget->setFixedHeight(30);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *rows = new QVBoxLayout(group);
    const char *buttonNames[] = {"pushButton_General", "pushButton_Lastwill", "pushButton_publish",
                                 "pushButton_subscribe"};
    const char *labelNames[] = {"label_General", "label_Lastwill", "label_publish", "label_subscribe"};
    // These are the addresses of the members, so that the loop can fill them. Index i must mean
    // the same block in the object names, the button texts and both pointer arrays.
    QPushButton **buttons[] = {&pushButton_General, &pushButton_Lastwill, &pushButton_publish, &pushButton_subscribe};
    QLabel **labels[] = {&label_General, &label_Lastwill, &label_publish, &label_subscribe};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(texts.buttons.at(i), group);
        button->setObjectName(QLatin1String(buttonNames[i]));
        button->setMinimumHeight(35);
        button->setFont(rowFont());
        auto *label = new QLabel(texts.status, group);
        label->setObjectName(QLatin1String(labelNames[i]));
        label->setFont(rowFont());
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch();
        row->addWidget(label);
        rows->addLayout(row);
        *buttons[i] = button;
        *labels[i] = label;
    }
    // The fifth text belongs to the button that runs several blocks, so texts.buttons needs five
    // entries.
    pushButton = new QPushButton(texts.buttons.at(4), group);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMinimumHeight(40);
    rows->addWidget(pushButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    layout->addWidget(group);
    pushButton_subscribe->setEnabled(false);
    // While this constructor runs the object counts as an MqttTransferDialog, so the slots are
    // looked up in this class; the derived versions are reached by virtual calls.
    QMetaObject::connectSlotsByName(this);
}

// Runs three blocks in a fixed order with a pause between them; the subscribe block is not among
// them. A failed block does not stop the next one.
void MqttTransferDialog::on_pushButton_clicked()
{
    on_pushButton_General_clicked();
    waitMs(pauseMs);
    on_pushButton_Lastwill_clicked();
    waitMs(pauseMs);
    on_pushButton_publish_clicked();
}

// False without a target; any connection type other than serial counts as network.
bool MqttTransferDialog::overNetwork() const
{
    return targetModule && targetModule->connesttype != modulebase::CONNEST_UART;
}

QString MqttTransferDialog::targetAddress() const
{
    return targetModule ? targetModule->connAddr : QString();
}

MQTT_Down_Dialog::MQTT_Down_Dialog(QWidget *parent)
    : MqttTransferDialog({tr("MQTT下载"), QStringLiteral(":/new/prefix1/img/down.png"),
                          {tr("基本配置下载"), tr("遗嘱配置下载"), tr("发布配置下载"), tr("订阅配置下载"), tr("全部下载")},
                          tr("未下载"), kDownloadPauseMs},
                         parent)
{
    resize(311, 292);
}

// Leaves the status text alone unless the target is on the network. A result of 0 or less counts
// as failure.
void MQTT_Down_Dialog::sendBlock(int subIdentifier, const QString &text, QLabel *status)
{
    if (!overNetwork())
        return;
    const int result = TCPThread().DownPlugConfig(targetAddress(), kPlug, subIdentifier, text.toUtf8());
    status->setText(result > 0 ? tr("下载完成") : tr("下载失败"));
}

// A serial gateway takes only its general settings, as its parameter download.
void MQTT_Down_Dialog::on_pushButton_General_clicked()
{
    if (!targetModule || !general)
        return;
    const QByteArray text = general->toText().toUtf8();
    // Serial has to branch off here, because sendBlock returns at once for such a target.
    if (!overNetwork()) {
        uartthread(targetModule->uartcom).downloadParameters(text);
        return;
    }
    sendBlock(kGeneralBlock, general->toText(), label_General);
}

// Without a last will the block is still sent, as an empty text, which readLastWill takes to mean
// none.
void MQTT_Down_Dialog::on_pushButton_Lastwill_clicked()
{
    sendBlock(kLastWillBlock, lastWill ? lastWill->toText() : QString(), label_Lastwill);
}

void MQTT_Down_Dialog::on_pushButton_publish_clicked()
{
    sendBlock(kPublishBlock, entriesText(publishEntries), label_publish);
}

void MQTT_Down_Dialog::on_pushButton_subscribe_clicked()
{
    sendBlock(kSubscribeBlock, entriesText(subscribeEntries), label_subscribe);
}

MQTT_Upload_Dialog::MQTT_Upload_Dialog(QWidget *parent)
    : MqttTransferDialog({tr("MQTT上传"), QStringLiteral(":/new/prefix1/img/up.png"),
                          {tr("基本配置上传"), tr("遗嘱配置上传"), tr("发布配置上传"), tr("订阅配置上传"), tr("全部上传")},
                          tr("未开始"), kUploadPauseMs},
                         parent)
{
    resize(268, 301);
}

// Passes the block on with its sub identifier, which lets one signal serve the four blocks. A
// failed read emits nothing, so the receiver keeps what it has.
void MQTT_Upload_Dialog::receiveBlock(int subIdentifier, QLabel *status)
{
    if (!overNetwork())
        return;
    QByteArray data;
    if (TCPThread().UploadPlugConfig(targetAddress(), kPlug, subIdentifier, data) <= 0) {
        status->setText(tr("上传失败"));
        return;
    }
    status->setText(tr("上传完成"));
    emit upload_generl(subIdentifier, QString::fromUtf8(data));
}

void MQTT_Upload_Dialog::on_pushButton_General_clicked() { receiveBlock(kGeneralBlock, label_General); }
void MQTT_Upload_Dialog::on_pushButton_Lastwill_clicked() { receiveBlock(kLastWillBlock, label_Lastwill); }
void MQTT_Upload_Dialog::on_pushButton_publish_clicked() { receiveBlock(kPublishBlock, label_publish); }
void MQTT_Upload_Dialog::on_pushButton_subscribe_clicked() { receiveBlock(kSubscribeBlock, label_subscribe); }
