/*
 * Declares the page that holds one settings frame per port, reached by number through portFrame.
 */
#pragma once

#include "IoLinkPage.h"

class IoLinkPortSetFrame_Ctrl;

// The port settings page ("DATA_IOLink").
class IoLinkPortSetform : public IoLinkPage
{
public:
    explicit IoLinkPortSetform(QWidget *parent = nullptr);

    void retranslatePage(int language) override;
    IoLinkPortSetFrame_Ctrl *portFrame(int port) const;
};
