/*
 * Checks how requested I/O points are bound to channels, first on the rack that exists and then on
 * modules that are still proposed. The rule tests come first: which address areas and types fit
 * together and when two rows mean the same channel. The later tests run whole requests against the
 * fixture's frame: binding requirements, reusing free channels, and merging the rows edited in the
 * dialog. The larger cases live in JSON files and are compared through a short text for each
 * binding. Declared global variables influence the bindings, so the case loop that uses them
 * clears them between runs.
 */
#include "OpsFixture.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/ChannelMapping.h>
#include <hardware/ops/ProposalMerge.h>
#include <hardware/ops/SlotPlanning.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <gtest/gtest.h>

namespace {

// Gives the tests a way to put variables with addresses into the PLC's global list.
class Mapping : public HardwareOpsFixture
{
protected:
    void declare(const QString &name, const QString &address)
    {
        auto variable = std::make_shared<PLC_Var>(plc, name, PLC_DataType());
        variable->setAddress(address);
        plc->globalVars.push_back(variable);
    }
};

// One text per binding: name=at on existing hardware, name~slot.channel on a
// proposed module, name? for a placeholder.
QStringList projection(const QJsonArray &bindings)
{
    QStringList out;
    for (const QJsonValue &value : bindings) {
        const QJsonObject b = value.toObject();
        const QString name = b["var_name"].toString(), source = b["source"].toString();
        // The flag and the source have to agree for each form. A binding that mixes them is
        // printed in full as "unexpected", so it cannot match an expected text and shows its
        // content in the failure.
        if (b["placeholder"].toBool() && source == "placeholder")
            out << name + "?";
        else if (b.contains("at") && source == "existing_hardware")
            out << name + "=" + b["at"].toString();
        else if (b["at_pending"].toBool() && source == "proposed_module")
            out << QStringLiteral("%1~%2.%3").arg(name).arg(b["slot"].toInt()).arg(b["channel"].toInt());
        else
            out << "unexpected " + compact(b);
    }
    return out;
}

// A value that is no string becomes an empty text here, so the list keeps its length.
QStringList texts(const QJsonArray &array)
{
    QStringList out;
    for (const QJsonValue &value : array)
        out << value.toString();
    return out;
}

TEST(ChannelRules, AreasTypesAndSameChannel)
{
    // Equal areas fit even without a type. Area 3 on 2 depends on the type: REAL fits and BOOL
    // does not. Area 0 on 3 fits for BOOL just when relaxed, but 0 on 1 is refused even then.
    const struct
    {
        int kindArea, addressArea;
        const char *type;
        bool relaxed, fits;
    } areas[] = {{0, 0, "BOOL", false, true},  {0, 1, "BOOL", true, false}, {3, 2, "BOOL", false, false},
                 {3, 2, "REAL", false, true},  {3, 0, "REAL", false, false}, {0, 3, "BOOL", false, false},
                 {0, 3, "BOOL", true, true},   {2, 2, "", false, true},     {2, 3, "UINT", true, true}};
    for (const auto &a : areas)
        EXPECT_EQ(areasCompatible(a.kindArea, a.addressArea, a.type, a.relaxed), a.fits)
            << a.kindArea << " " << a.addressArea << " " << a.type << " " << a.relaxed;

    // Rows without module get no catalogue verdict: the area and type rules decide.
    EXPECT_FALSE(channelAcceptsKind("QV100", {{"at", "D100"}}, "hmi_bool", "BOOL", true));
    // Relaxing does not help when the type is wrong for the area: a REAL on X0 is refused with it,
    // and a REAL on D100 fits without it.
    EXPECT_FALSE(channelAcceptsKind("QV100", {{"at", "X0"}}, "hmi_real", "REAL", true));
    EXPECT_TRUE(channelAcceptsKind("QV100", {{"at", "D100"}}, "hmi_real", "REAL", false));
    // M10 serves as a digital input when relaxed and not otherwise. A blank kind asks for nothing
    // in particular, so the next check but one accepts it unrelaxed.
    EXPECT_FALSE(channelAcceptsKind("QV100", {{"at", "M10"}}, "di", "BOOL", false));
    EXPECT_TRUE(channelAcceptsKind("QV100", {{"at", "M10"}}, "di", "BOOL", true));
    EXPECT_TRUE(channelAcceptsKind("QV100", {{"at", "M10"}}, " ", "BOOL", false));

    // Addresses are compared in a normal form, where %x10 and X010 are the same; the different
    // slots then do not matter. Rows without addresses are compared by slot, channel and trimmed
    // module name.
    EXPECT_TRUE(sameChannel({{"at", "%x10"}, {"slot", 1}}, {{"at", "X010"}, {"slot", 2}}));
    EXPECT_TRUE(sameChannel({{"slot", 2}, {"channel", 3}, {"module", " TK3808"}}, {{"slot", 2}, {"channel", 3}, {"module", "TK3808"}}));
    EXPECT_FALSE(sameChannel({{"slot", 2}, {"channel", 3}}, {{"slot", 2}, {"channel", 4}}));

    // Kinds are trimmed but compared with their case, so "DI" is not counted and the result is 2.
    // The -3 passed as the number of points does not lower it, and with no variables and 0 points
    // the result is still 1.
    EXPECT_EQ(countKindVariables({QJsonObject{{"io_kind", "di"}}, QJsonObject{{"io_kind", " di "}}, QJsonObject{{"io_kind", "DI"}}},
                                 "di", -3),
              2);
    EXPECT_EQ(countKindVariables({}, "di", 0), 1);
    // The key joins the lower-cased name and the kind. Without a kind there is no key, so such
    // rows cannot match each other through an empty half.
    EXPECT_EQ(HardwareConfigOps::kindNameKey("Axis", "pulse_out"), "axis|pulse_out");
    EXPECT_EQ(HardwareConfigOps::kindNameKey("Axis", ""), "");
    // A key needs kind and points: " di " with 3 gives "di:3", and the "do" request without points
    // gives none.
    EXPECT_EQ(skippedRequirementKeys({QJsonObject{{"request", QJsonObject{{"require", QJsonObject{{"io_kind", " di "}, {"points", 3}}}}}},
                                      QJsonObject{{"request", QJsonObject{{"require", QJsonObject{{"io_kind", "do"}}}}}}}),
              QSet<QString>{"di:3"});
    // Blanks, empty texts and non-strings are dropped on the way in. A QSet has no fixed order, so
    // the way back has to sort for the result to be repeatable.
    EXPECT_EQ(compact(arrayFromStringSet(stringSetFromArray({" b ", "a", "", 3}))), R"(["a","b"])");
}

TEST_F(Mapping, ProposeBindsEveryPointInOrder)
{
    for (const QJsonValue &value : testJson("mapping_cases.json").toArray()) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c["name"].toString().toStdString());
        // Variables of the previous case would still hold their addresses and change what this
        // case binds.
        plc->globalVars.clear();
        for (const QJsonValue &v : c["variables"].toArray())
            declare(v.toArray().at(0).toString(), v.toArray().at(1).toString());
        // The request is bound together with the planned slot changes, the points already met by
        // existing hardware and the keys of requirements that were skipped, each taken from the
        // case.
        const QJsonArray bindings =
            buildRequirementMappings(c["arguments"].toObject(), frame, c["changes"].toArray(), c["satisfied"].toArray(),
                                     skippedRequirementKeys(c["skipped"].toArray()));
        EXPECT_EQ(projection(bindings), texts(c["expect"].toArray())) << compact(bindings).toStdString();
    }
    plc->globalVars.clear();
}

// Asks for 18 inputs, three NPN outputs, one pulse output and one named module. What existing
// channels can serve goes to "satisfied", and the rest goes to "remaining" for planning.
TEST_F(Mapping, ReuseTakesFreeChannelsBeforePlanning)
{
    QJsonArray names;
    for (int i = 1; i <= 18; ++i)
        names.append(QStringLiteral("N%1").arg(i));
    const QJsonArray entries{QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"varName", names}}}},
                             QJsonObject{{"require", QJsonObject{{"io_kind", "do_npn"}, {"channels", 3}}}},
                             QJsonObject{{"require", QJsonObject{{"io_kind", "do_pulse"}, {"points", 1}}}},
                             QJsonObject{{"module", "TK3808"}}};
    // A pulse block's fixed pin is not reused.
    const QJsonObject arguments{{"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"hsp", QJsonObject{{"dir_out", "y2"}}}}}}};
    QJsonArray remaining, satisfied;
    reuseExistingChannels(frame, entries, {}, arguments, &remaining, &satisfied);
    ASSERT_EQ(satisfied.size(), 2) << compact(satisfied).toStdString();
    const QJsonObject inputs = satisfied.at(0).toObject();
    // The rack offers 16 free inputs, so N1 to N16 are served. The flag for full satisfaction is
    // left out instead of being set to false, and "request" keeps the original entry with its 18
    // names.
    EXPECT_EQ(inputs["satisfied_channels"].toInt(), 16);
    EXPECT_FALSE(inputs.contains("fully_satisfied"));
    EXPECT_EQ(inputs["source"], "existing_hardware");
    EXPECT_EQ(inputs["request"], entries.at(0));
    // The sixteenth input is X017 because the addresses count in octal from X000.
    EXPECT_EQ(inputs["channel_mappings"].toArray().last().toObject()["at"], "X017");
    const QJsonObject outputs = satisfied.at(1).toObject();
    EXPECT_TRUE(outputs["fully_satisfied"].toBool());
    QStringList outputAddresses;
    for (const QJsonValue &row : outputs["channel_mappings"].toArray())
        outputAddresses << row.toObject()["at"].toString();
    // Y002 is skipped: the pulse block names it as "y2", which is the same pin in another
    // spelling.
    EXPECT_EQ(outputAddresses, QStringList({"Y000", "Y001", "Y003"}));
    // The input entry shrinks to the two names left over, with points set to 2. The NPN entry is
    // gone, while the pulse output and the named module pass through unchanged.
    EXPECT_EQ(compact(remaining), compact(QJsonArray{
                                      QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"points", 2}, {"varName", QJsonArray{"N17", "N18"}}}}},
                                      entries.at(2), entries.at(3)}));

    // Without a frame there is nothing to reuse, and the output list keeps what it held before the
    // call.
    QJsonArray untouched{1};
    reuseExistingChannels(nullptr, entries, {}, arguments, &remaining, &untouched);
    EXPECT_EQ(untouched.size(), 1);
}

TEST_F(Mapping, MergeRecomputesBindingsFromTheDialogsRows)
{
    for (const QJsonValue &value : testJson("merge_cases.json").toArray()) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c["name"].toString().toStdString());
        // A new cache for each case keeps the channels read for one from being used for the next.
        HardwareConfigOps::MergeCache cache;
        const QJsonObject result = HardwareConfigOps::mergeProposal(frame, c["slots"].toArray(), c["rows"].toArray(),
                                                                    c["document"].toObject(), c["previous"].toArray(), &cache);
        EXPECT_TRUE(result["ok"].toBool());
        const QJsonArray mappings = result["requirement_mappings"].toArray();
        EXPECT_EQ(projection(mappings), texts(c["expect"].toArray())) << compact(mappings).toStdString();
        EXPECT_EQ(compact(result["merged_slots"]), compact(c["merged_slots"]));
        EXPECT_EQ(compact(result["unsupported_assignments"]), compact(c["unsupported"]));
        if (c.contains("comments")) {
            QStringList comments;
            for (const QJsonValue &m : mappings)
                comments << m.toObject()["comment"].toString();
            EXPECT_EQ(comments, texts(c["comments"].toArray()));
        }
        EXPECT_TRUE(cache.valid);
    }
    // Without a frame the answer is just ok=false, with no partial lists; the cache pointer may be
    // null.
    EXPECT_EQ(compact(HardwareConfigOps::mergeProposal(nullptr, {}, {}, {}, {}, nullptr)), R"({"ok":false})");
}

// Uses one cache for three merges and plants a false entry in it to see whether the stored
// channels or fresh ones are taken.
TEST_F(Mapping, MergeReadsTheFrameOncePerCacheAndPlannedChannelsPerSlotList)
{
    const QJsonArray slotList{QJsonObject{{"slot", 1}, {"module", "TK3808"}}};
    const QJsonArray rows{QJsonObject{{"var_name", "Out1"}, {"io_kind", "do_pnp"}}};
    HardwareConfigOps::MergeCache cache;
    HardwareConfigOps::mergeProposal(frame, slotList, rows, {}, {}, &cache);
    ASSERT_TRUE(cache.valid);
    EXPECT_EQ(cache.proposedChannels.size(), 8);

    // A second merge of the same slot list takes the cached channels, and a frame changed meanwhile is not read again.
    cache.proposedChannels = QJsonArray{QJsonObject{{"slot", 1}, {"module", "TK3808"}, {"channel", 7}}};
    QString error;
    ASSERT_TRUE(frame->addModuleAtSlot(2, "TK3808", &error));
    QJsonObject result = HardwareConfigOps::mergeProposal(frame, slotList, rows, {}, {}, &cache);
    EXPECT_EQ(projection(result["requirement_mappings"].toArray()), QStringList{"Out1~1.7"});

    // Another slot list recomputes the channels of its changes.
    result = HardwareConfigOps::mergeProposal(frame, QJsonArray{QJsonObject{{"slot", 3}, {"module", "TK3808"}}}, rows, {}, {}, &cache);
    // The planted channel is gone and the new slot counts from channel 1. The module added to the
    // real slot 2 is still not considered, because the same cache is in use.
    EXPECT_EQ(projection(result["requirement_mappings"].toArray()), QStringList{"Out1~3.1"});
    EXPECT_EQ(compact(result["proposed_slot_changes"]), R"([{"module":"TK3808","slot":3}])");

    // The dialog's address lists.
    const QJsonObject wizard{{"hsp_outputs", QJsonArray{QJsonObject{{"pulse_out", QJsonObject{{"port_label", "y4"}}},
                                                                    {"near_switch", QJsonObject{{"port_label", "X6"}}}}}}};
    // The pulse output "y4" is listed in its padded and its short form, so that a comparison finds
    // either. The near switch input X6 is not part of the list.
    EXPECT_EQ(compact(HardwareConfigOps::pulseWizardAddresses(frame, wizard)), R"(["Y004","Y4"])");
    declare("Start", "X3");
    // Adds the declared variables to the pulse pins: Start at X3 appears as X003. X6 stays out
    // here too, and without a frame the list is empty even though the wizard names pins.
    const QJsonArray used = HardwareConfigOps::usedIoAddresses(frame, wizard);
    EXPECT_TRUE(used.contains("X003") && used.contains("Y4") && !used.contains("X6")) << compact(used).toStdString();
    EXPECT_TRUE(HardwareConfigOps::usedIoAddresses(nullptr, wizard).isEmpty());
}

} // namespace
