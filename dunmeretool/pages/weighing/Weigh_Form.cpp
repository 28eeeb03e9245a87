/*
 * Shows one weighingconfig panel per channel and drives the serial exchange for them. The panels
 * hand over finished frames through a signal, which are queued on the link; each timer tick sends
 * one of them, or a live weight request for the shown tab when the queue is empty. Replies come
 * back from the link and are routed by their channel byte to a panel. Connecting opens the link
 * before requests are queued, because opening clears the queue. A silent module makes the tick
 * disconnect the page.
 */
#include "Weigh_Form.h"

#include "WeighSerialLink.h"
#include "weighingconfig.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

Weigh_Form::Weigh_Form(QWidget *parent)
    : menubase(parent), tabWidget(new QTabWidget(this)), pushButton_conset(new QPushButton(this)),
      link(new WeighSerialLink(this))
{
    setObjectName(QStringLiteral("Weigh_Form"));
    setWindowTitle(QStringLiteral("Form"));
    resize(892, 300);
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    row->addWidget(tabWidget);
    auto *side = new QVBoxLayout;
    side->setObjectName(QStringLiteral("verticalLayout"));
    pushButton_conset->setObjectName(QStringLiteral("pushButton_conset"));
    pushButton_conset->setCheckable(true);
    pushButton_conset->setFixedSize(100, 40);
    pushButton_conset->setText(tr("连接"));
    side->addWidget(pushButton_conset);
    side->addStretch();
    row->addLayout(side);
    setPageTitle(tr("称重配置"));
    setStyleSheet(QString());
    // The caption changes once per connection: close on the link clears the flag, and the first
    // byte afterwards sets it again.
    connect(link, &WeighSerialLink::bytesArrived, this, [this] {
        if (link->connected)
            return;
        link->connected = true;
        pushButton_conset->setText(tr("连接成功"));
    });
    connect(link, &WeighSerialLink::frameReceived, this, &Weigh_Form::com_messageReceive);
    // Wires on_pushButton_conset_clicked by the button's object name, so name and slot must be
    // changed together.
    QMetaObject::connectSlotsByName(this);
}

int Weigh_Form::attachModule(modulebase *entry)
{
    menubase::attachModule(entry);
    channelCount = 2;
    // Tabs are added in channel order, which makes a tab's index its channel number;
    // liveDataRequest relies on it.
    for (int channel = 0; channel < channelCount; ++channel) {
        auto *tab = new QWidget;
        auto *layout = new QHBoxLayout(tab);
        auto *panel = new weighingconfig(channel, entry, tab);
        layout->addWidget(panel);
        layout->addItem(new QSpacerItem(758, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        tabWidget->addTab(tab, tr("通道%1").arg(channel + 1));
        connect(panel, &weighingconfig::weighSendMessage, this, &Weigh_Form::chn_configmessage);
        panel->setControlsEnabled(false);
        panels.insert(channel, panel);
    }
    return 0;
}

QByteArray Weigh_Form::buildFrame(quint8 command, const QByteArray &payload)
{
    return WeighSerialLink::buildFrame(command, payload);
}

QByteArray Weigh_Form::SplitData() { return link->nextFrame(); }

QByteArray Weigh_Form::_SplitData(QByteArray aryBuf) { return WeighSerialLink::firstFrame(aryBuf); }

QByteArray Weigh_Form::liveDataRequest() const
{
    return buildFrame(0x00, QByteArray(1, char(tabWidget->currentIndex())));
}

// Queued, not sent, so that a burst of panel requests leaves one frame per tick.
void Weigh_Form::chn_configmessage(QByteArray &msg) { link->enqueue(msg); }

void Weigh_Form::on_pushButton_conset_clicked(bool checked)
{
    if (checked)
        connectModule();
    else
        disconnectModule();
}

void Weigh_Form::setPanelsEnabled(bool enabled)
{
    for (weighingconfig *panel : qAsConst(panels))
        panel->setControlsEnabled(enabled);
}

void Weigh_Form::connectModule()
{
    if (!attachedModule)
        return;
    link->open(attachedModule);
    if (link->isOpen()) {
        // Two channels with two requests each queue four frames, which take the first four ticks;
        // the live request below goes out at once.
        for (weighingconfig *panel : qAsConst(panels)) {
            panel->requestParameters();
            panel->requestCalibrationPoints();
        }
        link->send(liveDataRequest());
    }
    // The timer also runs when no line was opened; the tick count then ends the attempt on the
    // seventh tick, after about 1.4 s.
    pollTimer = startTimer(kTickMs, Qt::CoarseTimer);
    // Has to follow the requests above, since each one locks its panel's controls.
    setPanelsEnabled(true);
}

void Weigh_Form::disconnectModule()
{
    // -1 means that no timer runs, as when timerEvent has already stopped it before calling here.
    if (pollTimer != -1) {
        killTimer(pollTimer);
        pollTimer = -1;
    }
    setPanelsEnabled(false);
    link->close();
    pushButton_conset->setText(tr("重新连接"));
    // The toggle must show what happened, or its next click would only undo a state already left.
    pushButton_conset->setChecked(false);
}

void Weigh_Form::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != pollTimer) {
        menubase::timerEvent(event);
        return;
    }
    // The timer is stopped and started anew around the work, so the next 200 ms count from after
    // the send and ticks can't pile up.
    killTimer(pollTimer);
    pollTimer = -1;
    if (link->tickTimedOut()) {
        disconnectModule();
        return;
    }
    // Requests go before polling, so the shown weight isn't refreshed until the queue has drained.
    link->send(link->queueEmpty() ? liveDataRequest() : link->takeQueued());
    pollTimer = startTimer(kTickMs, Qt::CoarseTimer);
}

void Weigh_Form::com_messageReceive(const QByteArray &frame)
{
    // Byte 7 is the first payload byte and exists in every accepted frame. A channel without a
    // panel yields null and the frame is ignored.
    const int channel = quint8(frame.at(7));
    weighingconfig *panel = panels.value(channel);
    if (!panel)
        return;
    // Skips the 7 header bytes and the channel: a live reply with 12 data bytes is a frame of 22,
    // and 22 - 9 - 1 gives 12 again.
    panel->handleReply(quint8(frame.at(2)), frame.mid(8, frame.size() - ServiceFrame::kOverhead - 1));
}
