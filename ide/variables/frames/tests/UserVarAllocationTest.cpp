// Automatic addresses and name classification of user variables, and the
// main program's declarations reaching the user variable table.
#include "VariableFramesFixture.h"

#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <variables/frames/UserVarAllocation.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>

namespace K = PLC_TypeKind;

namespace {

// Each test fills tabs of the frame with rows, has addresses given to variables built apart from
// it, and compares them as text.
class UserVarAllocation : public VariableFrames
{
protected:
    // mainLadder() counts on this registration: it casts the main program's editor to ldeditsForm
    // and gives null for another kind.
    void beforePlc() override { registerLadderEditor(); }

    // A row is name, type and an optional address; row.value(2) yields an empty string where
    // row[2] would be out of range. When the write fails, ASSERT_TRUE leaves only this helper and
    // the calling test runs on.
    void writeTab(const QString &tab, const QList<QStringList> &rows)
    {
        QJsonArray list;
        for (const QStringList &row : rows)
            list.append(QJsonObject{{"name", row[0]}, {"type", row[1]}, {"at", row.value(2)}});
        const AiFrameWriteResult result = userFrame->aiWriteUserVarRows(list, tab, true, true, "Write");
        ASSERT_TRUE(result.ok) << result.message.toStdString();
    }
    PLC_VAR_PTR variable(const QString &name, const QString &type, const QString &address = QString())
    {
        auto var = std::make_shared<PLC_Var>(plc, name, PLC_DataType::fromDeclarationText(type));
        var->setAddress(address);
        return var;
    }
    // name=address of every row of a tab.
    QStringList rowsOf(const QString &tab) const
    {
        QStringList rows;
        UserVarTreeView *view = userFrame->findUserVarTabByName(tab);
        auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
        // An unknown tab leaves model null, so the loop never starts and the list is empty. Only
        // top-level rows are read, not the members of an array.
        for (int r = 0; model && r < model->rowCount(); ++r) {
            const QModelIndex row = model->index(r, 0);
            rows << cellDataByHeader(model, row, model->nameColumnTitle(), Qt::EditRole).toString() + "="
                        + cellDataByHeader(model, row, model->userAddressTitle, Qt::EditRole).toString();
        }
        return rows;
    }
    ldeditsForm *mainLadder() const { return dynamic_cast<ldeditsForm *>(plc->mainProgramFrame()->editor()); }
};

TEST(UserVarAddress, ParsesTheRegistersItCanCollideWith)
{
    // Case, blanks and a leading percent sign do not matter, and a single address is a range whose
    // first and last are equal. SM105 lands in region M and SD10 in region D, like plain
    // registers. A range that runs backwards, an input and a symbol are refused.
    struct Case {
        const char *text;
        bool ok;
        UserVarRegion region;
        int first, last;
    } cases[] = {
        {"D10..D20", true, UserVarRegion::D, 10, 20},
        {" %d10 .. d20 ", true, UserVarRegion::D, 10, 20},
        {"D20..D10", false, UserVarRegion::None, 0, 0},
        {"sm105", true, UserVarRegion::M, 105, 105},
        {"SD10", true, UserVarRegion::D, 10, 10},
        {"%B3", true, UserVarRegion::B, 3, 3},
        {"X0", false, UserVarRegion::None, 0, 0},
        {"Speed", false, UserVarRegion::None, 0, 0},
    };
    for (const Case &c : cases) {
        UserVarRegion region = UserVarRegion::None;
        int first = 0, last = 0;
        ASSERT_EQ(parseUserVarAddress(c.text, region, first, last), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(region == c.region && first == c.first && last == c.last) << c.text;
        }
    }
    for (const char *placeholder : {"", " d8000 ", "%D8000"})
        EXPECT_TRUE(isUserVarAddressPlaceholder(placeholder)) << placeholder;
    EXPECT_FALSE(isUserVarAddressPlaceholder("D8001"));
}

// B and D registers share their numbers, so a block in one region blocks the same numbers in the
// other. In the first case the DINT takes D100..D101, the BYTE then gets B102 and the array of ten
// INT starts at D103; the BOOL counts separately from M100.
TEST_F(UserVarAllocation, GivesEachVariableTheFirstFreeBlockOfItsRegion)
{
    struct Case {
        const char *what;
        QList<QStringList> otherTab; // rows already declared in another tab
        QList<QStringList> wanted;   // name, type, address asked for
        QStringList addresses;
    } cases[] = {
        {"nothing taken", {}, {{"A", "BOOL"}, {"B", "DINT"}, {"C", "BYTE"}, {"E", "ARRAY[0..9] OF INT"}},
         {"M100", "D100", "B102", "D103"}},
        {"D100 blocks B100", {{"T", "INT", "D100"}}, {{"A", "BYTE"}}, {"B101"}},
        {"B101 blocks D100..D101", {{"T", "BYTE", "B101"}}, {{"A", "DINT"}}, {"D102"}},
        {"placeholders allocate, D8001 stays", {}, {{"A", "INT", "%d8000"}, {"B", "INT", "D8001"}}, {"D100", "D8001"}},
        {"an explicit address of the request is respected", {}, {{"A", "INT"}, {"B", "INT", "D100"}}, {"D101", "D100"}},
    };
    // The cases share one frame, and each writes the Other tab anew. The last one needs that: its
    // A expects D101, which the B101 row of the third case would block. Allocation only sets
    // addresses on the variables passed in, so D100 is free again for the fourth case.
    for (const Case &c : cases) {
        writeTab("Other", c.otherTab);
        std::vector<PLC_VAR_PTR> vars;
        for (const QStringList &w : c.wanted)
            vars.push_back(variable(w[0], w[1], w.value(2)));
        QString error;
        // Addresses asked for are respected before free ones are handed out: in the last case A
        // comes first, yet gets D101 because B wants D100.
        ASSERT_TRUE(allocateUserVarAddresses(plc, userFrame, vars, QString(), &error)) << c.what << error.toStdString();
        QStringList addresses;
        for (const PLC_VAR_PTR &var : vars)
            addresses << var->address();
        EXPECT_EQ(addresses, c.addresses) << c.what;
    }
}

TEST_F(UserVarAllocation, ConstantsOwnerRowsAndTheMapStartAreRespected)
{
    writeTab("Mine", {{"A", "INT", "D100"}});
    writeTab("Other", {{"B", "INT", "D101"}});
    std::vector<PLC_VAR_PTR> vars{variable("A", "INT"), variable("K", "INT")};
    vars[1]->setKind(PLC_VarKind::Constant);
    QString error;
    // The owner "mine" finds the tab Mine, so case does not matter. K is a constant, which gets no
    // register and keeps an empty address.
    ASSERT_TRUE(allocateUserVarAddresses(plc, userFrame, vars, "mine", &error)) << error.toStdString();
    EXPECT_EQ(vars[0]->address(), "D100") << "the owner tab's own rows are replaced, so they do not block";
    EXPECT_EQ(vars[1]->address(), "");

    // Flags are handed out from M100 upwards and must stay below the map start, so a start of 100
    // leaves an empty range. The call then fails with a reason instead of using a mapped register.
    plc->mapMStart = 100;
    std::vector<PLC_VAR_PTR> flag{variable("F", "BOOL")};
    EXPECT_FALSE(allocateUserVarAddresses(plc, userFrame, flag, QString(), &error));
    EXPECT_EQ(error, "No free M register range below hardware map start");
}

// The frame allocates as the document does over what the frame and the project hold, given as data: the PLC's
// variables (not those of the tab replaced), the other tabs' rows, the ladder operands (a device operand bound
// by its name), the fieldbus bindings.
TEST_F(UserVarAllocation, TheFrameAllocatesAsTheDocumentDoesOverWhatItHolds)
{
    const PLC_DataType boolType(K::Bool), intType = findTypeByName("INT");
    FieldbusMapReply reply;
    // A DINT bound at D100 occupies D100..D101, given as the limits 100 and 101 in the data below.
    ASSERT_TRUE(plc->mapService()->bindForType("bus", "cfg", "speed", findTypeByName("DINT"), "D100", reply));
    ASSERT_TRUE(reply.ok) << reply.message.toStdString();
    writeTab("Mine", {{"Ax", "INT", "D102"}});
    writeTab("Other", {{"B", "BOOL", "M100"}, {"C", "INT", "D104"}});
    QString note;
    ASSERT_TRUE(mainLadder()->networkList().first()->network()->rebuildFromIl({"LD M101", "MOV K1 D105"}, &note))
        << note.toStdString();

    UserVarAddressUsers users;
    users.rows = {{"M100", "B", boolType}, {"D104", "C", intType}};
    users.ladderOperands = {{"M101", "M101", boolType}, {"D105", "D105", PLC_DataType(K::Word)}};
    users.fieldbusBindings = {{3, 100, 101}};
    // The copy is taken before the Ax row goes in below, so only the other variant keeps D102
    // occupied. The replaced name is in upper case although the row is called Ax.
    UserVarAddressUsers replacingMine = users;
    replacingMine.replacedNames = {"AX"};
    users.rows.insert(users.rows.begin(), {"D102", "Ax", intType});

    // D100..D101, D104 and D105 are taken in both cases. With Mine replaced, X gets D102, Z needs
    // two registers in a row and goes to D106..D107, and W still fits at B103. Without an owner Ax
    // holds D102, so X gets D103 and W has to go behind Z to B108.
    const struct {
        const char *owner;
        const UserVarAddressUsers &users;
        QStringList addresses;
    } cases[] = {
        {"mine", replacingMine, {"D102", "M102", "D106", "B103"}},
        {"", users, {"D103", "M102", "D106", "B108"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        // Each allocator needs its own variables: allocation writes the address into them, and a
        // second run would respect it as an explicit one and prove nothing.
        auto wanted = [this] {
            return std::vector<PLC_VAR_PTR>{variable("X", "INT"), variable("Y", "BOOL"), variable("Z", "DINT"),
                                            variable("W", "BYTE")};
        };
        std::vector<PLC_VAR_PTR> byFrame = wanted(), byDocument = wanted();
        QString error;
        ASSERT_TRUE(allocateUserVarAddresses(plc, userFrame, byFrame, c.owner, &error)) << error.toStdString();
        ASSERT_TRUE(allocateUserVarAddresses(*plc, c.users, byDocument, &error)) << error.toStdString();
        QStringList frameAddresses, documentAddresses;
        for (size_t i = 0; i < byFrame.size(); ++i) {
            frameAddresses << byFrame[i]->address();
            documentAddresses << byDocument[i]->address();
        }
        EXPECT_EQ(frameAddresses, c.addresses);
        EXPECT_EQ(documentAddresses, c.addresses);
    }
}

TEST_F(UserVarAllocation, ClassifiesNamesByTheirDeclaredType)
{
    writeTab("Motors", {{"Motor", "INT", "D20"}});
    QString message;
    // The result is 0 for a name still free, 1 for an existing variable that can be used and 2 for
    // a type conflict, which also fills the message. Lookup ignores case, and the message quotes
    // the name as the caller wrote it.
    EXPECT_EQ(classifyUserVarName(plc, userFrame, "Motor.Speed", findTypeByName("INT"), &message), 1);
    EXPECT_EQ(classifyUserVarName(plc, userFrame, "Pump", findTypeByName("INT"), &message), 0);
    EXPECT_EQ(classifyUserVarName(plc, userFrame, "motor", findTypeByName("BOOL"), &message), 2);
    EXPECT_EQ(message, "Variable 'motor' already exists as INT, but the write requested BOOL. Use the existing "
                       "variable or choose a different name.");
}

// A variable the main program declares was only put into the PLC's list and
// was gone after the next save; it now is a row of the default tab.
TEST_F(UserVarAllocation, TheMainProgramsDeclarationsBecomeSavedRows)
{
    ldeditsForm *ladder = mainLadder();
    ASSERT_NE(ladder, nullptr);
    // A second tab is made current so that the checks below can tell the default tab from the one
    // the user is looking at.
    userFrame->addNewTab("Other", false);
    userFrame->getTab()->setCurrentIndex(1);
    QString error;
    ASSERT_TRUE(ladder->declareVariable("Speed", findTypeByName("INT"), &error)) << error.toStdString();
    ASSERT_TRUE(ladder->aiApplyVariablesSt(plc, "VAR Start : BOOL; Speed : INT; END_VAR", &error))
        << error.toStdString();
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"Speed=D100", "Start=M100"}));
    EXPECT_EQ(userFrame->getTab()->currentIndex(), 1) << "the user's tab stays current";

    const struct {
        const char *text;
        const char *error;
    } refused[] = {
        {"VAR Speed : BOOL; END_VAR",
         "Variable 'Speed' already exists as INT, but the write requested BOOL. Use the existing variable or choose "
         "a different name."},
        {"VAR Ok : INT; Speed : REAL; END_VAR",
         "Variable 'Speed' already exists as INT, but the write requested REAL. Use the existing variable or choose "
         "a different name."},
    };
    // The second text puts a valid new variable before the conflicting one. Ok must not appear
    // either: a declaration text is taken as a whole or not at all.
    for (const auto &r : refused) {
        EXPECT_FALSE(ladder->aiApplyVariablesSt(plc, r.text, &error)) << r.text;
        EXPECT_EQ(error, r.error);
    }
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"Speed=D100", "Start=M100"})) << "a refusal adds nothing";

    QDomDocument document;
    ASSERT_TRUE(document.setContent(savedFrame(userFrame)));
    QDomElement root = document.documentElement();
    userFrame->open(root);
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"Speed=D100", "Start=M100"}));
    EXPECT_NE(plc->lookupVar("Start", PLC_DataType(K::Bool)), nullptr);
}

} // namespace
