#include "ProjectSaveSwap.h"

#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace ProjectSaveSwap {

namespace {

const QString kJournal = QStringLiteral(".qv-swap");
const QString kAsidePrefix = QStringLiteral(".qv-previous-");
// A save's staging folder, and a restore's.
const QStringList kStagingPrefixes{QStringLiteral(".qv-saving-"), QStringLiteral(".qv-restore-")};

bool isStagingName(const QString &name)
{
    return std::any_of(kStagingPrefixes.cbegin(), kStagingPrefixes.cend(),
                       [&name](const QString &prefix) { return name.startsWith(prefix); });
}

StepHook &stepHook()
{
    static StepHook hook;
    return hook;
}

void step(int &number)
{
    if (stepHook())
        stepHook()(number);
    ++number;
}

// An entry of the folder, a link (even a dangling one) included.
bool present(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

// A real folder of this user: the only kind of leftover a sweep removes.
bool ownFolder(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::getuid();
}

bool moveEntry(const QString &from, const QString &to)
{
    return QDir().rename(from, to);
}

QString child(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// The moves of one swap: the staging folder's name, then a line per entry,
// "-" before one moved aside and "+" before one moved in.
struct Journal
{
    QString staging;
    QStringList aside;
    QStringList in;

    QByteArray text() const
    {
        QStringList lines{staging};
        for (const QString &name : aside)
            lines.append(QLatin1Char('-') + name);
        for (const QString &name : in)
            lines.append(QLatin1Char('+') + name);
        return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }

    // Only names of the folder's own entries: a journal in a received folder moves nothing elsewhere.
    static bool read(const QString &path, Journal *journal)
    {
        QByteArray bytes;
        if (!readFileBytes(path, bytes))
            return false;
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto plain = [](const QString &name) {
            return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                   && !name.contains(QLatin1Char('/'));
        };
        if (lines.isEmpty() || !isStagingName(lines.first()) || !plain(lines.first()))
            return false;
        journal->staging = lines.first();
        for (int i = 1; i < lines.size(); ++i) {
            const QString name = lines.at(i).mid(1);
            if (!plain(name) || name.startsWith(QLatin1String(".qv-")))
                return false;
            if (lines.at(i).startsWith(QLatin1Char('-')))
                journal->aside.append(name);
            else if (lines.at(i).startsWith(QLatin1Char('+')))
                journal->in.append(name);
            else
                return false;
        }
        return true;
    }
};

// The moves of a journal not made yet, made: each is made once whatever step the swap stopped at.
bool completeMoves(const QString &target, const QString &aside, const Journal &journal)
{
    const QString staging = child(target, journal.staging);
    bool ok = true;
    for (const QString &name : journal.aside) {
        // Still the old entry: not aside yet, and its new one (if any) not in yet.
        const bool old = present(child(target, name)) && !present(child(aside, name))
                         && (!journal.in.contains(name) || present(child(staging, name)));
        if (old)
            ok = moveEntry(child(target, name), child(aside, name)) && ok;
    }
    for (const QString &name : journal.in) {
        if (present(child(staging, name)))
            ok = !present(child(target, name)) && moveEntry(child(staging, name), child(target, name)) && ok;
    }
    return ok;
}

} // namespace

void setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

bool swapIn(const QString &target, const QString &staging, const QStringList &replaced)
{
    QTemporaryDir asideFolder(target + QLatin1Char('/') + kAsidePrefix + QStringLiteral("XXXXXX"));
    if (!asideFolder.isValid())
        return false;
    // Removed here only once nothing of the project is left in it.
    asideFolder.setAutoRemove(false);
    const QString aside = asideFolder.path();
    Journal journal;
    journal.staging = QFileInfo(staging).fileName();
    for (const QString &name : replaced) {
        if (!name.contains(QLatin1Char('/')) && present(child(target, name)))
            journal.aside.append(name);
    }
    journal.in = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList movedAside;
    QStringList movedIn;
    const auto rollBack = [&] {
        for (const QString &name : movedIn)
            moveEntry(child(target, name), child(staging, name));
        for (const QString &name : movedAside)
            moveEntry(child(aside, name), child(target, name));
        QFile::remove(child(aside, kJournal));
        QDir().rmdir(aside);
        return false;
    };
    int number = 0;
    step(number);
    // The staged entries are on the disk already; the journal is, with its folder's name, before the first move.
    if (!writeFileBytes(child(aside, kJournal), journal.text()) || !syncFolder(aside) || !syncFolder(target))
        return rollBack();
    for (const QString &name : journal.aside) {
        step(number);
        if (!moveEntry(child(target, name), child(aside, name)))
            return rollBack();
        movedAside.append(name);
    }
    for (const QString &name : journal.in) {
        step(number);
        if (!moveEntry(child(staging, name), child(target, name)))
            return rollBack();
        movedIn.append(name);
    }
    if (!syncFolder(target))
        return rollBack();
    step(number);
    QFile::remove(child(aside, kJournal));
    QDir(aside).removeRecursively();
    return true;
}

bool finishInterruptedSaves(const QString &target)
{
    const QDir folder(target);
    bool completed = false;
    const QStringList asides =
        folder.entryList({kAsidePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList unfinished;
    for (const QString &name : asides) {
        const QString aside = child(target, name);
        Journal journal;
        if (QFileInfo(child(aside, kJournal)).isFile()) {
            // A journal that cannot be followed keeps the folders it names for the user to see.
            if (!Journal::read(child(aside, kJournal), &journal) || !completeMoves(target, aside, journal)
                || !syncFolder(target)) {
                unfinished.append(name);
                unfinished.append(journal.staging);
                continue;
            }
            completed = true;
        }
        if (ownFolder(aside))
            QDir(aside).removeRecursively();
    }
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (isStagingName(name) && !unfinished.contains(name) && ownFolder(child(target, name)))
            QDir(child(target, name)).removeRecursively();
    }
    return completed;
}

QString copyTemplate(const QString &parent, const QString &kind)
{
    return QStringLiteral("%1/qv-%2-%3-XXXXXX").arg(parent, kind).arg(QCoreApplication::applicationPid());
}

void sweepLeftCopies(const QStringList &parents)
{
    for (const QString &parent : parents) {
        const QStringList names =
            QDir(parent).entryList({QStringLiteral("qv-saving-*"), QStringLiteral("qv-snapshot-*")},
                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString &name : names) {
            const QString path = child(parent, name);
            if (!ownFolder(path))
                continue;
            // "qv-saving-<pid>-XXXXXX"; an older IDE's "qv-saving-XXXXXX" names no process.
            const QStringList parts = name.split(QLatin1Char('-'));
            bool numbered = false;
            const qint64 pid = parts.size() == 4 ? parts.at(2).toLongLong(&numbered) : 0;
            if (numbered && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
                continue;
            QDir(path).removeRecursively();
        }
    }
}

} // namespace ProjectSaveSwap
