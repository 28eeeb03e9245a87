// IDEs on one project folder, each a process of its own in a PID namespace of its own, saving in turn: a save that
// would write over what another one saved since this one read or last wrote the project asks first, through the
// buttons of its question, and nothing another IDE saved is lost unasked.
#include "CommandedIde.h"
#include "IdeFixture.h"

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using CommandedIdes::CommandedIde;

namespace {

const QString kQuestion = QStringLiteral("Save Project|Another program saved the project in ");
const QString kSaveOver = QStringLiteral("Save Over It");
const QString kKeepTheirs = QStringLiteral("Keep the Other's");
const QString kElsewhere = QStringLiteral("Save Elsewhere\u2026");

class TwoIdesOnOneFolder : public IdeFixture
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }

    // A saved project of PLC_0 with function blocks Block0… of generation 1.
    QString savedProject(const QString &name, int blocks)
    {
        const QString folder = box.filePath(name) + QLatin1Char('/');
        MainWindow window;
        EXPECT_TRUE(QDir().mkpath(folder) && window.createProject(folder));
        PLC_Project *plc = window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        SubsManager *fbs = plc->getFBs();
        for (int block = 0; block < blocks; ++block) {
            const QString blockName = QStringLiteral("Block%1").arg(block);
            ProgramEditorFrame *frame = fbs->newBlock(blockName, fbs->pathPrefix(), 1, QString());
            EXPECT_TRUE(frame) << blockName.toStdString();
            if (frame)
                frame->setProgramLines(CommandedIdes::generationLines(blockName, 1));
        }
        EXPECT_TRUE(window.project()->saveProject());
        EXPECT_TRUE(window.closeProject(false));
        return folder;
    }
};

// The function blocks of PLC_0 the folder's project file lists, sorted, comma-separated, as the IDEs answer
// theirs (the files of a block another IDE's save dropped stay there, kept as the user's).
QString blocksIn(const QString &folder)
{
    QFile file(folder + QStringLiteral("PRJ/Project.xml"));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QStringList names;
    const QRegularExpression listed(QStringLiteral("<SubFun file=\"PLC_0/FB/([^\"]+)\""));
    for (QRegularExpressionMatchIterator it = listed.globalMatch(text); it.hasNext();)
        names.append(it.next().captured(1));
    names.sort();
    return names.join(QLatin1Char(','));
}

// How many files of PLC_0's function blocks in the folder hold a program of that generation.
int ofGeneration(const QString &folder, int generation)
{
    int count = 0;
    for (QDirIterator it(folder + QStringLiteral("PLC_0/FB"), QDir::Files); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(CommandedIdes::generationMarker(generation)))
            ++count;
    }
    return count;
}

QStringList joinedTexts(const QString &told)
{
    return told.isEmpty() ? QStringList() : told.split(QStringLiteral(" | "));
}

} // namespace

// This program as one of the IDEs of the tests below.
TEST_F(TwoIdesOnOneFolder, DISABLED_ChildIdeDoesWhatItIsTold)
{
    CommandedIdes::doWhatIsTold();
}

// B opens the project and stays; A opens it, sets every block to a new generation and saves with Ctrl+S; B adds a
// block and presses Ctrl+S: B is asked, naming A's files, and each button does what it says: Keep the Other's
// opens the project again as A saved it (500 blocks, none of A's lost), Save Over It writes B's project over A's
// (asked), Save Elsewhere… writes B's into a new folder and leaves A's as it is, Cancel writes nothing and the
// next Ctrl+S asks again. A's own Ctrl+S, of the project it read, asks nothing.
TEST_F(TwoIdesOnOneFolder, ASecondIdesCtrlSAsksBeforeItWritesOverTheFirstOnesSave)
{
    if (!CommandedIde::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(CommandedIde::missing().toStdString());
    const struct
    {
        QString button;
        int blocks;
    } cases[] = {{kKeepTheirs, 500}, {kSaveOver, 30}, {kElsewhere, 30}, {QStringLiteral("Cancel"), 30}};
    int number = 0;
    for (const auto &c : cases) {
        const std::string at = c.button.toStdString();
        const QString folder = savedProject(QStringLiteral("two-%1").arg(++number), c.blocks);
        const QString all = blocksIn(folder);
        CommandedIde b(folder);
        ASSERT_TRUE(b.opened()) << at << ": " << b.openTold().toStdString();
        {
            CommandedIde a(folder);
            ASSERT_TRUE(a.opened()) << at << ": " << a.openTold().toStdString();
            a.tell(QStringLiteral("generation|2"));
            const QHash<QString, QString> saved = a.tell(QStringLiteral("save|-"));
            EXPECT_EQ(saved.value(QStringLiteral("TOLD")).toStdString(), std::string()) << at << saved.value(QStringLiteral("output")).toStdString();
        }
        ASSERT_EQ(ofGeneration(folder, 2), c.blocks) << at << ": A's save";
        b.tell(QStringLiteral("block|Added"));
        const QString elsewhere = box.filePath(QStringLiteral("two-%1-elsewhere").arg(number));
        const QHash<QString, QString> saved = b.tell(QStringLiteral("save|%1|%2|%3").arg(c.button, box.path(), QFileInfo(elsewhere).fileName()));
        const QStringList told = joinedTexts(saved.value(QStringLiteral("TOLD")));
        ASSERT_EQ(told.size(), 1) << at << ": " << saved.value(QStringLiteral("TOLD")).toStdString() << saved.value(QStringLiteral("output")).toStdString();
        EXPECT_TRUE(told.first().startsWith(kQuestion) && told.first().contains(QStringLiteral("PLC_0/FB/Block0"))) << at << ": " << told.first().toStdString();
        const QString withAdded = (all.split(QLatin1Char(',')) << QStringLiteral("Added")).join(QLatin1Char(','));
        QStringList sorted = withAdded.split(QLatin1Char(','));
        sorted.sort();
        if (c.button == kKeepTheirs) {
            EXPECT_EQ(saved.value(QStringLiteral("BLOCKS")), all) << at << ": B holds what A saved";
            EXPECT_EQ(blocksIn(folder), all) << at;
            EXPECT_EQ(ofGeneration(folder, 2), c.blocks) << at << ": none of A's changes is lost";
        } else if (c.button == kSaveOver) {
            EXPECT_EQ(blocksIn(folder), sorted.join(QLatin1Char(','))) << at;
            EXPECT_EQ(ofGeneration(folder, 2), 0) << at << ": B's project over A's, as B chose";
        } else if (c.button == kElsewhere) {
            EXPECT_EQ(saved.value(QStringLiteral("FOLDER")), elsewhere + QLatin1Char('/')) << at;
            EXPECT_EQ(blocksIn(elsewhere + QLatin1Char('/')), sorted.join(QLatin1Char(','))) << at;
            EXPECT_EQ(blocksIn(folder), all) << at;
            EXPECT_EQ(ofGeneration(folder, 2), c.blocks) << at << ": A's folder as A saved it";
        } else {
            EXPECT_EQ(blocksIn(folder), all) << at;
            EXPECT_EQ(ofGeneration(folder, 2), c.blocks) << at;
            const QHash<QString, QString> again = b.tell(QStringLiteral("save|-"));
            const QStringList toldAgain = joinedTexts(again.value(QStringLiteral("TOLD")));
            EXPECT_TRUE(toldAgain.size() == 1 && toldAgain.first().startsWith(kQuestion)) << at << ": " << again.value(QStringLiteral("TOLD")).toStdString();
            EXPECT_EQ(ofGeneration(folder, 2), c.blocks) << at;
        }
    }
}

// Two IDEs press Ctrl+S in the same instant, round after round: both saves are held where they have staged their
// files and let go together, and the first to find the folder as it left it is held again before it writes, until
// the other waits for its turn (or has passed the same check). Exactly one writes, the other is asked, keeps the
// other's save and holds it: nothing either saved is lost unasked.
TEST_F(TwoIdesOnOneFolder, TwoCtrlSInTheSameInstantWriteOnceAndAskTheOther)
{
    if (!CommandedIde::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(CommandedIde::missing().toStdString());
    constexpr int kRounds = 12;
    const QString folder = savedProject(QStringLiteral("same-instant"), 10);
    const QString barrier = box.filePath(QStringLiteral("same-instant-barrier"));
    ASSERT_TRUE(QDir().mkpath(barrier));
    const QStringList names{QStringLiteral("a"), QStringLiteral("b")};
    std::vector<std::unique_ptr<CommandedIde>> ides;
    for (const QString &name : names) {
        ides.push_back(std::make_unique<CommandedIde>(folder, QHash<QString, QString>{{QString::fromLatin1(CommandedIdes::barrierVariable()), barrier},
                                                                                      {QString::fromLatin1(CommandedIdes::nameVariable()), name}}));
        ASSERT_TRUE(ides.back()->opened()) << ides.back()->openTold().toStdString();
    }
    QStringList onDisk = blocksIn(folder).split(QLatin1Char(','));
    const auto reached = [&](const QString &what, int round) {
        return int(std::count_if(names.cbegin(), names.cend(), [&](const QString &name) { return QFile::exists(CommandedIdes::barrierFile(barrier, name, what, round)); }));
    };
    const auto made = [&](const QString &what, int round) { return QFile(CommandedIdes::barrierFile(barrier, QString(), what, round)).open(QIODevice::WriteOnly); };
    for (int round = 1; round <= kRounds; ++round) {
        const std::string at = "round " + std::to_string(round);
        for (int i = 0; i < 2; ++i) {
            ides[size_t(i)]->tell(QStringLiteral("block|%1%2").arg(names.at(i).toUpper()).arg(round));
            ides[size_t(i)]->send(QStringLiteral("save|") + kKeepTheirs);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return reached(QStringLiteral("staged"), round) == 2; }, 60000)) << at;
        ASSERT_TRUE(made(QStringLiteral("go"), round));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const int checked = reached(QStringLiteral("checked"), round);
            return checked == 2 || (checked == 1 && reached(QStringLiteral("waiting"), round) == 1);
        }, 60000)) << at;
        ASSERT_TRUE(made(QStringLiteral("written"), round));
        QStringList wrote;
        QStringList asked;
        QStringList holds;
        for (int i = 0; i < 2; ++i) {
            const QHash<QString, QString> saved = ides[size_t(i)]->answers();
            const QStringList told = joinedTexts(saved.value(QStringLiteral("TOLD")));
            if (told.isEmpty())
                wrote.append(QStringLiteral("%1%2").arg(names.at(i).toUpper()).arg(round));
            else if (told.size() == 1 && told.first().startsWith(kQuestion))
                asked.append(names.at(i));
            else
                ADD_FAILURE() << at << ", IDE " << names.at(i).toStdString() << " was told: " << saved.value(QStringLiteral("TOLD")).toStdString() << saved.value(QStringLiteral("output")).toStdString();
            holds.append(saved.value(QStringLiteral("BLOCKS")));
        }
        ASSERT_EQ(wrote.size(), 1) << at << ": both wrote, none was asked: " << wrote.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(asked.size(), 1) << at;
        onDisk.append(wrote.first());
        onDisk.sort();
        const QString expected = onDisk.join(QLatin1Char(','));
        EXPECT_EQ(blocksIn(folder), expected) << at;
        EXPECT_EQ(holds, QStringList({expected, expected})) << at << ": the asked IDE holds the other's save";
    }
}

namespace {

// The seeds of the answers of the eight IDEs: QUORVANTIS_EIGHT_IDES_SEEDS ("5,6"), or the suite's own.
QList<unsigned> eightIdesSeeds()
{
    const QList<unsigned> seeds = seedsListedIn("QUORVANTIS_EIGHT_IDES_SEEDS");
    return seeds.isEmpty() ? QList<unsigned>{1, 2} : seeds;
}

// What an IDE holds of the project, by its blocks, as a model apart from the IDE's own bookkeeping.
using Blocks = QSet<QString>;

QString joined(const Blocks &blocks)
{
    QStringList names(blocks.cbegin(), blocks.cend());
    names.sort();
    return names.join(QLatin1Char(','));
}

} // namespace

// Eight IDEs open one project, then in turn, twice round, each adds a block of its own and presses Ctrl+S. The
// model: an IDE whose last read or write of the folder is what the folder holds saves without a word; any other is
// asked, and its answer (drawn from the seed: Save Over It, Keep the Other's, Cancel) decides what the folder holds
// and what it holds itself. After every save the folder holds exactly what the model says: nothing is lost that
// no one was asked about.
TEST_F(TwoIdesOnOneFolder, EightIdesSavingInTurnLoseNothingUnasked)
{
    if (!CommandedIde::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(CommandedIde::missing().toStdString());
    constexpr int kIdes = 8;
    const QStringList answers{kSaveOver, kKeepTheirs, QStringLiteral("Cancel")};
    for (const unsigned seed : eightIdesSeeds()) {
        std::mt19937 random(seed);
        const QString folder = savedProject(QStringLiteral("eight-%1").arg(seed), 10);
        Blocks onDisk;
        for (const QString &name : blocksIn(folder).split(QLatin1Char(',')))
            onDisk.insert(name);
        std::vector<std::unique_ptr<CommandedIde>> ides;
        std::vector<Blocks> holds(kIdes, onDisk);
        std::vector<Blocks> lastReadOrWritten(kIdes, onDisk);
        for (int i = 0; i < kIdes; ++i) {
            ides.push_back(std::make_unique<CommandedIde>(folder));
            ASSERT_TRUE(ides.back()->opened()) << "seed " << seed << ", IDE " << i << ": " << ides.back()->openTold().toStdString();
        }
        QString trail;
        for (int turn = 0; turn < 2 * kIdes; ++turn) {
            const int i = turn % kIdes;
            const QString block = QStringLiteral("Ide%1Turn%2").arg(i).arg(turn);
            ides[size_t(i)]->tell(QStringLiteral("block|") + block);
            holds[size_t(i)].insert(block);
            const bool asked = lastReadOrWritten[size_t(i)] != onDisk;
            const QString answer = asked ? answers.at(int(random() % unsigned(answers.size()))) : QStringLiteral("-");
            trail += QStringLiteral(" %1:%2").arg(i).arg(asked ? answer.left(4) : QStringLiteral("-"));
            const std::string at = QStringLiteral("seed %1,%2").arg(seed).arg(trail).toStdString();
            const QHash<QString, QString> saved = ides[size_t(i)]->tell(QStringLiteral("save|") + answer);
            const QStringList told = joinedTexts(saved.value(QStringLiteral("TOLD")));
            if (!asked) {
                EXPECT_EQ(saved.value(QStringLiteral("TOLD")).toStdString(), std::string()) << at << saved.value(QStringLiteral("output")).toStdString();
            } else {
                EXPECT_TRUE(told.size() == 1 && told.first().startsWith(kQuestion)) << at << ": " << saved.value(QStringLiteral("TOLD")).toStdString()
                                                                                    << saved.value(QStringLiteral("output")).toStdString();
            }
            if (!asked || answer == kSaveOver) {
                onDisk = holds[size_t(i)];
                lastReadOrWritten[size_t(i)] = onDisk;
            } else if (answer == kKeepTheirs) {
                holds[size_t(i)] = onDisk;
                lastReadOrWritten[size_t(i)] = onDisk;
            }
            EXPECT_EQ(blocksIn(folder).toStdString(), joined(onDisk).toStdString()) << at;
            EXPECT_EQ(saved.value(QStringLiteral("BLOCKS")).toStdString(), joined(holds[size_t(i)]).toStdString()) << at;
        }
        std::fprintf(stderr, "eight IDEs: seed %u,%s\n", seed, qPrintable(trail));
    }
}
