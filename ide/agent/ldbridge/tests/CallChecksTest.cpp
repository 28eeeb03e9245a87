// The checks of assignments and calls against the project, and the IL lines
// of calls: FB instances with their pins, functions, instructions.
#include "BridgeFixture.h"

#include <agent/ldbridge/LdActionChecks.h>
#include <agent/ldbridge/LdCallLowering.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <variables/panel/LadderVarPanelForm.h>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

// Makes one pin of a block from its type text. The kinds used here are 0 for an input, 1 for an
// output and 2 for an in-out pin.
PLC_VAR_PTR pin(PLC *plc, const char *name, int kind, const char *type)
{
    auto var = std::make_shared<PLC_Var>(plc, QString::fromLatin1(name), PLC_DataType::fromDeclarationText(type));
    var->setKind(kind);
    return var;
}

// Sets up the names the logic texts refer to: variables of several types, the FB type Motor with
// its instance m1 in the main program, and the function Valve, which has one pin of each kind.
class CallChecks : public BridgeFixture
{
protected:
    void SetUp() override
    {
        installLadderVarPanel();
        BridgeFixture::SetUp();
        // Level is a REAL and fills the two words D12 and D13, so Out1 starts at D14.
        declare(QStringLiteral("Fixture"), {{"Sw1", "BOOL", "M10"}, {"Flag", "BOOL", "M11"}, {"Count", "INT", "D10"},
                                            {"Level", "REAL", "D12"}, {"Out1", "INT", "D14"}});
        motor = addBlock(plc->getFBs(), QStringLiteral("Motor"));
        motor->setVariables({pin(plc, "Start", 0, "BOOL"), pin(plc, "Preset", 0, "INT"), pin(plc, "Done", 1, "BOOL")});
        valve = addBlock(plc->getFCs(), QStringLiteral("Valve"));
        valve->setVariables({pin(plc, "IN1", 0, "INT"), pin(plc, "OUT1", 1, "INT"), pin(plc, "IO1", 2, "INT")});
        QString error;
        // The instance is declared only after Motor exists and has its pins, because the
        // declaration names Motor as its type.
        ASSERT_TRUE(main->aiApplyVariablesSt(plc, QStringLiteral("VAR m1 : Motor; END_VAR"), &error))
            << error.toStdString();
    }
    // Keeps the messages of a run and drops its IL. Parse messages come before semantic ones, as
    // ilOf joins them.
    QStringList problemsOf(const QString &logic, ldeditsForm *editor)
    {
        QStringList problems;
        ilOf(logic, editor, &problems);
        return problems;
    }
    // A program block of the PLC in the ladder editor whose first network calls the instance m1 of Motor.
    ldeditsForm *callerOf(SubsManager *manager, const QString &name)
    {
        ldeditsForm *editor = ladderOf(addBlock(manager, name));
        QString note;
        // The FB line gives the block by its full path and then the instance. EXPECT is used
        // because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(editor->networkList().first()->network()->rebuildFromIl(
            {"LD SM0", "FB " + motor->fullPath(true) + " m1"}, &note))
            << note.toStdString();
        return editor;
    }

    ProgramEditorFrame *motor = nullptr;
    ProgramEditorFrame *valve = nullptr;
};

} // namespace

TEST_F(CallChecks, AssignmentsAndCallsAgainstTheProject)
{
    const QString prefix = QStringLiteral("[LD-Safe ST] ");
    // Each row pairs a logic text with the complete list of its messages; an empty list means the
    // text must pass. Callees appear in upper case, so m1 is reported as M1, while the arguments
    // keep their spelling. Positional arguments skip pure outputs: in Valve(Count, 5) Count goes
    // to IN1 and 5 to IO1, not to OUT1. SET and OUT accept only bits, whereas RST also takes a
    // whole word such as D5.
    const struct
    {
        const char *name;
        const char *logic;
        QStringList problems;
    } cases[] = {
        {"a word register from a literal", "D100 := 5;", {}},
        {"an INT into a BOOL", "IF Sw1 THEN Flag := Count; END_IF;",
         {prefix + "Type mismatch: INT -> BOOL, reason: Type conversion between INT and BOOL is not allowed"}},
        {"an undeclared destination", "IF Sw1 THEN Nowhere := Count; END_IF;",
         {prefix + "assignment destination 'Nowhere' type cannot be resolved"}},
        {"an undeclared source", "IF Sw1 THEN Count := Nothing; END_IF;",
         {prefix + "assignment source 'Nothing' type cannot be resolved"}},
        {"an FB type called by its name", "Motor(Start := Sw1);",
         {prefix + "'MOTOR' is an FB type, not an instance; declare 'VAR myInst: MOTOR; END_VAR' in variables_st, "
                   "then call myInst(...)"}},
        {"a library FB type called by its name", "TON(IN := Sw1, PT := T#1s);",
         {prefix + "'TON' is an FB type, not an instance; declare an instance in variables_st before calling"}},
        {"an unknown call", "Nope(Sw1);",
         {prefix + "call target 'NOPE' not found (not a user FC, standard instruction, or declared FB instance)"}},
        {"an output bound to an input", "m1(Start := Sw1, Done => X0);",
         {prefix + "call M1(Start := Sw1, Done => X0): output pin 'Done' cannot be bound to an input (X) variable"}},
        {"an in-out pin from a constant", "Valve(IN1 := Count, IO1 := 5);",
         {prefix + "call VALVE(IN1 := Count, IO1 := 5): INOUT pin 'IO1' cannot be a constant or input (X) variable"}},
        {"an in-out pin from an input", "Valve(IN1 := Count, IO1 := X0);",
         {prefix + "call VALVE(IN1 := Count, IO1 := X0): INOUT pin 'IO1' cannot be a constant or input (X) variable"}},
        {"the second positional argument is IO1", "Valve(Count, 5);",
         {prefix + "call VALVE(Count, 5): INOUT pin 'IO1' cannot be a constant or input (X) variable"}},
        {"an instruction as its line", "MOV(D0, D1);", {}},
        {"an instruction with too many operands", "MOV(D0, D1, D2);",
         {prefix + "call MOV(D0, D1, D2): The instruction parameter length is error"}},
        {"SET of a word register", "SET(D5);",
         {prefix + "SET(D5): operand 'D5' is not a bit; SET needs a BOOL variable, a bit device (X, Y, M, S, SM, T, "
                   "C) or a word bit such as D0.0"}},
        {"OUT of a word register", "IF Sw1 THEN OUT(D0); END_IF;",
         {prefix + "OUT(D0): operand 'D0' is not a bit; OUT needs a BOOL variable, a bit device (X, Y, M, S, SM, T, "
                   "C) or a word bit such as D0.0"}},
        {"SET of an INT variable", "IF Sw1 THEN SET(Count); END_IF;",
         {prefix + "SET(Count): operand 'Count' is not a bit; SET needs a BOOL variable, a bit device (X, Y, M, S, "
                   "SM, T, C) or a word bit such as D0.0"}},
        {"bits pass", "IF Sw1 THEN SET(Flag); SET(M5); OUT(Y0); OUT(M3); END_IF;", {}},
        {"RST of a word register clears it", "IF Sw1 THEN RST(D5); END_IF;", {}},
    };
    for (const auto &c : cases) {
        // Adds the row's name to a failure, since all rows share the one EXPECT below.
        SCOPED_TRACE(c.name);
        // The whole list is compared, so an extra message fails a row just as a missing one does.
        EXPECT_EQ(problemsOf(QString::fromUtf8(c.logic), main), c.problems) << c.logic;
    }
}

TEST_F(CallChecks, TemporariesAndReferencesPassUndefinedPinsAreNamed)
{
    LdAiBuildContext context = contextFor(main);
    QStringList errors;
    LdAction temporary;
    temporary.target = QStringLiteral("_ldc0");
    temporary.expression = QStringLiteral("Level");
    // _ldc0 is declared nowhere. This flag lets it pass, whereas the undeclared destination
    // Nowhere is refused in the test above.
    temporary.implicitTarget = true;
    EXPECT_TRUE(temporary.checkAssignment(&context, &errors));

    declare(QStringLiteral("Refs"), {{"Ref", "REFERENCE TO BOOL", "D40"}});
    LdAction reference;
    reference.target = QStringLiteral("Flag");
    reference.expression = QStringLiteral("Ref");
    // A reference counts as the type it refers to: Ref is a REFERENCE TO BOOL and may be assigned
    // to the BOOL Flag.
    EXPECT_TRUE(reference.checkAssignment(&context, &errors));
    // The list is not cleared between the two passing checks, so a message from either of them
    // would show here.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    LdAction undefined;
    undefined.kind = LdAction::Call;
    undefined.callee = QStringLiteral("VALVE");
    // The backslashes keep the question marks from forming a trigraph: where trigraphs are
    // honoured, the last two and the > would turn into a closing brace.
    undefined.arguments = QStringLiteral("IN1 := Count, IO1 := <\?\?\?>");
    EXPECT_FALSE(undefined.checkCall(&context, &errors));
    EXPECT_EQ(errors, QStringList{"[LD-Safe ST] call VALVE(IN1 := Count, IO1 := <\?\?\?>): INOUT pin 'IO1' binding is "
                                  "empty or undefined"});

    // What the grammar cannot say, a written argument text can.
    LdAction constantOutput = undefined;
    // The copy keeps the kind Call, so only the callee and the arguments need to change. M1 is the
    // instance, which is looked up regardless of case.
    constantOutput.callee = QStringLiteral("M1");
    constantOutput.arguments = QStringLiteral("Start := Sw1, Done => 5");
    // The checks append to the list, so it is emptied before each one whose messages are compared
    // exactly.
    errors.clear();
    EXPECT_FALSE(constantOutput.checkCall(&context, &errors));
    EXPECT_EQ(errors, QStringList{"[LD-Safe ST] call M1(Start := Sw1, Done => 5): output pin 'Done' cannot be bound to a "
                                  "constant"});
    constantOutput.arguments = QStringLiteral("Start := Sw1, Done => <\?\?\?>");
    errors.clear();
    EXPECT_FALSE(constantOutput.checkCall(&context, &errors));
    EXPECT_EQ(errors, QStringList{"[LD-Safe ST] call M1(Start := Sw1, Done => <\?\?\?>): output pin 'Done' binding is "
                                  "empty or undefined"});

    QMap<QString, QString> inputs;
    QMap<QString, QString> outputs;
    // Pairs with := go to the inputs and pairs with => to the outputs. The second A replaces the
    // first, while junk, which has no operator, and := 4, which has no name, are dropped.
    splitCallBindings("A := 1, B => x, A := 2, junk, := 4", &inputs, &outputs);
    EXPECT_EQ(inputs, (QMap<QString, QString>{{"A", "2"}}));
    EXPECT_EQ(outputs, (QMap<QString, QString>{{"B", "x"}}));
}

TEST_F(CallChecks, InstancesAreCalledOnlyWhereTheProgramKindAllows)
{
    const QString wrongUnit =
        QStringLiteral("[LD-Safe ST] call M1: user FB/FC is only allowed in MAIN/FB/FC programs");
    // The first network of the caller already holds a call of m1, so the refusal concerns the kind
    // of program and not an unknown name, which would give the "not found" message.
    EXPECT_EQ(problemsOf("m1(Start := Sw1);", callerOf(plc->getSubPrograms(), "Sub1")), QStringList{wrongUnit});
    EXPECT_EQ(problemsOf("m1(Start := Sw1);", callerOf(plc->getInterrupts(), "Tick")), QStringList{wrongUnit});
    // In a subroutine even an instruction call has no ladder form.
    EXPECT_EQ(problemsOf("MOV(D0, D1);", ladderOf(plc->getSubPrograms()->blockList().first())),
              QStringList{"User FB/FC call \"MOV\" is only allowed in MAIN, FB, and FC programs"});
}

TEST_F(CallChecks, CallLinesBindTheirPinsInBlockOrder)
{
    QStringList problems;
    const QString motorPath = motor->fullPath(true);
    // The logic has no condition, so the line starts from LD SM0. The three operands after K3
    // follow Motor's pins: Sw1 for Start, Preset for the open pin and Flag for Done.
    EXPECT_EQ(ilOf("m1(Start := Sw1, Done => Flag);", main, &problems),
              QStringList({"LD SM0", "FB " + motorPath + " m1 K3 Sw1 Preset Flag"}));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList{"Preset=D100"}) << "the open pin became a caller variable";

    // A pin named twice keeps its last value; an empty pin pair is bound by name.
    const CallBindings twice = parseCallBindings("Start := Sw1, Start := Flag, Preset :=, Done => Out1", "m1");
    // Preset := carries no value and is left out of the pins, so it still counts as open for the
    // automatic binding below.
    EXPECT_EQ(twice.pins, (QMap<QString, QString>{{"Start", "Flag"}, {"Done", "Out1"}}));
    CallBindings open = twice;
    // Only the open pin is filled, with a variable of its own name; Flag and Out1 stay. The work
    // is done on a copy, so twice keeps its two pins.
    autoBindUnboundPins(open, motor);
    // The operands come in the block's pin order, Start, Preset, Done, and not in the map's sorted
    // order, which would put Done first.
    EXPECT_EQ(boundPinOperands(motor, open), QStringList({"Flag", "Preset", "Out1"}));
    const CallBindings words = parseCallBindings("a, b PIN:Start=Sw1 PIN:Done", QString());
    // In this form the text is split at spaces, so the first word becomes the name with its comma,
    // and b is ignored. A PIN: word without = binds the pin to its own name.
    EXPECT_EQ(words.name, "a,");
    EXPECT_EQ(words.pins, (QMap<QString, QString>{{"Start", "Sw1"}, {"Done", "Done"}}));

    // Constants on pins are no caller variables.
    EXPECT_EQ(ilOf("m1(Start := TRUE, Preset := K5, Done => Flag);", main, &problems),
              QStringList({"LD SM0", "FB " + motorPath + " m1 K3 TRUE K5 Flag"}));
    // Covers a K number, a duration, a date, a time of day and a based number; a form not
    // recognised here would be taken for a variable name.
    for (const char *constant : {"K5", "T#1s", "D#2024-01-01", "TOD#12:00:00", "16#FF"})
        EXPECT_TRUE(isCallConstant(constant)) << constant;
    // The one row comes from the first call; TRUE and K5 have added none.
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList{"Preset=D100"});

    // An instruction has no instance and no K operand: its arguments follow the name in the order
    // written.
    EXPECT_EQ(ilOf("MOV(K5, D0);", main, &problems), QStringList({"LD SM0", "MOV K5 D0"}));
}

TEST_F(CallChecks, BlockNamesThatDifferOnlyInSpellingAreAmbiguous)
{
    // Names are matched without regard to case or underscores, so MOTOR finds Motor and va_lve
    // finds Valve.
    EXPECT_EQ(findUserBlock(project.get(), plc, "MOTOR").block, motor);
    EXPECT_EQ(findUserBlock(project.get(), plc, "va_lve").block, valve);
    // The project accepts Mo_tor next to Motor, although the lookup treats both as the same name.
    ProgramEditorFrame *twin = addBlock(plc->getFBs(), QStringLiteral("Mo_tor"));
    ASSERT_NE(twin, nullptr);
    // With two candidates the lookup returns no block and an empty name instead of picking the
    // first one, so a call cannot silently reach the wrong block.
    const LdBlockRef ambiguous = findUserBlock(project.get(), plc, "motor");
    EXPECT_EQ(ambiguous.block, nullptr);
    EXPECT_TRUE(ambiguous.name.isEmpty());
    // Spaces are ignored as well: both spellings come down to the same five letters.
    EXPECT_TRUE(blockNamesMatch("Mo tor_", "MOTOR"));
}
