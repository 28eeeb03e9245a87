/*
 * Builds small ladder networks from cells and holds the structural check, the wiring and the
 * compile step to exact results. One table of rungs serves two tests: a scene runs it and posts
 * build messages, then bare network cells run it against a recording host, and both must give the
 * verdict, text and position the table states. Sound networks are checked, compiled to IL and
 * handed on to the assembler, which must accept the text.
 */
#include "LadderFixture.h"

#include <ladder/CC_Element.h>
#include <ladder/CallBoxRules.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LadderParams.h>
#include <ladder/cells/Point.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/SimpleCells.h>

#include <quillon/IL_compiled.h>

#include <functional>

namespace {

class RungChecks : public LadderFixture
{
public:
    Element *box(int col, int row, const char *mnemonic)
    {
        auto *e = new InstructionCell(col, row, 1);
        e->setInstruction(QString::fromLatin1(mnemonic));
        return e;
    }

protected:
    // Checks the scene's network, then compiles it. The flag starts as true, so a compile that
    // leaves it untouched fails the test. EXPECT is used because the ASSERT macros return no value
    // and can't stand in a function that returns a string.
    QString compiled()
    {
        EXPECT_TRUE(scene->checkNetwork()) << messageTexts().join(" | ").toStdString();
        bool error = true;
        const QString il = scene->compile(&error, plc.get(), 0);
        EXPECT_FALSE(error) << messageTexts().join(" | ").toStdString();
        return il;
    }
};

struct RungCase
{
    const char *name;
    // A function and not a list, because a network takes the cells over: the scene-free test calls
    // it twice for one sound rung, once for the bare cells and once for the scene.
    std::function<QList<Element *>(RungChecks &)> cells;
    const char *message;  // null: the network passes
    int row;              // 0-based, as the record holds it
    int col;
};

// Rungs with the one structural fault each check reports, and sound ones.
std::vector<RungCase> rungCases()
{
    // The row and column are compared for faulty rungs, so the zeros beside a null message carry
    // no meaning. For the line straight from the rail, the cell reported is the coil in column 1,
    // which finds no contact before it, and not the line in column 0.
    return {
        {"coil at the rail", [](RungChecks &t) { return QList<Element *>{t.coil(0, 0)}; },
         "Output/FB at column 0 is not connected to the power rail.", 0, 0},
        {"END at the rail", [](RungChecks &t) { return QList<Element *>{t.box(0, 0, "END")}; }, nullptr, 0, 0},
        {"nop at the rail", [](RungChecks &t) { return QList<Element *>{t.box(0, 0, "nop")}; }, nullptr, 0, 0},
        {"contact, line, coil",
         [](RungChecks &t) { return QList<Element *>{t.contact(0, 0), new LineCell(1, 0, 1), t.coil(2, 0)}; },
         nullptr, 0, 0},
        {"line straight from the rail",
         [](RungChecks &t) { return QList<Element *>{new LineCell(0, 0, 1), t.coil(1, 0)}; },
         "Output element has no valid LD predecessor path on the rung.", 0, 1},
        {"contact without left connection", [](RungChecks &t) { return QList<Element *>{t.contact(2, 0)}; },
         "Rung cell has no left connection and no vertical branch.", 0, 2},
        {"contact without continuation", [](RungChecks &t) { return QList<Element *>{t.contact(0, 0)}; },
         "Element has no continuation to the right on the rung.", 0, 0},
        {"lonely vertical branch",
         [](RungChecks &t) { return QList<Element *>{t.contact(0, 0), t.coil(1, 0), new VerticalLinkCell(2, 1)}; },
         "Vertical branch has no component directly above it.", 1, 2},
        {"OR branch",
         [](RungChecks &t) {
             return QList<Element *>{t.contact(0, 0), t.contact(0, 1, "X1"), new VerticalLinkCell(1, 1), t.coil(1, 0)};
         },
         nullptr, 0, 0},
        {"bypass",
         [](RungChecks &t) {
             // The link at column 1 leads down to the line in row 1 and the link at column 2 leads
             // back up, so both sides of X1 in row 0 hang on one wire point. The contact can't
             // affect the coil, and the fault is reported at row 0, column 1.
             return QList<Element *>{t.contact(0, 0),         t.contact(1, 0, "X1"),       t.coil(2, 0),
                                     new VerticalLinkCell(1, 1), new LineCell(1, 1, 1), new VerticalLinkCell(2, 1)};
         },
         "Contact has identical input and output wire points (logic bypass).", 0, 1},
        {"faults in rows 0 and 3",
         [](RungChecks &t) { return QList<Element *>{t.contact(2, 0), t.contact(2, 3, "X1")}; },
         "Rung cell has no left connection and no vertical branch.", 0, 2},
    };
}

// Who shows a network's cells as the checks see it: the setting's columns, the cell a check stopped
// at and the diagnostics, recorded.
class RecordingCellsHost : public NetworkCellsHost
{
public:
    int columnSetting() const override { return LadderParams::current().maxColumns; }
    void markCell(int col, int row) override { marked = QPoint(col, row); }
    // Row comes before column here, while markCell takes the column first; a swapped pair would
    // still compile, as both are ints.
    void reportDiagnostic(int code, const QString &message, int row, int col, const Element *) override
    {
        diagnostics << Diagnostic{code, message, row, col};
    }
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes the same argument, and the call would recurse without end.
    QSize callBoxCells(const CallBoxCell &box) const override { return ::callBoxCells(box); }

    struct Diagnostic
    {
        int code;
        QString message;
        int row;
        int col;
    };
    QList<Diagnostic> diagnostics;
    // Starts outside the grid, so a check that marks nothing can't be mistaken for one that marks
    // cell 0,0.
    QPoint marked{-1, -1};
};

} // namespace

TEST_F(RungChecks, StructuralFaultsBecomeBuildMessages)
{
    const std::vector<RungCase> cases = rungCases();
    for (const RungCase &c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<LDScene>(&owner, &stack);
        messages.clear();
        put(c.cells(*this));
        const bool sound = scene->checkNetwork();
        EXPECT_EQ(sound, c.message == nullptr) << messageTexts().join(" | ").toStdString();
        if (!c.message) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        // One message even for the rung with faults in rows 0 and 3: the check stops at the fault
        // in row 0. The ASSERT also guards front() below against an empty list.
        ASSERT_EQ(messages.size(), 1u) << messageTexts().join(" | ").toStdString();
        const BuildMessage &m = messages.front();
        EXPECT_EQ(m.row, c.row);
        EXPECT_EQ(m.column, c.col);
        EXPECT_EQ(m.network, QStringLiteral("Network_1"));
        // The text carries a position before the fixed message, hence the test of its end. That
        // position counts from 1 while the record counts from 0: the coil at row 0, column 1 reads
        // as row 1 col 2.
        EXPECT_TRUE(m.text.endsWith(QString::fromLatin1(c.message))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral(" row %1 col %2").arg(c.row + 1).arg(c.col + 1)))
            << m.text.toStdString();
    }
}

TEST_F(RungChecks, TheNetworksCellsCheckAndCompileWithoutAScene)
{
    for (const RungCase &c : rungCases()) {
        SCOPED_TRACE(c.name);
        messages.clear();
        RecordingCellsHost host;
        NetworkCells cells(&host);
        cells.elements = c.cells(*this);
        // The cells go straight into the list, so the row count is worked out here from the lowest
        // one: a cell one row high in row 3 needs 4 rows.
        for (const Element *e : cells.elements)
            cells.rowCount = std::max(cells.rowCount, e->row + e->heightCells);
        const bool sound = cells.checkNetwork();
        EXPECT_EQ(sound, c.message == nullptr);
        if (!c.message) {
            EXPECT_TRUE(host.diagnostics.isEmpty());
            // A scene showing the same cells compiles through its cells: the same IL and verdict.
            scene = std::make_unique<LDScene>(&owner, &stack);
            put(c.cells(*this));
            ASSERT_TRUE(scene->checkNetwork());
            bool error = false;
            bool sceneError = false;
            const QString il = cells.compile(&error, plc.get(), 0, owner.programType());
            EXPECT_EQ(il, scene->compile(&sceneError, plc.get(), 0));
            EXPECT_EQ(error, sceneError);
            continue;
        }
        ASSERT_EQ(host.diagnostics.size(), 1);
        EXPECT_EQ(host.diagnostics.front().message, QString::fromLatin1(c.message));
        EXPECT_EQ(host.diagnostics.front().row, c.row);
        EXPECT_EQ(host.diagnostics.front().col, c.col);
        EXPECT_TRUE(messages.empty()) << "a scene-free check posts no build message";
    }
    RecordingCellsHost host;
    NetworkCells cells(&host);
    cells.elements = {contact(0, 0), coil(1, 0), new VerticalLinkCell(2, 1)};
    cells.rowCount = 2;
    // The fault belongs to the link in row 1, yet the cell marked is the empty one above it in row
    // 0, where a component is missing.
    EXPECT_FALSE(cells.checkNetwork());
    EXPECT_EQ(host.marked, QPoint(2, 0));
}

// The column setting the editor reads is the one a network's document alone takes, as the scene takes it.
TEST_F(RungChecks, ADocumentAloneTakesTheColumnSettingTheEditorRead)
{
    NetworkCells alone;
    const int installed = alone.columnLimit();
    {
        // The changed setting holds as long as this object lives. The cells and the scene were
        // made before the change and still answer 24, so the limit is looked up on the call and
        // not kept from construction.
        PrivateLadderSettings settings;
        EXPECT_TRUE(settings.set(QStringLiteral("LDEDIT_MAX_COL"), 24));
        EXPECT_EQ(alone.columnLimit(), 24);
        EXPECT_EQ(scene->columnLimit(), 24);
    }
    EXPECT_EQ(alone.columnLimit(), installed);
    EXPECT_EQ(scene->columnLimit(), installed);
}

TEST_F(RungChecks, LonelyBranchMovesTheCursorAbove)
{
    put({contact(0, 0), coil(1, 0), new VerticalLinkCell(2, 1)});
    EXPECT_FALSE(scene->checkNetwork());
    EXPECT_EQ(scene->cursorCell->col, 2);
    EXPECT_EQ(scene->cursorCell->row, 0);
}

TEST_F(RungChecks, WiringSharesPointsAcrossLinesAndBranches)
{
    Element *a = contact(0, 0);
    Element *line = new LineCell(1, 0, 1);
    Element *out = coil(2, 0);
    put({a, line, out});
    scene->resetWiring();
    ASSERT_TRUE(scene->buildWiring());
    // Three cells in a row share two points: one left of the contact, and one that the contact's
    // end, both ends of the line and the coil's start have in common. The line is plain wire and
    // adds none.
    EXPECT_EQ(scene->pointList.size(), 2);
    EXPECT_EQ(a->endPoint, out->startPoint);
    EXPECT_EQ(line->startPoint, line->endPoint);
    EXPECT_EQ(out->endPoint, nullptr);
    scene->resetWiring();
    // The second reset meets wiring that is already gone and has to leave the list empty all the
    // same.
    scene->resetWiring();
    EXPECT_TRUE(scene->pointList.isEmpty());
    EXPECT_EQ(a->startPoint, nullptr);
}

TEST_F(RungChecks, CompileModeOtherThanZeroGivesNothing)
{
    put({contact(0, 0), coil(1, 0)});
    ASSERT_TRUE(scene->checkNetwork());
    bool error = false;
    EXPECT_TRUE(scene->compile(&error, plc.get(), 1).isEmpty());
    EXPECT_FALSE(error);
}

TEST_F(RungChecks, DrawnNetworksCompileToIlTheAssemblerTakes)
{
    struct Network
    {
        const char *name;
        std::function<QList<Element *>(RungChecks &)> cells;
        const char *il;
    };
    const std::vector<Network> networks = {
        {"series", [](RungChecks &t) { return QList<Element *>{t.contact(0, 0), t.contact(1, 0, "X1", LDI_TYPE), t.coil(2, 0)}; },
         "LD X0\rANI X1\rOUT Y0\r"},
        {"parallel",
         [](RungChecks &t) {
             return QList<Element *>{t.contact(0, 0), t.contact(0, 1, "X1"), new VerticalLinkCell(1, 1),
                                     t.contact(1, 0, "X2"), t.coil(2, 0)};
         },
         "LD X0\rOR X1\rAND X2\rOUT Y0\r"},
        {"OR branch",
         [](RungChecks &t) {
             return QList<Element *>{t.contact(0, 0), t.contact(0, 1, "X1"), new VerticalLinkCell(1, 1), t.coil(1, 0)};
         },
         "LD X0\rOR X1\rOUT Y0\r"},
        {"MPS branch",
         [](RungChecks &t) {
             // The result of X0 feeds two rows: X1 and Y0 in row 0, and through the link at column
             // 1 also X2 and Y1 in row 1. It is therefore pushed with MPS and taken back with MPP
             // for the last row.
             return QList<Element *>{t.contact(0, 0), t.contact(1, 0, "X1"), t.coil(2, 0),
                                     new VerticalLinkCell(1, 1), t.contact(1, 1, "X2"), t.coil(2, 1, "Y1")};
         },
         nullptr},
    };
    for (const Network &n : networks) {
        SCOPED_TRACE(n.name);
        scene = std::make_unique<LDScene>(&owner, &stack);
        put(n.cells(*this));
        const QString il = compiled();
        if (n.il) {
            EXPECT_EQ(il.toStdString(), n.il);
        } else {
            EXPECT_TRUE(il.startsWith(QStringLiteral("LD X0\rMPS\r"))) << il.toStdString();
            EXPECT_TRUE(il.contains(QStringLiteral("MPP\r"))) << il.toStdString();
        }
        QByteArray words;
        // The expected texts end with a carriage return, so FEND and END can be appended directly;
        // the network's own IL has neither.
        IL_compiled assembler(plc.get(), il + QStringLiteral("FEND\rEND"), words, false);
        EXPECT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString() << " in " << il.toStdString();
    }
}

TEST_F(RungChecks, ContactAndCoilGiveTheirCodeWords)
{
    put({contact(0, 0), coil(1, 0)});
    const QString il = compiled();
    QByteArray words;
    IL_compiled assembler(plc.get(), il + QStringLiteral("FEND\rEND"), words, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    // These are the bytes for the whole text handed over, FEND and END included, and not for the
    // contact and the coil alone.
    EXPECT_EQ(words.toHex(' ').toUpper(), QByteArray("C2 01 00 04 02 00 00 08 1C 00 0F 00"));
}
