#include <agent/AgentV2Util.h>
#include <agent/plan/SkillRouteResult.h>
#include <agent/util/TurnInputText.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(MentionTags, RemovedOnceAndTrimmed)
{
    const std::pair<QString, QString> cases[] = {
        {"[[@PLC_0/Main]]", ""},
        {"open [@PLC_0/FB/Motor] now", "open  now"},
        {" [[@PLC_0/Main] and", "[ and"},
        {"x [@a]b] y", "x b] y"},
        {"[@] stays", "[@] stays"},
    };
    for (const auto &[text, plain] : cases)
        EXPECT_EQ(AgentV2Util::stripMentionTags(text), plain) << qPrintable(text);
}

TEST(MentionTags, PlainTextOfATurn)
{
    TurnInput input;
    input.text = " text [@PLC_0/Main] ";
    input.plainText = " fallback [@PLC_0/FB/A] ";
    EXPECT_EQ(turnUserPlainText(input), "fallback [@PLC_0/FB/A]");
    EXPECT_EQ(turnPlainText(input), "fallback");
    input.plainText = "   ";
    EXPECT_EQ(turnPlainText(input), "text");
    input.extras.insert("user_plain", "  ");
    EXPECT_EQ(turnUserPlainText(input), "text [@PLC_0/Main]");
    const TurnInput own = withUserPlain(input, " mine [@X] ");
    EXPECT_EQ(turnPlainText(own), "mine [@X]") << "the user's own words keep their tags";
    EXPECT_EQ(own.text, input.text);
    EXPECT_EQ(withUserPlain(input, "  ").extras.value("user_plain").toString(), "");
}

TEST(DistilledRequest, ReadFromTheModelsObject)
{
    using AgentV2::DistilledRequest;
    const DistilledRequest empty = DistilledRequest::fromJson({});
    EXPECT_TRUE(empty.distilled_request.isEmpty() && empty.intent_skill_ids.isEmpty() && empty.manifest_tasks.isEmpty());
    EXPECT_FALSE(empty.need_prior_requirement);

    const DistilledRequest read = DistilledRequest::fromJson(object(R"({
        "distilled_request": " Add a start/stop FB ", "confidence": 0.8, "need_prior_requirement": true,
        "revision_targets": ["PLC_0/FB/A", "plc_0/fb/a", " "],
        "skills": [],
        "plan_steps": [{"kind": "hardware-config"}, {"kind": "st-edit"}, {"kind": "Hardware-Config"}, {}, "x"],
        "plc_candidates": [{"plc": "PLC_1", "score": 60}, {"score": 5}, "PLC_2", {"name": "PLC_0"}],
        "manifest": {"main_calls": ["FB_A", " ", "FB_A"],
                     "tasks": [{"id": "t1", "task_fb": " FB_A ", "duty": "runs A", "depends_on_tasks": ["t0", ""]},
                               {"comment": "nameless"}]}})"));
    EXPECT_EQ(read.distilled_request, "Add a start/stop FB");
    EXPECT_DOUBLE_EQ(read.intent_confidence, 0.8);
    EXPECT_TRUE(read.need_prior_requirement);
    EXPECT_EQ(read.revision_targets, QStringList{"PLC_0/FB/A"});
    EXPECT_EQ(read.intent_skill_ids, (QStringList{"hardware-config", "st-edit"}));
    ASSERT_EQ(read.plc_candidates.size(), 2);
    EXPECT_EQ(read.plc_candidates[0].name, "PLC_1");
    EXPECT_DOUBLE_EQ(read.plc_candidates[0].score, 60);
    EXPECT_EQ(read.plc_candidates[1].name, "PLC_0");
    EXPECT_EQ(read.main_calls, (QStringList{"FB_A", "FB_A"}));
    ASSERT_EQ(read.manifest_tasks.size(), 1);
    EXPECT_EQ(read.manifest_tasks[0].task_fb, "FB_A");
    EXPECT_EQ(read.manifest_tasks[0].comment, "runs A");
    EXPECT_EQ(read.manifest_tasks[0].depends_on_tasks, QStringList{"t0"});
    EXPECT_TRUE(read.plan_domains.isEmpty());

    EXPECT_EQ(DistilledRequest::fromJson(object(R"({"skills":["st-edit"],"plan_steps":[{"kind":"revise"}]})")).intent_skill_ids,
              QStringList{"st-edit"});
}

TEST(LlmErrors, TextAndRetryDecision)
{
    const std::tuple<QString, QString, bool, QString> cases[] = {
        {"Insufficient_Quota ", "", false, "Account token quota is exhausted. Please top up or switch API key."},
        {"network_error", " connection refused ", true, "Network error: connection refused"},
        {"network_error", "", true, "Network error."},
        {"http_error", "HTTP 502: bad gateway", true, "HTTP 502: bad gateway"},
        {"http_error", "", true, "HTTP request failed."},
        {"json parse error", "", true, "Failed to parse model response."},
        {"", "", true, "Unknown LLM error."},
        {"", "socket closed", true, "socket closed"},
        {"bad_request", "", false, "bad_request"},
        {"empty_content", "", true, "Empty or unparseable model response."},
        {"empty_content_x", "", true, "empty_content_x"},
        {"empty_choices", "", true, "Model returned no choices."},
        {"timeout", "", true, "Request timed out."},
        {"invalid_intent", "", true, "Intent routing returned invalid JSON."},
        {"quota_exhausted", "", false, "Account token quota is exhausted. Please top up or switch API key."},
        {"insufficient_user_quota", "x", false, "Account token quota is exhausted. Please top up or switch API key."},
        {"empty_stream", "", true, "Empty or unparseable model response."},
        {"parse_error", "", true, "Failed to parse model response."},
        {"stall_timeout", "no bytes for 60 s", true, "Request timed out: no bytes for 60 s"},
        {"stall_timeout", "", true, "Request timed out."},
        {"read timed out", "", true, "Request timed out."},
        {"llm_error", "", true, "llm_error"},
        {"llm_error", "model busy", true, "model busy"},
    };
    for (const auto &[code, detail, retry, text] : cases) {
        EXPECT_EQ(AgentV2Util::isRetryableLlmError(code), retry) << qPrintable(code);
        EXPECT_EQ(AgentV2Util::llmErrorMessage(code, detail), text) << qPrintable(code);
    }
}
