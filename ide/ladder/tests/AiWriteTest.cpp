/*
 * Drives the write half of the assistant interface on the main program of a real project. Each
 * write hands aiWriteContent two documents, the stored baseline and an edited copy of it, and only
 * the differences between them are to reach the program. Results are judged by the returned flag,
 * error, count and names, and then by reading back the logic, the saved file and the PLC's
 * variables. The baseline is shared state: after a successful write a test reads it again before
 * building on the new program. Declarations and the warning road have tests of their own, which
 * call other entry points.
 */
#include "DialogFixture.h"

#include <agent/ldbridge/LdSafeLadderBridge.h>

#include <ladder/cells/Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <ladder/ldeditsFormAi.h>

#include <frames/ProgramEditorFrame.h>
#include <project/SubsManager.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {
// The program as its file holds it.
QByteArray savedProgram(ldeditsForm *editor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.xml"));
    // Comparing the saved bytes covers everything that save writes, including properties no test
    // asks for by name. The temporary folder disappears on return, so the content is handed back
    // instead of the path.
    editor->save(path, false);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QStringList userVariableNames(const PLC *plc)
{
    // The names keep the order of globalVars, so comparing two such lists also notices a
    // reordering.
    QStringList names;
    for (const PLC_VAR_PTR &v : plc->globalVars)
        names << v->name();
    return names;
}

// The document with one network object changed (added when missing).
QString withNetwork(const QString &document, const QString &name, const QJsonObject &fields)
{
    QJsonObject doc = QJsonDocument::fromJson(document.toUtf8()).object();
    QJsonArray networks = doc.value("networks").toArray();
    bool found = false;
    for (int i = 0; i < networks.size(); ++i) {
        QJsonObject n = networks.at(i).toObject();
        // The comparison is exact: another spelling such as network_02 would be appended as a
        // further network instead of changing Network_2.
        if (n.value("network").toString() != name)
            continue;
        // Only the given keys are overwritten. Changing the note, for example, leaves logic_st as
        // the baseline has it.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            n.insert(it.key(), it.value());
        // n is a copy of the array element, so without putting it back the change would be lost.
        // The same holds for the networks array and doc below.
        networks.replace(i, n);
        found = true;
    }
    if (!found) {
        // An added network has just the given fields and its name, with no note or switches unless
        // the caller passes them.
        QJsonObject n = fields;
        n.insert("network", name);
        networks.append(n);
    }
    doc.insert("networks", networks);
    return QString::fromUtf8(QJsonDocument(doc).toJson());
}

QString withVariables(const QString &document, const QString &variables)
{
    // The declarations are replaced as a whole, not merged with those already in the document.
    QJsonObject doc = QJsonDocument::fromJson(document.toUtf8()).object();
    doc.insert("variables_st", variables);
    return QString::fromUtf8(QJsonDocument(doc).toJson());
}
} // namespace

// The main program of Plc1 in a real project: Network_1 and Network_2 hold a rung.
class AiWrite : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        editor = mainEditor();
        // A fatal failure here also keeps the test body from running, so the tests can use editor
        // without checking it.
        ASSERT_NE(editor, nullptr);
        editor->setCollectErrors(true);
        fill(1, {"LD X0", "OUT Y0"});
        fill(2, {"LD X1", "OUT Y1"});
        // Read after both rungs are in place, since this text is the state that later writes are
        // compared with.
        baseline = editor->aiReadContent(nullptr, 1, 0).content;
    }
    void fill(int position, const QStringList &il)
    {
        QString note;
        // Positions count from 1 like the network names, while networkList counts from 0.
        ASSERT_TRUE(editor->networkList().at(position - 1)->network()->rebuildFromIl(il, &note));
    }
    QString logicOf(int position)
    {
        bool failed = false;
        // Exports one network directly, so a check on the logic does not depend on the range
        // handling of aiReadContent.
        const QString text = editor->networkList().at(position - 1)->networkAiText(plc1, &failed);
        return QJsonDocument::fromJson(text.toUtf8()).object().value("logic_st").toString();
    }
    struct Outcome
    {
        bool ok;
        QString error;
        // The number of networks changed. Refused writes are checked for 0 here, so aiWriteContent
        // has to set it on failure too.
        int count;
        QStringList names;
    };
    Outcome write(const QString &text)
    {
        Outcome o;
        // The baseline is always the member, so a test that wants another one assigns it before
        // calling write.
        o.ok = editor->aiWriteContent(nullptr, baseline, text, &o.error, &o.count, &o.names);
        return o;
    }

    ldeditsForm *editor = nullptr;
    QString baseline;
    ScopedLadderAiBridge bridge;
};

TEST_F(AiWrite, ChangesOnlyWhatChanged)
{
    // Writing back the same document is reported as an error, so the assistant cannot take it for
    // a change.
    Outcome o = write(baseline);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, QStringLiteral("no_logic_st_changes_detected"));

    o = write(withVariables(baseline, QStringLiteral("Speed : INT;")));
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    // The count covers networks only: a write that just declares variables succeeds with 0 and no
    // names.
    EXPECT_EQ(o.count, 0);
    EXPECT_TRUE(o.names.isEmpty());
    EXPECT_TRUE(userVariableNames(plc1).contains(QStringLiteral("Speed")));

    // A changed note is enough to count as a changed network. It is stored with its blanks,
    // although a read returns notes trimmed.
    o = write(withNetwork(baseline, QStringLiteral("Network_2"), {{"note", "  pump guard "}}));
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.names, QStringList{QStringLiteral("Network_2")});
    EXPECT_EQ(editor->networkList().at(1)->note(), QStringLiteral("  pump guard "));

    // Read again so that the baseline holds the variable and the note just written.
    baseline = editor->aiReadContent(nullptr, 1, 0).content;
    o = write(withNetwork(baseline, QStringLiteral("Network_9"), {{"logic_st", "Y3 := X5 AND NOT X6;"}}));
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.names, QStringList{QStringLiteral("Network_9")});
    // The program had four networks, so writing Network_9 also makes 5 to 8. Those are not
    // reported as changed; index 6 below is Network_7, one of these empty fillers.
    ASSERT_EQ(editor->networkList().size(), 9);
    EXPECT_EQ(logicOf(9), QStringLiteral("Y3 := X5 AND NOT X6;"));
    EXPECT_TRUE(editor->networkList().at(6)->ldScene()->elementList.isEmpty());

    // Blank logic clears a network as one undo step; a missing network stays missing.
    baseline = editor->aiReadContent(nullptr, 1, 0).content;
    o = write(withNetwork(withNetwork(baseline, QStringLiteral("Network_1"), {{"logic_st", " "}}),
                          QStringLiteral("Network_12"), {{"logic_st", ""}}));
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.names, QStringList{QStringLiteral("Network_1")});
    EXPECT_TRUE(editor->networkList().at(0)->ldScene()->elementList.isEmpty());
    EXPECT_EQ(editor->networkList().size(), 9);
    editor->undoStack()->undo();
    EXPECT_EQ(logicOf(1), QStringLiteral("Y0 := X0;"));

    // network_02 in the new document is the baseline's Network_2; the names come in network order.
    baseline = editor->aiReadContent(nullptr, 1, 0).content;
    QString text = withNetwork(baseline, QStringLiteral("Network_10"), {{"logic_st", "Y4 := X4;"}});
    QJsonObject doc = QJsonDocument::fromJson(text.toUtf8()).object();
    QJsonArray networks = doc.value("networks").toArray();
    // The object is edited by hand because withNetwork would not find the other spelling. Index 1
    // is Network_2, as a read of the whole program lists the networks in order.
    QJsonObject second = networks.at(1).toObject();
    second.insert("network", " network_02 ");
    second.insert("logic_st", "Y1 := X1 AND X2;");
    networks.replace(1, second);
    doc.insert("networks", networks);
    o = write(QString::fromUtf8(QJsonDocument(doc).toJson()));
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    // The names are reported in their canonical form, not as the document spelled them, and by
    // number, so 2 comes before 10.
    EXPECT_EQ(o.names, QStringList({"Network_2", "Network_10"}));
    EXPECT_EQ(logicOf(2), QStringLiteral("Y1 := X1 AND X2;"));
}

// A network the assistant rewrites stays out of the build when it was.
TEST_F(AiWrite, ARewrittenNetworkKeepsItsBuildSwitch)
{
    // Set before the baseline is read, so both documents agree on the switch and only the logic
    // differs.
    editor->networkList().at(1)->setExcluded(true);
    baseline = editor->aiReadContent(nullptr, 1, 0).content;
    const Outcome o = write(withNetwork(withNetwork(baseline, QStringLiteral("Network_2"), {{"logic_st", "Y1 := X1 AND X2;"}}),
                                        QStringLiteral("Network_1"), {{"logic_st", "Y0 := X0 AND X3;"}}));
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.names, QStringList({"Network_1", "Network_2"}));
    EXPECT_EQ(logicOf(2), QStringLiteral("Y1 := X1 AND X2;"));
    EXPECT_TRUE(editor->networkList().at(1)->isExcluded());
    // Network_1 is rewritten in the same write as a counter-check: the switch must not spread to a
    // network that was in the build.
    EXPECT_FALSE(editor->networkList().at(0)->isExcluded());
}

// Each case fails at a different stage, from parsing the document to rebuilding a network after
// others were already changed. Whatever the stage, the variables, the saved program and the number
// of networks must be as before.
TEST_F(AiWrite, RefusedWritesChangeNothing)
{
    // Speed exists as INT so that the case declaring it as BOOL runs into a conflict.
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));
    // The lock stays on for the whole table, so cases that are not about it have to leave
    // Network_2 alone.
    editor->networkList().at(1)->ldScene()->locked = true;
    // Taken after the variable and the lock are set, as those belong to the state that must
    // survive.
    const QByteArray program = savedProgram(editor);
    const QStringList variables = userVariableNames(plc1);
    // Cases built on this text also bring the new variable Level. If a refusal left it behind, the
    // comparison of the variable names would fail.
    const QString declared = withVariables(baseline, QStringLiteral("VAR Level : INT; END_VAR"));
    const struct
    {
        const char *name;
        QString text;
        // An empty text means that only the start of the error is checked, further down.
        QString error;
    } cases[] = {
        {"not an object", QStringLiteral("[1]"), QStringLiteral("invalid_ld_ai_json: no error occurred")},
        {"no network", QStringLiteral("{\"variables_st\": \"a : INT;\"}"), QStringLiteral("no_network_logic_st_in_content")},
        {"a locked network after a changed one",
         withNetwork(withNetwork(declared, QStringLiteral("Network_1"), {{"logic_st", "Y5 := X5;"}}),
                     QStringLiteral("Network_2"), {{"note", "x"}}),
         QStringLiteral("network_read_only: Network_2 is read-only and cannot be modified")},
        {"precheck",
         withNetwork(withNetwork(declared, QStringLiteral("Network_3"), {{"logic_st", "WHILE X0 DO END_WHILE;"}}),
                     QStringLiteral("Network_4"), {{"logic_st", "RETURN;"}}),
         QStringLiteral("ld_safe_precheck_failed:\n[Network_3] [LD-Safe ST] WHILE is forbidden\n"
                        "[Network_4] [LD-Safe ST] Unsupported statement type in logic_st (only assignment / IF / CASE / "
                        "function call allowed)")},
        {"a network beyond 300", withNetwork(declared, QStringLiteral("Network_301"), {{"logic_st", "Y0 := X0;"}}),
         QStringLiteral("network_index_out_of_range: Network_301")},
        {"declarations for the wrong place",
         withVariables(withNetwork(baseline, QStringLiteral("Network_1"), {{"logic_st", "Y5 := X5;"}}),
                       QStringLiteral("Level : INT; Speed : BOOL;")),
         QString()},
        {"a rebuild that fails after the declarations",
         withNetwork(withNetwork(declared, QStringLiteral("Network_1"), {{"logic_st", "Y5 := X5; Nope(X5);"}}),
                     QStringLiteral("Network_6"), {{"logic_st", "Y6 := X6;"}}),
         QStringLiteral("rebuild_failed: Network_1 \u2014 LD-Safe ST parse error:\n[LD-Safe ST] call target 'NOPE' not "
                        "found (not a user FC, standard instruction, or declared FB instance)")},
        {"a rebuild that fails after another made a caller variable",
         withNetwork(withNetwork(baseline, QStringLiteral("Network_1"), {{"logic_st", "D10 := D11 + D12 * 2;"}}),
                     QStringLiteral("Network_6"), {{"logic_st", "Nope(X6);"}}),
         QStringLiteral("rebuild_failed: Network_6 \u2014 LD-Safe ST parse error:\n[LD-Safe ST] call target 'NOPE' not "
                        "found (not a user FC, standard instruction, or declared FB instance)")},
    };
    // The cases run one after the other on the same program against one snapshot, so a leftover
    // from one case would also fail those after it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = write(c.text);
        EXPECT_FALSE(o.ok);
        if (!c.error.isEmpty())
            EXPECT_EQ(o.error, c.error) << o.error.toStdString();
        else
            EXPECT_TRUE(o.error.startsWith(QStringLiteral("variables_st_apply_failed: "))) << o.error.toStdString();
        EXPECT_EQ(o.count, 0);
        EXPECT_TRUE(o.names.isEmpty());
        EXPECT_EQ(userVariableNames(plc1), variables);
        EXPECT_EQ(savedProgram(editor), program);
        // Two cases name Network_6, which a program of four does not have. Networks made on the
        // way to a failed rebuild have to be gone again.
        EXPECT_EQ(editor->networkList().size(), 4);
    }
}

TEST_F(AiWrite, DeclarationsGoWhereTheProgramKeepsItsVariables)
{
    // Declarations without a VAR keyword are trimmed and wrapped into a single block; the line
    // break inside stays as it was.
    EXPECT_EQ(splitVarBlocks(QStringLiteral("  a : INT;\n b : BOOL; ")),
              QStringList{QStringLiteral("VAR\r\na : INT;\n b : BOOL;\r\nEND_VAR")});
    // Block keywords are recognised in any letter case, text between blocks such as "junk" is
    // dropped, and the blocks are joined in their order.
    EXPECT_EQ(joinVarBlocks({QStringLiteral("var_input x : BOOL; end_var junk VAR RETAIN y : INT; END_VAR"),
                             QStringLiteral("VAR z : INT; END_VAR")}),
              QStringLiteral("var_input x : BOOL; end_var\r\nVAR RETAIN y : INT; END_VAR\r\nVAR z : INT; END_VAR"));
    QJsonObject doc{{"variables_st", " VAR a : INT; END_VAR "},
                    {"networks", QJsonArray{QJsonObject{{"network", "Network_1"}, {"variables_st", "b : BOOL;"}}}}};
    // The program's declarations come before those of its networks. They are trimmed but not
    // wrapped: "b : BOOL;" stays bare.
    EXPECT_EQ(collectVariablesSt(doc), QStringList({"VAR a : INT; END_VAR", "b : BOOL;"}));

    QString error;
    EXPECT_FALSE(editor->aiApplyVariablesSt(nullptr, QStringLiteral("  "), &error));
    EXPECT_EQ(error, QStringLiteral("variables_st is empty"));
    EXPECT_TRUE(editor->aiApplyVariablesSt(nullptr, QStringLiteral("VAR Count : INT; END_VAR"), &error)) << error.toStdString();
    EXPECT_TRUE(userVariableNames(plc1).contains(QStringLiteral("Count")));

    ProgramEditorFrame *sub = plc1->getSubPrograms()->blocks().first();
    auto *subEditor = dynamic_cast<ldeditsForm *>(sub->editor());
    ASSERT_NE(subEditor, nullptr);
    EXPECT_FALSE(subEditor->aiApplyVariablesSt(nullptr, QStringLiteral("VAR Other : INT; END_VAR"), &error));
    EXPECT_EQ(error, QStringLiteral("variables_st is not supported for this program type; declare variables in User "
                                    "variable (MAIN/IRQC) or module vars (FB/FC)"));
    // The refusal must leave nothing waiting either, neither a pending instance nor a user
    // variable.
    EXPECT_TRUE(subEditor->pendingInstanceDecls().isEmpty());
    EXPECT_FALSE(userVariableNames(plc1).contains(QStringLiteral("Other")));

    ProgramEditorFrame *irq = plc1->getInterrupts()->newBlock(QStringLiteral("Tick"), plc1->getInterrupts()->pathPrefix(),
                                                               0, QString());
    ASSERT_NE(irq, nullptr);
    auto *irqEditor = dynamic_cast<ldeditsForm *>(irq->editor());
    ASSERT_NE(irqEditor, nullptr);
    // The function block has to exist before the next call, so that m1 is declared with a real
    // block type.
    ASSERT_NE(plc1->getFBs()->newBlock(QStringLiteral("Motor_Drive"), plc1->getFBs()->pathPrefix(), 0, QString()), nullptr);
    EXPECT_FALSE(irqEditor->aiApplyVariablesSt(nullptr, QStringLiteral("VAR m1 : Motor_Drive; Ticks : INT; END_VAR"), &error));
    EXPECT_EQ(error, QStringLiteral("IRQC variables_st must not declare FB/FC instances; use scalar vars in User "
                                    "variable table only"));
    // Ticks alone would be allowed, but the instance beside it refuses the whole text. The next
    // call declares Ticks by itself and succeeds.
    EXPECT_FALSE(userVariableNames(plc1).contains(QStringLiteral("Ticks")));
    EXPECT_TRUE(irqEditor->aiApplyVariablesSt(nullptr, joinVarBlocks({QStringLiteral("Ticks : INT;")}), &error)) << error.toStdString();
    EXPECT_TRUE(userVariableNames(plc1).contains(QStringLiteral("Ticks")));
}

// A rung that imports but is wired incompletely is kept, and the assistant is
// told to review it instead of reading a plain success.
TEST_F(AiWrite, AWiringRemarkReachesTheAssistantAsAWarning)
{
    // Declared outside the inner block so that the result outlives the replaced command handler.
    AiFrameWriteResult result;
    {
        // Replaces the rebuild command until the closing brace. The handler ignores the logic it
        // is given and imports a fixed rung whose OR after MPP yields the wiring remark, so the
        // test does not depend on logic that happens to produce one.
        ScopedCommandHandler incomplete(IdeCommands::ladderRebuildNetwork,
                                        [](LadderNetwork *network, const QString &, PLC *, QString *note) {
                                            return network->rebuildFromIl(
                                                {"LD X0", "MPS", "OUT Y0", "MPP", "OR X1", "OUT Y1"}, note);
                                        });
        result = editor->aiWriteFrameContent(
            withNetwork(baseline, QStringLiteral("Network_2"), {{"logic_st", "Y1 := X1 OR X0;"}}), AiFrameContext());
    }
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.data.value("changed_networks").toArray(), QJsonArray{"Network_2"});
    EXPECT_EQ(result.data.value("warnings").toArray(),
              QJsonArray{"[Network_2] Rebuilt, but some wiring may be logically incomplete; please review the rungs"});
    EXPECT_TRUE(result.hint.startsWith("[Must continue")) << result.hint.toStdString();
    // Y0 is neither in the old rung of Network_2 nor in the written logic, so finding it shows
    // that the handler's rungs were kept despite the remark.
    QStringList operands;
    for (const Element *e : editor->networkList().at(1)->ldScene()->elementList)
        operands += e->operands();
    for (const char *operand : {"X0", "X1", "Y0", "Y1"})
        EXPECT_TRUE(operands.contains(operand)) << "the rebuilt network stays: " << operand;
}
