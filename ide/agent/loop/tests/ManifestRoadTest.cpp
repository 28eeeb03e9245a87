/*
 * Takes a plan through its user variable step and checks what that step leaves behind for the
 * later ones. The scripted model routes the request to two skills, writes a structure type and
 * then calls plan_advance. Request 0 is the routing, requests 1 and 2 are the rounds of the step,
 * and request 3 follows the advance, at which point the loop is stopped. The outcome is then read
 * from four places: the captured diagnostic lines, the type editor, the artifacts shared by the
 * plan and those of the step.
 */
#include "LoopFixture.h"

#include <frames/AiFrameAccess.h>
#include <project/ProjectMag.h>

#include <MessageCapture.h>
#include <PrintQt.h>

#include <QSignalSpy>

#include <algorithm>

using namespace AgentV2;

namespace {

// A plan whose user variable step lands a structure type, then a task step.
class ManifestRoad : public LoopFixture
{
protected:
    // Set in the constructor, because the base SetUp already chooses the router by it.
    ManifestRoad() { routeWithModel = true; }
    void SetUp() override
    {
        LoopFixture::SetUp();
        ToolContext::setProjectFinder([this](const QObject *) -> ProjectMag * { return project.get(); });
    }
    void TearDown() override
    {
        // The finder's lambda holds this fixture, so it is removed before the base class takes the
        // project down.
        ToolContext::setProjectFinder({});
        LoopFixture::TearDown();
    }

    // Gives the first step with the skill, or -1, which the tests check before using it as an
    // index.
    int stepOfSkill(const QString &skill) const
    {
        const QVector<PlanStep> &steps = loop->plan().steps;
        for (int i = 0; i < steps.size(); ++i)
            if (steps[i].skill == skill)
                return i;
        return -1;
    }
    // An empty text stands for a request without tool messages; the request itself must exist.
    QString lastToolResult(int request)
    {
        const QJsonArray results = messagesOfRole(request, "tool");
        return results.isEmpty() ? QString() : results.last()["content"].toString();
    }
};

} // namespace

// The type the user variable step wrote is recorded as the step's manifest,
// locked in the editor and named in the plan's contract, which the step path
// gate reads in the later steps.
TEST_F(ManifestRoad, TheUserVariableStepLocksTheTypeItLanded)
{
    // Queued before the submit, since routing is the first thing the turn asks the model.
    ASSERT_TRUE(server.push(completionReply(
        R"({"distilled_request":"Declare the Dose type, then FB_A","skills":["user-variables","st-edit"],"confidence":0.9,
            "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"doses the tank"}],"main_calls":["FB_A"]}})")));
    // Created before the submit so that it catches the diagnostic lines of the whole turn.
    MessageCapture capture;
    submit("Declare a Dose structure with amount and then write FB_A that doses the tank", AgentMode);
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    const int variables = stepOfSkill("user-variables");
    const int task = stepOfSkill("st-edit");
    ASSERT_GE(variables, 0);
    // The variables have to come before the task, otherwise the task step could not use the locked
    // type.
    ASSERT_GT(task, variables);

    const QString dose = "TYPE Dose : STRUCT\n    amount : INT;\nEND_STRUCT\nEND_TYPE";
    // The first reply answers request 1 and the second request 2, so the step advances only after
    // its type has been written.
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("t1", "Write", {{"path", "GLOBAL/UserStructForm"}, {"content", dose}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("a1", "plan_advance", {{"summary", "Dose declared"}})})));
    TurnInput input;
    input.text = input.plainText = "confirm";
    // The selection uses indices from zero and holds just the two steps under test.
    input.extras = {{"plan_ui_action", "confirm"}, {"plan_selected_indices", QJsonArray{variables, task}}};
    loop->submit(&session, input);
    ASSERT_TRUE(server.waitForRequests(4, 20000)) << lastToolResult(server.requests().size() - 1).toStdString();
    loop->stop();
    QStringList diagnostics;
    for (const QString &text : capture.texts()) {
        if (text.startsWith("[ManifestDiag]"))
            diagnostics << text;
    }
    // The rounds of the step and the type its write landed, as the diagnostic lines tell them.
    const QString step = QString::number(variables + 1);
    // The diagnostic lines number steps from 1, so the step at index 0 reads "step= 1". One type
    // with the single member amount gives both counts of 1.
    EXPECT_TRUE(diagnostics.contains("[ManifestDiag][PlanArtifacts] step= " + step + " user-variables types= 1 typeMembers= 1"))
        << diagnostics.join('\n').toStdString();
    // The round number is left open; only the step and the presence of the manifest flag are
    // fixed.
    EXPECT_TRUE(std::any_of(diagnostics.begin(), diagnostics.end(), [&](const QString &line) {
        return line.startsWith("[ManifestDiag][MainLLM] round= ") && line.contains(" planStep= " + step + " user-variables promptHasManifest= ");
    })) << diagnostics.join('\n').toStdString();

    EXPECT_TRUE(lastToolResult(2).contains("\"ok\":true")) << lastToolResult(2).toStdString();
    // The form is reached through its access interface, to which it is cast from its project type.
    const QJsonObject snapshot = dynamic_cast<UserTypeAccess *>(project->structForm)->typeSnapshotJson("Dose");
    EXPECT_TRUE(snapshot.value("locked").toBool()) << "locked in the user type editor";
    const QJsonObject contract = loop->plan().sharedArtifacts.value("locked_address_contract").toObject();
    // The contract belongs to the whole plan, whereas the manifest below is kept with the step
    // that wrote the type.
    EXPECT_EQ(contract.value("type_names").toArray(), QJsonArray{"Dose"});
    const QJsonArray types =
        loop->plan().steps[variables].artifacts.value("user_type_manifest").toObject().value("types").toArray();
    ASSERT_EQ(types.size(), 1);
    // The Write named only the form; the manifest adds the name of the type found in its content.
    EXPECT_EQ(types.at(0).toObject().value("path").toString(), "GLOBAL/UserStructForm/Dose");
    EXPECT_EQ(loop->plan().steps[variables].status, PlanStepStatus::Done) << lastToolResult(3).toStdString();
}
