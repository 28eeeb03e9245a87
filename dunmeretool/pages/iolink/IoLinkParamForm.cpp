/*
 * Builds a page of four parameter frames, one for each port tab, and gives typed access to them so
 * their texts can be renewed.
 */
#include "IoLinkParamForm.h"

#include "IoLinkParamFrame_Ctrl.h"

#include <QCoreApplication>

IoLinkParamForm::IoLinkParamForm(QWidget *parent)
    : IoLinkPage(QStringLiteral("IoLinkParamForm"), QStringLiteral("paramframe_ctrl_"),
                 {new IoLinkParamFrame_Ctrl, new IoLinkParamFrame_Ctrl, new IoLinkParamFrame_Ctrl,
                  new IoLinkParamFrame_Ctrl},
                 parent)
{
    resize(842, 611);
}

IoLinkParamFrame_Ctrl *IoLinkParamForm::paramFrame(int port) const
{
    // The cast is unchecked: it relies on the constructor having passed nothing but
    // IoLinkParamFrame_Ctrl objects.
    return static_cast<IoLinkParamFrame_Ctrl *>(frames.at(port));
}

void IoLinkParamForm::retranslatePage(int)
{
    retranslateTabs(QCoreApplication::translate("IoLinkParamForm", "参数设置"));
    for (int p = 0; p < 4; ++p)
        paramFrame(p)->retranslateFrame();
}
