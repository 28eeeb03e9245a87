/*
 * Pins the text of the answers that several tool helpers build, mostly failures, down to the byte.
 * One table pairs each produced string with the expected one, and a single loop compares them, so
 * a further answer takes just a new row. The helpers are called directly, without a project; the
 * last row goes through a temporary ToolExecutor. The JSON keys stand in alphabetical order
 * because QJsonObject keeps its keys sorted, whatever order a helper inserts them in.
 */
#include <agent/AgentV2Util.h>
#include <agent/attachments/AttachFolderListing.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/command/DebugDiagnosisActions.h>
#include <agent/tools/command/HmiSimCommandActions.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

namespace {

// The failure answers the model reads, byte for byte: which keys each kind of
// answer writes when a field is empty, and which carry "ok" at all.
TEST(OutcomeText, EachAnswerKeepsItsBytes)
{
    // The helpers differ on empty fields. With an empty message, AiOutcome and AiFrameToolOps
    // leave the key out, while toolErrorJson, actionErrorObject and both errorResult helpers write
    // "message":"". With an empty code, AiOutcome still writes "error":"" but AiFrameToolOps drops
    // the key. The rows for missing arguments and for the unknown tool carry no "ok" at all, and
    // the latter is plain text, not JSON.
    const struct
    {
        // The text of each row is built while the table is initialised, so all helpers have run
        // before the first comparison.
        const char *name;
        QString text;
        const char *expected;
    } cases[] = {
        {"outcome", compactJson(AiOutcome::failure("locked", "Locked.", "Wait.").toJson()),
         R"({"error":"locked","hint":"Wait.","message":"Locked.","ok":false})"},
        {"outcome with a code alone", compactJson(AiOutcome::failure("locked", "").toJson()),
         R"({"error":"locked","ok":false})"},
        {"outcome without a code", compactJson(AiOutcome().toJson()), R"({"error":"","ok":false})"},
        {"outcome done", compactJson(AiOutcome::success().toJson()), R"({"ok":true})"},

        {"tool error", AgentV2Util::toolErrorJson("bad_path", "No such path.", "Glob first."),
         R"({"error":"bad_path","hint":"Glob first.","message":"No such path.","ok":false})"},
        {"tool error keeps an empty message", AgentV2Util::toolErrorJson("bad_path", ""),
         R"({"error":"bad_path","message":"","ok":false})"},

        {"frame tool error", AiFrameToolOps::errorText("frame_not_found", "No frame.", "Glob."),
         R"({"error":"frame_not_found","hint":"Glob.","message":"No frame.","ok":false})"},
        {"frame tool error with a code alone", AiFrameToolOps::errorText("frame_not_found", ""),
         R"({"error":"frame_not_found","ok":false})"},
        {"frame tool error without a code", compactJson(AiFrameToolOps::errorObject("", "Broken.")),
         R"({"message":"Broken.","ok":false})"},
        {"frame tool error empty", compactJson(AiFrameToolOps::errorObject("", "")), R"({"ok":false})"},
        {"frame tool missing arguments", AiFrameToolOps::missingParamsText({"path", "content"}, "Pass both."),
         R"({"error":"missing_required_params","hint":"Pass both.","message":"Missing required parameters: path, content","ok":false})"},
        {"no project", AiFrameToolOps::noProjectText(),
         R"({"error":"no_project_opened","message":"No project opened","ok":false})"},

        {"diagnosis action error",
         compactJson(DebugDiagnosisActions::actionErrorObject("debug_snapshot", "plc_not_found", "No PLC.", "List.")),
         R"({"action":"debug_snapshot","error":"plc_not_found","hint":"List.","message":"No PLC.","ok":false})"},
        {"diagnosis action error keeps an empty message",
         compactJson(DebugDiagnosisActions::actionErrorObject("debug_snapshot", "plc_not_found", "")),
         R"({"action":"debug_snapshot","error":"plc_not_found","message":"","ok":false})"},
        {"simulation action error",
         compactJson(HmiSimCommandActions::errorResult("hmi_sim_snapshot", "hmi_not_found", "No HMI.", "List.")),
         R"({"action":"hmi_sim_snapshot","error":"hmi_not_found","hint":"List.","message":"No HMI.","ok":false})"},
        {"simulation action error keeps an empty message",
         compactJson(HmiSimCommandActions::errorResult("hmi_sim_snapshot", "hmi_not_found", "")),
         R"({"action":"hmi_sim_snapshot","error":"hmi_not_found","message":"","ok":false})"},
        {"attached folder error", compactJson(AttachFolderListing::errorResult("not_a_folder", "")),
         R"({"error":"not_a_folder","message":"","ok":false})"},

        {"missing arguments", missingParamsError({"question", "plc_name"}, {"Ask one thing.", "Name the PLC."}),
         R"({"error":"tool_error: missing_required_params","hints":["Ask one thing.","Name the PLC."],"missing_params":["question","plc_name"]})"},
        {"unknown tool", ToolExecutor().executeTool("NoSuchTool", "{}"), "tool_error: unknown tool"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT lets the loop go on, so one run reports each row that changed,
        // labelled by the trace.
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
    }
}

} // namespace
