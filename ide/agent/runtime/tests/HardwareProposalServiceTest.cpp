/*
 * Runs hardware proposals from the request to the user's decision: the service either refuses with
 * an error code or shows a review dialog, in which a scripted answerer presses one button. The
 * outcome comes back from the same call that shows the dialog, so the answerer has to exist before
 * the proposal is run. The fixture takes a snapshot of the slot layout, and the tests compare the
 * frame with it to show that the service writes nothing itself. The accepted path alone goes on to
 * HardwareConfigOps, where the reviewed confirm must be registered as accepted before a write
 * alters the rack.
 */
#include <agent/runtime/IdeHardwareProposalService.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolUtil.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigDocument.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/proposal/dialog/HardwareConfigProposalDialog.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace AgentV2;

namespace {

// The 28 input points are expected to need slot changes, so a rack that really was written differs
// from the snapshot. Speed is there for the cancel test, which looks for it in the outcome's
// manifest.
const QJsonObject kNeedsExpansion{{"mode", "propose"},
                                  {"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"points", 28}}}},
                                  {"user-variables", QJsonArray{QJsonObject{{"name", "Speed"}, {"type", "REAL"}}}}};

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Presses the named button of the review dialog when it shows.
std::function<void(QWidget *)> press(const char *button, const QString &feedback = QString())
{
    // Both values are captured by copy because the lambda runs later, when the dialog shows. For
    // button only the pointer is copied, so the caller has to pass a string that lives on, such as
    // a literal.
    return [button, feedback](QWidget *widget) {
        auto *dialog = qobject_cast<HardwareConfigProposalDialog *>(widget);
        // Widgets of another type are left alone and get no click from here.
        if (!dialog)
            return;
        // The text must be in the field before the click, since the click is what ends the review.
        if (!feedback.isEmpty())
            dialog->findChild<QPlainTextEdit *>("feedbackEdit")->setPlainText(feedback);
        dialog->findChild<QPushButton *>(button)->click();
    };
}

} // namespace

// A QV110 PLC of the installed catalogue with its rack frame, the service on a tool context of that project.
class HardwareProposalService : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The frame factories go in before the PLC is added, so that its Hardwareconfig frame is
        // the real class that the cast below asks for.
        installHardwareFrames();
        ProjectFixture::SetUp();
        plc = addPlc(*project, "PLC_0");
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use frame
        // without a null check.
        ASSERT_NE(frame, nullptr);
        context.setProjectMag(project.get());
        service.setToolContext(&context);
        rackBefore = frame->slotLayoutJson();
    }
    void TearDown() override
    {
        // The factory is set through a static call and would outlive this fixture, so it is
        // cleared, after the base class has finished its own teardown.
        ProjectFixture::TearDown();
        PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
    }
    HardwareProposalOutcome run(const QJsonObject &proposal, const QString &path = "PLC_0/Hardwareconfig")
    {
        HardwareProposalRequest request;
        request.path = path;
        request.proposal = proposal;
        return service.runProposal(request);
    }

    // Declared before context, whose initializer takes its address. Members are destroyed in
    // reverse order, so the owner also outlives the context.
    QObject owner;
    ToolContext context{&owner};
    IdeHardwareProposalService service;
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    QJsonObject rackBefore;
};

// Each call gets one stage further than the one before: no tool context, a context without a
// project, an unknown path, a path to another kind of frame, and a valid path with a malformed
// proposal. The answerer has no button to press and only counts, so zero dialogs proves that all
// of them ended before the review.
TEST_F(HardwareProposalService, RefusalsBeforeAnyDialog)
{
    ModalAnswerer answerer;
    IdeHardwareProposalService detached;
    EXPECT_EQ(detached.runProposal({}).errorCode, "no_tool_context");
    QObject other;
    ToolContext empty(&other);
    detached.setToolContext(&empty);
    EXPECT_EQ(detached.runProposal({}).errorCode, "no_project");

    const HardwareProposalOutcome missing = run(kNeedsExpansion, "PLC_9/Hardwareconfig");
    EXPECT_EQ(missing.errorCode, "frame_not_found");
    EXPECT_FALSE(missing.errorMessage.isEmpty());
    QString otherFrame;
    // Takes the first frame of PLC_0 that is not the hardware configuration; the isEmpty test
    // keeps later matches from replacing it.
    for (const QString &path : ToolUtil::allFramePaths(project.get()))
        if (path.startsWith("PLC_0/") && !path.contains("Hardwareconfig") && otherFrame.isEmpty())
            otherFrame = path;
    ASSERT_FALSE(otherFrame.isEmpty());
    const HardwareProposalOutcome wrongKind = run(kNeedsExpansion, otherFrame);
    EXPECT_EQ(wrongKind.errorCode, "not_hardwareconfig") << wrongKind.errorMessage.toStdString();
    EXPECT_EQ(wrongKind.errorMessage, "Path is not a Hardwareconfig frame: " + otherFrame);
    // The number 5 stands where a module object belongs, so the path is accepted and the content
    // is refused.
    EXPECT_EQ(run({{"mode", "propose"}, {"modules", QJsonArray{5}}}).errorCode, "invalid_modules");
    EXPECT_EQ(answerer.dialogs, 0);
    EXPECT_EQ(frame->slotLayoutJson(), rackBefore);
}

TEST_F(HardwareProposalService, ClassifiesProposalsOnly)
{
    // Spaces around the mode and its letter case do not matter.
    EXPECT_TRUE(service.classifyRequest({{"mode", " Propose "}}));
    // A stated mode decides by itself: the requirements do not turn a confirm into a proposal.
    EXPECT_FALSE(service.classifyRequest({{"mode", "confirm"}, {"requirements", QJsonArray{1}}}));
    EXPECT_FALSE(service.classifyRequest({{"mode", "SET_CHANNEL_PARAMS"}}));
    // Without a mode the content decides. A named module counts, either in modules or as the
    // module_ref of a slot, while a slot that gives only its number does not.
    EXPECT_TRUE(service.classifyRequest({{"modules", QJsonArray{QJsonObject{{"module", "X"}}}}}));
    EXPECT_TRUE(service.classifyRequest({{"slots", QJsonArray{QJsonObject{{"module_ref", "X"}}}}}));
    EXPECT_FALSE(service.classifyRequest({{"slots", QJsonArray{QJsonObject{{"slot", 1}}}}}));
}

TEST_F(HardwareProposalService, AcceptedReviewChangesTheRackOnlyThroughTheAcceptedConfirm)
{
    ModalAnswerer answerer(press("confirmButton"));
    const HardwareProposalOutcome outcome = run(kNeedsExpansion);
    ASSERT_TRUE(outcome.ok) << outcome.errorCode.toStdString() << " " << outcome.errorMessage.toStdString();
    EXPECT_FALSE(outcome.autoAccepted);
    EXPECT_EQ(answerer.dialogs, 1);
    EXPECT_FALSE(outcome.slotChanges.isEmpty());
    EXPECT_FALSE(outcome.requirementMappings.isEmpty());
    EXPECT_TRUE(outcome.engineAuditPassed) << "the engine audit seam answers without findings";
    EXPECT_FALSE(outcome.semanticAuditPassed || outcome.semanticAuditSkipped) << "no audit model, no semantic audit";
    EXPECT_EQ(frame->slotLayoutJson(), rackBefore) << "the service itself changes nothing";

    // The confirm is built from what was reviewed: the slot changes and the requirement mappings
    // take the place of the raw requirements.
    QJsonObject confirm = outcome.proposal;
    confirm.insert("mode", "confirm");
    confirm.insert("slots", outcome.slotChanges);
    confirm.remove("requirements");
    confirm.insert("requirement_mappings", outcome.requirementMappings);
    const QJsonObject unaccepted = HardwareConfigOps::write(frame, confirm);
    EXPECT_TRUE(unaccepted.value("review_required").toBool()) << "a confirm without acceptance is answered as a propose";
    EXPECT_EQ(frame->slotLayoutJson(), rackBefore) << "the service registered no acceptance";
    // The same object is written before and after this call, so the registered acceptance is the
    // one thing that can explain the different result.
    HardwareConfigOps::acceptReviewedConfirm(confirm);
    const QJsonObject written = HardwareConfigOps::write(frame, confirm);
    EXPECT_TRUE(written.value("ok").toBool()) << compact(written).toStdString();
    EXPECT_NE(frame->slotLayoutJson(), rackBefore);
}

// Each case has its own scope, so the first answerer is gone before the second one is installed
// and a dialog is answered by one button only.
TEST_F(HardwareProposalService, RefineAndCancelLeaveTheRack)
{
    {
        ModalAnswerer answerer(press("continueRefiningButton", "use two 16-point modules"));
        const HardwareProposalOutcome refine = run(kNeedsExpansion);
        EXPECT_EQ(refine.errorCode, "refine_requested");
        EXPECT_TRUE(refine.refineRequested);
        EXPECT_TRUE(refine.feedback.startsWith("User feedback (must follow):\nuse two 16-point modules"))
            << refine.feedback.toStdString();
        EXPECT_TRUE(refine.feedback.endsWith("\n\nRewrite Write(mode=propose) per the feedback. Do not Write(mode=confirm)."));
    }
    {
        ModalAnswerer answerer(press("cancelButton"));
        const HardwareProposalOutcome cancel = run(kNeedsExpansion);
        EXPECT_EQ(cancel.errorCode, "user_denied");
        EXPECT_EQ(cancel.errorMessage, "User cancelled hardware configuration proposal");
        // A denial still hands back the user variables of the proposal, here the single entry
        // Speed.
        ASSERT_EQ(cancel.userVarManifest.size(), 1);
        EXPECT_EQ(cancel.userVarManifest.first().toObject().value("name").toString(), "Speed");
    }
    EXPECT_EQ(frame->slotLayoutJson(), rackBefore);
}

TEST_F(HardwareProposalService, FeedbackAndPortHintTexts)
{
    // The blank user text turns into (none) and the analysis is trimmed. With true as the last
    // argument the closing sentence names the hsp and hsc fields; the refine test above shows the
    // shorter ending.
    EXPECT_EQ(IdeHardwareProposalService::feedbackText("  ", " ports clash ", true),
              "User feedback (must follow):\n(none)\n\nAuto analysis:\nports clash\n\nRewrite Write(mode=propose) and fix "
              "requirements[].hsp / hsc (ports, axis/HSC count, limits/home) per the feedback. Do not Write(mode=confirm).");
    EXPECT_EQ(IdeHardwareProposalService::portHint("INVALID_WIRE_MODE"),
              "Rewrite requirements[].hsc wire_mode using: single_phase, single_with_dir, ab, abz.");
    EXPECT_TRUE(IdeHardwareProposalService::portHint("port_in_use").contains("(reason=port_in_use)"));
}

TEST_F(HardwareProposalService, SkipDialogIsIgnoredInTheShippedBuild)
{
    // The variable belongs to the whole process, so it is removed right after the run and later
    // tests do not see it. The dialog expectations hold only in a build without the test hooks;
    // the unchanged rack is expected in both.
    qputenv("skip_dialog", "Yes");
    ModalAnswerer answerer(press("cancelButton"));
    const HardwareProposalOutcome outcome = run(kNeedsExpansion);
    qunsetenv("skip_dialog");
#ifndef QUORVANTIS_TEST_HOOKS
    EXPECT_EQ(answerer.dialogs, 1) << "the user still reviews the change";
    EXPECT_EQ(outcome.errorCode, "user_denied");
#endif
    EXPECT_EQ(frame->slotLayoutJson(), rackBefore);
}
