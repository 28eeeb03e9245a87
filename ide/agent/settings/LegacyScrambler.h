#pragma once

#include <QByteArray>
#include <QString>

// The older protection of the model API keys (version 1): a byte scramble
// with a pad from the deployment's settings, then Base64. It only keeps a
// key from being read at a glance; files with it are still read, and
// rewritten in the version-2 form.
namespace LegacyScrambler {

QByteArray scramble(const QByteArray &bytes);
QString encode(const QString &text);
// A text that does not decode is given back trimmed; *decoded tells.
QString decode(const QString &text, bool *decoded = nullptr);

} // namespace LegacyScrambler
