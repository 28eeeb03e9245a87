#pragma once

#include <QString>
#include <QStringList>

// The roots of the removable drives the system reports, in its order: the
// mount folder (with a trailing '/') of a mounted card, else the block
// device itself. A reader without a card (size 0) is left out.
QStringList listRemovableDriveRoots(const QString &sysBlockDir = QStringLiteral("/sys/block"),
                                    const QString &mountsFile = QStringLiteral("/proc/mounts"));
