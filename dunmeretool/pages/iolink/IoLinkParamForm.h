#pragma once

#include "IoLinkPage.h"

class IoLinkParamFrame_Ctrl;

// The parameter page ("PARAM_IOLink"): the ISDU rows kept in the module.
class IoLinkParamForm : public IoLinkPage
{
public:
    explicit IoLinkParamForm(QWidget *parent = nullptr);

    void retranslatePage(int language) override;
    IoLinkParamFrame_Ctrl *paramFrame(int port) const;
};
