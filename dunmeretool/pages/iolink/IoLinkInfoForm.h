#pragma once

#include "IoLinkPage.h"

class IoLinkInfoFrame_Ctrl;

// The information page ("INFO_IOLink"): reads only.
class IoLinkInfoForm : public IoLinkPage
{
public:
    explicit IoLinkInfoForm(QWidget *parent = nullptr);

    void retranslatePage(int language) override;
    IoLinkInfoFrame_Ctrl *infoFrame(int port) const;
};
