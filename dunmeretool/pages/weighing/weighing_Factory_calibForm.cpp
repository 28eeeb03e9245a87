/*
 * Guides the factory calibration of two channels over one serial link. Clicking a step on queues
 * its input value; clicking it off unlocks the next step, and closing the last one unlocks finish.
 * The table stepAllowed holds the position in each channel's sequence, and setStepsUsable combines
 * it with the connection state to enable the buttons. The timer sends one queued frame per tick
 * and asks for the raw weights when nothing else waits. Disconnecting, which also happens when the
 * page is hidden, discards the queue.
 */
#include "weighing_Factory_calibForm.h"

#include "WeighSerialLink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>


namespace {

// The input values of the steps: the second channel takes a tenth of a hundredth of the first's.
const qint32 kStepValues[2][4] = {{0, 1000, 2000, 3000}, {0, 10, 20, 30}};

// Object names of one channel's widgets. Those of finish and reset also select their slots in
// connectSlotsByName, so they must match the on_..._clicked names in the class; the step buttons
// are connected explicitly.
struct ChannelNames
{
    const char *group;
    const char *caption;
    const char *display;
    const char *steps[4];
    const char *finish;
    const char *reset;
};

const ChannelNames kNames[2] = {
    {"groupBox_2", "label", "lineEditch1_0V",
     {"pushButtonch1_0V", "pushButtonch1_10mV", "pushButtonch1_20mV", "pushButtonch1_30mV"}, "pushButtonch1_end",
     "pushButton_2"},
    {"groupBox", "label_2", "lineEditch2_0V", {"pushButton2_0V", "pushButton2_10mv", "pushButton2_20mv", "pushButton2_30mv"},
     "pushButton2_end", "pushButton_3"},
};

QPushButton *stepButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(100);
    b->setMinimumHeight(32);
    return b;
}

} // namespace

weighing_Factory_calibForm::weighing_Factory_calibForm(QWidget *parent)
    : menubase(parent), link(new WeighSerialLink(this))
{
    setObjectName(QStringLiteral("weighing_Factory_calibForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(957, 322);
    setStyleSheet(QString());
    setPageTitle(tr("工厂校准"));

    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *groups = new QGroupBox(this);
    groups->setObjectName(QStringLiteral("groupBox_3"));
    auto *groupsLayout = new QVBoxLayout(groups);
    for (int channel = 0; channel < 2; ++channel) {
        auto *box = new QGroupBox(tr("通道%1工厂检验").arg(channel + 1), groups);
        box->setObjectName(QLatin1String(kNames[channel].group));
        buildChannel(channel, box);
        groupsLayout->addWidget(box);
    }
    groupsLayout->addStretch();
    row->addWidget(groups);
    row->addStretch();
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("widget"));
    auto *sideLayout = new QVBoxLayout(side);
    pushButton = new QPushButton(tr("连接"), side);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setCheckable(true);
    pushButton->setMinimumSize(100, 40);
    sideLayout->addWidget(pushButton);
    sideLayout->addStretch();
    row->addWidget(side);

    connect(link, &WeighSerialLink::bytesArrived, this, [this] {
        if (link->connected)
            return;
        link->connected = true;
        pushButton->setText(tr("连接成功"));
    });
    connect(link, &WeighSerialLink::frameReceived, this, &weighing_Factory_calibForm::com_messageReceive);
    // Runs after both buildChannel calls, as it only finds children that already exist.
    QMetaObject::connectSlotsByName(this);
    // Reads the button pointers that buildChannel stored, and leaves the page locked until it is
    // connected.
    setStepsUsable(false);
}

void weighing_Factory_calibForm::buildChannel(int channel, QWidget *box)
{
    static const char *const stepTexts[] = {"0V", "5mV", "15mV", "20mV"};
    // Rows are channels and columns are steps, in the same order as kStepValues and
    // Channel::steps.
    static void (weighing_Factory_calibForm::*const stepSlots[2][4])(bool) = {
        {&weighing_Factory_calibForm::pushButtonch1_0V_clicked, &weighing_Factory_calibForm::pushButtonch1_10mV_clicked,
         &weighing_Factory_calibForm::pushButtonch1_20mV_clicked, &weighing_Factory_calibForm::pushButtonch1_30mV_clicked},
        {&weighing_Factory_calibForm::pushButtonch2_0V_clicked, &weighing_Factory_calibForm::pushButtonch2_10mV_clicked,
         &weighing_Factory_calibForm::pushButtonch2_20mV_clicked, &weighing_Factory_calibForm::pushButtonch2_30mV_clicked}};
    const ChannelNames &names = kNames[channel];
    Channel &c = channels[channel];
    auto *layout = new QHBoxLayout(box);
    auto *caption = new QLabel(tr("原始重量（KG）"), box);
    caption->setObjectName(QLatin1String(names.caption));
    layout->addWidget(caption);
    c.display = new QLineEdit(box);
    c.display->setObjectName(QLatin1String(names.display));
    c.display->setReadOnly(true);
    c.display->setMinimumWidth(100);
    layout->addWidget(c.display);
    for (int step = 0; step < 4; ++step) {
        c.steps[step] = stepButton(names.steps[step], QLatin1String(stepTexts[step]), box);
        c.steps[step]->setCheckable(true);
        connect(c.steps[step], &QPushButton::clicked, this, stepSlots[channel][step]);
        layout->addWidget(c.steps[step]);
    }
    c.finish = stepButton(names.finish, tr("完成"), box);
    // Checkable because its two clicks differ: on sends the finish request, off opens the sequence
    // again.
    c.finish->setCheckable(true);
    layout->addWidget(c.finish);
    c.reset = stepButton(names.reset, tr("复位"), box);
    layout->addWidget(c.reset);
}

// A step button needs both a connection and its place in the sequence. Finish is only ever
// switched off here; stepClicked switches it on after the last step.
void weighing_Factory_calibForm::setStepsUsable(bool connected)
{
    for (int channel = 0; channel < 2; ++channel) {
        for (int step = 0; step < 4; ++step)
            channels[channel].steps[step]->setEnabled(connected && stepAllowed[channel][step]);
        channels[channel].reset->setEnabled(connected);
        if (!connected)
            channels[channel].finish->setEnabled(false);
    }
}

void weighing_Factory_calibForm::queueRequest(quint8 command, const QByteArray &payload)
{
    link->enqueue(WeighSerialLink::buildFrame(command, payload));
}

QByteArray weighing_Factory_calibForm::nextFrame() { return link->nextFrame(); }

// The payload is the channel byte and the value as 32 bits, high byte first: step 1 of channel 0
// sends 00 00 00 03 E8 for 1000.
void weighing_Factory_calibForm::sendCalibrationInput(int channel, qint32 value)
{
    QByteArray payload(1, char(channel));
    // Shifting goes through the unsigned type so that a sign bit isn't carried along.
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.append(char((quint32(value) >> shift) & 0xFF));
    queueRequest(0x81, payload);
}

// Gives the closed step its "closed" caption and puts the other three back to their plain ones,
// which also removes an earlier "closed" or "started" text.
void weighing_Factory_calibForm::setStepTexts(int channel, int closedStep)
{
    // The texts are only marked for translation here; tr looks them up when they are set.
    static const char *const open[] = {QT_TR_NOOP("空载"), QT_TR_NOOP("1KG输入"), QT_TR_NOOP("2KG输入"),
                                       QT_TR_NOOP("3KG输入")};
    static const char *const closed[] = {QT_TR_NOOP("空载输入关闭"), QT_TR_NOOP("1KG输入关闭"),
                                         QT_TR_NOOP("2KG输入关闭"), QT_TR_NOOP("3KG输入关闭")};
    for (int step = 0; step < 4; ++step)
        channels[channel].steps[step]->setText(tr(step == closedStep ? closed[step] : open[step]));
}

// Handles both halves of a step. Only switching on sends something; switching off moves the
// sequence forward on the screen.
void weighing_Factory_calibForm::stepClicked(int channel, int step, bool on)
{
    static const char *const started[] = {QT_TR_NOOP("空载输入启动"), QT_TR_NOOP("1KG输入启动"),
                                          QT_TR_NOOP("2KG输入启动"), QT_TR_NOOP("3KG输入启动")};
    Channel &c = channels[channel];
    if (on) {
        sendCalibrationInput(channel, kStepValues[channel][step]);
        c.steps[step]->setText(tr(started[step]));
        // Starting over at step 0 withdraws finish until the last step has been closed again.
        if (step == 0)
            c.finish->setEnabled(false);
        return;
    }
    setStepTexts(channel, step);
    // Exactly the following step becomes allowed: closing step 1 leaves only step 2, and closing
    // step 3 leaves none.
    for (int s = 0; s < 4; ++s)
        stepAllowed[channel][s] = s == step + 1;
    setStepsUsable(true);
    if (step == 3)
        c.finish->setEnabled(true);
}

// Switching on queues the request with the channel and a 1; switching off queues nothing and
// allows step 0 for the next run.
void weighing_Factory_calibForm::finishClicked(int channel, bool on)
{
    if (on) {
        queueRequest(0x8F, QByteArray::fromHex(channel == 0 ? "0001" : "0101"));
        return;
    }
    stepAllowed[channel][0] = true;
    setStepsUsable(true);
}

// Returns one channel to the start of its sequence; the payload is the channel and a 0.
void weighing_Factory_calibForm::resetClicked(int channel)
{
    queueRequest(0x8E, QByteArray::fromHex(channel == 0 ? "0000" : "0100"));
    setStepTexts(channel, 0);
    for (int s = 0; s < 4; ++s)
        stepAllowed[channel][s] = s == 0;
    // Finish keeps its state over a reset: enabled after a completed sequence, disabled in the
    // middle of one.
    const bool finishWas = channels[channel].finish->isEnabled();
    setStepsUsable(true);
    channels[channel].finish->setEnabled(finishWas);
}

void weighing_Factory_calibForm::on_pushButton_clicked(bool checked)
{
    if (checked)
        connectModule();
    else
        disconnectModule();
}

void weighing_Factory_calibForm::connectModule()
{
    if (!attachedModule)
        return;
    link->open(attachedModule);
    // Queued after open, which would have cleared it, and sent by the first tick.
    if (link->isOpen())
        queueRequest(0x80, QByteArray(1, '\0'));
    // Started without a line as well; nothing is answered then, and the seventh tick, after about
    // 0.7 s, disconnects.
    pollTimer = startTimer(kTickMs, Qt::CoarseTimer);
    setStepsUsable(true);
}

void weighing_Factory_calibForm::disconnectModule()
{
    if (pollTimer != -1) {
        killTimer(pollTimer);
        pollTimer = -1;
    }
    // Closing drops the queued steps: a calibration command must never reach a later connection.
    link->close();
    // stepAllowed itself isn't touched, so a later connection offers the same step as before.
    setStepsUsable(false);
    pushButton->setText(tr("重新连接"));
    pushButton->setChecked(false);
}

void weighing_Factory_calibForm::deactivatePage()
{
    disconnectModule();
    // Replaces the "reconnect" caption that disconnectModule has just set, so this has to come
    // second.
    pushButton->setText(tr("打开"));
    pushButton->setChecked(false);
}

// A hidden page gives up its line, so neither polling nor queued calibration steps go on unseen.
void weighing_Factory_calibForm::hideEvent(QHideEvent *event)
{
    menubase::hideEvent(event);
    deactivatePage();
}

void weighing_Factory_calibForm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != pollTimer) {
        menubase::timerEvent(event);
        return;
    }
    // Counts this tick before anything is sent, and a tick that times out sends nothing.
    if (link->tickTimedOut()) {
        disconnectModule();
        return;
    }
    // Fills an empty queue with a weight request, so takeQueued below has a frame to return and
    // calibration requests go ahead of polling.
    if (link->queueEmpty())
        queueRequest(0x80, QByteArray(1, '\0'));
    link->send(link->takeQueued());
}

// Only the raw weight reply is evaluated; replies to the other commands merely reset the tick
// count in the link.
void weighing_Factory_calibForm::com_messageReceive(const QByteArray &frame)
{
    // The data starts right after the 7 header bytes, with no channel byte to skip, because one
    // reply covers both channels: 10 data bytes make a frame of 19.
    const QByteArray data = frame.mid(7, frame.size() - ServiceFrame::kOverhead);
    if (quint8(frame.at(2)) == 0x80 && data.size() >= 10)
        showRawWeights(data);
}

// Each channel takes five bytes, a float and a flag: channel 0 has them at 0 and 4, channel 1 at 5
// and 9, hence the minimum of 10 bytes.
void weighing_Factory_calibForm::showRawWeights(const QByteArray &data)
{
    for (int channel = 0; channel < 2; ++channel) {
        const int offset = 5 * channel;
        channels[channel].display->setText(QString::number(WeighSerialLink::readFloat(data, offset), 'f', 1));
        // A flag of exactly 1 shows green, any other value yellow.
        channels[channel].display->setStyleSheet(data.at(offset + 4) == 1 ? QStringLiteral("background-color: green;")
                                                           : QStringLiteral("background-color: yellow;"));
    }
}
