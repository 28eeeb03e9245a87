/*
 * Runs the three write audit hooks against a scripted model server and checks when they send a
 * request, what they send and what they answer. The fixture builds a context that qualifies for an
 * audit, and the tests then take away or alter one condition at a time. The number of requests the
 * server recorded shows whether an audit took place, since an allowed write looks the same with or
 * without one. An answer has to be pushed before the hook runs. The digest tests call the payload
 * builders directly and need no server.
 */
#include <agent/hooks/WriteAuditDigests.h>
#include <agent/hooks/WriteAuditHooks.h>

#include "HookRecordsFixture.h"
#include "ScriptedAuditModel.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace AgentV2;
using namespace HookRecords;

namespace {

const QString kHardware = "PLC_0/Hardwareconfig";
const QString kModbusMaster = "PLC_0/Modbus/MB TCP Master";
const QString kModbusSlave = "PLC_0/Modbus/MB COM Slave";
const QString kEip = "PLC_0/plugins/EthernetIP_Master";
// A refusal with two issues, so that the joining of the list in the messages is tested as well.
const QString kBlock = R"({"aligned":false,"severity":"block","issues":["port 502 missing","slave 3 missing"]})";

// The content may be an object or a string, because the hooks accept both forms.
QString writeArgs(const QString &path, const QJsonValue &content)
{
    return json({{"path", path}, {"content", content}});
}

// The key "other" is there to be dropped: the payload test expects only mode and groups to reach
// the model.
const QJsonObject kChannelParams{{"mode", "set_channel_params"}, {"groups", QJsonObject{{"AI", QJsonObject{{"range", "4-20mA"}}}}}, {"other", 1}};
// Carries noise on purpose: type, slot and the entry that is not an object must all be missing
// from the digest.
const QJsonObject kMasterTable{{"mode", "replace"},
                               {"commands", QJsonArray{QJsonObject{{"ip", "10.0.0.3"}, {"fun_code", 3}, {"type", "x"}, {"slot", 2}},
                                                       "not an object"}}};
// The mask is an unlisted key inside a nested object, so the digest has to filter below the top
// level too.
const QJsonObject kEipAdd{{"op", "add_element"},
                          {"element", QJsonObject{{"element_id", "device:3"}, {"name", "Drive"}, {"general", QJsonObject{{"ip", "10.0.0.9"}, {"mask", "x"}}}}}};

// One hook with a path and content that it audits, plus the error code and the log purpose
// expected from it. The shared tests loop over these instead of repeating themselves for each
// hook.
struct HookKind
{
    const char *name;
    std::function<std::unique_ptr<IHook>(ILlmClient *)> make;
    QString path;
    QJsonObject content;
    const char *code;
    const char *purpose;
};

} // namespace

class WriteAudits : public ScriptedAuditModel
{
protected:
    // A context that meets the conditions for an audit. The user's message is padded because the
    // payload must hold it trimmed, and the turn text differs from it so that a test can tell
    // which of the two was used.
    HookContext writeOf(const QString &path, const QJsonValue &content)
    {
        HookContext context;
        context.toolName = "Write";
        context.arguments = writeArgs(path, content);
        context.userText = "turn text";
        context.userMessageText = " Master polls slave 3 on port 502 ";
        context.auditRequired = true;
        return context;
    }

    // The order matters: the case tables refer to these entries by index, 0 for channel
    // parameters, 1 for Modbus and 2 for EtherNet/IP.
    QVector<HookKind> kinds()
    {
        return {
            {"channel parameters", [](ILlmClient *c) { return std::make_unique<HardwareChannelParamsAuditHook>(c, "kestrel-audit"); },
             kHardware, kChannelParams, "semantic_audit_failed", "hardware_channel_params_audit"},
            {"Modbus", [](ILlmClient *c) { return std::make_unique<ModbusWriteAuditHook>(c, "kestrel-audit"); }, kModbusMaster,
             kMasterTable, "semantic_audit_failed", "modbus_write_audit"},
            {"EtherNet/IP", [](ILlmClient *c) { return std::make_unique<EipConfigAuditHook>(c, "kestrel-audit"); }, kEip, kEipAdd,
             "eip_semantic_audit_failed", "eip_config_audit"},
        };
    }
};

TEST_F(WriteAudits, WhichWritesAreAudited)
{
    struct AuditCase
    {
        const char *title;
        int kind;  // index into kinds()
        QString path;
        QJsonValue content;
        bool audited;
    };
    // Each hook is tried on its own path and on a foreign one, and with content that gives the
    // model nothing to judge, such as an empty object or a lone mode with no elements.
    const QVector<AuditCase> cases{
        {"channel parameters", 0, kHardware, kChannelParams, true},
        {"channel parameters as a JSON string", 0, kHardware, json(kChannelParams), true},
        {"skip_channel_params", 0, kHardware, QJsonObject{{"mode", "set_channel_params"}, {"skip_channel_params", true}}, false},
        {"a propose", 0, kHardware, QJsonObject{{"mode", "propose"}}, false},
        {"a confirm", 0, kHardware, QJsonObject{{"mode", "confirm"}}, false},
        {"channel parameters elsewhere", 0, kModbusMaster, kChannelParams, false},
        {"a Modbus master", 1, kModbusMaster, kMasterTable, true},
        {"a Modbus slave", 1, kModbusSlave, QJsonObject{{"port", 2}}, true},
        {"empty Modbus content", 1, kModbusMaster, QJsonObject(), false},
        {"no Modbus table", 1, "PLC_0/Main", kMasterTable, false},
        {"an EtherNet/IP add", 2, kEip, kEipAdd, true},
        {"EtherNet/IP with only a mode", 2, kEip, QJsonObject{{"mode", "replace"}, {"elements", QJsonArray()}}, false},
        {"EtherNet/IP elsewhere", 2, kModbusMaster, kEipAdd, false},
    };
    const QVector<HookKind> hooks = kinds();
    for (const AuditCase &c : cases) {
        // The server keeps its requests across cases, so each case compares the count before and
        // after its own run.
        const int before = server.requests().size();
        // Only audited cases get an answer; one left over from a case that sends nothing would be
        // waiting for a later request.
        if (c.audited) {
            ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true,"severity":"ok"})")));
        }
        std::unique_ptr<IHook> hook = hooks[c.kind].make(&adapter);
        HookContext context = writeOf(c.path, c.content);
        EXPECT_EQ(hook->phase(), PreToolUse);
        EXPECT_TRUE(hook->run(context).allow) << c.title;
        EXPECT_EQ(server.requests().size() - before, c.audited ? 1 : 0) << c.title;
    }
    // From here on the total must not move, so one comparison after the loop covers the cases in
    // it.
    const int sent = server.requests().size();

    // No client, no model, another tool, no content, no audit required (EtherNet/IP), no user text: nothing is sent.
    for (const HookKind &kind : hooks) {
        HookContext context = writeOf(kind.path, kind.content);
        EXPECT_TRUE(kind.make(nullptr)->run(context).allow) << kind.name;
        context.toolName = "Upsert";
        EXPECT_TRUE(kind.make(&adapter)->run(context).allow) << kind.name;
        // Rebuilt before the next change, so that just one condition is missing at a time and the
        // earlier one cannot hide a failure.
        context = writeOf(kind.path, kind.content);
        context.arguments = json({{"path", kind.path}});
        EXPECT_TRUE(kind.make(&adapter)->run(context).allow) << kind.name;
        context = writeOf(kind.path, kind.content);
        // Both texts have to go: with only the message blank, the turn text would take its place
        // and the audit would still run.
        context.userText.clear();
        context.userMessageText.clear();
        EXPECT_TRUE(kind.make(&adapter)->run(context).allow) << kind.name;
    }
    // Tested for EtherNet/IP alone, the hook for which auditRequired decides whether a request is
    // sent.
    HookContext unrequired = writeOf(kEip, kEipAdd);
    unrequired.auditRequired = false;
    EXPECT_TRUE(hooks[2].make(&adapter)->run(unrequired).allow);
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_TRUE(ModbusWriteAuditHook(&adapter, " ").run(unrequired).allow);
}

// A refusal must block the write, carry the issues in the text for the agent and keep the plan
// step open, so that the write can be corrected and retried.
TEST_F(WriteAudits, BlockedWritesCarryTheIssuesAndTheHint)
{
    struct BlockCase
    {
        int kind;
        QString message;
        QJsonObject result;
    };
    // The messages below supply the first dash themselves, so only the second issue brings its own
    // line break and dash here.
    const QString issues = "port 502 missing\n- slave 3 missing";
    const QString channelMessage = "[Audit] Channel parameters do not match the user's requested menubase values. Fix "
                                   "mode=set_channel_params groups{...} and retry:\n- " + issues;
    const QString modbusMessage = "[Audit] Modbus Write does not cover the user's communication requirements. Fix "
                                  "path/kind/commands (trigger_mode/trigger_condition when demanded) and retry:\n- " + issues;
    const QString eipMessage = "[Audit] EtherNet/IP configuration does not cover the user's requirements. Fix the Write "
                               "content (devices/IP intent/mapping/help) and retry:\n- " + issues;
    const QVector<BlockCase> cases{
        {0, channelMessage,
         {{"ok", false}, {"error", "semantic_audit_failed"}, {"message", channelMessage},
          {"hint", "Adjust mode=set_channel_params groups{...} to match user-requested menubase parameters (curve/speed, "
                   "AI/AO range, etc.) and retry. If no parameters need changing, use skip_channel_params:true."}}},
        {1, modbusMessage,
         {{"ok", false}, {"error", "semantic_audit_failed"}, {"message", modbusMessage},
          {"hint", "Adjust Write content (path/kind/commands/trigger) to match the user request and retry. Do not end the "
                   "turn yet."}}},
        {2, eipMessage,
         {{"ok", false}, {"error", "eip_semantic_audit_failed"},
          {"message", "EtherNet/IP Write failed semantic audit of requirement coverage"}, {"hint", eipMessage}}},
    };
    const QVector<HookKind> hooks = kinds();
    for (const BlockCase &c : cases) {
        // A reference into hooks, which therefore has to outlive the loop.
        const HookKind &kind = hooks[c.kind];
        ASSERT_TRUE(server.push(modelAnswer(kBlock)));
        HookContext context = writeOf(kind.path, kind.content);
        const HookDecision decision = kind.make(&adapter)->run(context);
        EXPECT_FALSE(decision.allow) << kind.name;
        EXPECT_EQ(decision.code, kind.code) << kind.name;
        EXPECT_EQ(decision.message, c.message) << kind.name;
        // Compared as a whole object, so an extra or missing field in the result fails the test as
        // well.
        EXPECT_EQ(errorOf(decision.resultText), c.result) << kind.name;
        EXPECT_FALSE(decision.closeStep) << kind.name;
        // The log names the audit's purpose, which tells the three hooks apart although they share
        // one model.
        EXPECT_TRUE(everyLogText().contains(QString("purpose=") + kind.purpose)) << kind.name;
        // The model name given to the hook's constructor is the one that must reach the request.
        EXPECT_EQ(lastBody()["model"], "kestrel-audit");
    }
}

// Two blocks in a row are the limit, so that an audit which keeps refusing cannot hold up the
// agent for good. The run is read from the recorded tool calls: each write here gets a new hook,
// which has no memory of earlier ones.
TEST_F(WriteAudits, TheThirdWriteAfterTwoBlocksGoesThroughUnaudited)
{
    for (const HookKind &kind : kinds()) {
        const QString arguments = writeArgs(kind.path, kind.content);
        // Counts as a block because the write failed with this hook's own error code. The next
        // record fails with a different code and must not count.
        const QJsonObject blocked = record("Write", arguments, false, json({{"ok", false}, {"error", kind.code}}));
        const QJsonObject other = record("Write", arguments, false, json({{"ok", false}, {"error", "invalid_json"}}));
        struct TraceCase
        {
            const char *title;
            QJsonArray records;
            bool audited;
        };
        // The run is judged from its latest end. A Read between two blocks leaves it at two, so no
        // request is sent. A successful write in between leaves one, and a different failure after
        // two blocks leaves none, so both are audited again. A write to another path does not
        // break the run: the blocks on either side still make two.
        const QVector<TraceCase> traces{
            {"one block", {blocked}, true},
            {"two blocks", {blocked, record("Read", pathArgs(kind.path)), blocked}, false},
            {"a success in between", {blocked, record("Write", arguments), blocked}, true},
            {"another failure stops the count", {blocked, blocked, other}, true},
            {"a block of another kind does not count", {blocked, record("Write", writeArgs("PLC_0/Main", "x"), false,
                                                                         json({{"ok", false}, {"error", kind.code}})), blocked},
             false},
        };
        for (const TraceCase &t : traces) {
            int before = server.requests().size();
            // This answer leaves out the severity; aligned alone is enough to let the write
            // through.
            if (t.audited) {
                ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
            }
            HookContext context = writeOf(kind.path, kind.content);
            context.turnToolCalls = t.records;
            EXPECT_TRUE(kind.make(&adapter)->run(context).allow);
            EXPECT_EQ(server.requests().size() - before, t.audited ? 1 : 0) << kind.name << ": " << t.title;
            // In a plan the step's own records count.
            before = server.requests().size();
            // Pushed for every trace, because with empty step records each of them must be
            // audited.
            ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
            context.planActive = true;
            // No blocks in this step, although the turn's records are still set. Even the
            // two-block trace, let through unaudited just before, now sends one request.
            context.stepToolCalls = QJsonArray();
            kind.make(&adapter)->run(context);
            EXPECT_EQ(server.requests().size() - before, 1) << kind.name << ": " << t.title;
        }
    }
}

// Checks the payload as the server received it, so it covers the hook, the client and the encoding
// of the user message together.
TEST_F(WriteAudits, ChannelParameterPayload)
{
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
    HookContext context = writeOf(kHardware, kChannelParams);
    // Padded like the user's message, to show that the clarifications are trimmed too.
    context.askClarifications = " Q: range? A: 4-20mA ";
    context.distilledRequest = "AI range";
    HardwareChannelParamsAuditHook(&adapter, "kestrel-audit").run(context);
    EXPECT_EQ(lastPayload(), QJsonObject({{"user_original", "Master polls slave 3 on port 502"},
                                          {"ask_clarifications", "Q: range? A: 4-20mA"},
                                          {"distilled_request", "AI range"},
                                          {"channel_params_write", QJsonObject{{"mode", "set_channel_params"},
                                                                               {"groups", kChannelParams["groups"]}}}}))
        << "outside a plan there are no hardware bindings";
    EXPECT_TRUE(lastSystemPrompt().startsWith("You are a PLC hardware channel-parameter auditor."));

    // In a plan the bindings the hardware confirm left go with the payload.
    const QJsonArray bindings{QJsonObject{{"var", "AI_1"}, {"params_required", true}}};
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
    // A copy, because the last check below needs the context outside a plan again.
    HookContext planned = context;
    planned.planActive = true;
    planned.stepIndex = 0;
    // The plan needs a real step behind index 0, and the bindings are looked up among the plan's
    // shared artifacts rather than in the step.
    planned.plan.steps.resize(1);
    planned.plan.current = 0;
    planned.plan.sharedArtifacts.insert("hardware_bindings", bindings);
    HardwareChannelParamsAuditHook(&adapter, "kestrel-audit").run(planned);
    EXPECT_EQ(lastPayload()["hardware_bindings"], bindings);
    // With no bindings the key is left out altogether instead of being sent empty.
    EXPECT_FALSE(buildChannelParamsAuditPayload("u", "", "", kChannelParams, {}).contains("hardware_bindings"));
    // The user's own message goes first; the turn text stands in without it.
    context.userMessageText = "  ";
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
    HardwareChannelParamsAuditHook(&adapter, "kestrel-audit").run(context);
    EXPECT_EQ(lastPayload()["user_original"], "turn text");
}

// The digest is what the model sees of a Modbus write, so these cases fix which keys survive and
// how the path decides the kind.
TEST(ModbusWriteDigest, KeepsTheTwentyCommandKeysOrTheSixSlaveKeys)
{
    // Of the two commands one remains, cut down to ip and fun_code; the string entry disappears.
    EXPECT_EQ(modbusWriteDigest(kModbusMaster, kMasterTable),
              QJsonObject({{"path", kModbusMaster},
                           {"kind", "tcp_master"},
                           {"mode", "replace"},
                           {"commands", QJsonArray{QJsonObject{{"ip", "10.0.0.3"}, {"fun_code", 3}}}}}));
    // The path is trimmed and its kind recognised in lower case too. A master without commands
    // still gets an empty list, while a missing mode adds no key.
    EXPECT_EQ(modbusWriteDigest(" PLC_0/Modbus/mb com master ", {{"tab", "T"}}),
              QJsonObject({{"path", "PLC_0/Modbus/mb com master"}, {"kind", "com_master"}, {"tab", "T"}, {"commands", QJsonArray()}}));
    // registers is not a slave key, and with none of those present there is no slave object at
    // all.
    EXPECT_EQ(modbusWriteDigest(kModbusSlave, {{"mode", "replace"}, {"registers", 4}}),
              QJsonObject({{"path", kModbusSlave}, {"kind", "com_slave"}, {"mode", "replace"}}));
    // For a slave the known keys move into their own object, and commands is not among them.
    EXPECT_EQ(modbusWriteDigest("PLC_0/Modbus/MB TCP Slave", {{"port", 502}, {"slave_id", 3}, {"commands", QJsonArray{1}}})["slave"],
              QJsonObject({{"port", 502}, {"slave_id", 3}}));
    // The folder itself names neither a master nor a slave.
    EXPECT_EQ(modbusPathKind("PLC_0/Modbus"), "unknown");
}

// Follows the digest from the device ids in the user's text to the elements that are left after
// filtering.
TEST(EipProposeDigest, FocusAndScope)
{
    // The leading # is dropped, a repeated id counts once and the order of first mention is kept.
    EXPECT_EQ(focusDeviceIds("change #device:3 and again #device:3, then #device:12"), QStringList({"device:3", "device:12"}));
    // An add operation is marked as incremental, with a note telling the model that other devices
    // may follow, so that it does not refuse the write for leaving them out. The single element
    // becomes a list of one.
    const QJsonObject add = eipProposeDigest(kEipAdd, {"device:3"});
    EXPECT_EQ(add["write_scope"], "incremental_single");
    EXPECT_EQ(add["write_scope_note"], "This Write mutates one device/connection only; later Writes in the same turn may add "
                                       "the remaining demanded devices.");
    EXPECT_EQ(add["elements"], QJsonArray{QJsonObject({{"element_id", "device:3"}, {"name", "Drive"},
                                                       {"general", QJsonObject{{"ip", "10.0.0.9"}}}})});
    EXPECT_EQ(add["focus_device_ids"], QJsonArray{"device:3"});

    // priority and x are unlisted keys. The second output row has nothing else, so it vanishes
    // entirely instead of staying behind as an empty object.
    const QJsonObject connection{{"name", "Exclusive"}, {"o2t_size", 8}, {"priority", 1},
                                 {"data_set", QJsonObject{{"output", QJsonArray{QJsonObject{{"name", "Speed"}, {"help", "rpm"}, {"x", 1}},
                                                                               QJsonObject{{"x", 1}}}}}}};
    // Three elements for the focus on device:3: the same id in capitals, which must match, another
    // device, which must not, and one without an id, which cannot be ruled out and stays.
    const QJsonObject full{{"mode", "replace"},
                           {"schema_version", 2},
                           {"elements", QJsonArray{QJsonObject{{"element_id", "DEVICE:3"}, {"connections", QJsonArray{connection}},
                                                               {"io_mapping", QJsonObject{{"auto", true}, {"rows", QJsonArray{QJsonObject{{"variable", "V"}, {"zz", 1}}}}}}},
                                                   QJsonObject{{"element_id", "device:4"}, {"name", "Other"}},
                                                   QJsonObject{{"name", "New"}}}},
                           {"devices", QJsonArray{QJsonObject{{"unknown", 1}}}},
                           {"eds_key", "k"}};
    const QJsonObject digest = eipProposeDigest(full, {"device:3"});
    // A replace holds the whole configuration, so there is no note about later writes.
    EXPECT_EQ(digest["write_scope"], "full_payload");
    EXPECT_FALSE(digest.contains("write_scope_note"));
    EXPECT_EQ(digest["schema_version"], 2);
    EXPECT_EQ(digest["eds_key"], "k");
    EXPECT_EQ(digest["elements"],
              QJsonArray({QJsonObject{{"element_id", "DEVICE:3"},
                                      {"connections", QJsonArray{QJsonObject{{"name", "Exclusive"}, {"o2t_size", 8},
                                                                             {"data_set", QJsonObject{{"output", QJsonArray{QJsonObject{{"name", "Speed"}, {"help", "rpm"}}}}}}}}},
                                      {"io_mapping", QJsonObject{{"auto", true}, {"rows", QJsonArray{QJsonObject{{"variable", "V"}}}}}}},
                          QJsonObject{{"name", "New"}}}))
        << "another device is left out, one without an id stays, empty digests are dropped";
    EXPECT_FALSE(isEipAuditableContent({{"mode", "replace"}, {"elements", QJsonArray()}}));
    // A known operation is enough by itself, whatever its case or padding.
    EXPECT_TRUE(isEipAuditableContent({{"op", " Remove_Connection "}}));
}

// The user names the device twice, but the focus list must hold it once.
TEST_F(WriteAudits, EipPayloadNamesTheFocusOnce)
{
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
    HookContext context = writeOf(kEip, kEipAdd);
    context.userMessageText = "Add the drive as #device:3 (#device:3 is the new one)";
    EipConfigAuditHook(&adapter, "kestrel-audit").run(context);
    const QJsonObject payload = lastPayload();
    // The clarifications and the distilled request were never set, so their keys are absent.
    // QJsonObject returns its keys sorted, which fixes the order here.
    EXPECT_EQ(payload.keys(), QStringList({"eip_propose", "user_original"}));
    EXPECT_EQ(payload["eip_propose"].toObject()["focus_device_ids"], QJsonArray{"device:3"});
    EXPECT_TRUE(lastSystemPrompt().startsWith("You are a PLC EtherNet/IP configuration auditor."));
    // Nothing to judge: no elements and no operation or device keys.
    EXPECT_TRUE(auditEipConfig(&adapter, "kestrel-audit", "two drives", "", "", {{"devices", QJsonArray{QJsonObject{{"x", 1}}}}}));
    // Still the one request from the hook above: the direct call returned true without asking the
    // model.
    EXPECT_EQ(server.requests().size(), 1);
}
