/*
 * Checks the two audits a hardware proposal goes through. The semantic audit sends a reduced copy
 * of the proposal to a scripted model and turns the verdict into pass or block; a warning, a
 * server error or a missing client, model or user text counts as a pass here. The engine audit
 * needs no model: it compares variable addresses with the ports held by hsp/hsc companions, both
 * those in the proposal and those of axes already in the frame. A narrower mapping check looks at
 * the proposal's own ports. Model answers are queued on the server before the audit that consumes
 * them.
 */
#include <agent/hooks/HardwareEngineAudit.h>
#include <agent/hooks/HardwareProposeAudit.h>
#include <agent/base/IoKindCatalog.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/frame/tests/SpecialFunctionsFixture.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>

#include "HookRecordsFixture.h"
#include "ScriptedAuditModel.h"

#include <PrintQt.h>

#include <QComboBox>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// The slots list holds four shapes the payload builder must tell apart: slot 1 has no demand, slot
// 2 names a module_ref, slot 3 has a require, and 7 is no object at all. Only the second and third
// entries may reach the payload.
const QJsonObject kProposal{
    {"mode", "propose"},
    {"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"points", 1}}}},
    {"user-variables", QJsonValue::Null},
    {"slots", QJsonArray{QJsonObject{{"slot", 1}}, QJsonObject{{"slot", 2}, {"module_ref", "QV-16DI"}},
                         QJsonObject{{"slot", 3}, {"require", QJsonObject{{"io_kind", "di"}}}}, 7}}};

} // namespace

// Adds nothing to its base. It gives these tests a suite name of their own, while server, adapter
// and the last-request helpers are inherited.
class HardwareProposeAuditModel : public ScriptedAuditModel
{
};

TEST_F(HardwareProposeAuditModel, PayloadHoldsTheDemandAndTheKindVocabulary)
{
    // The answer has to be queued first, because the audit asks the model and evaluates the reply
    // within the one call.
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true,"severity":"ok"})")));
    // Only ask_user answers: the audit runs with an empty user_original.
    EXPECT_TRUE(auditHardwarePropose(&adapter, "kestrel-audit", "  ", " Q: axes? A: one ", kProposal));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject payload = lastPayload();
    // Blank user text is trimmed to an empty string but its key stays, while the clarifications
    // merely lose their outer spaces.
    EXPECT_EQ(payload["user_original"], "");
    EXPECT_EQ(payload["ask_clarifications"], "Q: axes? A: one");
    const QJsonObject propose = payload["hardware_propose"].toObject();
    // QJsonObject returns its keys sorted, so this list is exact: mode was in the proposal and is
    // left out of the payload.
    EXPECT_EQ(propose.keys(), QStringList({"requirements", "slots", "user-variables"}));
    EXPECT_TRUE(propose["user-variables"].isNull()) << "a present null is copied";
    EXPECT_EQ(propose["slots"], QJsonArray({kProposal["slots"].toArray()[1], kProposal["slots"].toArray()[2]}));
    EXPECT_EQ(payload["allowed_io_kinds"], allowedIoKindsDigest());
    EXPECT_EQ(lastBody()["model"], "kestrel-audit");
    EXPECT_TRUE(lastSystemPrompt().startsWith("You are a PLC hardware-requirements auditor."));
    EXPECT_TRUE(lastSystemPrompt().endsWith(
        R"(Reply JSON only: {"aligned":bool,"severity":"ok|warn|block","issues":["..."],"failed_checks":["..."]}.)"));
    EXPECT_TRUE(everyLogText().contains("purpose=hardware_propose_audit"));

    // Without slot demands there is no "slots" key.
    EXPECT_FALSE(buildHardwareProposeAuditPayload("u", "", QJsonObject{{"slots", QJsonArray{QJsonObject{{"slot", 1}}}}})
                     ["hardware_propose"].toObject().contains("slots"));
    EXPECT_FALSE(buildHardwareProposeAuditPayload("u", "", {}).contains("ask_clarifications"));

    // Nothing is sent without a client, a model or any user text.
    EXPECT_TRUE(auditHardwarePropose(nullptr, "kestrel-audit", "u", "", kProposal));
    // A true result alone cannot tell a skipped audit from a passed one, so the request count must
    // still be 1 after these calls.
    EXPECT_TRUE(auditHardwarePropose(&adapter, " ", "u", "", kProposal));
    EXPECT_TRUE(auditHardwarePropose(&adapter, "kestrel-audit", " ", "\n", kProposal));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HardwareProposeAuditModel, ABlockingVerdictListsItsIssues)
{
    // The heading ends with a line break and a dash, so the first issue follows it directly and
    // later ones bring their own separator.
    const QString prefix = "[Audit] Hardware propose failed semantic audit (coverage / kind / pulse companion). Fix "
                           "mode=propose (requirements/modules/hsp|hsc/user-variables) and retry:\n- ";
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":false,"severity":"block","issues":["no home_switch"]})")));
    QStringList issues;
    QString message;
    EXPECT_FALSE(auditHardwarePropose(&adapter, "kestrel-audit", "axis with home", "", kProposal, &issues, &message));
    EXPECT_EQ(issues, QStringList{"no home_switch"});
    EXPECT_EQ(message, prefix + "no home_switch");
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":false,"severity":"block","issues":["a","b"]})")));
    // The issue list is optional. The message still holds the text of the previous call, and the
    // exact comparison shows that it is replaced, not appended to.
    EXPECT_FALSE(auditHardwarePropose(&adapter, "kestrel-audit", "axis", "", kProposal, nullptr, &message));
    EXPECT_EQ(message, prefix + "a\n- b");
    // A warning or a failed exchange passes.
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true,"severity":"warn","issues":["vague"]})")));
    EXPECT_TRUE(auditHardwarePropose(&adapter, "kestrel-audit", "axis", "", kProposal));
    // A server error yields no verdict, and the audit then lets the proposal through, so an
    // unreachable model cannot stop the user's work.
    ASSERT_TRUE(server.push({{"status", 500}, {"body", "x"}}));
    EXPECT_TRUE(auditHardwarePropose(&adapter, "kestrel-audit", "axis", "", kProposal));
}

// The digest must have as many entries as the catalogue has ids, so leaving out blank texts may
// not drop a kind. A label or description without text has to be absent, not present as an empty
// string.
TEST(HardwareProposeAudit, KindDigestLeavesOutBlankIdsAndLabels)
{
    const QJsonArray digest = allowedIoKindsDigest();
    ASSERT_FALSE(digest.isEmpty());
    EXPECT_EQ(digest.size(), IoKindCatalog::instance().ids().size());
    for (const QJsonValue &value : digest) {
        const QJsonObject kind = value.toObject();
        EXPECT_FALSE(kind["id"].toString().trimmed().isEmpty());
        for (const char *key : {"label", "description"})
            EXPECT_TRUE(!kind.contains(key) || !kind[key].toString().isEmpty()) << key;
    }
}

// The engine audit on a QV110 PLC of the installed catalogue, with its frame in a project tree.
class HardwareEngineAudit : public SpecialFunctionsFixture
{
};

TEST_F(HardwareEngineAudit, CompanionPortsAndVariablesNeverShareAPort)
{
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // in an address such as %y000 is not taken for another place marker.
    const QString conflict = "Variable %1 uses at=%2 which is already assigned to a pulse axis companion port (hsp/hsc). "
                             "Remove the duplicate variable or change the pulse port assignment.";
    const QJsonObject axisOnY0{{"io_kind", "do_pulse"}, {"points", 1}, {"hsp", QJsonObject{{"pulse_out", "Y0"}}}};
    struct EngineCase
    {
        const char *title;
        QJsonObject content;
        QStringList issues;  // empty: passed
    };
    // Addresses are matched in a normal form but reported as written: %y000 hits the axis on Y0,
    // yet the issue says at=%y000. A varName list in a slot or requirement without require yields
    // the same issue twice, while an entry in user-variables yields it once. The expected lists
    // are compared whole, so a change in how variables are collected shows up as a different
    // count.
    const QVector<EngineCase> cases{
        {"companions auto or disabled give no port to conflict with",
         {{"requirements",
           QJsonArray{QJsonObject{{"io_kind", "do_pulse"},
                                  {"points", 1},
                                  {"hsp", QJsonObject{{"pulse_out", "auto"},
                                                      {"dir_out", QJsonObject{{"enabled", false}, {"port_label", "Y1"}}}}}}}},
          {"user-variables", QJsonArray{QJsonObject{{"name", "Lamp"}, {"at", "Y1"}}}}},
         {}},
        {"a variable on the proposal's own pulse port, written in another form",
         {{"requirements", QJsonArray{axisOnY0}}, {"user-variables", QJsonArray{QJsonObject{{"name", "Lamp"}, {"at", "%y000"}}}}},
         {conflict.arg("Lamp", "%y000")}},
        {"an entry without require lists its variable twice",
         {{"requirements", QJsonArray{axisOnY0}},
          {"slots", QJsonArray{QJsonObject{{"varName", QJsonArray{QJsonObject{{"var_name", "Out0"}, {"at", "Y0"}}}}}}}},
         {conflict.arg("Out0", "Y0"), conflict.arg("Out0", "Y0")}},
        {"a variable given as a plain string has no address",
         {{"requirements", QJsonArray{axisOnY0}}, {"user-variables", QJsonArray{"Y0"}}}, {}},
        {"the wizard's ports count too",
         {{"pulse_wizard", QJsonObject{{"hsc_inputs", QJsonArray{QJsonObject{{"clock_a", QJsonObject{{"port", "X3"}}}}}}}},
          {"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"varName", QJsonArray{QJsonObject{{"name", "In3"}, {"at", "X3"}}}}}}}},
         {conflict.arg("In3", "X3"), conflict.arg("In3", "X3")}},
        {"more axes than the PLC has are left to the wizard (capacity_exceeded)",
         {{"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"points", 40}}}}}, {}},
    };
    for (const EngineCase &c : cases) {
        const HardwareProposeEngineAuditResult result = runHardwareProposeEngineAudit(c.content, frame);
        EXPECT_EQ(result.passed, c.issues.isEmpty()) << c.title << " " << qPrintable(result.message);
        EXPECT_EQ(result.issues, c.issues) << c.title;
        if (!c.issues.isEmpty()) {
            EXPECT_EQ(result.message, "[Engine audit] Pulse companion port conflict (same physical port bound twice). Fix "
                                      "mode=propose and retry:\n- " + c.issues.join("\n- ")) << c.title;
            EXPECT_TRUE(result.reason.isEmpty()) << "the variable stage wins over the port check";
        }
    }
}

TEST_F(HardwareEngineAudit, PortsOfExistingAxesConflictButNotInTheMappingCheck)
{
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    QComboBox *pulseOut = axis->hardwarePage()->pulse_out;
    // Takes the last entry of the port list, so the test does not depend on a fixed port name. The
    // text is read after the selection and serves as the variable's address below.
    pulseOut->setCurrentIndex(pulseOut->count() - 1);
    const QString port = pulseOut->currentText();
    ASSERT_TRUE(pulsePortsInUse(frame).contains(port.toUpper())) << port.toStdString();
    // The requirement is a plain do without a pulse axis, so a conflict can only stem from the
    // axis already in the frame.
    const QJsonObject content{{"requirements", QJsonArray{QJsonObject{{"io_kind", "do"}, {"points", 1}}}},
                              {"user-variables", QJsonArray{QJsonObject{{"name", "Lamp"}, {"at", port}}}}};
    const HardwareProposeEngineAuditResult result = runHardwareProposeEngineAudit(content, frame);
    EXPECT_FALSE(result.passed);
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_TRUE(result.issues.first().startsWith("Variable Lamp uses at=" + port));

    // The mapping check counts only the proposal's own companions.
    const QJsonArray onExisting{QJsonObject{{"name", "Lamp"}, {"at", port}}};
    // The same address passes here, because this check receives no frame and the content has no
    // companion of its own.
    EXPECT_TRUE(auditRequirementMappingPorts(onExisting, content));
    const QJsonObject withAxis{{"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"hsp", QJsonObject{{"pulse_out", "Y3"}}}}}}};
    // The list starts with an old entry to show that the check overwrites it. Of the two mappings,
    // Y3 hits the axis's pulse_out and Y4 does not, which leaves one issue.
    QStringList issues{"old"};
    EXPECT_FALSE(auditRequirementMappingPorts(QJsonArray{QJsonObject{{"at", "Y3"}}, QJsonObject{{"name", "Ok"}, {"at", "Y4"}}},
                                              withAxis, &issues));
    EXPECT_EQ(issues, QStringList{"Requirement mapping Y3 uses at=Y3 which conflicts with a pulse companion port."})
        << "a mapping without a name is shown by its address twice";
}

// The proposal has no variables, so the variable stage finds nothing and the check of the ports
// themselves decides. That check also fills reason and availablePorts, which lets the caller
// choose another port.
TEST_F(HardwareEngineAudit, AnUnknownPortFailsWithReasonAndAvailablePorts)
{
    const QJsonObject content{
        {"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"points", 1}, {"hsp", QJsonObject{{"pulse_out", "Y77"}}}}}}};
    const HardwareProposeEngineAuditResult result = runHardwareProposeEngineAudit(content, frame);
    EXPECT_FALSE(result.passed);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_FALSE(result.availablePorts.isEmpty());
    ASSERT_EQ(result.issues.size(), 1);
    // A port failure carries no heading and no dash: its message is the single issue itself,
    // unlike the message of a variable conflict.
    EXPECT_EQ(result.message, result.issues.first());
}
