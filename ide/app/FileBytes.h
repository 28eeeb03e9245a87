#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes. A write goes to a temporary file that is
// moved into place only when every byte arrived, so a failure never
// destroys the previous file.
[[nodiscard]] bool readFileBytes(const QString &path, QByteArray &bytes);
[[nodiscard]] bool writeFileBytes(const QString &path, const QByteArray &bytes);
// Whether a writer that moves its finished file into place may replace the
// one at path: there is none, or it is a file this process may write.
[[nodiscard]] bool canReplaceFile(const QString &path);
