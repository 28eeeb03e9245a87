#pragma once

#include <QObject>
#include <QString>

// Hub of build messages: the compilers report (reportBuildMessage), the hub
// emits and the main window passes them on to the build output window.
class BulidOutMessage : public QObject
{
    Q_OBJECT
public:
    static BulidOutMessage *instance();

signals:
    void sendShowBuildInfo(QString plcname, QString framePath, QString info);

private:
    BulidOutMessage();
    ~BulidOutMessage() override;
};
