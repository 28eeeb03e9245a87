/*
 * Builds the settings page from four identical port frames and passes a language change on to its
 * tabs and to each frame.
 */
#include "IoLinkPortSetform.h"

#include "IoLinkPortSetFrame_Ctrl.h"

#include <QCoreApplication>

IoLinkPortSetform::IoLinkPortSetform(QWidget *parent)
    : IoLinkPage(QStringLiteral("IoLinkPortSetform"), QStringLiteral("portSetframeFrame_Ctrl_"),
                 {new IoLinkPortSetFrame_Ctrl, new IoLinkPortSetFrame_Ctrl, new IoLinkPortSetFrame_Ctrl,
                  new IoLinkPortSetFrame_Ctrl},
                 parent)
{
    resize(866, 598);
}

IoLinkPortSetFrame_Ctrl *IoLinkPortSetform::portFrame(int port) const
{
    // The cast holds because the constructor supplies only frames of this class; port must be 0 to
    // 3.
    return static_cast<IoLinkPortSetFrame_Ctrl *>(frames.at(port));
}

void IoLinkPortSetform::retranslatePage(int)
{
    retranslateTabs(QCoreApplication::translate("IoLinkPortSetform", "端口设置"));
    for (int p = 0; p < 4; ++p)
        portFrame(p)->retranslateFrame();
}
