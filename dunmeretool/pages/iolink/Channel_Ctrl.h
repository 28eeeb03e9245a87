#pragma once

#include <QFrame>

class menubase;

// One port's frame on an IO-Link page; the link tells the pages' frame classes
// apart by their meta-objects.
class Channel_Ctrl : public QFrame
{
    Q_OBJECT
public:
    explicit Channel_Ctrl(QWidget *parent = nullptr) : QFrame(parent) {}

    menubase *page = nullptr;
    quint8 port = 0;
};
