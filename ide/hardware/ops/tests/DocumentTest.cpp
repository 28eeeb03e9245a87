/*
 * Feeds hand-written JSON to the functions that read a hardware write request, with no PLC or rack
 * behind them, and compares what comes back. The first tests cover normalising the request, its
 * hint texts and pin values. The next ones cover slot lists, allocation and delete targets, and
 * the last ones the channel parameter trees and the list of bound variables. Many expectations are
 * compact JSON text; QJsonObject keeps its keys sorted, so expected strings must list keys
 * alphabetically, whatever order the input used.
 */
#include "OpsFixture.h"

#include <hardware/ops/ChannelParameters.h>
#include <hardware/ops/HardwareConfigDocument.h>

#include <gtest/gtest.h>

namespace {

// Runs the cases of normalize_cases.json. A case that carries "args" must succeed with exactly
// those arguments; a case without it must fail with the error, message and hint it names.
TEST(WriteDocument, NormalisesEveryModeOrSaysWhy)
{
    const QJsonArray cases = testJson("normalize_cases.json").toArray();
    // An empty case list would skip the loop and pass without checking anything, so it stops the
    // test here.
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue &value : cases) {
        const QJsonObject c = value.toObject();
        // Adds the case name to failures inside this iteration; the assertions below would
        // otherwise not tell which case broke.
        SCOPED_TRACE(c["name"].toString().toStdString());
        const QJsonObject result = HardwareConfigOps::normalizeWriteArgs(c["input"].toObject());
        // The presence of the key decides, not its content: a case with an empty "args" object
        // still expects success.
        if (c.contains("args")) {
            EXPECT_TRUE(result["ok"].toBool()) << compact(result).toStdString();
            EXPECT_EQ(result["args"].toObject(), c["args"].toObject()) << compact(result["args"]).toStdString();
            continue;
        }
        EXPECT_FALSE(result["ok"].toBool());
        EXPECT_EQ(result["error"].toString(), c["error"].toString());
        EXPECT_EQ(result["message"].toString(), c["message"].toString());
        // The case file stores a short token instead of the hint text. "propose" selects the
        // propose example; another value, or no hint at all, expects the channel parameter
        // example.
        EXPECT_EQ(result["hint"].toString(), c["hint"] == "propose" ? HardwareConfigOps::proposeExampleHint()
                                                                    : HardwareConfigOps::channelParamsExampleHint());
        // Works in both directions: a case that leaves out suggested_call reads as false, so the
        // result must then not contain the key.
        EXPECT_EQ(result.contains("suggested_call"), c["suggested_call"].toBool());
        if (c["suggested_call"].toBool()) {
            EXPECT_EQ(compact(result["suggested_call"]),
                      R"({"groups":{"AI Config":{"1":{"Input Type":"4-20mA"}}},"mode":"set_channel_params","slot":0})");
        }
    }
}

// Pins the beginning and end of the propose hint and the end of the channel parameter hint; the
// text in between can change without failing here.
TEST(WriteDocument, HintsAreTheFixedExamples)
{
    EXPECT_TRUE(HardwareConfigOps::proposeExampleHint().startsWith(
        R"({"mode":"propose","allocation":"relative","tab":"PackStationVars","requirements":[{"io_kind":"di","points":2,)"));
    // The dash is written as an escape, which a raw string would leave undecoded, so this literal
    // is an ordinary one and goes through fromUtf8.
    EXPECT_TRUE(HardwareConfigOps::proposeExampleHint().endsWith(
        QString::fromUtf8("} \u2014 Put IO needs in requirements[] (not Read slots). Optional modules[] for named models (slot "
                          "1..7 only). Soft vars in user-variables. Never mode:confirm / slot:0 / channels_detail.")));
    EXPECT_TRUE(HardwareConfigOps::channelParamsExampleHint().endsWith(
        R"(Pure DI/DO only: {"mode":"set_channel_params","skip_channel_params":true,"groups":{}}.)"));
}

// The JSON type decides how a pin is read. A bool stands for itself, 0 is unset and 3 is set, a
// string needs something besides blanks, and null or an array is unset. In an object "enabled"
// outranks the port: {"enabled":false,"port_value":3} is unset although {"port_value":2} alone is
// set.
TEST(WriteDocument, PinsCountAsSetByTheirShape)
{
    const struct
    {
        QJsonValue pin;
        bool set;
    } cases[] = {{true, true}, {false, false}, {0, false}, {3, true}, {" X1 ", true}, {"  ", false}, {QJsonValue(), false},
                 {QJsonArray{1}, false}, {QJsonObject{{"enabled", true}}, true}, {QJsonObject{{"enabled", false}, {"port_value", 3}}, false},
                 {QJsonObject{{"port_label", "X2"}}, true}, {QJsonObject{{"port_value", 0}}, false}, {QJsonObject{{"port_value", 2}}, true}};
    for (const auto &c : cases)
        EXPECT_EQ(HardwareConfigOps::isPinSet(c.pin), c.set) << compact(c.pin).toStdString();
}

// Covers the small readers of slot lists and request arguments: which entries count as modules,
// which slot is free, and how allocation, delete target and PLC name are taken from loosely
// written input.
TEST(SlotLists, AssignmentsSnapshotsAllocationAndTargets)
{
    // Four kinds of entry: a coupler in slot 0, a module with blanks around its name, a slot
    // without a module, and a value that is no object. Just the second is a proposed module, and
    // its extra "channels" key is dropped.
    const QJsonArray list{QJsonObject{{"slot", 0}, {"role", "coupler"}, {"module", "QV110"}},
                          QJsonObject{{"slot", 2}, {"module", " TK3908 "}, {"channels", 16}}, QJsonObject{{"slot", 3}}, 7};
    EXPECT_EQ(compact(proposedSlotModules(list)), R"([{"module":"TK3908","slot":2}])");
    // Slots 1, 2 and 4 are taken, so a limit of 4 gives the gap at 3. With a limit of 2 nothing is
    // free, and 0 is the answer for that; callers must not take it for a usable slot.
    EXPECT_EQ(firstFreeExtendSlot({QJsonObject{{"slot", 1}}, QJsonObject{{"slot", 2}}, QJsonObject{{"slot", 4}}}, 4), 3);
    EXPECT_EQ(firstFreeExtendSlot({QJsonObject{{"slot", 1}}, QJsonObject{{"slot", 2}}, QJsonObject{{"slot", 4}}}, 2), 0);
    EXPECT_EQ(firstFreeExtendSlot({}, 0), 0);
    // An empty list passes because no entry breaks the rule; in the next line the 3, which is no
    // object, is enough to fail it.
    EXPECT_TRUE(allSlotsNameModule({}));
    EXPECT_FALSE(allSlotsNameModule({QJsonObject{{"module", "TK2561"}}, 3}));
    // The role is compared without blanks and case. An explicit "empty" mark also makes a snapshot
    // entry, while a bare slot with a blank module name does not.
    EXPECT_TRUE(isSnapshotSlotEntry({{"role", " CPU "}}));
    EXPECT_TRUE(isSnapshotSlotEntry({{"empty", true}, {"slot", 4}}));
    EXPECT_FALSE(isSnapshotSlotEntry({{"slot", 0}, {"module", " "}}));
    // The two coupler rows of slot 0 become one, spelled as in the first. The slot marked empty
    // and the module without a slot number are left out.
    EXPECT_EQ(compact(installedSlotEntries({QJsonObject{{"slot", 0}, {"role", "coupler"}}, QJsonObject{{"slot", 0}, {"role", "Coupler"}},
                                            QJsonObject{{"slot", 1}, {"module", "TK2561"}}, QJsonObject{{"slot", 2}, {"empty", true}},
                                            QJsonObject{{"module", "TK2561"}}})),
              R"([{"role":"coupler","slot":0},{"module":"TK2561","slot":1}])");

    // "result" holds the mode when ok is true and the error text otherwise. A missing allocation
    // means relative, but an empty string is an error. Accepted values are trimmed and
    // lower-cased, whereas the error quotes the input as it came, so " Fixed" keeps its blank.
    const struct
    {
        QJsonObject document;
        bool ok;
        const char *result;
    } allocations[] = {{{}, true, "relative"},
                       {{{"allocation", " Absolute "}}, true, "absolute"},
                       {{{"allocation", 1}}, false, "allocation must be a string: \"relative\" or \"absolute\""},
                       {{{"allocation", ""}}, false, "allocation must be \"relative\" or \"absolute\"; got \"\""},
                       {{{"allocation", " Fixed"}}, false, "allocation must be \"relative\" or \"absolute\"; got \" Fixed\""}};
    for (const auto &c : allocations) {
        QString mode, error;
        EXPECT_EQ(parseAllocation(c.document, &mode, &error), c.ok);
        EXPECT_EQ(c.ok ? mode : error, QString::fromUtf8(c.result));
    }

    // "content" may be JSON text or an object. An outer slot wins over the one inside, so 2 is
    // taken and not 5, while the module still comes from the content. A module alone is a valid
    // target with slot 0; its name is trimmed but keeps its case.
    const struct
    {
        QJsonObject arguments;
        bool ok;
        int slot;
        const char *module;
    } deletes[] = {{{{"content", R"({"slots":[{"slot":3,"module":"TK3908"}]})"}}, true, 3, "TK3908"},
                   {{{"content", "not json"}}, false, 0, ""},
                   {{{"slot", 2}, {"content", QJsonObject{{"slot", 5}, {"module", "TK2561"}}}}, true, 2, "TK2561"},
                   {{{"module", " tk2561 "}}, true, 0, "tk2561"}};
    for (const auto &c : deletes) {
        // Starts from a value no case expects. The "not json" case wants 0, so the function has to
        // write the slot even when it fails.
        int slot = -7;
        QString module;
        EXPECT_EQ(parseDeleteTarget(c.arguments, &slot, &module), c.ok) << compact(c.arguments).toStdString();
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(module, QString::fromUtf8(c.module));
    }

    // The name is the part before the first slash. An empty path falls back to the trimmed
    // plc_path, but a path that starts with a slash has an empty first part and gives "" without
    // falling back.
    EXPECT_EQ(plcNameOfPath({{"path", "PLC_1/Hardwareconfig"}}), "PLC_1");
    EXPECT_EQ(plcNameOfPath({{"path", ""}, {"plc_path", " PLC_2 "}}), "PLC_2");
    EXPECT_EQ(plcNameOfPath({{"path", "/Hardwareconfig"}, {"plc_path", "PLC_2"}}), "");
}

// Follows channel parameters through their shapes: a tree of groups to flat entries, entries back
// to a tree, and the request forms that lead to the same list.
TEST(ChannelParams, ItemsTreesAndSchemas)
{
    QJsonArray entries;
    // Channels "0", "-1" and "x" are no valid channel numbers and "3" has no parameters, so two
    // entries remain. They come in key order, which is text order: "10" stands before "2".
    channelParameterEntries(entries, 1,
                            QJsonObject{{"AI Config", QJsonObject{{"2", QJsonObject{{"a", "1"}}}, {"10", QJsonObject{{"a", "2"}}},
                                                                  {"0", QJsonObject{{"a", "3"}}}, {"-1", QJsonObject{{"a", "4"}}},
                                                                  {"x", QJsonObject{{"a", "5"}}}, {"3", QJsonObject()}}}});
    EXPECT_EQ(compact(entries), R"([{"channel":10,"group":"AI Config","params":{"a":"2"},"slot":1},)"
                                R"({"channel":2,"group":"AI Config","params":{"a":"1"},"slot":1}])");
    // Entries for the same slot, group and channel are merged and the later value wins: channel 2
    // had a=1 and ends with a=9 and b=1. Channel 10 stays as it was, and the entry with channel 0
    // is dropped, so slot 4 does not appear in the tree.
    entries.append(QJsonObject{{"slot", 1}, {"group", "AI Config"}, {"channel", 2}, {"params", QJsonObject{{"a", "9"}, {"b", "1"}}}});
    entries.append(QJsonObject{{"slot", 4}, {"group", "New"}, {"channel", 0}, {"params", QJsonObject{{"a", "1"}}}});
    EXPECT_EQ(compact(channelParameterTree(entries)),
              R"({"1":{"groups":{"AI Config":{"10":{"a":"2"},"2":{"a":"9","b":"1"}}}}})");

    // Slots are keyed by their number as text here. The key "x" is no number, so its otherwise
    // valid group is skipped.
    const QJsonObject bySlots{{"slots", QJsonObject{{"1", QJsonObject{{"groups", QJsonObject{{"G", QJsonObject{{"1", QJsonObject{{"p", "v"}}}}}}}}},
                                                   {"x", QJsonObject{{"groups", QJsonObject{{"G", QJsonObject{{"1", QJsonObject{{"p", "v"}}}}}}}}}}}};
    EXPECT_EQ(compact(channelParamItems(bySlots)), R"([{"channel":1,"group":"G","params":{"p":"v"},"slot":1}])");
    // The short form for a single slot, with the number beside the groups, gives the same flat
    // items.
    EXPECT_EQ(compact(channelParamItems({{"slot", 3}, {"groups", QJsonObject{{"G", QJsonObject{{"2", QJsonObject{{"p", "v"}}}}}}}})),
              R"([{"channel":2,"group":"G","params":{"p":"v"},"slot":3}])");
    // When an item has both spellings, "params" is kept and "parameters" is discarded, not merged
    // into it.
    EXPECT_EQ(compact(normaliseParamItems({QJsonObject{{"params", QJsonObject{{"p", 1}}}, {"parameters", QJsonObject{{"q", 2}}}}})),
              R"([{"params":{"p":1}}])");
    // A "groups" key counts by being there, even with null or a plain string as its value. Empty
    // "slots" and "items" containers do not count.
    for (const QJsonValue &groups : {QJsonValue(), QJsonValue("x")})
        EXPECT_TRUE(hasChannelParams({{"groups", groups}}));
    EXPECT_FALSE(hasChannelParams({{"slots", QJsonArray()}, {"items", QJsonObject()}}));
    // The kind is trimmed and compared without case. "ai_420ma" and "ao" need parameters but "aio"
    // does not, so a plain test for the letters "ai" at the start would be wrong.
    EXPECT_TRUE(needsChannelParams(" AI_420ma"));
    EXPECT_TRUE(needsChannelParams("ao"));
    EXPECT_FALSE(needsChannelParams("di"));
    EXPECT_FALSE(needsChannelParams("aio"));
    // A schema row keeps the trimmed name, type, default and allowed values; parameter_id and
    // optional are dropped. Rows with an empty name or that are no object give nothing.
    EXPECT_EQ(compact(parameterSchema({QJsonObject{{"name", " Input Type "}, {"type", "enum"}, {"allowed", QJsonArray{"a"}},
                                                   {"default", "0"}, {"parameter_id", "x"}, {"optional", true}},
                                       QJsonObject{{"name", ""}}, 3})),
              R"([{"allowed":["a"],"default":"0","name":"Input Type","type":"enum"}])");
}

// Every bound variable of a real channel is listed for the parameter round;
// analogue kinds are marked as needing their parameters set.
TEST(ChannelParams, BindingsOfRealChannelsOnly)
{
    // The first two rows survive; slot 0 is a real slot, so Start counts. The placeholder, the
    // di_hsc row, the row without a channel and the 7 are left out. Level's empty address is
    // omitted from its binding instead of being passed on as "".
    const QJsonArray mappings{
        QJsonObject{{"var_name", "Level"}, {"io_kind", "ai_420ma"}, {"slot", 1}, {"channel", 2}, {"module", "TK4670"}, {"at", ""},
                    {"source", "proposed_module"}},
        QJsonObject{{"var_name", "Start"}, {"io_kind", "di"}, {"slot", 0}, {"channel", 1}, {"at", "X000"}},
        QJsonObject{{"var_name", "Later"}, {"io_kind", "di"}, {"placeholder", true}, {"slot", 0}, {"channel", 2}},
        QJsonObject{{"var_name", "Pulses"}, {"io_kind", "di_hsc"}, {"slot", 0}, {"channel", 3}},
        QJsonObject{{"var_name", "Nowhere"}, {"io_kind", "di"}, {"slot", 0}},
        7};
    EXPECT_EQ(compact(hardwareBindings(mappings, nullptr, {})),
              R"([{"channel":2,"io_kind":"ai_420ma","module":"TK4670","name":"Level","params_required":true,)"
              R"("slot":1,"source":"proposed_module"},{"at":"X000","channel":1,"io_kind":"di","name":"Start","slot":0}])");
    // With named requirements only their variables are listed.
    const QJsonObject document{{"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"varName", QJsonArray{"start"}}}}}};
    // The requirement writes "start" and still finds Start, so names match without case. Level
    // drops out although its kind needs parameters.
    EXPECT_EQ(compact(hardwareBindings(mappings, nullptr, document)),
              R"([{"at":"X000","channel":1,"io_kind":"di","name":"Start","slot":0}])");
}

} // namespace
