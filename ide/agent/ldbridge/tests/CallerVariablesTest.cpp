// Automatic user variable addresses and the caller variables of AI rungs:
// where they are made, which registers they get, and what they never take.
#include "BridgeFixture.h"

#include <agent/ldbridge/LdCallerVariables.h>
#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/frames/UserVarAllocation.h>
#include <variables/frames/Var_formForm.h>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

// Fixture whose helpers work on the controller, the user variable frame and the semantic error
// list kept by the base class. Allocation is tested directly through allocateUserVarAddresses();
// caller variables go through a build context, as they do when a rung is built.
class CallerVariables : public BridgeFixture
{
protected:
    void SetUp() override
    {
        // Installed before the base set-up, so that whatever the base creates already finds the
        // panel. BlockCallerVariablesBecomeLocals asserts hasVarPanel() on its editors.
        installLadderVarPanel();
        BridgeFixture::SetUp();
    }
    // Makes a variable without entering it in a table. The type goes through the declaration
    // parser, so "ARRAY[0..9] OF INT" works as well as "INT"; an empty address marks it as still
    // to be placed.
    PLC_VAR_PTR variable(const QString &name, const QString &type, const QString &address = QString())
    {
        auto var = std::make_shared<PLC_Var>(plc, name, PLC_DataType::fromDeclarationText(type));
        var->setAddress(address);
        return var;
    }
    // Returns the addresses in the order of vars, or an empty list on failure. The vector is a
    // copy but its elements are shared pointers, so the addresses the allocator sets can be read
    // back here. Nothing is declared, so a register handed out by one call is free again for the
    // next.
    QStringList allocated(std::vector<PLC_VAR_PTR> vars, QString *error)
    {
        QStringList addresses;
        if (!allocateUserVarAddresses(plc, userFrame, vars, QString(), error))
            return addresses;
        for (const PLC_VAR_PTR &var : vars)
            addresses << var->address();
        return addresses;
    }
    // Each call gets a new context and an emptied error list, so a test sees only the messages of
    // its latest request. A test that needs a rollback must hold its own context instead.
    bool ensure(ldeditsForm *editor, const QList<LdCallerVariable> &requests)
    {
        LdAiBuildContext context = contextFor(editor);
        semanticErrors.clear();
        return context.ensureCallerVariables(requests);
    }
    static LdCallerVariable request(const char *name, qint32 kind)
    {
        return LdCallerVariable(QString::fromLatin1(name), PLC_DataType(kind));
    }
    // Writes the locals as "name:kind" in panel order, so one string comparison covers names,
    // kinds, order and count.
    QString localsOf(ldeditsForm *editor) const
    {
        QStringList locals;
        for (const PLC_VAR_PTR &var : editor->panelVariables())
            locals << QStringLiteral("%1:%2").arg(var->name()).arg(var->kind());
        return locals.join(' ');
    }
};

} // namespace

TEST_F(CallerVariables, AllocationGivesFreeRegistersBelowTheMap)
{
    // Free numbers are searched from 100 upwards. An address range takes each register it spans,
    // so D100..D110 moves the next INT to D111; a DINT takes two, so one at D100 also blocks D101
    // and the next INT gets D102.
    const struct
    {
        const char *name;
        QList<QStringList> taken;   // rows of another tab
        QList<QStringList> wanted;  // name, type
        QStringList addresses;
    } cases[] = {
        {"a BOOL", {}, {{"A", "BOOL"}}, {"M100"}},
        {"a DINT", {}, {{"A", "DINT"}}, {"D100"}},
        {"a BYTE", {}, {{"A", "BYTE"}}, {"B100"}},
        {"an ARRAY of 10 INT", {}, {{"A", "ARRAY[0..9] OF INT"}}, {"D100"}},
        {"two DINTs in one call", {}, {{"A", "DINT"}, {"B", "DINT"}}, {"D100", "D102"}},
        {"SM100 blocks M100", {{"T", "BOOL", "SM100"}}, {{"A", "BOOL"}}, {"M101"}},
        {"SD100 counts as D100", {{"T", "INT", "SD100"}}, {{"A", "INT"}}, {"D101"}},
        {"a range takes all its registers", {{"T", "INT", "D100..D110"}}, {{"A", "INT"}}, {"D111"}},
        {"a DINT row takes two", {{"T", "DINT", "D100"}}, {{"A", "INT"}}, {"D102"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases rely on this replacing the rows of the tab: a D100..D110 row left from one
        // case would spoil the D102 expected by the next.
        declare(QStringLiteral("Other"), c.taken);
        std::vector<PLC_VAR_PTR> vars;
        for (const QStringList &w : c.wanted)
            vars.push_back(variable(w[0], w[1]));
        QString error;
        EXPECT_EQ(allocated(vars, &error), c.addresses) << error.toStdString();
    }
}

TEST_F(CallerVariables, AllocationNeverHandsOutARegisterInUse)
{
    // A binding of the map service and a subroutine's direct operand block their registers.
    QString error;
    FieldbusMapReply reply;
    ASSERT_TRUE(plc->mapService()->bindForType("bus", "cfg", "speed", PLC_DataType(K::Int), "D100", reply));
    ASSERT_TRUE(reply.ok) << reply.message.toStdString();
    EXPECT_EQ(allocated({variable("A", "INT")}, &error), QStringList{"D101"});
    ldeditsForm *sub = ladderOf(addBlock(plc->getSubPrograms(), QStringLiteral("Sub1")));
    QString note;
    // D101 is used here only as an operand in the network, with no variable declared for it, so
    // the allocator has to look into the subroutine's logic to find it.
    ASSERT_TRUE(sub->networkList().first()->network()->rebuildFromIl({"LD SM0", "MOV K1 D101"}, &note))
        << note.toStdString();
    EXPECT_EQ(allocated({variable("A", "INT")}, &error), QStringList{"D102"});

    // The rows of a hidden tab are not walked, but their variables stay the PLC's.
    declare(QStringLiteral("Hidden"), {{"H", "INT", "D102"}});
    HorizontalTabWidget *tabs = userFrame->getTab();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).trimmed() == QLatin1String("Hidden"))
            tabs->setTabVisible(i, false);
    }
    // Confirms the tab really is out of reach for the lookup by name; otherwise the checks below
    // would not be testing a hidden tab.
    ASSERT_EQ(userFrame->findUserVarTabByName(QStringLiteral("Hidden")), nullptr);
    QStringList walked;
    forEachUserVarRowAddress(userFrame, QString(),
                             [&walked](const QString &, const QString &name, const PLC_DataType &) { walked << name; });
    EXPECT_FALSE(walked.contains("H"));
    // D100 is bound, D101 is an operand and D102 belongs to the hidden H, which leaves D103.
    EXPECT_EQ(allocated({variable("A", "INT")}, &error), QStringList{"D103"});

    // Filled up to the bound, the allocation fails instead of overlapping.
    plc->mapDStart = 105;
    // The bound is exclusive: with mapDStart at 105 and T on D103, D104 is the last free register.
    declare(QStringLiteral("Other"), {{"T", "INT", "D103"}});
    EXPECT_EQ(allocated({variable("A", "INT")}, &error), QStringList{"D104"});
    // A would fit on D104 but B finds nothing, and the call fails as a whole. The message gives
    // the span of the variable that could not be placed.
    EXPECT_TRUE(allocated({variable("A", "INT"), variable("B", "INT")}, &error).isEmpty());
    EXPECT_EQ(error, "No free D register block for span 1");
    EXPECT_TRUE(allocated({variable("C", "DINT")}, &error).isEmpty());
    EXPECT_EQ(error, "No free D register block for span 2");
    EXPECT_EQ(allocated({variable("D", "BYTE")}, &error), QStringList{"B104"}) << "B shares the numbering of D";
}

TEST_F(CallerVariables, MainProgramCallerVariablesBecomeUserVariables)
{
    // Names match without regard to case, so TMP1 falls together with Tmp1 and the first spelling
    // names the row.
    EXPECT_TRUE(ensure(main, {request("Tmp1", K::Int), request("TMP1", K::Int), request("Fast", K::Bool)}));
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"Tmp1=D100", "Fast=M100"}));

    // A compatible entry without an address gets one and no second row.
    ASSERT_TRUE(userFrame->replaceUserVarAddress("Tmp1", "D100", QString()));
    // Clearing the address released D100, so the search hands out the same register again.
    EXPECT_TRUE(ensure(main, {request("tmp1", K::Int)}));
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"Tmp1=D100", "Fast=M100"}));
    EXPECT_EQ(plc->lookupVar("Tmp1", PLC_DataType(K::Int))->address(), "D100");

    // An incompatible one fails and creates none of the others.
    EXPECT_FALSE(ensure(main, {request("Fresh", K::Int), request("Fast", K::Int)}));
    EXPECT_EQ(semanticErrors, QStringList{"Variable 'Fast' already exists as BOOL, but the write requested INT. Use the "
                                          "existing variable or choose a different name."});
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"Tmp1=D100", "Fast=M100"}));

    // In a subroutine there is nowhere to put them.
    ldeditsForm *sub = ladderOf(addBlock(plc->getSubPrograms(), QStringLiteral("Sub1")));
    EXPECT_FALSE(ensure(sub, {request("Other", K::Int)}));
    // The refusal shows only in the return value; no semantic error is recorded, and the build
    // below also yields no IL and no problem text.
    EXPECT_TRUE(semanticErrors.isEmpty());
    QStringList problems;
    // The product j * 2 needs a temporary of its own, which is what forces a caller variable here.
    EXPECT_TRUE(ilOf("k := i + j * 2;", sub, &problems).isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(CallerVariables, BlockCallerVariablesBecomeLocals)
{
    ldeditsForm *fb = ladderOf(addBlock(plc->getFBs(), QStringLiteral("Motor")));
    ldeditsForm *fc = ladderOf(addBlock(plc->getFCs(), QStringLiteral("Scale")));
    ASSERT_TRUE(fb && fc && fb->hasVarPanel() && fc->hasVarPanel());
    EXPECT_TRUE(ensure(fb, {request("_ldc0", K::Int)}));
    EXPECT_TRUE(ensure(fc, {request("_ldc0", K::Int)}));
    // The same request takes the local kind that fits its block: 3 in the function block, 4 in the
    // function.
    EXPECT_EQ(localsOf(fb), "_ldc0:3");
    EXPECT_EQ(localsOf(fc), "_ldc0:4");
    EXPECT_TRUE(ensure(fc, {request("_ldc0", K::Int)}));
    EXPECT_EQ(localsOf(fc), "_ldc0:4") << "a local of the same name and kind is left alone";
    EXPECT_TRUE(rowsOf("User Variables 1").isEmpty());

    // The context is kept because the rollback must undo only what this context created: Extra
    // goes, while _ldc0 from an earlier context stays.
    LdAiBuildContext context = contextFor(fb);
    ASSERT_TRUE(context.ensureCallerVariables({request("Extra", K::Real)}));
    EXPECT_EQ(localsOf(fb), "_ldc0:3 Extra:3");
    context.rollbackCallerVariables();
    EXPECT_EQ(localsOf(fb), "_ldc0:3");
}

TEST_F(CallerVariables, ImplicitTargetsTakeTheKindOfTheirExpression)
{
    declare(QStringLiteral("Fixture"), {{"b", "REAL", "D10"}, {"c", "INT", "D12"}, {"w", "DINT", "D14"}});
    // Builds a one-action result by hand, bypassing the parser, so that the given kind can be
    // chosen freely; 0 leaves the kind to be worked out from the expression.
    const auto kindOf = [this](const char *expression, quint32 given) {
        LdRebuildResult result;
        LdRung rung;
        LdAction action;
        action.target = QStringLiteral("_ldc9");
        action.expression = QString::fromLatin1(expression);
        action.implicitTarget = true;
        action.targetTypeKind = given;
        rung.actions << action;
        result.rungs << rung;
        LdAiBuildContext context = contextFor(main);
        EXPECT_TRUE(collectImplicitTargets({result}, &context));
        // The wildcard type finds the variable whatever kind it was given; -1 below stands for
        // none made.
        const PLC_VAR_PTR made = plc->lookupVar(QStringLiteral("_ldc9"), PLC_DataType(K::Wildcard));
        const qint32 kind = made ? made->dataType().kind() : -1;
        // Removed after each call, since an existing _ldc9 of another kind would conflict with the
        // next expression.
        userFrame->removeUserVarsByName({QStringLiteral("_ldc9")});
        return kind;
    };
    EXPECT_EQ(kindOf("b * c", 0), K::Real);
    EXPECT_EQ(kindOf("w * c", 0), K::Dint);
    EXPECT_EQ(kindOf("c", 0), K::Int);
    EXPECT_EQ(kindOf("c * c", K::Real), K::Real) << "the parser's kind holds";

    std::vector<PLC_VAR_PTR> constant{variable("K", "INT")};
    constant.front()->setKind(PLC_VarKind::Constant);
    QString error;
    // Skipping a constant counts as success, so an empty address after a true result is not an
    // error.
    EXPECT_TRUE(allocateUserVarAddresses(plc, userFrame, constant, QString(), &error));
    EXPECT_EQ(constant.front()->address(), "") << "a constant takes no register";
}
