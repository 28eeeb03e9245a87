#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The outside Python interpreter with fontTools that subsets and splits fonts,
// and the two small file operations the font packer uses throughout. Every
// call blocks; error texts are written only on failure and never cleared.
namespace HmiFontTools {

struct Command
{
    QString program;
    QStringList prefix;
};

// "python", "python3", then "py -3": the first that imports fontTools.subset. Probed once for each search path
// (PATH) of the process; a later call answers what that probe found.
TAVREL_MODEL_EXPORT bool probeFontTools(Command *command);
// Starts the probe of the current search path on a worker, so that the first save does not wait for it.
TAVREL_MODEL_EXPORT void startProbe();
// source may be a Qt resource path (':'); it is then subset from a copy.
TAVREL_MODEL_EXPORT bool subsetFont(const Command &command, const QString &source, const QString &output,
                              const QString &text, QString *error);
// What a subset is made of (the tool, the source font's path, size and time, the text), as a short digest:
// a pack that recorded it holds that subset already.
TAVREL_MODEL_EXPORT QString subsetKey(const Command &command, const QString &source, const QString &text);
TAVREL_MODEL_EXPORT bool isVariableFont(const QString &path);
// The family a font file names (its typographic family, else its family; a collection's first font), read from
// the file's name table without loading it into any font database; empty when the file holds no readable name.
TAVREL_MODEL_EXPORT QString fontFamilyName(const QString &path);
// Replaces fontPath by its regular instance and writes the bold one to boldPath.
TAVREL_MODEL_EXPORT bool splitVariableFont(const Command &command, const QString &fontPath, const QString &boldPath,
                                     QString *error);
TAVREL_MODEL_EXPORT bool isUsableFontFile(const QString &path);
// The whole-file write, its failure told with the file's path.
TAVREL_MODEL_EXPORT bool writePackFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace HmiFontTools
