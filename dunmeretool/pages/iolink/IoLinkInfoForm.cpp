/*
 * Fills the four tabs of an IoLinkPage with information frames and passes language changes on to
 * them.
 */
#include "IoLinkInfoForm.h"

#include "IoLinkInfoFrame_Ctrl.h"

#include <QCoreApplication>

IoLinkInfoForm::IoLinkInfoForm(QWidget *parent)
    : IoLinkPage(QStringLiteral("IoLinkInfoForm"), QStringLiteral("InfoCtrl_"),
                 {new IoLinkInfoFrame_Ctrl, new IoLinkInfoFrame_Ctrl, new IoLinkInfoFrame_Ctrl,
                  new IoLinkInfoFrame_Ctrl},
                 parent)
{
    resize(945, 593);
}

IoLinkInfoFrame_Ctrl *IoLinkInfoForm::infoFrame(int port) const
{
    // The constructor puts only IoLinkInfoFrame_Ctrl objects into frames, so the static cast
    // holds; port runs from 0 to 3.
    return static_cast<IoLinkInfoFrame_Ctrl *>(frames.at(port));
}

void IoLinkInfoForm::retranslatePage(int language)
{
    retranslateTabs(QCoreApplication::translate("IoLinkInfoForm", "信息显示"));
    for (int p = 0; p < 4; ++p)
        infoFrame(p)->retranslateFrame(language);
}
