#pragma once

#include "ModuleBroadcast.h"
#include "ModuleReply.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

// The factory tool: finds modules on the connected Ethernet segments by
// broadcast and gives them addresses, restores or restarts them.
class RestoresetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RestoresetDialog(QWidget *parent = nullptr);
    ~RestoresetDialog() override;

    // The broadcast commands reach every module on these segments.
    QStringList interfaceNames() const { return broadcast.interfaces(); }
    // Asks before a command that every module on the segments obeys; No is the default.
    static bool confirmSegmentWide(QWidget *parent, const QString &title, const QString &what,
                                   const QStringList &interfaces);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_4_clicked();
    void messageReceive();
    void timerout();
    void tablewidgetSectionClicked(int column);

private:
    enum Operation { Scan = 0, AssignIp = 1, FactoryReset = 2, Restart = 3 };

    void buildForm();
    void loadFamilyNames();
    void markReplyRow(const ModuleReply &reply);
    void addReplyRow(const ModuleReply &reply);
    void clearRows();
    void showReplies();
    void setState(int row, const QString &text, bool succeeded);
    void setCommandsEnabled(bool enabled);

    ModuleBroadcast broadcast;
    int scanTime = 0;
    QTimer *scanTimer;
    int operation = Scan;
    QList<ModuleReply> replies;
    QMap<QString, QString> familyNames;
    // MAC -> the IP, mask and gateway the assignment sent it.
    QMap<QString, QStringList> assigned;

    QTableWidget *tableWidget;
    QLineEdit *lineEdit;
    QLabel *labelstate;
    QProgressBar *progressBar;
    QPushButton *pushButton;
    QPushButton *pushButton_2;
    QPushButton *pushButton_3;
    QPushButton *pushButton_4;
};
