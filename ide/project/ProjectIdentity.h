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

// What lies at the mark's name: a mark is a file of one line holding one id and nothing else.
struct Found
{
    enum class Kind {
        None,     // nothing
        Mark,     // a mark; id holds it
        Damaged,  // a file that is no mark (empty, other text, unreadable): a save may put a mark in its place
        NoFile,   // a folder, a link, a named pipe or another kind: never replaced
    };
    // What an entry that is no mark is.
    enum class Shape { Empty, OtherText, Unreadable, Folder, Link, Pipe, Other };
    Kind kind = Kind::None;
    Shape shape = Shape::Other;
    QString id;
    int error = 0; // why an unreadable one could not be read
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
Found inspect(const QString &folder);
// The id the folder's mark holds; empty where it holds none (nor a file of that name that is no mark).
QString read(const QString &folder);
// Both remove the drafts of marks that a process killed while it wrote one left. Neither locks the folder nor
// waits for a lock another process holds on it: a folder holding a whole mark is only read.
// Writes id as the folder's mark where it holds none. The id it holds then (another IDE's open may have
// marked it first); empty where none could be written (a read-only disk).
QString markIfNone(const QString &folder, const QString &id);
// Writes id as the folder's mark where it holds none or a file that is no mark, for a folder known as the
// project's: whether it holds a mark then (another IDE's may have come first); a folder, a link or a pipe at
// the mark's name is left as it is. error: the system's reason where a write failed.
bool mend(const QString &folder, const QString &id, int *error = nullptr);

} // namespace ProjectIdentity
