#pragma once

#include <QByteArray>
#include <QString>

// How a file kept inside a folder from elsewhere (a received project) was read.
enum class LinkFreeRead { Absent, Refused, Read };
// How a file of a folder from elsewhere was judged: missing, not a regular
// file (a FIFO, a device, a folder, a socket), over the size bound, failing
// to read, or read.
enum class RegularFileRead { Absent, NotAFile, TooLarge, Unreadable, Read };

// Reads the file that relative ("/" separated, no "..") names below root,
// where no part of relative is a symbolic link. A link on the way or as the
// file, a FIFO, a device, a folder and a file over maxBytes are Refused, never
// followed or waited on: the file is opened without blocking and judged by
// what was opened. Absent when a part of it does not exist.
[[nodiscard]] LinkFreeRead readLinkFreeFile(const QString &root, const QString &relative, qint64 maxBytes,
                                            QByteArray *bytes);
// Reads the regular file at path, following links (a project's own links
// lead to its files), if it holds at most maxBytes. As readLinkFreeFile, it
// opens without blocking and judges what was opened, so a FIFO is never
// waited on. Given no bytes, it only judges the file.
[[nodiscard]] RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes);
