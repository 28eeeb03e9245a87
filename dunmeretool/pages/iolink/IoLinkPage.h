#pragma once

#include <dunmeretool/model/menubase.h>

#include <array>

class Channel_Ctrl;
class QTabWidget;

// What the three IO-Link pages share: a tab per port, each holding that port's
// frame, bound to the process-wide link with the page's module.
class IoLinkPage : public menubase
{
public:
    ~IoLinkPage() override;

    int attachModule(modulebase *entry) override;

    QTabWidget *tabWidget;

protected:
    // The frames, in port order, become the tabs "端口1" to "端口4"; frameName gets the port number.
    IoLinkPage(const QString &objectName, const QString &frameName, const std::array<Channel_Ctrl *, 4> &portFrames,
               QWidget *parent);
    void retranslateTabs(const QString &pageTitle);

    std::array<Channel_Ctrl *, 4> frames;
};
