/*
 * Runs the hooks that stand between the agent's hardware Write calls and the project. The dialog
 * hook picks proposals out of the tool calls, hands them to a service, and either rewrites the
 * arguments in place into a confirm or blocks the call with the service's reason. A second hook
 * closes a plan step after a successful hardware write, and a third ends an acceptance once its
 * call is over. State passes through HookContext and through the acceptance held by
 * HardwareConfigOps. That acceptance covers one call, so the order is accept, call, expire.
 */
#include <agent/AgentV2Util.h>
#include <agent/hooks/HardwareProposalHooks.h>

#include "HookRecordsFixture.h"

#include <agent/tools/tests/ProjectToolsFixture.h>
#include <hardware/ops/HardwareAiWrite.h>
#include <hardware/ops/HardwareConfigOps.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <QJsonDocument>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// The service's answer written by hand; the request it got is kept.
class ScriptedProposals : public IHardwareProposalService
{
public:
    // Applies the real content rule instead of a scripted answer, so the pass-through cases also
    // test which contents count as a proposal.
    bool classifyRequest(const QJsonObject &args) const override { return AgentV2Util::isHardwareProposalContent(args); }
    // Returns whatever the test put into outcome, and keeps the count and the last request so that
    // a test can see whether, and with what, the hook asked.
    HardwareProposalOutcome runProposal(const HardwareProposalRequest &request) override
    {
        ++calls;
        last = request;
        return outcome;
    }

    HardwareProposalOutcome outcome;
    HardwareProposalRequest last;
    int calls = 0;
};

// The plan holds both requirements and modules. After an acceptance neither key may remain, since
// the confirm carries slots and io_requirements in their place.
const QJsonObject kPropose{{"mode", "propose"},
                           {"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"points", 4}}}},
                           {"modules", QJsonArray{QJsonObject{{"slot", 1}, {"module", "QV-16DI"}}}}};

// Content may be an object or a JSON string, and the hook has to give back the form it received.
// The capital in Note matters: the rewritten arguments must carry the key as note with its value
// intact.
QString writeArgs(const QJsonValue &content, const QString &path = "PLC_0/Hardwareconfig")
{
    return json({{"path", path}, {"content", content}, {"Note", "kept"}});
}

// Reads the arguments back after the hook ran. Text that does not parse gives an empty object, so
// the checks on its keys then fail instead of crashing.
QJsonObject argsOf(const HookContext &context)
{
    return QJsonDocument::fromJson(context.arguments.toUtf8()).object();
}

// An acceptance with one new module and one mapped variable. The status in the slot change is
// there to be dropped when the confirm is built.
HardwareProposalOutcome acceptedInTheDialog()
{
    HardwareProposalOutcome outcome;
    outcome.ok = true;
    outcome.proposal = kPropose;
    outcome.slotChanges = QJsonArray{QJsonObject{{"slot", 1}, {"module", "QV-16DI"}, {"status", "new"}}};
    outcome.requirementMappings = QJsonArray{QJsonObject{{"var_name", "DI_1"}, {"io_kind", "di"}, {"at", "X10"}}};
    return outcome;
}

// A refused Write as it stands among the turn's records. The error code in its result is what sets
// it apart from an engine audit failure.
QJsonObject semanticFailure()
{
    return record("Write", writeArgs(kPropose), false, json({{"ok", false}, {"error", "semantic_audit_failed"}}));
}

} // namespace

class ProposalDialogHook : public ::testing::Test
{
protected:
    // The three user texts differ, so that a mix-up between turn text, original message and
    // clarifications shows in the request the service receives.
    HookContext writeOf(const QJsonValue &content, const QString &tool = "Write")
    {
        HookContext context;
        context.toolName = tool;
        context.arguments = writeArgs(content);
        context.userText = "turn text";
        context.userMessageText = "I need four inputs";
        context.askClarifications = "Q: module? A: any";
        return context;
    }

    ScriptedProposals service;
    // The hook is given a pointer to service, so service is declared above it and is destroyed
    // after it.
    HardwareProposalDialogHook hook{&service};
};

TEST_F(ProposalDialogHook, OnlyProposalsReachTheService)
{
    struct PassCase
    {
        const char *title;
        QString tool;
        QString arguments;
    };
    // Each row misses one condition: the mode, something to plan, the path, the tool, or content
    // that parses to an object. In the row without a mode, requirements and modules are empty, and
    // the filled slots alone do not make a proposal.
    const QVector<PassCase> cases{
        {"a confirm", "Write", writeArgs(QJsonObject{{"mode", "confirm"}, {"slots", QJsonArray()}})},
        {"channel parameters", "Write", writeArgs(QJsonObject{{"mode", "set_channel_params"}, {"groups", QJsonObject()}})},
        {"no mode and nothing to plan", "Write",
         writeArgs(QJsonObject{{"requirements", QJsonArray()}, {"modules", QJsonArray()},
                               {"slots", QJsonArray{QJsonObject{{"slot", 1}, {"module", "QV-16DI"}}}}})},
        {"another path", "Write", writeArgs(kPropose, "PLC_0/Main")},
        {"another tool", "Upsert", writeArgs(kPropose)},
        {"unparsable arguments", "Write", "{\"path\":\"PLC_0/Hardwareconfig\","},
        {"content that is no object", "Write", writeArgs("[1,2]")},
    };
    for (const PassCase &c : cases) {
        HookContext context;
        context.toolName = c.tool;
        context.arguments = c.arguments;
        const HookDecision decision = hook.run(context);
        EXPECT_TRUE(decision.allow) << c.title;
        EXPECT_TRUE(decision.resultText.isEmpty()) << c.title;
        // Compared as raw text, so writing the same JSON anew in another layout would fail too;
        // the truncated arguments must also come through as they are.
        EXPECT_EQ(context.arguments, c.arguments) << c.title;
    }
    EXPECT_EQ(service.calls, 0);

    // Without a service there is no review to run, and the proposal goes on just as it was
    // written.
    HardwareProposalDialogHook detached(nullptr);
    HookContext context = writeOf(kPropose);
    EXPECT_TRUE(detached.run(context).allow);
    EXPECT_EQ(context.arguments, writeArgs(kPropose));
}

TEST_F(ProposalDialogHook, AnAcceptedReviewRunsAsTheConfirmOfWhatWasAccepted)
{
    service.outcome = acceptedInTheDialog();
    // Variables reach the confirm from two sources: DI_1 from the requirement mapping and Speed
    // from the user's own rows.
    service.outcome.userVariableRows = QJsonArray{QJsonObject{{"name", "Speed"}, {"type", "REAL"}}};
    // The tool name is matched without regard to case. Each round needs a fresh context, because
    // run rewrites the arguments of the one it is given.
    for (const QString &tool : {QStringLiteral("write"), QStringLiteral("WRITE")}) {
        // Content given as a JSON string comes back as a string.
        HookContext context = writeOf(QString::fromUtf8(QJsonDocument(kPropose).toJson()), tool);
        const HookDecision decision = hook.run(context);
        EXPECT_TRUE(decision.allow);
        EXPECT_TRUE(decision.resultText.isEmpty());
        EXPECT_FALSE(decision.closeStep);
        const QJsonObject args = argsOf(context);
        EXPECT_EQ(args["path"], "PLC_0/Hardwareconfig");
        EXPECT_EQ(args["note"], "kept") << "every other argument stays, its key in lower case";
        ASSERT_TRUE(args["content"].isString()) << qPrintable(context.arguments);
        const QJsonObject content = QJsonDocument::fromJson(args["content"].toString().toUtf8()).object();
        EXPECT_EQ(content["mode"], "confirm");
        // The slot change with slot 1, QV-16DI and status new becomes a plain slot: the status is
        // dropped, and slot and module are kept.
        EXPECT_EQ(content["slots"], QJsonArray{QJsonObject({{"slot", 1}, {"module", "QV-16DI"}})});
        EXPECT_FALSE(content.contains("requirements") || content.contains("modules"));
        // The requirement for 4 di points moves under a require key, so the confirm still records
        // what was asked for without looking like a new proposal.
        EXPECT_EQ(content["io_requirements"],
                  QJsonArray{QJsonObject({{"require", QJsonObject{{"io_kind", "di"}, {"points", 4}}}})});
        EXPECT_EQ(content["requirement_mappings"], service.outcome.requirementMappings);
        QStringList names;
        for (const QJsonValue &variable : content["user-variables"].toArray())
            names << variable.toObject()["name"].toString();
        EXPECT_TRUE(names.contains("DI_1") && names.contains("Speed")) << names.join(",").toStdString();
        // An audit stamp depends on the outcome reporting that audit as passed or skipped, and
        // this outcome reports neither.
        EXPECT_FALSE(content.contains("semantic_audit") || content.contains("engine_audit"));
    }
    EXPECT_EQ(service.last.path, "PLC_0/Hardwareconfig");
    // The service gets the parsed object although the content arrived as a string.
    EXPECT_EQ(service.last.proposal, kPropose);
    EXPECT_EQ(service.last.turnText, "turn text");
    EXPECT_EQ(service.last.userOriginal, "I need four inputs");
    EXPECT_EQ(service.last.askClarifications, "Q: module? A: any");
    EXPECT_FALSE(service.last.skipSemanticAudit || service.last.skipEngineAudit);

    // An object stays an object; a partial allocation the user took is stamped.
    service.outcome.partialAllocationAcknowledged = true;
    service.outcome.partialAllocationReport = "2 inputs left without a channel";
    service.outcome.semanticAuditPassed = true;
    service.outcome.engineAuditPassed = true;
    HookContext context = writeOf(kPropose);
    hook.run(context);
    const QJsonObject content = argsOf(context)["content"].toObject();
    EXPECT_TRUE(content["user_ack_partial_allocation"].toBool());
    EXPECT_EQ(content["partial_allocation_report"], "2 inputs left without a channel");
    EXPECT_EQ(content["semantic_audit"], QJsonObject({{"status", "passed"}, {"scope", "hardware_requirements"}}));
    EXPECT_EQ(content["engine_audit"], QJsonObject({{"status", "passed"}}));
}

// Two semantic failures in the turn are needed before that audit is skipped, but a single engine
// failure is enough for the other. The request's skip flags come from the records, whereas the
// stamps follow the outcome: in the first run the engine stamp says skipped although the request
// did not ask for it.
TEST_F(ProposalDialogHook, RepeatedAuditFailuresSkipTheAuditsAndStampTheConfirm)
{
    service.outcome = acceptedInTheDialog();
    service.outcome.semanticAuditSkipped = true;
    service.outcome.engineAuditSkipped = true;
    service.outcome.notes = "Engine audit was skipped";
    HookContext context = writeOf(kPropose);
    context.turnToolCalls = QJsonArray{semanticFailure(), semanticFailure()};
    hook.run(context);
    EXPECT_TRUE(service.last.skipSemanticAudit);
    EXPECT_FALSE(service.last.skipEngineAudit);
    const QJsonObject content = argsOf(context)["content"].toObject();
    EXPECT_EQ(content["semantic_audit"].toObject()["status"], "skipped_after_failures");
    EXPECT_EQ(content["semantic_audit"].toObject()["scope"], "hardware_requirements");
    // The warning is the outcome's notes text. The semantic stamp has a scope, and the engine
    // stamp has none.
    EXPECT_EQ(content["engine_audit"], QJsonObject({{"status", "skipped_after_failures"}, {"warning", "Engine audit was skipped"}}));

    // One failure is not enough for the semantic audit; one engine failure is.
    context = writeOf(kPropose);
    context.turnToolCalls = QJsonArray{
        semanticFailure(), record("Write", writeArgs(kPropose), false, json({{"ok", false}, {"error", "engine_audit_failed"}}))};
    hook.run(context);
    EXPECT_FALSE(service.last.skipSemanticAudit);
    EXPECT_TRUE(service.last.skipEngineAudit);
    // The note travels to the service with the request, so the review can warn the user that the
    // ports were not checked.
    EXPECT_EQ(service.last.skipNote, "Engine audit was skipped after repeated failures. Review pulse companion ports and "
                                     "variable bindings manually before confirming.");

    // In a plan only the step's records count.
    context = writeOf(kPropose);
    // The failures sit in turnToolCalls, which does not count while a plan is active, so the same
    // two records that caused a skip above cause none here. Otherwise failures of an earlier step
    // would switch off the audit of this one.
    context.planActive = true;
    context.turnToolCalls = QJsonArray{semanticFailure(), semanticFailure()};
    hook.run(context);
    EXPECT_FALSE(service.last.skipSemanticAudit);
}

// Each outcome is turned into a JSON error the model can read. The table fixes the defaults for
// what the service leaves out, and which refusal ends the step.
TEST_F(ProposalDialogHook, RefusalsBlockWithTheServicesReason)
{
    struct RefusalCase
    {
        const char *title;
        HardwareProposalOutcome outcome;
        QString code;
        QJsonObject result;
        bool closeStep;
    };
    const QJsonArray manifest{QJsonObject{{"name", "DI_1"}, {"at", "X10"}}};
    // An explicit user_denied is a real cancel: it closes the step and hands on the variable
    // manifest, both in the result and as a step artifact.
    HardwareProposalOutcome cancelled;
    cancelled.errorCode = "user_denied";
    cancelled.userVarManifest = manifest;
    HardwareProposalOutcome refined;
    refined.refineRequested = true;
    refined.errorCode = "refine_requested";
    refined.feedback = "Use two QV-8DI8DO";
    // No error code is set here; refineRequested alone must lead to refine_requested. With no
    // feedback, the result has no hint key at all.
    HardwareProposalOutcome refinedSilently;
    refinedSilently.refineRequested = true;
    // A default outcome is a refusal as well. It falls back to user_denied for both code and
    // message, but leaves the step open, unlike the explicit cancel.
    HardwareProposalOutcome unexplained;
    HardwareProposalOutcome ports;
    ports.errorCode = "engine_audit_failed";
    ports.errorMessage = "Port Y9 does not exist";
    ports.reason = "port_not_in_catalog";
    ports.available = QStringList{"Y0", "Y1"};
    ports.hint = "Use only Available ports";
    const QVector<RefusalCase> cases{
        {"cancelled", cancelled, "user_denied",
         {{"ok", false}, {"error", "user_denied"}, {"message", "User cancelled hardware configuration proposal"},
          {"user_var_manifest", manifest}},
         true},
        {"refined", refined, "refine_requested",
         {{"ok", false}, {"error", "refine_requested"}, {"message", "User requested to refine the hardware proposal"},
          {"hint", "Use two QV-8DI8DO"}},
         false},
        {"refined without feedback", refinedSilently, "refine_requested",
         {{"ok", false}, {"error", "refine_requested"}, {"message", "User requested to refine the hardware proposal"}},
         false},
        {"no code at all", unexplained, "user_denied", {{"ok", false}, {"error", "user_denied"}, {"message", "user_denied"}},
         false},
        {"an engine audit failure", ports, "engine_audit_failed",
         {{"ok", false}, {"error", "engine_audit_failed"}, {"message", "Port Y9 does not exist"},
          {"reason", "port_not_in_catalog"}, {"available", QJsonArray{"Y0", "Y1"}}, {"hint", "Use only Available ports"}},
         false},
    };
    for (const RefusalCase &c : cases) {
        service.outcome = c.outcome;
        HookContext context = writeOf(kPropose);
        const HookDecision decision = hook.run(context);
        EXPECT_FALSE(decision.allow) << c.title;
        EXPECT_EQ(decision.code, c.code) << c.title;
        // The explanation goes out as JSON in resultText, so the plain message stays empty.
        EXPECT_TRUE(decision.message.isEmpty()) << c.title;
        EXPECT_EQ(errorOf(decision.resultText), c.result) << c.title << " " << qPrintable(decision.resultText);
        EXPECT_EQ(decision.closeStep, c.closeStep) << c.title;
        EXPECT_TRUE(decision.closingNote.isEmpty()) << c.title;
        EXPECT_EQ(decision.stepArtifacts.value("user_var_manifest").toArray(), c.closeStep ? manifest : QJsonArray())
            << c.title;
        // A blocked call keeps its original arguments; the rewrite into a confirm belongs to an
        // acceptance alone.
        EXPECT_EQ(context.arguments, writeArgs(kPropose)) << c.title;
    }
}

TEST(HardwareStepComplete, ClosesTheStepAfterEachHardwareWriteButTheConfirm)
{
    struct StepCase
    {
        const char *title;
        bool planActive;
        QString skill;
        QString tool;
        QString arguments;
        QString result;
        bool closes;
    };
    const QString ok = json({{"ok", true}});
    const QString confirm = writeArgs(QJsonObject{{"mode", "confirm"}});
    const QString parameters = writeArgs(QJsonObject{{"mode", "set_channel_params"}, {"skip_channel_params", true}});
    // Closing takes an active plan, the hardware-config skill in either case, a Write to the
    // hardware path and a result that reads ok. The mode then matters in one way: a confirm leaves
    // the step open, because the channel parameters still follow it. Contents with no mode or an
    // unreadable one close the step, while the result "done" is not JSON and does not count as a
    // success.
    const QVector<StepCase> cases{
        {"the confirm", true, "hardware-config", "Write", confirm, ok, false},
        {"the channel parameters after it", true, "Hardware-Config", "Write", parameters, ok, true},
        {"a propose", true, "hardware-config", "write", writeArgs(kPropose), ok, true},
        {"a Write without a mode", true, "hardware-config", "Write", writeArgs(QJsonObject{{"slots", QJsonArray()}}), ok, true},
        {"unreadable content", true, "hardware-config", "Write", writeArgs("not json"), ok, true},
        {"a failed Write", true, "hardware-config", "Write", parameters, json({{"ok", false}}), false},
        {"an unreadable result", true, "hardware-config", "Write", parameters, "done", false},
        {"a Modbus table", true, "hardware-config", "Write",
         json({{"path", "PLC_0/Modbus/MB TCP Master"}, {"content", QJsonObject{{"commands", QJsonArray()}}}}), ok, false},
        {"a program block", true, "hardware-config", "Write", json({{"path", "PLC_0/Main"}, {"content", "x"}}), ok, false},
        {"another step", true, "st-edit", "Write", parameters, ok, false},
        {"outside a plan", false, "hardware-config", "Write", parameters, ok, false},
    };
    HardwareStepCompleteHook hook;
    EXPECT_EQ(hook.phase(), PostToolUse);
    for (const StepCase &c : cases) {
        HookContext context;
        context.planActive = c.planActive;
        context.stepSkillId = c.skill;
        context.toolName = c.tool;
        context.arguments = c.arguments;
        context.result = c.result;
        const HookDecision decision = hook.run(context);
        EXPECT_TRUE(decision.allow) << c.title;
        EXPECT_EQ(decision.closeStep, c.closes) << c.title;
        EXPECT_TRUE(decision.closingNote.isEmpty() && decision.resultText.isEmpty()) << c.title;
    }
}

// The user's acceptance of a confirm lasts for its one call: when the executor refuses that call, the same
// document written later without a review is answered as a proposal again.
class AcceptanceExpiry : public ProjectToolsFixture
{
protected:
    // Registers the hardware writer ahead of the base set-up, so that hardware writes have their
    // handler from the start.
    void SetUp() override
    {
        registerHardwareAiWriter();
        ProjectToolsFixture::SetUp();
    }
};

TEST_F(AcceptanceExpiry, AnAcceptanceEndsWithTheCallTheExecutorRefused)
{
    const QJsonObject confirm{{"mode", "confirm"}, {"slots", QJsonArray{QJsonObject{{"slot", 1}, {"module", "QV-16DI"}}}}};
    const QString arguments = json({{"path", "PLC_0/Hardwareconfig"}, {"content", confirm}});
    HardwareConfigOps::acceptReviewedConfirm(confirm);
    // The call is refused as read-only, so nothing is installed and the acceptance given above is
    // left unused.
    const QString refused = executor.executeTool("Write", arguments, true);
    ASSERT_TRUE(refused.contains("read_only_mode")) << refused.toStdString();
    HookContext context;
    context.toolName = "Write";
    context.arguments = arguments;
    context.result = refused;
    // The expiry hook gets the refused call together with its result and ends the acceptance.
    // Without it, the identical document below would go in with no review.
    HardwareAcceptanceExpiryHook expiry;
    EXPECT_TRUE(expiry.run(context).allow);
    const QJsonObject later = call("Write", {{"path", "PLC_0/Hardwareconfig"}, {"content", confirm}});
    EXPECT_TRUE(later.value("review_required").toBool()) << compactJson(later).toStdString();

    // An acceptance the call used installs the module, once.
    HardwareConfigOps::acceptReviewedConfirm(confirm);
    // Document and path equal those of the write that came back as review_required; the acceptance
    // given just before makes the difference.
    const QJsonObject installed = call("Write", {{"path", "PLC_0/Hardwareconfig"}, {"content", confirm}});
    EXPECT_TRUE(installed.value("ok").toBool()) << compactJson(installed).toStdString();
    EXPECT_FALSE(installed.value("review_required").toBool());
}

// An acceptance whose call a later hook blocked ends when the dialog hook screens the next call.
TEST_F(AcceptanceExpiry, AnAcceptanceEndsWhenTheNextCallIsScreened)
{
    ScriptedProposals service;
    service.outcome = acceptedInTheDialog();
    HardwareProposalDialogHook dialog(&service);
    HookContext proposal;
    proposal.toolName = "Write";
    proposal.arguments = writeArgs(kPropose);
    ASSERT_TRUE(dialog.run(proposal).allow);
    // The confirm is taken from the rewritten arguments, so the later write presents exactly the
    // document that was accepted and cannot fail for a mere mismatch.
    const QJsonObject confirm = argsOf(proposal)["content"].toObject();
    ASSERT_EQ(confirm["mode"], "confirm");
    HookContext next;
    // The rewritten Write is not run, which stands for a call that another hook blocked. The Read
    // is no proposal and passes, yet screening it must still end the open acceptance.
    next.toolName = "Read";
    next.arguments = json({{"path", "PLC_0/Main"}});
    EXPECT_TRUE(dialog.run(next).allow);
    const QJsonObject later = call("Write", {{"path", "PLC_0/Hardwareconfig"}, {"content", confirm}});
    EXPECT_TRUE(later.value("review_required").toBool()) << compactJson(later).toStdString();
}
