#pragma once

#include <QString>

// A project's own mark: an id no other project has, in a file of the project folder beside the project's
// files. It is written when the project is made (an older project's at its first open or save) and goes with
// every copy of the folder (cp -a, tar, a sync), so that a folder is known as the project's by what it holds,
// not by where it lies or which disk it is on. Save As makes another project, with a mark of its own.
namespace ProjectIdentity {

// The mark's file at the top of the project folder.
QString fileName();
// An id no other project has.
QString newId();
// The id the folder's mark holds; empty where it holds none (nor a file of that name that is no mark).
QString read(const QString &folder);
// Writes id as the folder's mark where it holds none. The id it holds then (another IDE's open may have
// marked it first); empty where none could be written (a read-only disk).
QString markIfNone(const QString &folder, const QString &id);

} // namespace ProjectIdentity
