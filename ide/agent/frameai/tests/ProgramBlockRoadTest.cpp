// One program block road as the agent's tools take it: an ST block written
// with a fault and repaired by a replacement, a ladder network replaced, the
// project built, and every path read back after the project is reopened.
#include "ProgramBlockFixture.h"

#include <frames/ProgramEditorFrame.h>
#include <ladder/cells/Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/BuildMessage.h>
#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <st/tests/reference/IecEvaluation.h>
#include <st/tests/reference/ReferenceGenerator.h>
#include <project/tests/OnlineTestSupport.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString calcSource = "FUNCTION_BLOCK Calc\n"
                           "VAR_INPUT\n"
                           "    a : INT;\n"
                           "END_VAR\n"
                           "VAR_OUTPUT\n"
                           "    q : INT;\n"
                           "END_VAR\n"
                           "q := a + missingVar;\n"
                           "END_FUNCTION_BLOCK";
// The editor keeps declarations and body apart: read back, a blank line parts them.
const QString calcStored = QString(calcSource).replace("END_VAR\nq", "END_VAR\n\nq") + "\n";

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A variable at a device register, as the variable monitor reads one.
PLC_VAR_PTR deviceRegister(PLC_Project *plc, const QString &address, qint32 kind)
{
    auto var = std::make_shared<PLC_Var>(plc, address, PLC_DataType(kind));
    var->setAddress(address);
    return var;
}

} // namespace

TEST_F(ProgramBlockFixture, WriteRepairReplaceBuildAndReadBack)
{
    stBlock("Calc", QString());
    const QJsonObject written = write("PLC0/FB/Calc", calcSource);
    ASSERT_TRUE(written["ok"].toBool()) << compact(written).toStdString();
    const QJsonObject report = written["data"].toObject();
    EXPECT_FALSE(report["lint_clean"].toBool()) << compact(report).toStdString();
    EXPECT_EQ(report["lint_mode"], "build");
    EXPECT_EQ(report["content"], calcStored) << compact(report).toStdString();
    EXPECT_EQ(report["truncated"], false);
    EXPECT_EQ(report["variables"], "VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    q : INT;\nEND_VAR");
    EXPECT_TRUE(report.contains("fix_hint"));

    const QJsonObject repaired = patch("PLC0/FB/Calc", {{"old_string", "a + missingVar"}, {"new_string", "a * 2"}});
    ASSERT_TRUE(repaired["ok"].toBool()) << compact(repaired).toStdString();
    EXPECT_EQ(repaired["replacements"], 1);
    EXPECT_TRUE(repaired["data"].toObject()["lint_clean"].toBool()) << compact(repaired).toStdString();
    EXPECT_EQ(repaired["data"].toObject()["lint_mode"], "build");
    EXPECT_TRUE(lint("PLC0/FB/Calc", true)["ok"].toBool()) << compact(lint("PLC0/FB/Calc", true)).toStdString();

    // The main program's networks, replaced through the ladder editor: a constant, then a call of Calc.
    const QJsonObject replaced =
        patch("PLC0/Main", {{"network", "Network_1"}, {"old_string", ""}, {"new_string", "D10 := 7;"}});
    ASSERT_TRUE(replaced["ok"].toBool()) << compact(replaced).toStdString();
    EXPECT_EQ(replaced["replacements"], 1);
    EXPECT_FALSE(replaced["data"].toObject().contains("lint_clean")) << "a ladder replacement runs no lint";
    ASSERT_TRUE(callCalcFromMain("Network_2", "calc1(a := D10, q => D12);"));

    // Built, downloaded to the simulator and run: the values come back.
    {
        IdeSimulator simulator;
        ASSERT_TRUE(simulator.simulator.installed) << "QuorvantisSIM is built with the tests";
        StandInMainWindow window(project.get());
        const QString refused = startSimulation();
        ASSERT_EQ(refused, QString()) << refused.toStdString();
        ASSERT_TRUE(plc->online);
        const PLC_VAR_PTR d10 = deviceRegister(plc, QStringLiteral("D10"), PLC_TypeKind::Int);
        const PLC_VAR_PTR d12 = deviceRegister(plc, QStringLiteral("D12"), PLC_TypeKind::Int);
        WatchFrame watch10(plc, d10);
        WatchFrame watch12(plc, d12);
        window.open = {&watch10, &watch12};
        EXPECT_TRUE(waitUntil([&] { return d10->valueBytes() == QByteArray("\x07\x00", 2); }))
            << d10->valueBytes().toHex().constData();
        EXPECT_TRUE(waitUntil([&] { return d12->valueBytes() == QByteArray("\x0e\x00", 2); }))
            << d12->valueBytes().toHex().constData();
        plc->onPLCCloseConnest(false);
        window.open.clear();
    }

    // What was written is what the project file keeps.
    ASSERT_TRUE(project->saveProject());
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    plc = project->findPlc("PLC0");
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(read("PLC0/FB/Calc", 1, 0)["content"], QString(calcStored).replace("a + missingVar", "a * 2")) << compact(read("PLC0/FB/Calc", 1, 0)).toStdString();
    const QJsonObject main = QJsonDocument::fromJson(read("PLC0/Main", 1, 1)["content"].toString().toUtf8()).object();
    EXPECT_EQ(main["networks"].toArray()[0].toObject()["logic_st"], "IF SM0 THEN MOV(K7, D10); END_IF;")
        << compact(main).toStdString();
    EXPECT_TRUE(read("PLC0/Main", 2, 2)["content"].toString().contains("calc1"));
}

// User variables written without an address get one from the PLC's M and D start, past the
// registers the program already uses (the ladder's D100); an ST block writes them by name, and the
// values are read back at those addresses from the simulated PLC.
TEST_F(ProgramBlockFixture, UserVariablesWithoutAnAddressAreGivenFreeOnesTheProgramReaches)
{
    ASSERT_TRUE(patch("PLC0/Main", {{"network", "Network_1"}, {"old_string", ""}, {"new_string", "D100 := 5;"}})["ok"]
                    .toBool());
    ToolPathTarget table;
    ASSERT_EQ(project->resolveToolPath(QStringLiteral("PLC0/User variable/Plant"), table), QString());
    ASSERT_NE(table.frame, nullptr);
    const AiFrameWriteResult written = table.frame->aiWriteContent(
        R"({"vars":[{"name":"Total","type":"INT"},{"name":"Seen","type":"BOOL"},{"name":"Big","type":"DINT"}]})",
        AiFrameContext());
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    QStringList given;
    for (const QJsonValue &row : written.data["user_var_tab_entry"].toObject()["vars"].toArray())
        given << row.toObject()["name"].toString() + "=" + row.toObject()["at"].toString();
    EXPECT_EQ(given, QStringList({"Total=D101", "Seen=M100", "Big=D102"}));

    stBlock("Calc", QString());
    const QJsonObject calc = write("PLC0/FB/Calc", "FUNCTION_BLOCK Calc\nVAR_INPUT\n    a : INT;\nEND_VAR\n"
                                                   "VAR_OUTPUT\n    q : INT;\nEND_VAR\n"
                                                   "Total := a + 1;\nBig := DINT#100000 + a;\nSeen := TRUE;\n"
                                                   "q := Total * 2;\nEND_FUNCTION_BLOCK");
    ASSERT_TRUE(calc["ok"].toBool()) << compact(calc).toStdString();
    ASSERT_TRUE(callCalcFromMain("Network_2", "calc1(a := 7, q => D12);"));

    IdeSimulator simulator;
    ASSERT_TRUE(simulator.simulator.installed) << "QuorvantisSIM is built with the tests";
    StandInMainWindow window(project.get());
    const QString refused = startSimulation();
    ASSERT_EQ(refused, QString()) << refused.toStdString();
    const struct
    {
        const char *address;
        qint32 kind;
        QByteArray due;
    } values[] = {
        {"D100", PLC_TypeKind::Int, QByteArray("\x05\x00", 2)},
        {"D101", PLC_TypeKind::Int, QByteArray("\x08\x00", 2)},
        {"D102", PLC_TypeKind::Dint, QByteArray("\xa7\x86\x01\x00", 4)},
        {"D12", PLC_TypeKind::Int, QByteArray("\x10\x00", 2)},
        {"M100", PLC_TypeKind::Bool, QByteArray("\x01", 1)},
    };
    std::vector<PLC_VAR_PTR> read;
    std::vector<std::unique_ptr<WatchFrame>> watches;
    for (const auto &v : values) {
        read.push_back(deviceRegister(plc, QLatin1String(v.address), v.kind));
        watches.push_back(std::make_unique<WatchFrame>(plc, read.back()));
        window.open.append(watches.back().get());
    }
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(waitUntil([&] { return read[i]->valueBytes() == values[i].due; }))
            << values[i].address << " = " << read[i]->valueBytes().toHex().constData();
    plc->onPLCCloseConnest(false);
    window.open.clear();
}

// The reference's random programs over user variables the assistant writes without addresses:
// the table gives each a free register, an ST block called from Main computes the program and its
// checks, and on the simulated PLC the checks count in D5000 the values that hold (D5001: the last
// that does not, -1 when all do); the table knows no register an ST block names, so the checks'
// lie far past what it gives. ST_REFERENCE_TABLE_PROGRAMS asks for more than the suite's few.
TEST_F(ProgramBlockFixture, ReferenceProgramsOverUserVariablesWithoutAddresses)
{
    const int programs = qEnvironmentVariableIsSet("ST_REFERENCE_TABLE_PROGRAMS")
                             ? qEnvironmentVariableIntValue("ST_REFERENCE_TABLE_PROGRAMS")
                             : 3;
    for (int seed = 1; seed <= programs; ++seed) {
        SCOPED_TRACE(seed);
        ReferenceProgram program = ReferenceGenerator(quint64(seed)).generate(16);
        // Every user variable keeps its value from scan to scan.
        for (ReferenceVariable &v : program.variables)
            v.section = QStringLiteral("VAR");
        ReferenceState due(program);
        if (IecEvaluation(program).runCalls(&due, 2) != IecEvaluation::Outcome::Done)
            continue;
        project = newProject();
        plc = addPlc(*project, QStringLiteral("PLC0"));
        ASSERT_NE(plc, nullptr);
        ToolPathTarget table;
        ASSERT_EQ(project->resolveToolPath(QStringLiteral("PLC0/User variable/Program"), table), QString());
        QJsonArray rows;
        for (const auto &[name, type] : program.userVariables())
            rows.append(QJsonObject{{"name", name}, {"type", type}});
        const AiFrameWriteResult written = table.frame->aiWriteContent(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"vars", rows}}).toJson(QJsonDocument::Compact)),
            AiFrameContext());
        ASSERT_TRUE(written.ok) << written.message.toStdString();

        QStringList checked;
        const QString checks = program.checks(due, 5000, &checked);
        // The checks follow the program in the block's body, and a RETURN runs them first.
        program.returnChecks = checks;
        // The functions the program calls, written by the assistant as it writes the block.
        for (const ReferenceFunction &f : program.functions()) {
            ASSERT_TRUE(addBlock(plc->getFCs(), f.name, 1));
            const QJsonObject called = write("PLC0/FC/" + f.name, "FUNCTION " + f.name + " : " + iec::name(f.result)
                                                                      + "\n" + f.declarations + "\n" + f.body
                                                                      + "END_FUNCTION");
            ASSERT_TRUE(called["ok"].toBool()) << compact(called).toStdString();
        }
        stBlock("Calc", QString());
        const QJsonObject calc = write("PLC0/FB/Calc", "FUNCTION_BLOCK Calc\nVAR_INPUT\n    a : INT;\nEND_VAR\n"
                                                       + program.body() + checks + "END_FUNCTION_BLOCK");
        ASSERT_TRUE(calc["ok"].toBool()) << compact(calc).toStdString();
        ASSERT_TRUE(callCalcFromMain("Network_1", "calc1(a := 0);"));

        IdeSimulator simulator;
        StandInMainWindow window(project.get());
        const QString refused = startSimulation();
        ASSERT_EQ(refused, QString()) << refused.toStdString();
        const PLC_VAR_PTR held = deviceRegister(plc, QStringLiteral("D5000"), PLC_TypeKind::Dint);
        WatchFrame watch(plc, held);
        window.open = {&watch};
        // D5000 and D5001, read as the two words of one double word.
        const auto word = [&](int at) {
            const QByteArray bytes = held->valueBytes();
            return bytes.size() < at + 2 ? qint16(0) : qint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
        };
        const bool all = waitUntil([&] { return word(0) == checked.size() && word(2) == -1; });
        EXPECT_TRUE(all) << word(0) << " of " << checked.size() << " hold; not " << checked.value(word(2)).toStdString()
                         << "\n" << program.body().toStdString();
        plc->onPLCCloseConnest(false);
        window.open.clear();
    }
}

TEST_F(ProgramBlockFixture, LadderReplacementsAndInterfaceReports)
{
    ASSERT_TRUE(patch("PLC0/Main", {{"network", "Network_1"}, {"new_string", "Y0 := X0;"}})["ok"].toBool());
    const struct
    {
        const char *what;
        QJsonObject args;
        QJsonObject expected;
    } cases[] = {
        {"no network", {{"old_string", "Y0 := X0;"}},
         {{"error", "network_required"},
          {"hint", "If the user did not specify a section key, ask_user once — do not list all network names in speak."}}},
        {"one character differs", {{"network", "Network_1"}, {"old_string", "Y0 := X1;"}, {"new_string", "Y1 := X1;"}},
         {{"error", "ld_logic_st_mismatch"}, {"message", "logic_st on Network_1 does not match old_string"}}},
        // A mistyped key must not add a network: only an empty old_string inserts.
        {"a key that names no network", {{"network", "Netwrk_1"}, {"old_string", "Y0 := X0;"}, {"new_string", "Y1 := X1;"}},
         {{"error", "network_not_found"}}},
        {"an empty old_string replaces", {{"network", " Network_1 "}, {"old_string", ""}, {"new_string", "Y2 := X2;"}},
         {{"ok", true}, {"replacements", 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject actual = patch("PLC0/Main", c.args);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString() << " " << compact(actual).toStdString();
    }
    const QJsonObject main = QJsonDocument::fromJson(read("PLC0/Main", 1, 0)["content"].toString().toUtf8()).object();
    EXPECT_EQ(main["networks"].toArray()[0].toObject()["logic_st"], "Y2 := X2;");
    EXPECT_EQ(main["networks"].toArray().size(), 4) << "no network was added";

    // The block's whole text, as the assistant's search and quick lint see it: every network
    // exported with its logic and its cells.
    const QJsonObject whole =
        QJsonDocument::fromJson(frameAt("PLC0/Main")->aiContentText(AiFrameContext()).toUtf8()).object();
    const QJsonArray wholeNetworks = whole["networks"].toArray();
    ASSERT_EQ(wholeNetworks.size(), 4) << compact(whole).toStdString();
    EXPECT_EQ(wholeNetworks[0].toObject()["logic_st"], "Y2 := X2;");
    EXPECT_FALSE(wholeNetworks[0].toObject()["elements"].toArray().isEmpty()) << compact(whole).toStdString();

    // A ladder build check hands its caller the compiler's own messages, each with its network.
    EXPECT_EQ(lint("PLC0/Main", true)["build_messages"], QJsonArray()) << compact(lint("PLC0/Main", true)).toStdString();
    // The user types an input that does not exist (X counts in octal) into the contact of Network_3.
    ASSERT_TRUE(patch("PLC0/Main", {{"network", "Network_3"}, {"old_string", ""}, {"new_string", "Y1 := X7;"}})["ok"].toBool());
    auto *ladder = dynamic_cast<ldeditsForm *>(frameAt("PLC0/Main")->editor());
    ASSERT_NE(ladder, nullptr);
    bool typed = false;
    for (Element *cell : ladder->networkList().at(2)->ldScene()->elementList)
        if (cell->operands() == QStringList{"X7"})
            typed = cell->setOperands({"X8"});
    ASSERT_TRUE(typed);
    const QJsonObject faulty = lint("PLC0/Main", true);
    EXPECT_FALSE(faulty["ok"].toBool());
    const QJsonArray compilerMessages = faulty["build_messages"].toArray();
    ASSERT_FALSE(compilerMessages.isEmpty()) << compact(faulty).toStdString();
    for (const QJsonValue &message : compilerMessages) {
        EXPECT_EQ(message["network"], "Network_3") << compact(message.toObject()).toStdString();
        EXPECT_EQ(message["severity"], "error");
    }
    EXPECT_EQ(compilerMessages.size(), faulty["data"].toObject()["errors"].toArray().size());
    ASSERT_TRUE(patch("PLC0/Main", {{"network", "Network_3"}, {"old_string", ""}, {"new_string", "Y1 := X7;"}})["ok"].toBool());

    // Writing what is there changes nothing, and says so.
    const QJsonObject same = write("PLC0/Main", read("PLC0/Main", 1, 0)["content"].toString());
    EXPECT_EQ(same["error"], "ladder_write_failed");
    EXPECT_TRUE(same["message"].toString().startsWith("no_logic_st_changes_detected")) << compact(same).toStdString();
    EXPECT_EQ(same["hint"], "Read(path) for current content, then Write the full LD JSON");

    // An FB whose input becomes DINT reports the change and its callers.
    stBlock("Calc", QString());
    ASSERT_TRUE(write("PLC0/FB/Calc", "FUNCTION_BLOCK Calc\nVAR_INPUT\n    a : INT;\nEND_VAR\nEND_FUNCTION_BLOCK")["ok"].toBool());
    const QJsonObject retyped =
        write("PLC0/FB/Calc", "FUNCTION_BLOCK Calc\nVAR_INPUT\n    a : DINT;\nEND_VAR\nEND_FUNCTION_BLOCK")["data"].toObject();
    EXPECT_TRUE(retyped["interface_changed"].toBool()) << compact(retyped).toStdString();
    EXPECT_EQ(retyped["interface_diff"].toObject()["changed_pins"],
              (QJsonArray{QJsonObject{{"name", "a"}, {"type_before", "INT"}, {"type_after", "DINT"}}}));
    EXPECT_FALSE(patch("PLC0/Main", {{"network", "Network_1"}, {"new_string", "Y3 := X3;"}})["data"].toObject().contains(
        "interface_changed"));
}
