// The journalled swap of a save cut short at a random step, then the folder as it arrives at the next open:
// left as it was, edited by the user, copied by a tool that keeps times, its journal in an earlier IDE's form
// (no marks). The open's outcome is checked against an oracle written apart: no file the user wrote is lost,
// and each entry of the project holds what it held, or the save's new version of it in its place, or what it
// held is still in the folder (kept for the user to see).
#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FolderFiles.h>
#include <project/ProjectSaveSwap.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <random>

namespace {

const QStringList kEntries{QStringLiteral("PRJ"), QStringLiteral("PLC_0"), QStringLiteral("GLOBAL")};

// Thrown by the step hook where the save is cut short: the stack of the save unwinds as a killed process's
// would not, but nothing of it touches the folder on the way.
struct CutShort
{
};

bool plant(const QString &path, const QByteArray &bytes)
{
    return QDir().mkpath(QFileInfo(path).path()) && writeFileBytes(path, bytes);
}

QByteArray oldVersion(const QString &entry)
{
    return "old " + entry.toUtf8();
}

QByteArray newVersion(const QString &entry)
{
    return "new " + entry.toUtf8();
}

// The way the folder arrives at the next open.
enum class Arrival { AsLeft, UserEdit, Copied, CopiedWithoutTimes, EarlierJournal, EarlierJournalCopied, EarlierJournalUserEdit, Count };

const char *arrivalName(Arrival arrival)
{
    static const char *const names[] = {"as left", "edited by the user", "copied", "copied without times (cp -r, a git clone)",
                                        "earlier IDE's journal", "earlier IDE's journal, copied", "earlier IDE's journal, edited"};
    return names[int(arrival)];
}

// The journal of the folder's aside folder, its file path; empty when there is none.
QString journalOf(const QString &folder)
{
    for (const QString &name : QDir(folder).entryList({QStringLiteral(".qv-previous-*")}, QDir::Dirs | QDir::Hidden)) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral("/.qv-swap");
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// The journal written again as an earlier IDE wrote it: without its mark lines.
bool dropMarks(const QString &journal)
{
    QByteArray bytes;
    if (!readFileBytes(journal, bytes))
        return false;
    QByteArrayList lines;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.startsWith('=') && !line.startsWith('*'))
            lines.append(line);
    }
    return QFile::remove(journal) && writeFileBytes(journal, lines.join('\n'));
}

// A copy as cp -a makes it (keepTimes), or cp -r as a git clone does, entries first and the save's hidden
// folders last: every change time new, and without keepTimes every modification time too.
bool copyFolder(const QString &from, const QString &to, bool keepTimes)
{
    if (!QDir().mkpath(to))
        return false;
    QStringList arguments = keepTimes ? QStringList{QStringLiteral("-a"), QStringLiteral("--no-preserve=links")}
                                      : QStringList{QStringLiteral("-r"), QStringLiteral("--preserve=mode")};
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    for (const QString &name : QDir(from).entryList(all) + QDir(from).entryList({QStringLiteral(".qv-*")}, all | QDir::Hidden))
        arguments.append(from + QLatin1Char('/') + name);
    if (arguments.size() == 2)
        return true;
    arguments.append(to);
    // A checkout's times are those of the checkout, never the save's.
    return QProcess::execute(QStringLiteral("cp"), arguments) == 0
           && (keepTimes
               || QProcess::execute(QStringLiteral("find"), {to, QStringLiteral("-exec"), QStringLiteral("touch"), QStringLiteral("-h"),
                                                             QStringLiteral("-d"), QStringLiteral("@1000000000"), QStringLiteral("{}"),
                                                             QStringLiteral("+")})
                      == 0);
}

bool holdsBytes(const std::map<QString, QByteArray> &files, const QByteArray &bytes)
{
    for (const auto &[path, held] : files) {
        if (held == bytes)
            return true;
    }
    return false;
}

} // namespace

TEST(ProjectSaveSwapRandom, ASaveCutShortAtARandomStepLosesNothingWhateverArrivesAtTheOpen)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    int completed = 0;
    int kept = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
        const QString folder = box.filePath(QStringLiteral("case-%1").arg(seed));
        QStringList replaced;
        QStringList staged;
        for (const QString &entry : kEntries) {
            if (chance(80)) {
                ASSERT_TRUE(plant(folder + QLatin1Char('/') + entry + QStringLiteral("/f"), oldVersion(entry)));
            }
            if (chance(70))
                replaced.append(entry);
            if (chance(70))
                staged.append(entry);
        }
        if (staged.isEmpty())
            staged.append(QStringLiteral("PRJ"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // As a save's: every entry it moves in replaces the old one of its name, if any.
        const bool asASave = std::all_of(staged.cbegin(), staged.cend(), [&](const QString &entry) {
            return replaced.contains(entry) || !QFileInfo::exists(folder + QLatin1Char('/') + entry);
        });
        QTemporaryDir staging(ProjectSaveSwap::stagingTemplate(folder));
        ASSERT_TRUE(staging.isValid());
        staging.setAutoRemove(false);
        ASSERT_TRUE(ProjectSaveSwap::markStaging(staging.path()));
        for (const QString &entry : qAsConst(staged))
            ASSERT_TRUE(plant(staging.path() + QLatin1Char('/') + entry + QStringLiteral("/f"), newVersion(entry)));
        const int cutAt = int(random() % (replaced.size() + staged.size() + 3));
        ProjectSaveSwap::setStepHook([cutAt](int step) {
            if (step == cutAt)
                throw CutShort();
        });
        bool cut = false;
        try {
            (void)ProjectSaveSwap::swapIn(folder, staging.path(), replaced);
        } catch (const CutShort &) {
            cut = true;
        }
        ProjectSaveSwap::setStepHook({});

        const auto arrival = Arrival(random() % unsigned(Arrival::Count));
        QString opened = folder;
        const QString journal = journalOf(folder);
        if ((arrival == Arrival::EarlierJournal || arrival == Arrival::EarlierJournalCopied
             || arrival == Arrival::EarlierJournalUserEdit)
            && !journal.isEmpty()) {
            ASSERT_TRUE(dropMarks(journal));
        }
        QByteArray userWork;
        if (arrival == Arrival::UserEdit || arrival == Arrival::EarlierJournalUserEdit || (arrival == Arrival::Copied && chance(50))) {
            const QString entry = kEntries.at(int(random() % kEntries.size()));
            if (QFileInfo(folder + QLatin1Char('/') + entry).isDir()) {
                userWork = QStringLiteral("the user's work %1 in %2").arg(seed).arg(entry).toUtf8();
                ASSERT_TRUE(plant(folder + QLatin1Char('/') + entry + QStringLiteral("/user.txt"), userWork));
            }
        }
        if (arrival == Arrival::Copied || arrival == Arrival::CopiedWithoutTimes || arrival == Arrival::EarlierJournalCopied) {
            opened = folder + QStringLiteral("-copy");
            ASSERT_TRUE(copyFolder(folder, opened, arrival != Arrival::CopiedWithoutTimes));
        }
        std::map<QString, QByteArray> live;
        for (const QString &entry : kEntries) {
            QByteArray bytes;
            if (readFileBytes(opened + QLatin1Char('/') + entry + QStringLiteral("/f"), bytes))
                live[entry] = bytes;
        }

        const ProjectSaveSwap::Leftovers outcome = ProjectSaveSwap::finishInterruptedSaves(opened);
        const std::map<QString, QByteArray> after = folderFiles(opened);
        const std::string what = "seed " + std::to_string(seed) + ", cut " + (cut ? "at step " + std::to_string(cutAt) : "never")
                                 + ", " + arrivalName(arrival);
        if (!userWork.isEmpty()) {
            EXPECT_TRUE(holdsBytes(after, userWork)) << what << ": the user's work is lost";
        }
        for (const auto &[entry, bytes] : live) {
            QByteArray now;
            const bool there = readFileBytes(opened + QLatin1Char('/') + entry + QStringLiteral("/f"), now);
            // A save replaces an old entry by its new one, or drops it (a device the project no longer has).
            const bool replacedByTheSave = bytes == oldVersion(entry) && outcome.completed
                                           && ((there && now == newVersion(entry)) || (!there && !staged.contains(entry)));
            EXPECT_TRUE((there && now == bytes) || replacedByTheSave || holdsBytes(after, bytes))
                << what << ": " << entry.toStdString() << " held \"" << bytes.toStdString() << "\"";
        }
        // What the save wrote proves its journal, wherever the folder was copied and whatever times it got.
        if ((arrival == Arrival::Copied || arrival == Arrival::CopiedWithoutTimes || arrival == Arrival::AsLeft) && userWork.isEmpty()
            && asASave) {
            EXPECT_EQ(outcome.kept.join(QLatin1Char(' ')).toStdString(), std::string()) << what << ": the save's own journal is followed";
        }
        const bool earlierCopied = arrival == Arrival::EarlierJournalCopied && !journal.isEmpty();
        if (earlierCopied) {
            EXPECT_FALSE(outcome.completed) << what << ": an earlier IDE's journal in a copied folder is kept";
        }
        completed += outcome.completed ? 1 : 0;
        kept += outcome.kept.isEmpty() ? 0 : 1;
    }
    // The generator reaches both ends: saves completed at the open and leftovers kept.
    EXPECT_GT(completed, 10);
    EXPECT_GT(kept, 10);
}

// A swap cut short once its first new entry came in, then one of the save's new entries replaced by another
// (a sync or a copy brought another one along), still staged or moved in already: the journal's mark of it
// differs, so the open follows nothing, keeps every entry where it lies and names them.
TEST(ProjectSaveSwapJournal, AStagedEntryWhoseMarkDiffersIsNeverFollowed)
{
    const struct
    {
        const char *name;
        QString replaced; // below the folder
    } cases[] = {
        {"still staged", QStringLiteral("staging/PLC_0/f")},
        {"moved in already", QStringLiteral("GLOBAL/f")},
    };
    for (const auto &c : cases) {
        QTemporaryDir box;
        ASSERT_TRUE(box.isValid());
        const QString folder = box.path();
        QTemporaryDir staging(ProjectSaveSwap::stagingTemplate(folder));
        ASSERT_TRUE(staging.isValid());
        staging.setAutoRemove(false);
        for (const QString &entry : kEntries) {
            ASSERT_TRUE(plant(folder + QLatin1Char('/') + entry + QStringLiteral("/f"), oldVersion(entry)));
            ASSERT_TRUE(plant(staging.path() + QLatin1Char('/') + entry + QStringLiteral("/f"), newVersion(entry)));
        }
        // Steps: the journal, three moves aside, then the moves in (GLOBAL first): cut before the second one.
        ProjectSaveSwap::setStepHook([](int step) {
            if (step == 5)
                throw CutShort();
        });
        bool cut = false;
        try {
            (void)ProjectSaveSwap::swapIn(folder, staging.path(), kEntries);
        } catch (const CutShort &) {
            cut = true;
        }
        ProjectSaveSwap::setStepHook({});
        ASSERT_TRUE(cut) << c.name;
        ASSERT_FALSE(journalOf(folder).isEmpty()) << c.name;
        QString replaced = c.replaced;
        replaced.replace(QStringLiteral("staging"), QFileInfo(staging.path()).fileName());
        const QByteArray another = "another version that a sync brought along";
        ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + replaced));
        ASSERT_TRUE(writeFileBytes(folder + QLatin1Char('/') + replaced, another));
        const std::map<QString, QByteArray> before = folderFiles(folder);

        const ProjectSaveSwap::Leftovers outcome = ProjectSaveSwap::finishInterruptedSaves(folder);
        EXPECT_FALSE(outcome.completed) << c.name;
        EXPECT_FALSE(outcome.rolledBack) << c.name;
        EXPECT_FALSE(outcome.kept.isEmpty()) << c.name;
        EXPECT_EQ(folderFiles(folder), before) << c.name << ": every entry stays where it lies";
        EXPECT_TRUE(holdsBytes(folderFiles(folder), another)) << c.name;
    }
}

// A digest the save noted of a file it read counts for the journal's mark only while the file is as it was
// read: changed since in its size, or in its bytes with another modification time, the mark reads it anew.
TEST(ProjectSaveSwapMarks, ADigestNotedOfAReadFileCountsOnlyWhileTheFileIsAsItWasRead)
{
    QTemporaryDir box;
    const QString entry = box.filePath("PLC_0");
    const QString file = entry + "/Block1.st";
    struct Case
    {
        const char *name;
        QByteArray now;        // the file's bytes once read, empty for unchanged
        bool otherTime;        // its modification time set to another
    };
    const Case cases[] = {{"unchanged", QByteArray(), false},
                          {"grown since", "read once, and more since", false},
                          {"same size, another time", "READ ONCE", true}};
    for (const Case &c : cases) {
        ASSERT_TRUE(plant(file, "read once"));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
        if (!c.now.isEmpty()) {
            // In place: the same inode.
            QFile inPlace(file);
            ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(inPlace.write(c.now), c.now.size());
            inPlace.close();
            if (c.otherTime) {
                const timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec - 100, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
            }
        }
        ProjectSaveSwap::ReadDigests read;
        ProjectSaveSwap::noteRead(&read, file, before, "read once");
        EXPECT_EQ(read.size(), c.now.isEmpty() ? 1 : 0) << c.name;
        EXPECT_EQ(ProjectSaveSwap::entryMark(entry, &read), ProjectSaveSwap::entryMark(entry)) << c.name;
    }
}
