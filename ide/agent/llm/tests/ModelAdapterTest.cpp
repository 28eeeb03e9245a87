/*
 * Checks how a chat request is reshaped for the model and service it goes to. The parameterised
 * test sends each case through LLMChart to a scripted server and compares the path and JSON body
 * that arrive with the members the case requires or forbids. The other tests call the shaping
 * functions directly on a body, with made-up hosts that are never contacted. Those tests replace
 * the process-wide AiServiceSettings and put the saved ones back at their end, since the choice of
 * service depends on them.
 */
#include "TransportFixture.h"

#include <agent/llm/LLMChart.h>
#include <agent/llm/LlmModelAdapter.h>
#include <agent/llm/LlmModels.h>
#include <agent/plan/PlanRequestBlock.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTranslator>

namespace {

// The table fills this by position, so a member added anywhere but at the end shifts the values of
// every row.
struct BodyCase
{
    const char *name;
    QString basePath;  // on the scripted server
    QString model;
    bool thinking;
    bool tools;
    QString toolChoice;
    QString path;            // where the request arrives
    // A nested object is compared whole: for "thinking" an extra or missing inner member fails the
    // case too.
    QJsonObject present;     // members the body holds with these values
    // Needed beside present because members named in neither list are not checked at all.
    QStringList absent;      // members it does not hold
};

const QJsonObject disabled{{"type", "disabled"}};
const QJsonObject enabled{{"type", "enabled"}};

class AdaptedBody : public TransportFixture, public ::testing::WithParamInterface<BodyCase>
{
};

// Carries for_agent at two depths, on the tool and inside its function, so that stripping just the
// outer one would be noticed. external_mcp stands beside it as a marker that has to survive.
const QJsonObject &agentTool()
{
    static const QJsonObject tool{{"type", "function"},
                                  {"for_agent", true},
                                  {"external_mcp", true},
                                  {"function", QJsonObject{{"name", "Read"}, {"for_agent", true}, {"parameters", QJsonObject()}}}};
    return tool;
}

} // namespace

TEST_P(AdaptedBody, TheServerReceivesTheShapedBody)
{
    const BodyCase &c = GetParam();
    // The answer is queued before the request goes out, so the server has it ready when the chart
    // connects.
    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"content":"ok"}}]})"}}));
    LLMChart chart;
    chart.setBaseUrl(server.url(c.basePath));
    chart.setApiKey("k");
    LlmRequestOptions options;
    options.enableThinking = c.thinking;
    // Every case asks for 0.7 and 0.5. A row that expects 0.7 shows the option passed through, one
    // that expects 0.1 or 0.2 shows the model's own value winning, and one that lists the member
    // as absent shows it dropped.
    options.temperature = 0.7;
    options.topP = 0.5;
    chart.setRequestOptions(options);
    const QJsonArray messages{QJsonObject{{"role", "system"}, {"content", "rules"}},
                              QJsonObject{{"role", "user"}, {"content", "hi"}}};
    // Set up before sendRequest() so that no reply can slip past it.
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    chart.sendRequest(messages, c.model, c.tools ? QJsonArray{agentTool()} : QJsonArray(), c.toolChoice, QString());
    ASSERT_TRUE(replies.wait(10000));
    // Exactly one request: a retry or an extra call would make first() below ambiguous.
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject request = server.requests().first();
    // A base path ending in exactly "/v1" or "/v1/" gets just "/chat/completions"; others get
    // "/v1/chat/completions". The match is case-sensitive and allows one trailing slash, so "/V1"
    // becomes "/V1/v1/chat/completions" and "/v1//" becomes "/v1//v1/chat/completions".
    EXPECT_EQ(request.value("path").toString(), c.path);
    const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    for (auto it = c.present.begin(); it != c.present.end(); ++it)
        EXPECT_EQ(body.value(it.key()), it.value()) << it.key().toStdString() << " in "
                                                    << QJsonDocument(body).toJson().toStdString();
    for (const QString &key : c.absent)
        EXPECT_FALSE(body.contains(key)) << key.toStdString();
    // Searching the raw text finds the marker at any depth, where a lookup by key would see one
    // level.
    const QString text = request.value("body").toString();
    EXPECT_FALSE(text.contains("for_agent"));
    if (c.tools) {
        EXPECT_EQ(body.value("tools").toArray().at(0).toObject().value("external_mcp").toBool(), true);
    }
}

// Several rows are near misses that pin where a name stops matching: "KIMI-K3" is shaped as that
// model whatever its case, "kimi-k3.5" is not, and "glm-50" is not taken for "glm-5". Others show
// that the address counts as well: "qwen3-coder" with "required" gets enable_thinking and "auto"
// under /compatible-mode/v1, but keeps "required" and gets no enable_thinking under /v1. A forced
// tool choice is thus lowered to "auto" only for some pairs.
INSTANTIATE_TEST_SUITE_P(
    Providers, AdaptedBody,
    ::testing::Values(
        BodyCase{"v1", "/v1", "gpt-x", false, false, "", "/v1/chat/completions", {{"temperature", 0.7}, {"top_p", 0.5}}, {"thinking"}},
        BodyCase{"v1_slash", "/v1/", "gpt-x", false, false, "", "/v1/chat/completions", {}, {}},
        BodyCase{"other_path", "/api", "gpt-x", false, false, "", "/api/v1/chat/completions", {}, {}},
        BodyCase{"upper_case_v1", "/V1", "gpt-x", false, false, "", "/V1/v1/chat/completions", {}, {}},
        BodyCase{"two_slashes", "/v1//", "gpt-x", false, false, "", "/v1//v1/chat/completions", {}, {}},
        BodyCase{"plan_model", "/v1", "kestrel-plan", true, true, "auto", "/v1/chat/completions",
                 {{"enable_thinking", false}, {"temperature", 0.7}, {"tool_choice", "auto"}},
                 {"thinking", "parallel_tool_calls", "reasoning_effort"}},
        BodyCase{"kimi_k3_capitals", "/v1", "KIMI-K3", false, true, "required", "/v1/chat/completions",
                 {{"reasoning_effort", "low"}, {"parallel_tool_calls", true}, {"tool_choice", "required"}}, {"temperature", "top_p"}},
        BodyCase{"kimi_k3_5_is_no_kimi", "/v1", "kimi-k3.5", true, false, "", "/v1/chat/completions",
                 {{"temperature", 0.7}}, {"reasoning_effort", "thinking"}},
        BodyCase{"kimi_code", "/v1", "kimi-k2.7-code-preview", false, true, "Required", "/v1/chat/completions",
                 {{"thinking", QJsonObject{{"type", "enabled"}, {"keep", "all"}}}, {"temperature", 0.1}, {"top_p", 0.2},
                  {"seed", 42}, {"tool_choice", "auto"}}, {}},
        BodyCase{"glm_5", "/v1", "glm-5", false, true, "required", "/v1/chat/completions",
                 {{"thinking", disabled}, {"temperature", 0.2}, {"tool_choice", "required"}}, {"top_p"}},
        BodyCase{"glm_5v_thinking", "/v1", "glm-5v-plus", true, false, "", "/v1/chat/completions",
                 {{"thinking", enabled}, {"reasoning_effort", "max"}}, {"temperature", "top_p", "seed"}},
        BodyCase{"glm_50_is_no_glm", "/v1", "glm-50", false, false, "", "/v1/chat/completions",
                 {{"temperature", 0.7}, {"top_p", 0.5}}, {"thinking"}},
        BodyCase{"deepseek_thinking", "/v1", "deepseek-reasoner", true, false, "", "/v1/chat/completions",
                 {{"thinking", enabled}, {"reasoning_effort", "max"}, {"temperature", 0.7}}, {}},
        BodyCase{"deepseek_on_platform", "/platform", "DeepSeek-V4", false, false, "", "/platform/v1/chat/completions",
                 {{"thinking", disabled}}, {"enable_thinking"}},
        BodyCase{"qwen3_on_qwen_service", "/compatible-mode/v1", "qwen3-coder", true, true, "required",
                 "/compatible-mode/v1/chat/completions",
                 {{"enable_thinking", true}, {"thinking_budget", 1024}, {"tool_choice", "auto"}}, {}},
        BodyCase{"dated_qwen_plus_is_qwen3", "/compatible-mode/v1", "qwen-plus-2025-03-01", false, true, "required",
                 "/compatible-mode/v1/chat/completions", {{"enable_thinking", false}, {"tool_choice", "auto"}}, {}},
        BodyCase{"qwen3_elsewhere", "/v1", "qwen3-coder", true, true, "required", "/v1/chat/completions",
                 {{"tool_choice", "required"}}, {"enable_thinking"}},
        BodyCase{"platform_code_model", "/platform", "kestrel-code", false, true, "required", "/platform/v1/chat/completions",
                 {{"enable_thinking", false}, {"tool_choice", "auto"}}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModelAdapters, PromptCacheMarkersOnlyOnTheQwenServiceAndThePlatform)
{
    AiServiceSettings saved = AiServiceSettings::current();
    AiServiceSettings settings;
    settings.platformBaseUrl = "https://platform.test";
    settings.qwenHosts = QStringList{"qwen.test"};
    AiServiceSettings::setCurrent(settings);
    // The messages cover both forms of content, a plain string and an array of parts, and end with
    // two user messages under the same request title.
    const QJsonArray messages{
        QJsonObject{{"role", "system"}, {"content", "core"}},
        QJsonObject{{"role", "system"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "[Plan artifacts] a"}}}}},
        QJsonObject{{"role", "user"}, {"content", "[User request — authoritative for this PLAN] do it"}},
        QJsonObject{{"role", "user"}, {"content", "[User request — authoritative for this PLAN] again"}}};
    const QJsonObject ephemeral{{"type", "ephemeral"}};
    for (const QString &url : {QString("https://qwen.test/compatible-mode/v1"), QString("https://platform.test")}) {
        // The body is built anew for each address because applyModelRequestOptions() changes it in
        // place.
        QJsonObject body{{"messages", messages}};
        applyModelRequestOptions(body, url, "qwen-plus", false, LlmRequestOptions());
        const QJsonArray marked = body.value("messages").toArray();
        // Covers the two system messages and the first request. The marker sits on the last part
        // of the content, so plain strings must have been turned into an array of parts to carry
        // it.
        for (int i = 0; i < 3; ++i) {
            const QJsonArray parts = marked.at(i).toObject().value("content").toArray();
            ASSERT_FALSE(parts.isEmpty()) << i;
            EXPECT_EQ(parts.last().toObject().value("cache_control").toObject(), ephemeral) << i;
        }
        EXPECT_EQ(marked.at(0).toObject().value("content").toArray().at(0).toObject().value("text").toString(), "core");
        // The second request keeps its plain string, which shows that it was not marked although
        // its title is the same.
        EXPECT_TRUE(marked.at(3).toObject().value("content").isString());
    }
    QJsonObject elsewhere{{"messages", messages}};
    applyModelRequestOptions(elsewhere, "https://other.test/v1", "qwen-plus", false, LlmRequestOptions());
    // Comparing the whole array also rules out strings turned into parts without a marker.
    EXPECT_EQ(elsewhere.value("messages").toArray(), messages);
    // The adapter is still "qwen" on a foreign host, so the missing markers above follow from the
    // address and not from the adapter chosen.
    EXPECT_EQ(selectModelAdapter("https://other.test/v1", "qwen-plus").adapterId(), "qwen");
    EXPECT_EQ(selectModelAdapter("https://other.test/v1", "gpt-x").adapterId(), "openai-compatible");
    // On the platform the names alone do not tell the adapter: "kestrel-audit" goes to
    // "deepseek-v4" and "kimi-k3.5" to "qwen".
    EXPECT_EQ(selectModelAdapter("https://platform.test", "kestrel-audit").adapterId(), "deepseek-v4");
    EXPECT_EQ(selectModelAdapter("https://platform.test", "kimi-k3.5").adapterId(), "qwen");
    // The date makes the difference: "qwen-plus-2025-03-01" counts as qwen3, the bare "qwen-plus"
    // does not.
    EXPECT_TRUE(isQwen3Model("qwen-plus-2025-03-01"));
    EXPECT_FALSE(isQwen3Model("qwen-plus"));
    // On the platform the given "x" gives way to a fixed model, on the qwen service a blank name
    // is replaced by "qwen-turbo", and elsewhere an empty name stays empty.
    EXPECT_EQ(auxModelFor("https://platform.test", "x"), "kestrel-plan");
    EXPECT_EQ(auxModelFor("https://qwen.test/compatible-mode/v1", " "), "qwen-turbo");
    EXPECT_EQ(auxModelFor("https://other.test", ""), "");
    // Unset addresses match nothing.
    AiServiceSettings::setCurrent(AiServiceSettings());
    EXPECT_FALSE(isPlatformUrl("https://platform.test"));
    EXPECT_FALSE(isQwenServiceUrl("https://qwen.test"));
    AiServiceSettings::setCurrent(saved);
}

// Under the Chinese interface the plan writes its request block with the Chinese title; the
// request is marked cacheable all the same, and so is one written in English before the
// language changed.
TEST(ModelAdapters, ThePlansRequestIsMarkedInEitherLanguage)
{
    AiServiceSettings saved = AiServiceSettings::current();
    AiServiceSettings settings;
    settings.qwenHosts = QStringList{"qwen.test"};
    AiServiceSettings::setCurrent(settings);
    QTranslator chinese;
    // Loaded from the catalogue itself, so the test also fails if the file is missing or cannot be
    // read.
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    // Has to be taken while the translator is installed; it is checked further down, after the
    // translator is gone.
    const QString block = PlanRequestBlock::text();
    const QJsonObject ephemeral{{"type", "ephemeral"}};
    // Both spellings run with the Chinese translator active, so the English one is recognised
    // although it is not the title of the current language.
    for (const QString &request : {QString::fromUtf8("[用户请求 — 本计划的权威依据]\n本计划以此为准。\n\n做这个"),
                                   QString("[User request — authoritative for this PLAN]\nsource of truth\n\ndo it")}) {
        QJsonObject body{{"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "core"}},
                                                 QJsonObject{{"role", "user"}, {"content", request}}}}};
        applyModelRequestOptions(body, "https://qwen.test/compatible-mode/v1", "qwen-plus", false, LlmRequestOptions());
        const QJsonArray parts = body.value("messages").toArray().at(1).toObject().value("content").toArray();
        ASSERT_FALSE(parts.isEmpty()) << request.toStdString();
        EXPECT_EQ(parts.last().toObject().value("cache_control").toObject(), ephemeral) << request.toStdString();
        // The marker must leave the text as it was, title and following lines included.
        EXPECT_EQ(parts.first().toObject().value("text").toString(), request);
    }
    // The application keeps a pointer to the translator, which is a local here, so it is taken out
    // before the end of the test.
    QCoreApplication::removeTranslator(&chinese);
    AiServiceSettings::setCurrent(saved);
    EXPECT_TRUE(block.startsWith(QString::fromUtf8("[用户请求 — 本计划的权威依据]\n"))) << block.toStdString();
    // With the translator removed the title is English again, so it is looked up at each call and
    // not remembered from the first.
    EXPECT_EQ(PlanRequestBlock::title(), "[User request — authoritative for this PLAN]");
}
