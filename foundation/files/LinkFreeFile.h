#pragma once

#include <QByteArray>
#include <QString>

// How a file kept inside a folder from elsewhere (a received project) was read.
enum class LinkFreeRead { Absent, Refused, Read };

// Reads the file that relative ("/" separated, no "..") names below root,
// where no part of relative is a symbolic link. A link on the way or as the
// file, a FIFO, a device, a folder and a file over maxBytes are Refused, never
// followed or waited on: the file is opened without blocking and judged by
// what was opened. Absent when a part of it does not exist.
[[nodiscard]] LinkFreeRead readLinkFreeFile(const QString &root, const QString &relative, qint64 maxBytes,
                                            QByteArray *bytes);
