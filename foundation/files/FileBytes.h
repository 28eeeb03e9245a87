#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Whole-file reads and writes. A write goes to a temporary file that is
// moved into place only when every byte arrived, so a failure never
// destroys the previous file. A failed write names its reason in error.
[[nodiscard]] bool readFileBytes(const QString &path, QByteArray &bytes);
[[nodiscard]] bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// Moves a file written through a QSaveFile into place only when all
// expectedSize bytes reached the disk; otherwise the writing is cancelled and
// the previous file stays. commit() alone reports success after a short
// final write of the buffered device.
[[nodiscard]] bool commitSaveFile(QSaveFile &file, qint64 expectedSize, QString *error = nullptr);
// Whether a writer that moves its finished file into place may replace the
// one at path: there is none, or it is a file this process may write.
[[nodiscard]] bool canReplaceFile(const QString &path);
