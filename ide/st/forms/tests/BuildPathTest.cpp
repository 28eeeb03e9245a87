// The editor's build path: jump labels to word offsets, the line address map, and the IL of an
// ST block assembled and run on the virtual machine.
#include "StFormsFixture.h"

#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <st/doc/StBuildPath.h>
#include <st/widget/StEditForm.h>
#include <vm/tests/VmFixture.h>

#include <cstring>

namespace {

const QString kPath = QStringLiteral("PLC1/FB1");
// A line with this prefix, a number and a colon places a label; a jump names the same label
// without the colon.
const QString kLabel = QStringLiteral("PLC1/FB1_labels@");

QString lines(const QStringList &list)
{
    return list.join(QChar(0x0D));
}

class BuildPath : public StFormsTest
{
protected:
    // Assembles one IL line alone and gives its length in 16-bit words. Tests add these lengths
    // up, so the expected offsets follow the assembler.
    int words(const QString &line)
    {
        QByteArray code;
        IL_compiled assembled(env->plc, line, code, false);
        EXPECT_TRUE(assembled.succeeded()) << line.toStdString();
        return code.size() / 2;
    }

    // Runs the IL through a new StBuildPath. The address maps are read after finish() and copied
    // out, because the path ends with this call. Tests that check the error flag preset it to the
    // opposite of what they expect, so leaving it untouched fails them.
    QStringList finish(const QStringList &il, const StLineMap &map, bool *error, StLineMap *addresses = nullptr,
                       const StLineMap &passLines = {}, std::map<int, int> *passAddresses = nullptr)
    {
        StBuildPath path(env->plc, env->plc->name, kPath);
        const QString out = path.finish(lines(il), map, error, passLines);
        if (addresses)
            *addresses = path.lineAddresses();
        if (passAddresses)
            *passAddresses = path.passAddresses();
        return out.split(QChar(0x0D));
    }
};

TEST_F(BuildPath, BackwardJumpBecomesAWordOffsetAndLabelLinesGo)
{
    bool error = true;
    const QStringList out =
        finish({kLabel + "0:", "LD X0", "OUT Y0", "JMP SM0 " + kLabel + "0"}, {}, &error);
    EXPECT_FALSE(error) << env->messages.join('\n').toStdString();
    // The offset counts from the end of the jump back to the label, so the jump's own words are
    // included, while LD SM0, put in front of the label, is not. The 0 only fills the operand for
    // measuring.
    const int jumpEnd = words("LD X0") + words("OUT Y0") + words("JMP SM0 0");
    EXPECT_EQ(out, (QStringList{"LD SM0", "LD X0", "OUT Y0", QStringLiteral("JMP SM0  %1").arg(-jumpEnd)}));
}

TEST_F(BuildPath, JumpToTheNextLabelIsRemovedBeforeMeasuring)
{
    bool error = true;
    // Only a blank line parts the jump from its label, so it would land where execution goes
    // anyway. Jump, blank line and label all disappear.
    const QStringList out = finish({"LD X0", "JMP SM0 " + kLabel + "1", "", kLabel + "1:", "OUT Y0"}, {}, &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(out, (QStringList{"LD SM0", "LD X0", "OUT Y0"}));
}

TEST_F(BuildPath, EqualNeighbouringLinesAreBothKept)
{
    bool error = true;
    const QStringList out = finish({"LD X0", "OUT Y0", "OUT Y0"}, {}, &error);
    EXPECT_EQ(out, (QStringList{"LD SM0", "LD X0", "OUT Y0", "OUT Y0"}));
}

TEST_F(BuildPath, RejectedLinesAreReportedAndTheTextIsStillReturned)
{
    struct Case
    {
        QString line;
        QString message;
    };
    const Case cases[] = {
        {"JMP SM0", "Error: Invalid JMP syntax: JMP SM0"},
        {"JMP SM0 " + kLabel + "9", "Error: Jump label not found: " + kLabel + "9"},
        {"FROB X0", "Error: FROB X0: Unknown instruction FROB"},
    };
    for (const Case &c : cases) {
        // Messages pile up in the shared environment, so they are emptied to search only those of
        // this case.
        env->messages.clear();
        bool error = false;
        const QStringList out = finish({"LD X0", c.line, "OUT Y0"}, {}, &error);
        EXPECT_TRUE(error) << c.line.toStdString();
        EXPECT_TRUE(out.contains(c.line)) << c.line.toStdString();
        EXPECT_TRUE(env->messages.join('\n').contains(c.message)) << env->messages.join('\n').toStdString();
    }
}

// A line measured once a pass is still told at every place it stands, and repeated lines still move the
// jumps past them by their words each.
TEST_F(BuildPath, RepeatedLinesAreEachToldAndEachCounted)
{
    bool error = false;
    finish({"FROB X0", "LD X0", "FROB X0"}, {}, &error);
    EXPECT_TRUE(error);
    EXPECT_EQ(env->messages.filter("Error: FROB X0: Unknown instruction FROB").size(), 2) << env->messages.join('\n').toStdString();
    error = true;
    const QStringList out = finish({kLabel + "0:", "LD X0", "LD X0", "LD X0", "JMP SM0 " + kLabel + "0"}, {}, &error);
    EXPECT_FALSE(error);
    // Equal lines count each time: with LD X0 at 2 words, the jump goes back 6 words plus its own
    // length.
    EXPECT_EQ(out.last(), QStringLiteral("JMP SM0  %1").arg(-(3 * words("LD X0") + words("JMP SM0 0"))));
}

TEST_F(BuildPath, SourceLinesGetTheAddressesOfTheirInstructionsPlusTwo)
{
    ASSERT_EQ(words("LD X0"), 2);
    bool error = true;
    StLineMap addresses;
    // IL lines 6 and 7 start at words 10 and 12.
    finish({"LD X0", "LD X0", "LD X0", "LD X0", "LD X0", "LD X1", "OUT Y0"}, {{1, {1}}, {5, {6, 7}}}, &error, &addresses);
    EXPECT_FALSE(error);
    EXPECT_EQ(addresses[5], (std::vector<int>{14, 12}));
    EXPECT_EQ(addresses[1], (std::vector<int>{2}));
    EXPECT_EQ(addresses.size(), 2u);
}

// A loop's pass line keeps its instruction's address when lines before it go: a jump to the label
// that follows it and the label lines.
TEST_F(BuildPath, APassLineGetsTheAddressOfItsInstructionPlusTwo)
{
    bool error = true;
    StLineMap addresses;
    std::map<int, int> passes;
    finish({"LD X0", "JMP SM0 " + kLabel + "1", kLabel + "1:", "LD X1", "OUT Y0", "JMP SM0 " + kLabel + "0",
            kLabel + "0:", "OUT Y1"},
           {{1, {1, 2, 4, 5, 6, 8}}}, &error, &addresses, {{1, {5}}}, &passes);
    EXPECT_FALSE(error) << env->messages.join('\n').toStdString();
    EXPECT_EQ(passes, (std::map<int, int>{{1, 2 + words("LD X0") + words("LD X1")}}));
}

TEST(BuildPathMaps, RemovingALineRenumbersTheSourceMap)
{
    StLineMap map{{1, {1, 2}}, {2, {3}}, {3, {4, 5}}};
    StBuildPath::removeIlLineFromMap(map, 2);  // IL line 3
    EXPECT_EQ(map, (StLineMap{{1, {1, 2}}, {3, {3, 4}}}));
}

// Lines taken out together leave the map that taking them out one by one from the last leaves.
TEST(BuildPathMaps, LinesRemovedTogetherRenumberTheMapAsOneByOne)
{
    const StLineMap map{{1, {1, 2}}, {2, {3}}, {3, {4, 5, 9}}, {4, {6}}, {5, {7, 8}}, {6, {0, 12}}};
    const std::vector<std::vector<int>> cases{{}, {0}, {2}, {0, 1, 2}, {3, 5, 7}, {1, 4, 5, 6, 7}, {8}, {0, 2, 4, 6, 8}};
    for (const std::vector<int> &indexes : cases) {
        StLineMap oneByOne = map;
        // Working down from the last index keeps the remaining ones valid; taking out 0 first
        // would turn old index 2 into 1.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
            StBuildPath::removeIlLineFromMap(oneByOne, *it);
        std::vector<bool> removed(10, false);
        for (int index : indexes)
            removed[size_t(index)] = true;
        StLineMap together = map;
        StBuildPath::removeIlLinesFromMap(together, removed);
        EXPECT_EQ(together, oneByOne) << ::testing::PrintToString(indexes);
    }
}

// A PROGRAM block built through its editor, assembled and run.
class EditorBuildOnVm : public VmFixture
{
protected:
    static void SetUpTestSuite() { StFormsEnv::loadCatalogue(); }
    static void TearDownTestSuite() { StFormsEnv::clearCatalogue(); }

    void addGlobal(const QString &name, const QString &address)
    {
        auto var = std::make_shared<PLC_Var>(env.plc, name, 8);
        var->setAddress(address);
        env.plc->globalVars.push_back(var);
    }

    // Compiles the block, adds END for the assembler and loads the words into the machine; the IL
    // is returned without END. Failures are only recorded here, so the caller has to check
    // HasFailure() before it scans.
    QString build(StEditor *editor)
    {
        bool error = true;
        const QString il = editor->compile(&error, env.plc, 0);
        EXPECT_FALSE(error) << env.messages.join('\n').toStdString();
        QByteArray bytes;
        IL_compiled assembler(env.plc, il + QStringLiteral("\rEND"), bytes, false);
        EXPECT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString() << "\n"
                                           << QString(il).replace('\r', '\n').toStdString();
        // Two bytes make one word and are copied as they lie, so the assembled bytes must be in
        // the host's byte order.
        Asm::Words code(size_t(bytes.size() / 2));
        std::memcpy(code.data(), bytes.constData(), size_t(bytes.size()));
        load(code);
        // The block's IL opens with LD SM0, so this bit has to be on before the scan.
        setBit(Asm::SM(0), true);
        return il;
    }

    StFormsEnv env;
};

TEST_F(EditorBuildOnVm, RepeatedStatementsAndLoopsRunAsWritten)
{
    addGlobal(QStringLiteral("i"), QStringLiteral("D3"));
    addGlobal(QStringLiteral("k"), QStringLiteral("D4"));
    addGlobal(QStringLiteral("j"), QStringLiteral("D5"));
    StEditor *editor = env.addBlock(1, QStringLiteral("Main"));
    ASSERT_NE(editor, nullptr);
    editor->editForm()->setPlainText(
        QStringLiteral("i := i + 1;\ni := i + 1;\nFOR k := 1 TO 3 DO\n  j := j + 1;\nEND_FOR;"));
    const QString il = build(editor);
    ASSERT_FALSE(HasFailure());
    const QStringList out = il.split(QChar(0x0D));
    EXPECT_EQ(out.first(), QStringLiteral("LD SM0"));
    for (const QString &line : out) {
        EXPECT_FALSE(line.trimmed().endsWith(':')) << line.toStdString();
        if (line.startsWith(QLatin1String("JMP"))) {
            // Two blanks stand before a resolved offset, as in "JMP SM0  -8".
            EXPECT_TRUE(line.contains(QLatin1String("  "))) << line.toStdString();
        }
    }
    // One scan only: both counters keep adding from scan to scan, so a second would give 4 and 6.
    scan(1);
    EXPECT_EQ(d(3), 2);
    EXPECT_EQ(d(5), 3);
    expectNoError();

    // Every code line got an address; the first starts at the block's first word plus 2.
    const auto addresses = editor->editForm()->lineAddressMap();
    ASSERT_TRUE(addresses.count(1));
    EXPECT_EQ(addresses.at(1).back(), 2);
    EXPECT_TRUE(addresses.count(4));

    bool error = true;
    // With 1 as the last argument the result is empty without an error, so empty IL alone does not
    // mean failure.
    EXPECT_TRUE(editor->compile(&error, env.plc, 1).isEmpty());
    EXPECT_FALSE(error);
}

} // namespace
