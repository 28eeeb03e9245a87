#pragma once

#include <QObject>
#include <QString>

// Hub of build messages: the code generator emits, the main window passes
// them on to the build output window.
class BulidOutMessage : public QObject
{
    Q_OBJECT
public:
    static BulidOutMessage *instance();

signals:
    void sendShowBuildInfo(QString plcname, QString framePath, QString info);

private:
    BulidOutMessage() = default;
};
