#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QSet>
#include <QString>
#include <QVector>

class HmiProjectStore;

namespace Hmi {
TAVREL_MODEL_EXPORT const char *kEmbeddedUiFont();
TAVREL_MODEL_EXPORT const char *kEmbeddedUiFontLicense();
TAVREL_MODEL_EXPORT const char *kRuntimeUiText();
} // namespace Hmi

struct TAVREL_MODEL_EXPORT UiFontCandidate
{
    QString path; // absolute with '/', or a resource path beginning with ':'
    QString name;
    qint64 size = 0;
    int priority = 0;
};

// The name score plus the origin bonus; higher is tried first.
TAVREL_MODEL_EXPORT int hmiUiFontCandidateScore(const QString &fileName, int priority);
// Every usable font file of the environment, the project's fonts folder, the
// built-in font and the system folders, best first.
TAVREL_MODEL_EXPORT QVector<UiFontCandidate> hmiCollectUiFontCandidates(const QString &projectDir);
// Every code point (above 31) of the project's texts and the runtime's fixed texts.
TAVREL_MODEL_EXPORT QSet<uint> hmiCollectUiFontCharacters(const HmiProjectStore &store);

// Writes fonts/ui.ttf (a subset, or a small font copied whole), the manifest,
// the licence of the built-in font and the theme's font family into the pack.
// On success error may still hold a notice.
TAVREL_MODEL_EXPORT bool hmiPackFullUiFont(const HmiProjectStore &store, const QString &packRoot, const QString &projectDir,
                                     QString *error);

// The packer that saves call last; swapping it returns the previous one.
// The files below the pack folder that the font packing writes (an earlier version's fallback.ttf among
// them, which it removes); a font the user put into fonts/ is not one of them.
TAVREL_MODEL_EXPORT QStringList hmiUiFontPackFiles();
using HmiUiFontPacker = bool (*)(const HmiProjectStore &, const QString &, const QString &, QString *);
TAVREL_MODEL_EXPORT HmiUiFontPacker hmiSetUiFontPacker(HmiUiFontPacker packer);
TAVREL_MODEL_EXPORT HmiUiFontPacker hmiUiFontPacker();
