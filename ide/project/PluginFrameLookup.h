#pragma once

#include <QString>

class PLC_Project;
class PluginFramebase;

// The key of a loaded fieldbus plug-in equal to the text ignoring case, spelled as the plug-in spells it; empty when
// none is loaded.
QString loadedPluginKey(const QString &key);
// The plug-in frame a full plug-in frame path of this PLC names, made when the PLC has none yet; null with the
// reason in *error otherwise. *existed tells whether the frame was there already.
PluginFramebase *resolvePluginFrame(PLC_Project *plc, const QString &path, QString *error = nullptr,
                                    bool *existed = nullptr);
