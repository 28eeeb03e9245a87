#pragma once

#include <QString>
#include <QVariant>

namespace Hmi {

// A write a service plug-in asks for, with the level it writes at and the
// names the engine records as its origin.
struct ExternalWriteRequest
{
    QString tag;
    QVariant value;
    int level = 0;
    QString service;
    QString client;
};

enum ExternalWriteStatus : int {
    ExternalWritten = 0,
    ExternalRefused = 1,
    ExternalFailed = 2,
    ExternalBusy = 3,
};

} // namespace Hmi
