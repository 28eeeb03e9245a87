/*
 * Builds the MQTT gateway's settings page and moves data between its widgets, the settings in
 * memory and the transfer dialogs. A publish or subscribe entry is a heap object owned by the
 * page's list, and its row in the list widget carries a bare pointer to it, so both must change
 * together. The publish and subscribe slots hand an EntryList to shared methods. Before a download
 * fillGeneral copies the widgets into the general settings; an upload arrives block by block in
 * upload_genral_lifo.
 */
#include "MQTT_Form.h"

#include "MqttTransferDialogs.h"
#include "Mqtt_Subscribe_Dialog.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <dunmeretool/model/modulebase.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QIntValidator>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The unit separator ends a field of the gateway's texts: it cannot be typed.
void refuseSeparator(QLineEdit *edit)
{
    // The pattern accepts the empty text too. The edit is the validator's parent and so frees it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x{1F}]*")), edit));
}

QSpinBox *secondsBox(const char *name, int minimum, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSuffix(QStringLiteral("S"));
    box->setRange(minimum, 255);
    box->setValue(value);
    return box;
}

QPushButton *sideButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(100, 40);
    return button;
}

// Null for a null item or one without a stored pointer. The pointer is stored as void * and must
// be read back as that same type.
MqttTopicEntry *entryOf(const QListWidgetItem *item)
{
    return item ? static_cast<MqttTopicEntry *>(item->data(Qt::UserRole).value<void *>()) : nullptr;
}

} // namespace

MQTT_Form::MQTT_Form(QWidget *parent)
    : menubase(parent),
      groupBox(new QGroupBox(tr("MQTT 使能"), this)),
      lineEdit_ClientID(new QLineEdit(groupBox)),
      Service_IP(new IpAddressEdit(groupBox)),
      lineEdit_port(new QLineEdit(QStringLiteral("1883"), groupBox)),
      lineEdit_usrname(new QLineEdit(groupBox)),
      lineEdit_Password(new QLineEdit(groupBox)),
      spinBox_KeepAlive(secondsBox("spinBox_KeepAlive", 0, 10, groupBox)),
      comboBox_Reconnect(new QComboBox(groupBox)),
      spinBox_Period(secondsBox("spinBox_Period", 1, 5, groupBox)),
      groupBox_lostwill(new QGroupBox(tr("遗嘱消息"), this)),
      pushButton_lostwill(new QPushButton(tr("设置遗嘱消息"), groupBox_lostwill)),
      label_info(new QLabel(groupBox_lostwill)),
      pushButton_Publish(sideButton("pushButton_Publish", tr("添加发布"), this)),
      pushButton_subscribe(sideButton("pushButton_subscribe", tr("添加订阅"), this)),
      pushButton_Updown(sideButton("pushButton_Updown", tr("上传配置"), this)),
      pushButton_Down(sideButton("pushButton_Down", tr("下载配置"), this)),
      groupBox_Publish(new QGroupBox(tr("发布"), this)),
      listWidget_Publish(new QListWidget(groupBox_Publish)),
      groupBox_Subscribe(new QGroupBox(tr("订阅"), this)),
      listWidget_Subscribe(new QListWidget(groupBox_Subscribe))
{
    setObjectName(QStringLiteral("MQTT_Form"));
    resize(803, 469);
    title = QStringLiteral("MQTT");
    groupBox->setObjectName(QStringLiteral("groupBox"));
    // A checkable group box starts out checked, so it is cleared explicitly. While it is unchecked
    // Qt disables the widgets inside it.
    groupBox->setCheckable(true);
    groupBox->setChecked(false);
    groupBox->setMaximumWidth(400);
    lineEdit_ClientID->setObjectName(QStringLiteral("lineEdit_ClientID"));
    Service_IP->setObjectName(QStringLiteral("Service_IP"));
    lineEdit_port->setObjectName(QStringLiteral("lineEdit_port"));
    lineEdit_usrname->setObjectName(QStringLiteral("lineEdit_usrname"));
    lineEdit_Password->setObjectName(QStringLiteral("lineEdit_Password"));
    lineEdit_Password->setEchoMode(QLineEdit::Password);
    for (QLineEdit *edit : {lineEdit_ClientID, lineEdit_usrname, lineEdit_Password})
        refuseSeparator(edit);
    // The broker's port is a number the input rule holds the field to (its digits hold no separator).
    lineEdit_port->setValidator(new QIntValidator(1, 65535, lineEdit_port));
    comboBox_Reconnect->setObjectName(QStringLiteral("comboBox_Reconnect"));
    // Index 0 means on and index 1 off; fillGeneral and showGeneral rely on this order.
    comboBox_Reconnect->addItems({tr("使能"), tr("关闭")});
    auto *general = new QGridLayout(groupBox);
    const QString names[] = {tr("Client ID:"), tr("服务器地址:"), tr("端口:"),       tr("用户名:"),
                             tr("密码:"),      tr("Keep Alive"),  tr("自动重连"), tr("超时重连周期:")};
    // Labels and editors are paired by index, so both arrays must keep the same order and the
    // loop's count of eight.
    QWidget *editors[] = {lineEdit_ClientID, Service_IP,        lineEdit_port,      lineEdit_usrname,
                          lineEdit_Password, spinBox_KeepAlive, comboBox_Reconnect, spinBox_Period};
    for (int row = 0; row < 8; ++row) {
        auto *name = new QLabel(names[row], groupBox);
        name->setObjectName(row == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(row + 1));
        general->addWidget(name, row, 0);
        general->addWidget(editors[row], row, 1);
    }

    groupBox_lostwill->setObjectName(QStringLiteral("groupBox_lostwill"));
    groupBox_lostwill->setCheckable(true);
    groupBox_lostwill->setChecked(false);
    groupBox_lostwill->setMaximumWidth(400);
    pushButton_lostwill->setObjectName(QStringLiteral("pushButton_lostwill"));
    pushButton_lostwill->setMinimumHeight(40);
    label_info->setObjectName(QStringLiteral("label_info"));
    label_info->setMinimumHeight(40);
    auto *will = new QVBoxLayout(groupBox_lostwill);
    will->addWidget(pushButton_lostwill);
    will->addWidget(label_info);

    groupBox_Publish->setObjectName(QStringLiteral("groupBox_Publish"));
    listWidget_Publish->setObjectName(QStringLiteral("listWidget_Publish"));
    groupBox_Subscribe->setObjectName(QStringLiteral("groupBox_Subscribe"));
    listWidget_Subscribe->setObjectName(QStringLiteral("listWidget_Subscribe"));
    for (QListWidget *list : {listWidget_Publish, listWidget_Subscribe})
        list->setContextMenuPolicy(Qt::CustomContextMenu);
    (new QVBoxLayout(groupBox_Publish))->addWidget(listWidget_Publish);
    (new QVBoxLayout(groupBox_Subscribe))->addWidget(listWidget_Subscribe);
    groupBox_Subscribe->setEnabled(false);
    pushButton_subscribe->setEnabled(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(pushButton_Publish);
    buttons->addWidget(pushButton_subscribe);
    buttons->addStretch();
    buttons->addWidget(pushButton_Updown);
    buttons->addWidget(pushButton_Down);
    auto *grid = new QGridLayout(this);
    grid->addWidget(groupBox, 0, 0);
    grid->addWidget(groupBox_lostwill, 1, 0);
    grid->addWidget(groupBox_Publish, 0, 1);
    grid->addWidget(groupBox_Subscribe, 1, 1);
    // Column 2 holds no widget and takes the spare width, which keeps the buttons in column 3 at
    // the right edge.
    grid->setColumnStretch(2, 1);
    grid->addLayout(buttons, 0, 3, 2, 1);

    // Connects the on_ slots to child widgets by object name, so the widgets must exist and be
    // named by now. A renamed widget loses its slot without a compile error.
    QMetaObject::connectSlotsByName(this);
}

// Entries are plain structs without a Qt parent, so the page frees them itself. The rows still
// hold their pointers here but are destroyed without following them.
MQTT_Form::~MQTT_Form()
{
    qDeleteAll(publishEntries);
    qDeleteAll(subscribeEntries);
}

int MQTT_Form::attachModule(modulebase *entry)
{
    menubase::attachModule(entry);
    lineEdit_ClientID->setText(entry->showName);
    return 0;
}

// The struct is a temporary, but it points at the page's own list and view, so changes made
// through it last.
MQTT_Form::EntryList MQTT_Form::publishSide()
{
    return {&publishEntries, listWidget_Publish, tr("发布设置"), false};
}

MQTT_Form::EntryList MQTT_Form::subscribeSide()
{
    return {&subscribeEntries, listWidget_Subscribe, tr("订阅设置"), true};
}

void MQTT_Form::prepareDialog(Mqtt_Subscribe_Dialog *dialog, const EntryList &side) const
{
    dialog->setDialogTitle(side.title);
    if (side.subscribe) {
        dialog->setRetainEditable(false);
        dialog->setSendPeriodEditable(false);
    }
}

// The gateway keeps five entries of a kind: more would be lost on its side.
void MQTT_Form::addEntry(const EntryList &side)
{
    // With five entries stored, the sixth is refused before a dialog opens. Publish and subscribe
    // entries are counted apart.
    if (side.entries->size() >= MqttTransfer::kMaxEntries) {
        QMessageBox::warning(this, tr("错误"), tr("网关最多保存%1个条目").arg(MqttTransfer::kMaxEntries));
        return;
    }
    Mqtt_Subscribe_Dialog dialog(this);
    prepareDialog(&dialog, side);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto *entry = new MqttTopicEntry;
    dialog.storeEntry(entry);
    // From here on the list owns the entry. The item adds itself to the view through its
    // constructor and keeps just the pointer.
    side.entries->append(entry);
    auto *item = new QListWidgetItem(entry->topic, side.view);
    item->setData(Qt::UserRole, QVariant::fromValue<void *>(entry));
}

// Stores into the existing entry rather than a new one, so the pointers held by the row and the
// list stay valid.
void MQTT_Form::editEntry(const EntryList &side, QListWidgetItem *item)
{
    MqttTopicEntry *entry = entryOf(item);
    if (!entry)
        return;
    Mqtt_Subscribe_Dialog dialog(entry, this);
    prepareDialog(&dialog, side);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.storeEntry(entry);
    item->setText(entry->topic);
}

// Offers deletion for a row; a click on empty space gives no menu. The remove slot takes the
// view's current row, which a right click sets to the one under the pointer.
void MQTT_Form::offerDelete(const EntryList &side, const QPoint &pos, void (MQTT_Form::*remove)(bool))
{
    if (!side.view->itemAt(pos))
        return;
    QMenu menu(this);
    connect(menu.addAction(tr("删除")), &QAction::triggered, this, remove);
    // The position is relative to the viewport, so the viewport converts it to screen coordinates.
    // The call blocks until the menu closes, which keeps the local menu alive for the choice.
    menu.exec(side.view->viewport()->mapToGlobal(pos));
}

// The entry must be fetched before the item is deleted, as the item holds the pointer. Without a
// current row entryOf gives null and deleting the null item does nothing.
void MQTT_Form::deleteCurrent(const EntryList &side)
{
    QListWidgetItem *item = side.view->currentItem();
    if (MqttTopicEntry *entry = entryOf(item)) {
        side.entries->removeOne(entry);
        delete entry;
    }
    delete item;
}

// Takes ownership of the entries in read and frees the old ones.
void MQTT_Form::replaceEntries(const EntryList &side, const QList<MqttTopicEntry *> &read)
{
    // The rows go first, because they point to the entries freed next.
    side.view->clear();
    qDeleteAll(*side.entries);
    *side.entries = read;
    for (MqttTopicEntry *entry : read) {
        auto *item = new QListWidgetItem(entry->topic, side.view);
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(entry));
    }
}

// Qt switches the widgets inside groupBox by itself; the publish list, its add button and the last
// will lie outside it and are switched here.
void MQTT_Form::on_groupBox_clicked(bool checked)
{
    groupBox_Publish->setEnabled(checked);
    groupBox_lostwill->setEnabled(checked);
    pushButton_Publish->setEnabled(checked);
}

void MQTT_Form::on_pushButton_Publish_clicked() { addEntry(publishSide()); }
void MQTT_Form::on_listWidget_Publish_itemDoubleClicked(QListWidgetItem *item) { editEntry(publishSide(), item); }
void MQTT_Form::on_listWidget_Publish_customContextMenuRequested(const QPoint &pos)
{
    offerDelete(publishSide(), pos, &MQTT_Form::pubclish_delete);
}
void MQTT_Form::pubclish_delete(bool) { deleteCurrent(publishSide()); }
void MQTT_Form::on_pushButton_subscribe_clicked() { addEntry(subscribeSide()); }
void MQTT_Form::on_listWidget_Subscribe_itemDoubleClicked(QListWidgetItem *item) { editEntry(subscribeSide(), item); }
void MQTT_Form::on_listWidget_Subscribe_customContextMenuRequested(const QPoint &pos)
{
    offerDelete(subscribeSide(), pos, &MQTT_Form::subscribe_delete);
}
void MQTT_Form::subscribe_delete(bool) { deleteCurrent(subscribeSide()); }

// Edits the page's single last will. Retain stays editable, unlike for a subscription, and the
// result is kept whether or not a download will send it.
void MQTT_Form::on_pushButton_lostwill_clicked()
{
    Mqtt_Subscribe_Dialog dialog(&lastWill, this);
    dialog.setDialogTitle(tr("遗嘱设置"));
    dialog.setSendPeriodEditable(false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.storeEntry(&lastWill);
    label_info->setText(lastWill.topic);
}

// The settings do not follow the user's typing, so this has to run before general is sent.
void MQTT_Form::fillGeneral()
{
    // Blanks at both ends go and inner runs shrink to one; user name and password are taken
    // exactly as typed.
    general.clientId = lineEdit_ClientID->text().simplified();
    general.serverAddress = Service_IP->paddedIP(3);
    general.port = lineEdit_port->text().simplified();
    general.userName = lineEdit_usrname->text();
    general.password = lineEdit_Password->text();
    general.keepAlive = spinBox_KeepAlive->value();
    general.reconnectPeriod = spinBox_Period->value();
    general.autoReconnect = comboBox_Reconnect->currentIndex() == 0;
    general.enabled = groupBox->isChecked();
}

// Spin boxes clamp what they are given: a keep-alive of 300 shows as 255 and a period of 0 as 1,
// and the next fillGeneral stores the clamped number.
void MQTT_Form::showGeneral()
{
    groupBox->setChecked(general.enabled);
    lineEdit_ClientID->setText(general.clientId);
    Service_IP->setIP(general.serverAddress);
    lineEdit_port->setText(general.port);
    lineEdit_usrname->setText(general.userName);
    lineEdit_Password->setText(general.password);
    spinBox_KeepAlive->setValue(general.keepAlive);
    comboBox_Reconnect->setCurrentIndex(general.autoReconnect ? 0 : 1);
    spinBox_Period->setValue(general.reconnectPeriod);
}

void MQTT_Form::on_pushButton_Down_clicked()
{
    fillGeneral();
    MQTT_Down_Dialog dialog(this);
    dialog.setGeneral(&general);
    // An unticked last will is passed as null, which the dialog sends as an empty text.
    dialog.setLastWill(groupBox_lostwill->isChecked() ? &lastWill : nullptr);
    dialog.setPublishEntries(publishEntries);
    dialog.setSubscribeEntries(subscribeEntries);
    dialog.setTargetModule(attachedModule);
    dialog.exec();
}

void MQTT_Form::on_pushButton_Updown_clicked()
{
    MQTT_Upload_Dialog dialog(this);
    // Connected before exec because the blocks arrive while the dialog is open.
    connect(&dialog, &MQTT_Upload_Dialog::upload_generl, this, &MQTT_Form::upload_genral_lifo);
    dialog.setTargetModule(attachedModule);
    dialog.exec();
}

// Takes one uploaded block; id is the sub identifier it was read under. With 18, for example, info
// is split into publish entries that replace the current ones. An unknown id is ignored.
void MQTT_Form::upload_genral_lifo(int id, QString info)
{
    switch (id) {
    case MqttTransfer::kGeneralBlock:
        general.fromText(info);
        showGeneral();
        break;
    case MqttTransfer::kLastWillBlock:
        // False means an empty text, so there is no last will: the box is cleared while lastWill
        // keeps its old contents.
        if (!MqttTransfer::readLastWill(info, &lastWill)) {
            groupBox_lostwill->setChecked(false);
            break;
        }
        label_info->setText(lastWill.topic);
        groupBox_lostwill->setChecked(true);
        break;
    case MqttTransfer::kPublishBlock:
        replaceEntries(publishSide(), MqttTransfer::readPublishEntries(info));
        break;
    case MqttTransfer::kSubscribeBlock:
        replaceEntries(subscribeSide(), MqttTransfer::readSubscribeEntries(info));
        break;
    default:
        break;
    }
}
