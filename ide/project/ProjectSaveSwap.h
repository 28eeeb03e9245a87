#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

struct stat;

// The last step of a project folder's save: the staged top-level entries
// (".qv-saving-<pid>-XXXXXX") take the place of the old ones, which go aside
// (".qv-previous-<pid>-XXXXXX") and are dropped at the end. Before the first
// rename a journal in the aside folder names every move, its end line last;
// it goes last. A save killed between the two is completed by the next open
// from the journal, or undone where it cannot be completed, so the folder is
// read with either its old or its new entries, never a mix.
namespace ProjectSaveSwap {

// Moves aside every entry of replaced the folder holds, and every entry of
// staging in; on a failed rename everything goes back and false is returned,
// with why naming the step that failed and the system's reason. A folder the
// system renames no further than its own layer (an overlay's lower one) is
// moved by a copy.
struct SwapReport
{
    QString why;
    // After a failure: the folder was found, by the journal's marks, to hold its old entries again.
    bool previousWhole = true;
    // After a success: the aside folder, where what went aside could not all be removed (an immutable entry).
    QString leftAside;
};
// The digests of the files a marking read, by the file they were read of (its device, inode, size and times):
// marks taken one after another with the same store read a file linked in twice once.
using ReadDigests = QHash<QByteArray, QByteArray>;
// read: digests of files the save read already (noteRead), which the journal's marks take as theirs.
[[nodiscard]] bool swapIn(const QString &target, const QString &staging, const QStringList &replaced,
                          SwapReport *report = nullptr, ReadDigests *read = nullptr);
// Notes in read the bytes the file at path held, read while it had the status before: only while it has that
// device, inode, size and modification time still (its change time may differ, as a link made since sets it).
void noteRead(ReadDigests *read, const QString &path, const struct stat &before, const QByteArray &bytes);

// What a journal notes of an entry it moves (names, kinds, sizes, bytes and link texts of everything below it,
// as any copy keeps them, no times): a journal is followed only while its entries still bear their marks.
QByteArray entryMark(const QString &path);
QByteArray entryMark(const QString &path, ReadDigests *read);

// What the open found of earlier saves and did with it.
struct Leftovers
{
    bool completed = false;  // an interrupted swap was completed: the folder holds that save
    bool rolledBack = false; // an interrupted swap was undone: the folder holds what it held before it
    QStringList changedSince;
    // Files that save replaced or removed through links whose kept copies are gone: they hold what it wrote.
    QStringList notPutBack; // files that save wrote through links and that changed since: left as they are
    // What that save did through links that could not be taken back (its record lost, or not this folder's
    // save's): kept as it is, with the staging folder.
    QStringList notTakenBack;
    QStringList kept;        // the folder's entries left as found, as they could not be followed safely
    QStringList running;     // entries left alone as another running process's: "name (process id, its name)"
};

// What the saves of this folder left behind, made whole: an interrupted swap
// with a whole journal is completed when all it moves in is there, undone
// otherwise; this user's leftovers of processes that are gone are removed.
// A journal or folder that cannot be followed keeps everything it names.
Leftovers finishInterruptedSaves(const QString &target);

// Waits until no other process holds a save's folder in target (another IDE's save running there, in another
// container too), at most bound milliseconds or until givenUp is set: whether none does then.
bool waitForRunningSaves(const QString &target, int bound, const std::atomic<bool> *givenUp = nullptr);

// The project folder as an open began to read it: its top-level entries by their identities on the disk, and the
// saves' folders it held. A save that swaps the folder meanwhile sets its old entries aside and moves others in
// their place (or has begun to: its staging folder is new), so the open read a mix of two states.
class SwapWatch
{
public:
    explicit SwapWatch(const QString &target);
    QString target() const { return m_target; }
    // Whether the folder was swapped since, or is being swapped or about to be.
    bool swappedSince() const;

private:
    static QHash<QString, QByteArray> entries(const QString &target);

    QString m_target;
    QHash<QString, QByteArray> m_entries;
};

// Called before each step of a swap (the journal written, each rename, the
// journal removed) with its number from 0, with -1 once the staged
// folder is complete, before it is checked, with -2 before each file a
// save writes where a link leads, with -3 when an open starts waiting
// for another process's save, with -4 once a file written where a link
// leads is whole under its writing name, before it takes its own, and with -5
// once what a save wrote there is all taken back, before its log goes, and
// with -6 once an open read the project file, before what it names, with -7
// once a save holds its turn and found the folder as it left it, before it
// writes, and with -8 each time a save finds another's holding the turn: the
// tests stop a save or an open there.
using StepHook = std::function<void(int step)>;
void setStepHook(StepHook hook);
void reachedStaged();
void reachedLinkWrite();
void reachedLinkWriteWhole();
void reachedLinkWritesTakenBack();
void reachedProjectFileRead();
void reachedChecked();

// The template of a save's (or a restore's) staging folder inside the project folder; the process's id in its
// name is for the user to read, nothing is judged by it.
enum class Staging { Save, Restore };
QString stagingTemplate(const QString &target, Staging kind = Staging::Save);

// Marks a staging folder as a save's or a restore's own, held by no process: a leftover staging folder is
// removed only with that mark (a user's folder may bear such a name). The mark never moves in.
bool markStaging(const QString &staging);

// The folder of a staging folder that holds what a save writes where a link of the project leads, until it is
// written there: like the mark, it never moves in.
QString linkWritesFolder(const QString &staging);

// The folder template of a save's private copy below parent ("saving" or "snapshot").
QString copyTemplate(const QString &parent, const QString &kind);
// Removes this user's copies below the parents that no running process holds.
void sweepLeftCopies(const QStringList &parents);

// A folder of a save that this process uses (a staging folder, an aside folder, a private copy), known as live
// to every process that sees it: a mark file of the folder (in it, or beside a copy, whose every file is the
// project's) is locked before it has its name and stays locked while this lives. The system releases the lock
// at any end of the process, and a process in another PID namespace or on another machine over a network
// share sees it: a sweep touches only a folder whose mark it can lock.
class HeldFolder
{
public:
    enum class Kind { Staging, Aside, Copy };
    HeldFolder(const QString &folder, Kind kind);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    bool held() const { return m_descriptor >= 0; }
    // Held without a lock, as its disk takes none: another process is not shown that it is live.
    bool unlocked() const { return m_unlocked; }
    // Why the mark could not be made; empty while held.
    QString problem() const { return m_problem; }

private:
    QString m_folder;
    QString m_mark;
    bool m_markBeside = false;
    int m_descriptor = -1;
    bool m_unlocked = false;
    QString m_problem;
};

// A temporary folder held as a save's own while it lasts (released just before the folder goes).
class HeldTemporaryDir : public QTemporaryDir
{
public:
    HeldTemporaryDir(const QString &folderTemplate, HeldFolder::Kind kind);
    bool held() const { return m_held && m_held->held(); }
    bool unlocked() const { return m_held && m_held->unlocked(); }
    // Why the folder could not be made or held.
    QString problem() const;
    // Lets the folder go before it is removed (a FUSE disk keeps a removed file that is open, and then the
    // folder): no process may take it for live from then on.
    void release() { m_held.reset(); }

private:
    std::unique_ptr<HeldFolder> m_held;
};

// The turn of one save at a time in a project folder, between IDEs and accounts: the flock of a file of the folder
// of its own, held from the save's check of what the folder holds to the end of its swap, so the next save's check
// sees what this one wrote. Another's turn is waited for up to bound milliseconds. A disk that takes no locks, a
// folder that takes no such file (read-only) and a file this account may not open that no process is shown to hold
// give no turn: the save goes on as before, two saves there not kept apart.
class SaveTurn
{
public:
    enum class State { Held, Unlockable, Busy, NotAFile };
    SaveTurn(const QString &target, int bound);
    ~SaveTurn();
    SaveTurn(const SaveTurn &) = delete;
    SaveTurn &operator=(const SaveTurn &) = delete;

    State state() const { return m_state; }
    // Unlockable as the disk takes no locks.
    bool noLocks() const { return m_noLocks; }
    // "process <id>, <program>" of the turn's holder where Busy and this system shows it.
    QString holder() const { return m_holder; }
    QString path() const { return m_path; }

private:
    void release();

    QString m_path;
    int m_descriptor = -1;
    State m_state = State::Unlockable;
    bool m_noLocks = false;
    QString m_holder;
};

// Whether a top-level entry of a project folder is the file of its saves' turn.
bool isSaveTurnName(const QString &name);

// Whether a top-level entry of a project folder is a save's or a restore's own (staging, aside).
bool isSwapEntryName(const QString &name);
// Whether it is an aside folder: what a save moved aside, the project as it was before that save.
bool isAsideEntryName(const QString &name);

} // namespace ProjectSaveSwap
