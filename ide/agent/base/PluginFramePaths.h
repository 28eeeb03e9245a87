#pragma once

#include <QString>

// The paths of a PLC's fieldbus plug-in frames: the tool form "PLC_0/plugins/<key>"
// and the project's full form "PLC_0/plugins/<key>/<key>", either with an optional
// "#fragment" that is carried along. "plugins" and the repeated key compare
// without regard to case; a "." or ".." segment makes no plug-in frame path.

// Trimmed, "\" as "/", no "//", no trailing "/".
QString normalizeAiPath(const QString &path);
// Either form; the outputs are written only when the path is accepted.
bool parsePluginFramePath(const QString &path, QString *plcName, QString *key, QString *fragment = nullptr);
// The full form only, without a fragment.
bool splitPluginFramePath(const QString &path, QString *plcName, QString *key);
// The tool form of a plug-in frame path with its fragment; any other path trimmed.
QString canonicalPluginFramePath(const QString &path);
QString buildPluginFrameFullPath(const QString &plcName, const QString &key);
QString toPluginFrameFullPath(const QString &path);
// The key as the path spells it; empty for any other path.
QString pluginKeyFromPath(const QString &path);
