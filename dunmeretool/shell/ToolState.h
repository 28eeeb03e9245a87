#pragma once

#include <QString>

class QTranslator;

// The process-wide state of the tool. The base folder outlives the entry
// calls; the host mode and the translator belong to one call.
QString toolBaseDir();
void setToolBaseDir(const QString &folder);
int toolHostMode();
void setToolHostMode(int mode);

// The tool's one translator: installing replaces the one installed before.
void installToolTranslator(QTranslator *translator);
void removeToolTranslator();
// Lets every top-level window translate itself again.
void broadcastLanguageChange();
