#pragma once

// The screens a pack's index.json lists and the one rule of them, which the designer's open and save and the
// runtime's load all take: a screen entry the rule refuses is never read, by either side.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Hmi {

// One screen of index.json.
struct ScreenIndexEntry
{
    QString screenId;
    QString file;
    // The level a user needs for the screen where its own file asks none.
    int minLevel = 0;
};

// An entry: its file is "screens/<id>.json" where the index names none, its minLevel within 0..9.
ScreenIndexEntry readScreenIndexEntry(const QJsonObject &object);
// The entry as index.json holds it; a minLevel of 0 is not written.
QJsonObject screenIndexEntryJson(const ScreenIndexEntry &entry);

// Why each entry cannot stand as it is, one text per entry (empty when it can). An id must be a valid screen id
// that differs from every earlier entry's in more than case or Unicode form; a file must be a screen file
// ("<name>.json" right below screens, templates or dialogs, or at the pack's root beside none of its own files)
// inside the pack that no earlier entry names, in any case.
QStringList screenIndexFaults(const QVector<ScreenIndexEntry> &entries);
// Why an entry's screen id breaks the rule of a screen id, naming it.
QString invalidScreenIdText(const QString &screenId);
// Why a screen entry's file cannot be taken: it leads out of the pack folder.
QString screenFileOutsideText(const QString &screenId, const QString &file);

// The files a pack holds at its root besides screens and theme, by name.
QStringList packRootFiles();

// Whether a file name taken from a pack names a place inside the pack: relative, without "..", a drive name or a
// backslash, and not leading out through a symbolic link. The folder must exist.
bool packPathIsConfined(const QString &folder, const QString &relativePath);
// The part of that rule that needs no folder: the text alone.
bool packPathIsRelativeInside(const QString &relativePath);

} // namespace Hmi
