/*
 * Declares a page whose buttons funnel into three handlers, for steps, finish and reset, each
 * taking the channel as an argument. The handlers queue requests on the shared link, and
 * timerEvent sends them one per tick. Received frames return through com_messageReceive to the two
 * weight displays.
 */
#pragma once

#include <dunmeretool/model/menubase.h>

class QLineEdit;
class QPushButton;
class WeighSerialLink;

// The factory calibration of a weighing module's two channels ("Factory_WEIGT"):
// the raw weights every 100 ms and, per channel, four input steps, a finish and a reset.
class weighing_Factory_calibForm : public menubase
{
    Q_OBJECT
public:
    // Sets the polling rate and, through the link's tick count, how long a silent module is
    // tolerated.
    static constexpr int kTickMs = 100;

    explicit weighing_Factory_calibForm(QWidget *parent = nullptr);

    void deactivatePage() override;
    // Only queues; the frame leaves on a later tick and is lost if the link closes first.
    void queueRequest(quint8 command, const QByteArray &payload);
    QByteArray nextFrame();
    WeighSerialLink *serialLink() const { return link; }

    // Pointers to widgets owned by their group box. buildChannel fills them, so nothing may use
    // them earlier.
    struct Channel
    {
        QLineEdit *display;
        QPushButton *steps[4];
        QPushButton *finish;
        QPushButton *reset;
    };
    Channel channels[2];
    QPushButton *pushButton;

protected:
    void timerEvent(QTimerEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    // These eight take their channel and step from constants and are connected through the table
    // in buildChannel, not by name.
    void pushButtonch1_0V_clicked(bool checked) { stepClicked(0, 0, checked); }
    void pushButtonch1_10mV_clicked(bool checked) { stepClicked(0, 1, checked); }
    void pushButtonch1_20mV_clicked(bool checked) { stepClicked(0, 2, checked); }
    void pushButtonch1_30mV_clicked(bool checked) { stepClicked(0, 3, checked); }
    void pushButtonch2_0V_clicked(bool checked) { stepClicked(1, 0, checked); }
    void pushButtonch2_10mV_clicked(bool checked) { stepClicked(1, 1, checked); }
    void pushButtonch2_20mV_clicked(bool checked) { stepClicked(1, 2, checked); }
    void pushButtonch2_30mV_clicked(bool checked) { stepClicked(1, 3, checked); }
    // From here to on_pushButton_clicked the names are found by connectSlotsByName and must follow
    // the object names.
    void on_pushButtonch1_end_clicked(bool checked) { finishClicked(0, checked); }
    void on_pushButton2_end_clicked(bool checked) { finishClicked(1, checked); }
    void on_pushButton_2_clicked() { resetClicked(0); }
    void on_pushButton_3_clicked() { resetClicked(1); }
    void on_pushButton_clicked(bool checked);
    void com_messageReceive(const QByteArray &frame);
    void eth_messageReceive() {}

private:
    void buildChannel(int channel, QWidget *box);
    void stepClicked(int channel, int step, bool on);
    void finishClicked(int channel, bool on);
    void resetClicked(int channel);
    void sendCalibrationInput(int channel, qint32 value);
    void setStepTexts(int channel, int closedStep);
    void setStepsUsable(bool connected);
    void showRawWeights(const QByteArray &data);
    void connectModule();
    void disconnectModule();

    WeighSerialLink *link;
    // -1 while no timer runs; connectModule and disconnectModule keep it so.
    int pollTimer = -1;
    // Which of each channel's step buttons its sequence allows; usable only while connected.
    bool stepAllowed[2][4] = {{true, false, false, false}, {true, false, false, false}};
};
