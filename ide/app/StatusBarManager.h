#pragma once

#include <QObject>
#include <QString>

// Hub of status-bar messages and progress.
class StatusBarManager : public QObject
{
    Q_OBJECT
public:
    static StatusBarManager *instance();

signals:
    void statusBarMessageChanged(const QString &message, int timeout = 0); // timeout in ms
    void showProgress(int progress);

private:
    StatusBarManager() = default;
};
