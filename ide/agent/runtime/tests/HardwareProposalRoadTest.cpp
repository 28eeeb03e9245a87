/*
 * Plays hardware changes proposed by a scripted model through the agent and checks what reaches
 * the rack. In the turn tests a Write passes the hook chain and opens the real review dialog,
 * which a modal answerer closes by pressing one of its buttons; the tool's answer is then read
 * from the next model request. The audit test calls the proposal service directly and expects
 * failures before any dialog opens. The rack layout saved at set-up is the reference for every
 * check that nothing was installed.
 */
#include "RuntimeFixture.h"

#include <agent/hooks/HardwareProposalHooks.h>
#include <agent/hooks/WriteAuditHooks.h>
#include <agent/loop/AgentLoop.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareAiWrite.h>
#include <hardware/proposal/dialog/HardwareConfigProposalDialog.h>
#include <project/PLC_Project.h>

#include <PrintQt.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace AgentV2;

namespace {

const QString kPath = "PLC_0/Hardwareconfig";
// Names what is needed, 28 digital input points, and no slots or modules. A confirm, by contrast,
// lists the modules slot by slot.
const QJsonObject kPropose{{"mode", "propose"}, {"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"points", 28}}}}};

// Text that is not a JSON object gives an empty object, so a check on its fields fails normally
// instead of crashing.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The tool messages of a model request, oldest first.
QList<QJsonObject> toolMessages(const QJsonObject &request)
{
    QList<QJsonObject> out;
    for (const QJsonValue &message : request.value("messages").toArray())
        if (message.toObject().value("role") == "tool")
            out.append(message.toObject());
    return out;
}

} // namespace

// Real turns of the agent on the tool fixture's project: the model's hardware Writes go
// through the hook chain to the real review dialog, answered through its buttons.
class HardwareProposalRoad : public RuntimeFixture
{
protected:
    // The writer is registered before the fixture starts and removed after the fixture is down, so
    // it is there for as long as the runtime can run a Write.
    void SetUp() override
    {
        registerHardwareAiWriter();
        RuntimeFixture::SetUp();
        // The cast also gives null for a frame of another type; the assertion then stops the
        // set-up before the pointer is used.
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
        ASSERT_NE(frame, nullptr);
        // Taken before any turn, so it can be compared after a cancel, a refinement or while a
        // review is open.
        rackBefore = frame->slotLayoutJson();
        routeTo("project-explore");
    }
    void TearDown() override
    {
        RuntimeFixture::TearDown();
        unregisterHardwareAiWriter();
    }

    // Presses the named button of the review dialog, after the check, when the dialog shows.
    std::function<void(QWidget *)> press(const char *button, const QString &feedback = QString(),
                                         std::function<void()> whileOpen = {})
    {
        // The button name is captured as a bare pointer, so it has to outlive the answerer; the
        // callers pass string literals. Everything else but the test object is copied.
        return [this, button, feedback, whileOpen](QWidget *widget) {
            // Other dialogs are neither counted nor answered here, so the number of reviews stands
            // for this dialog alone.
            auto *dialog = qobject_cast<HardwareConfigProposalDialog *>(widget);
            if (!dialog)
                return;
            ++reviews;
            // Runs before the click, while the user's decision is still open. After the click the
            // rack may already have changed.
            if (whileOpen)
                whileOpen();
            // The feedback has to be in the field before the button is pressed, because the click
            // ends the review and the text is read from there.
            if (!feedback.isEmpty())
                dialog->findChild<QPlainTextEdit *>("feedbackEdit")->setPlainText(feedback);
            dialog->findChild<QPushButton *>(button)->click();
        };
    }
    // The content may be an object or a string holding JSON, since models send both.
    QJsonObject writeCall(const QJsonValue &content) const { return {{"path", kPath}, {"content", content}}; }
    // What the tool answered the nth call of the turn, as the next model request carries it.
    QJsonObject toolResult(int requestIndex, int message = -1)
    {
        // A tool's answer first appears in the request after the call: toolResult(1) is the answer
        // to the call made by reply 0. Without a message number the newest tool message is taken,
        // as a request also carries those of earlier rounds. A request that was not made, or one
        // without tool messages, gives an empty object.
        const QList<QJsonObject> requests = mainRequests();
        if (requestIndex >= requests.size())
            return {};
        const QList<QJsonObject> tools = toolMessages(requests.at(requestIndex));
        if (tools.isEmpty())
            return {};
        return parsed(tools.at(message < 0 ? tools.size() - 1 : message).value("content").toString());
    }

    Hardwareconfig *frame = nullptr;
    QJsonObject rackBefore;
    // Counts over the whole test and is not reset between answerers.
    int reviews = 0;
};

// Accepting the review turns the model's propose into the confirm: the tool's answer reports the
// installed rack and asks for the channel parameters, which the second Write then settles.
TEST_F(HardwareProposalRoad, AnAcceptedReviewIsConfirmedAndTheChannelParametersFollow)
{
    ModalAnswerer answerer(press("confirmButton"));
    // The content as a JSON string, as models often send it.
    ASSERT_TRUE(server.push(toolCallReply("w1", "Write", writeCall(QString::fromUtf8(QJsonDocument(kPropose).toJson())))));
    // Skips the parameters, with empty groups. This is enough to close the round that the accepted
    // review opened.
    ASSERT_TRUE(server.push(toolCallReply(
        "w2", "Write", writeCall(QJsonObject{{"mode", "set_channel_params"}, {"skip_channel_params", true}, {"groups", QJsonObject()}}))));
    ASSERT_TRUE(server.push(streamedText("The rack has its input module.")));
    send("Add 28 digital inputs to PLC_0");
    ASSERT_TRUE(waitForTurnEnd(60000));
    EXPECT_EQ(reviews, 1);
    // The rack check is independent of the tool's answer: an ok without a module in slot 1 would
    // fail here.
    EXPECT_FALSE(frame->moduleNameAtSlot(1).isEmpty()) << "the accepted module is installed";
    const QJsonObject confirmed = toolResult(1);
    EXPECT_TRUE(confirmed.value("ok").toBool()) << qPrintable(QJsonDocument(confirmed).toJson());
    EXPECT_FALSE(confirmed.contains("review_required"));

    EXPECT_TRUE(confirmed.value("hint").toString().startsWith("[Must continue — channel params round]"))
        << "the call ran as the confirm";
    EXPECT_FALSE(confirmed.value("user_var_manifest").toArray().isEmpty());
    EXPECT_TRUE(toolResult(2).value("ok").toBool()) << "the channel parameter round";
    // Two requests for the Writes and one for the closing text, so the review itself cost no extra
    // round.
    EXPECT_EQ(mainRequests().size(), 3);
}

// A confirm that the model writes by itself must not pass as the user's consent. It is answered
// with review_required, and the rack changes after the following propose has been accepted in the
// dialog.
TEST_F(HardwareProposalRoad, AModelWrittenConfirmChangesNothingUntilTheUserAccepts)
{
    // The check runs when the propose opens its review. By then the model's own confirm has
    // already been answered, so this also shows that the confirm installed nothing.
    ModalAnswerer answerer(press("confirmButton", QString(), [this] {
        EXPECT_EQ(frame->slotLayoutJson(), rackBefore) << "nothing is installed while the review is open";
    }));
    const QJsonObject ownConfirm{{"mode", "confirm"}, {"slots", QJsonArray{QJsonObject{{"slot", 1}, {"module", "QV-16DI"}}}}};
    ASSERT_TRUE(server.push(toolCallReply("w1", "Write", writeCall(ownConfirm))));
    ASSERT_TRUE(server.push(toolCallReply("w2", "Write", writeCall(kPropose))));
    ASSERT_TRUE(server.push(streamedText("Done.")));
    send("Add 28 digital inputs to PLC_0");
    ASSERT_TRUE(waitForTurnEnd(60000));
    const QJsonObject unreviewed = toolResult(1);
    EXPECT_TRUE(unreviewed.value("review_required").toBool()) << qPrintable(QJsonDocument(unreviewed).toJson());
    EXPECT_EQ(reviews, 1) << "the model's confirm opened no review; its propose did";
    EXPECT_FALSE(frame->moduleNameAtSlot(1).isEmpty()) << "installed after the user accepted";
}

// Two turns in one chat, each with its own answerer, whose scope ends before the next one is
// created. The counts of reviews and requests run on from the first turn to the second.
TEST_F(HardwareProposalRoad, CancellingEndsTheTurnAndRefiningAsksAgain)
{
    {
        ModalAnswerer answerer(press("cancelButton"));
        // One reply is enough: the cancel ends the turn, so no further request may ask for
        // another.
        ASSERT_TRUE(server.push(toolCallReply("w1", "Write", writeCall(kPropose))));
        send("Add 28 digital inputs to PLC_0");
        ASSERT_TRUE(waitForTurnEnd(60000));
        EXPECT_EQ(reviews, 1);
        EXPECT_EQ(mainRequests().size(), 1) << "no round after the user said no";
        EXPECT_EQ(frame->slotLayoutJson(), rackBefore);
    }
    {
        ModalAnswerer answerer(press("continueRefiningButton", "Use two 16-point modules"));
        ASSERT_TRUE(server.push(toolCallReply("w2", "Write", writeCall(kPropose))));
        ASSERT_TRUE(server.push(streamedText("I will rewrite the proposal.")));
        send("Add 28 digital inputs to PLC_0");
        ASSERT_TRUE(waitForTurnEnd(60000));
        EXPECT_EQ(reviews, 2);
        ASSERT_GE(mainRequests().size(), 3) << "the refinement goes back to the model";
        // Request 0 belongs to the cancelled turn and request 1 opened this one, so request 2 is
        // the first to carry the answer to the refined Write. The user's feedback travels in its
        // hint.
        const QJsonObject refine = toolResult(2);
        EXPECT_EQ(refine.value("error"), "refine_requested");
        EXPECT_EQ(refine.value("message"), "User requested to refine the hardware proposal");
        EXPECT_TRUE(refine.value("hint").toString().contains("Use two 16-point modules"));
        EXPECT_EQ(frame->slotLayoutJson(), rackBefore);
    }
}

// The runtime's proposal service with the audits it set: the main model audits without an auxiliary client.
class HardwareProposalAudits : public RuntimeFixture
{
protected:
    // Goes straight to the service, past model rounds and hooks. The user's words are passed along
    // because the semantic audit compares the proposal with them.
    HardwareProposalOutcome propose(const QJsonObject &proposal)
    {
        HardwareProposalRequest request;
        request.path = kPath;
        request.proposal = proposal;
        request.userOriginal = "One axis on Y0 with a home switch, and 28 inputs";
        return runtime->hardwareProposals().runProposal(request);
    }
};

// Three proposals fail in turn: one at the model's semantic audit, two at the engine's own checks.
// All three must be turned down before a dialog is shown.
TEST_F(HardwareProposalAudits, TheServiceAnswersTheAuditsFailures)
{
    ModalAnswerer answerer;  // closes any dialog: none may open
    settings.setSemanticAuditEnabled(true);
    runtime->prepareTurn(&settings, AgentMode);
    // The verdict that blocks. Its issues become the list at the end of the error message.
    ASSERT_TRUE(server.push(completionReply(R"({"aligned":false,"severity":"block","issues":["home_switch missing"]})")));
    const HardwareProposalOutcome semantic = propose(kPropose);
    EXPECT_EQ(semantic.errorCode, "semantic_audit_failed");
    EXPECT_TRUE(semantic.errorMessage.startsWith("[Audit] Hardware propose failed semantic audit"));
    EXPECT_TRUE(semantic.errorMessage.endsWith("retry:\n- home_switch missing"));
    ASSERT_EQ(mainRequests().size(), 1);
    const QJsonArray messages = mainRequests().first().value("messages").toArray();
    // The audit request carries both sides of the comparison as JSON in its last message: the
    // user's original words and the proposed requirements.
    const QJsonObject payload = parsed(messages.last().toObject().value("content").toString());
    EXPECT_EQ(payload.value("user_original"), "One axis on Y0 with a home switch, and 28 inputs");
    EXPECT_EQ(payload.value("hardware_propose").toObject().value("requirements"), kPropose.value("requirements"));

    // Without audits the engine audit still runs: a port the PLC does not have.
    runtime->prepareTurn(&settings, ChatMode);
    // The axis asks for pulses on Y77. The failure has to bring a reason and the available
    // choices, and its hint is looked up from that reason.
    const QJsonObject badPort{
        {"mode", "propose"},
        {"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"points", 1}, {"hsp", QJsonObject{{"pulse_out", "Y77"}}}}}}};
    const HardwareProposalOutcome engine = propose(badPort);
    EXPECT_EQ(engine.errorCode, "engine_audit_failed");
    EXPECT_FALSE(engine.errorMessage.isEmpty());
    EXPECT_FALSE(engine.reason.isEmpty());
    EXPECT_FALSE(engine.available.isEmpty());
    EXPECT_EQ(engine.hint, IdeHardwareProposalService::portHint(engine.reason));

    // A variable on the axis's own port.
    QJsonObject twice = badPort;
    // Inserting under an existing key replaces the bad requirements. The axis now sits on Y0, and
    // the conflict comes from the variable Lamp placed on the same output.
    twice.insert("requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"points", 1}, {"hsp", QJsonObject{{"pulse_out", "Y0"}}}}});
    twice.insert("user-variables", QJsonArray{QJsonObject{{"name", "Lamp"}, {"at", "Y0"}}});
    const HardwareProposalOutcome conflict = propose(twice);
    EXPECT_EQ(conflict.errorCode, "engine_audit_failed");
    EXPECT_TRUE(conflict.errorMessage.startsWith("[Engine audit] Pulse companion port conflict")) << qPrintable(conflict.errorMessage);
    EXPECT_EQ(answerer.dialogs, 0);
    // Still the one request of the semantic audit: the two engine audits ran without asking the
    // model.
    EXPECT_EQ(mainRequests().size(), 1);
}

// In a confirmed plan the hardware step is not done when the rack is accepted but when the channel
// parameters have been written. Both Writes belong to the one step.
TEST_F(HardwareProposalRoad, InAPlanTheChannelParametersCloseTheHardwareStep)
{
    useAuxModel(R"({"distilled_request":"Configure the hardware, then FB_A","skills":["hardware-config","st-edit"],
                    "confidence":0.9,"manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"}],
                    "main_calls":["FB_A"]}})");
    send("Configure 28 inputs, then write FB_A to fill the tank");
    QElapsedTimer clock;
    clock.start();
    while (!runtime->isAwaitingPlanConfirmation() && clock.elapsed() < 20000)
        QTest::qWait(20);
    ASSERT_TRUE(runtime->isAwaitingPlanConfirmation());
    // The step is looked up by skill, so the test does not depend on its place in the plan. The
    // index must be valid, since it is sent back as the selection and used to read the step's
    // status.
    const int hardware = AgentLoop::stepIndexForSkill(runtime->loop().plan().steps, "hardware-config");
    ASSERT_GE(hardware, 0);

    ModalAnswerer answerer(press("confirmButton"));
    ASSERT_TRUE(server.push(toolCallReply("w1", "Write", writeCall(kPropose))));
    ASSERT_TRUE(server.push(toolCallReply(
        "w2", "Write", writeCall(QJsonObject{{"mode", "set_channel_params"}, {"skip_channel_params", true}, {"groups", QJsonObject()}}))));
    // Counted before the confirmation, so that requests made while planning do not enter the
    // difference below.
    const int before = mainRequests().size();
    // Selects the hardware step alone. The FB_A step would otherwise ask the main model for rounds
    // that have no replies queued.
    runtime->sendUserMessage("confirm", {{"plan_ui_action", "confirm"}, {"plan_selected_indices", QJsonArray{hardware}}});
    ASSERT_TRUE(waitForTurnEnd(60000));
    EXPECT_EQ(reviews, 1);
    EXPECT_FALSE(frame->moduleNameAtSlot(1).isEmpty());
    EXPECT_EQ(runtime->loop().plan().steps[hardware].status, PlanStepStatus::Done);
    EXPECT_EQ(mainRequests().size() - before, 2) << "the step closed after the channel parameter Write, without another round";
}
