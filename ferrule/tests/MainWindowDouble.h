#pragma once

#include <QStringList>
#include <QWidget>

// The IDE's main window as the plug-in reaches it: by method name only.
class MainWindowDouble : public QWidget
{
    Q_OBJECT
public:
    QStringList received;
    Q_INVOKABLE bool insertFramePathsToCurrentAi(const QStringList &paths)
    {
        received += paths;
        return true;
    }
};
