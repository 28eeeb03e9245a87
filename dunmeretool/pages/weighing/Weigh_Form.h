#pragma once

#include <dunmeretool/model/menubase.h>

#include <QMap>

class QPushButton;
class QTabWidget;
class WeighSerialLink;
class weighingconfig;

// The weighing module's configuration page ("WEIGT"): a tab per channel and
// the toggle that connects; while connected it polls the shown channel's weight
// and sends the panels' requests one per tick.
class Weigh_Form : public menubase
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 200;

    explicit Weigh_Form(QWidget *parent = nullptr);

    int attachModule(modulebase *entry) override;
    static QByteArray buildFrame(quint8 command, const QByteArray &payload);
    weighingconfig *panel(int channel) const { return panels.value(channel); }
    WeighSerialLink *serialLink() const { return link; }

    QTabWidget *tabWidget;
    QPushButton *pushButton_conset;

public slots:
    QByteArray SplitData();
    QByteArray _SplitData(QByteArray aryBuf);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_pushButton_conset_clicked(bool checked);
    void com_messageReceive(const QByteArray &frame);
    void chn_configmessage(QByteArray &msg);
    void eth_messageReceive() {}

private:
    void connectModule();
    void disconnectModule();
    void setPanelsEnabled(bool enabled);
    QByteArray liveDataRequest() const;

    int channelCount = 0;
    QMap<int, weighingconfig *> panels;
    WeighSerialLink *link;
    int pollTimer = -1;
};
