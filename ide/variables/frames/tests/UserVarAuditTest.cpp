// The check of the user variable table that the build runs first.
#include "VariableFramesFixture.h"

#include <plcmodel/BuildMessage.h>
#include <frames/ILShowForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <variables/frames/UserVarAddressAudit.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

class UserVarAudit : public VariableFrames
{
protected:
    void fill(const QString &tab, const QList<QStringList> &rows) { typeUserRows(tab, rows); }
    // Each finding becomes tab, severity and message joined by bars. Their order is kept, so the
    // comparisons below check it too.
    QStringList findings() const
    {
        QStringList texts;
        for (const UserVarAuditFinding &finding : auditUserVarAddresses(plc, userFrame))
            texts << finding.tab + "|" + finding.severity + "|" + finding.message;
        return texts;
    }
};

} // namespace

TEST_F(UserVarAudit, NamesAddressesAndOverlapsAcrossTabs)
{
    // LONGBIT is a DINT and covers M10..M11, which is why MBIT at M11 collides. FLAG at M5 meets
    // SYS, since SM5 counts as M5, but not WORDFIVE at D5, because M and D are separate regions.
    fill("Main", {{"", "INT", ""},
                  {"SPEED", "INT", "D100"},
                  {"WIDE", "DINT", "D200"},
                  {"FLAG", "BOOL", "M5"},
                  {"LONGBIT", "DINT", "M10"},
                  {"NOADDR", "INT", ""}});
    fill("Second", {{"SPEED", "INT", "D300"},
                    {"LOW", "BYTE", "B201"},
                    {"SYS", "BOOL", "SM5"},
                    {"MBIT", "BOOL", "M11"},
                    {"WORDFIVE", "INT", "D5"}});
    // AXIS has no address either, yet it gets only the hardware reference error.
    fill("Third", {{"SPEED", "INT", "D400"}, {"true", "BOOL", "M20"}, {"AXIS", "AXIS_REF", ""}});
    // Errors come first, tab by tab, and the overlap warnings follow after them. An overlap is
    // reported once, under the tab of the first of its two rows.
    const QStringList texts = findings();
    // Empty names count for nothing; a third SPEED adds no finding.
    EXPECT_EQ(texts, (QStringList{
                         "Main|error|Variable 'NOADDR' in tab 'Main' has an empty address",
                         "Second|error|Variable name 'SPEED' in tab 'Second' is duplicated (also defined in tab "
                         "'Main'); names must be unique across all tabs",
                         "Third|error|Variable name 'true' in tab 'Third' is reserved (TRUE/FALSE are BOOL literals)",
                         "Third|error|Variable 'AXIS' (AXIS_REF) in tab 'Third' is a hardware reference "
                         "(AXIS_REF/HSC_REF/AXES_GROUP_REF) and can only be defined in hardware configuration, not in "
                         "User variable table.",
                         "Main|warning|Address conflict: 'WIDE' (D200..D201) in tab 'Main' overlaps 'LOW' (B201) in tab "
                         "'Second'",
                         "Main|warning|Address conflict: 'FLAG' (M5) in tab 'Main' overlaps 'SYS' (M5) in tab 'Second'",
                         "Main|warning|Address conflict: 'LONGBIT' (M10..M11) in tab 'Main' overlaps 'MBIT' (M11) in "
                         "tab 'Second'",
                     }));
}

TEST_F(UserVarAudit, AnErrorStopsTheBuildAndWarningsOnlyShow)
{
    // The capture is given pointers to both containers, so they are declared before it and outlive
    // it.
    QStringList output;
    std::vector<BuildMessage> messages;
    BuildMessageCapture capture(&output, &messages);

    // Two variables on one register only bring a warning, and the conversion goes on past the
    // audit.
    fill("Main", {{"FIRST", "INT", "D100"}, {"SECOND", "INT", "D100"}});
    plc->convert();
    EXPECT_TRUE(output.join('\n').contains("Warning:Address conflict: 'FIRST' (D100)")) << output.join('\n').toStdString();
    EXPECT_FALSE(output.join('\n').contains("NO Program code generated")) << output.join('\n').toStdString();

    output.clear();
    fill("Main", {{"EMPTY", "INT", ""}});
    EXPECT_EQ(plc->convert(), "Conversion failed");
    EXPECT_TRUE(output.contains("Error:Variable 'EMPTY' in tab 'Main' has an empty address")) << output.join('\n').toStdString();
    EXPECT_EQ(output.last(), "Info:Conversion failed and NO Program code generated");
    // A refused build leaves no IL text and no code words, although another conversion ran just
    // before.
    EXPECT_TRUE(plc->ilText.isEmpty());
    EXPECT_TRUE(plc->codeWords.isEmpty());
}

TEST_F(UserVarAudit, AReservedNameIsStillCheckedForItsAddress)
{
    // One row can carry two errors: a reserved name does not end its checks, and the name error
    // comes before the address error. Rows of the same tab are compared with each other as well:
    // the DINT at D100 also covers number 101, which B101 uses.
    fill("Main", {{"true", "BOOL", ""}, {"D_WIDE", "DINT", "D100"}, {"LOW", "BYTE", "B101"}});
    EXPECT_EQ(findings(), (QStringList{
                              "Main|error|Variable name 'true' in tab 'Main' is reserved (TRUE/FALSE are BOOL literals)",
                              "Main|error|Variable 'true' in tab 'Main' has an empty address",
                              "Main|warning|Address conflict: 'D_WIDE' (D100..D101) in tab 'Main' overlaps 'LOW' (B101) in "
                              "tab 'Main'",
                          }));
}
