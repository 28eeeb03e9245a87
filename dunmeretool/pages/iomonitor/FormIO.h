#pragma once

#include <dunmeretool/model/menubase.h>

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <memory>

class IO_Monitor_Curve_Dialog;
class IoReplyReader;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QUdpSocket;
class module;
class uartthread;
struct IoPoint;

// The "I/O" page of a coupler: the station's process image as typed points
// that can be widened, narrowed, formatted and forced, and the live exchange
// that polls the coupler every 200 ms over UDP or its serial link.
class FormIO : public menubase
{
    Q_OBJECT
public:
    explicit FormIO(QWidget *parent = nullptr);
    ~FormIO() override;

    void activatePage() override;
    void deactivatePage() override;
    void retranslatePage(int language) override;
    IO_Monitor_Curve_Dialog *curveWindow() const;

    QTreeWidget *treeWidget;
    QPushButton *pushButton;
    QPushButton *pushButton_write;
    QPushButton *pushButton_2;
    QLabel *label_state;
    QLabel *label_img;

signals:
    void updataiovalue();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void on_pushButton_2_clicked();
    void colse_curvedialogs();
    module *coupler() const;
    QList<IoPoint *> shownOrder() const;
    void buildRow(IoPoint *point, int index);
    void deleteRow(QTreeWidgetItem *row);
    QSpinBox *forceBox(const IoPoint &point) const;
    void applyType(IoPoint *point);
    void applyFormat(IoPoint *point);
    void refreshValue(const IoPoint &point);
    void changeType(IoPoint *point, int index);
    void changeFormat(IoPoint *point, int index);
    void toggleBit(QTreeWidgetItem *bitRow, bool checked);
    void writeForcedValues();
    bool absorbBelow(IoPoint *point, int bytes, QList<QTreeWidgetItem *> *absorbed);
    void narrow(IoPoint *point, int newSize);
    void refuse(IoPoint *point, const QString &text);

    void connectCoupler();
    void disconnectCoupler();
    void poll();
    void receiveDatagrams();
    void receiveSerial();
    void applyReplies(const QByteArray &bytes);
    void showState(const QString &text, const QString &style, const QString &icon);

    bool connected = false;
    bool writePending = false;
    int writeRepeats = 0;
    int silentPolls = 0;
    QTimer *pollTimer;
    QUdpSocket *socket = nullptr;
    uartthread *serial = nullptr;
    QHostAddress couplerAddress;
    std::unique_ptr<IoReplyReader> replies;
    QPointer<IO_Monitor_Curve_Dialog> curveDialog;
};
