#pragma once

#include <QString>

// One call box of a user function block or function in a ladder program.
struct CallBoxSite
{
    QString calledPath;
    QString instance;           // the instance name of an FB call
    bool functionBlock = false;
    int syncStatus = 0;         // 1 source missing, 2 pins out of date, otherwise in step
    QString network;            // the label of the network holding the box
    int row = -1;
    int col = -1;
};
