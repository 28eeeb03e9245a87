/*
 * Checks how a proposed hardware configuration is read, planned and turned into a slot map. The
 * first tests feed JSON straight to the reading and planning functions and compare compact text,
 * in which object keys come out sorted. The later ones run against a real frame, whose installed
 * modules decide which slots count as free. Within those tests the rack keeps its modules from one
 * step to the next, so the order of the steps is part of the expected results.
 */
#include "OpsFixture.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <agent/base/IoKindCatalog.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigDocument.h>
#include <hardware/ops/SlotPlanning.h>

#include <gtest/gtest.h>

namespace {

TEST(ProposalReaders, VariablesPointsNamesAndPreviousMappings)
{
    // The bare string and the object without a name are dropped; var_name and description come
    // back as name and comment.
    EXPECT_EQ(compact(userVariablesList({"Level1", QJsonObject{{"var_name", "Level2"}, {"description", "tank level"}},
                                         QJsonObject{{"type", "BOOL"}}})),
              R"([{"comment":"tank level","name":"Level2"}])");
    // A count that is not positive is passed over: points 0 and channels 0 leave the three names
    // to be counted, and below points -1 gives way to channels 4.
    EXPECT_EQ(requirementPoints({{"points", 0}, {"channels", 0}, {"varName", QJsonArray{"a", "b", "c"}}}), 3);
    EXPECT_EQ(requirementPoints({{"points", -1}, {"channels", 4}}), 4);
    // When both are given, points wins and channels disappears from the result.
    EXPECT_EQ(compact(pointsFromChannels({{"points", 2}, {"channels", 8}})), R"({"points":2})");
    EXPECT_EQ(varTypeOrReal("Level1"), "REAL");
    EXPECT_EQ(varTypeOrReal(QJsonObject{{"type", " BOOL "}}), "BOOL");
    EXPECT_EQ(varNameText(QJsonObject{{"name", " A "}}), "A");
    EXPECT_EQ(varNameText(3), "");
    EXPECT_EQ(commentText({{"io_kind", " di "}}), "di");
    // The module is trimmed, while the name it was taken from keeps its blanks.
    EXPECT_EQ(compact(moduleFromName({{"name", " TK2561 "}})), R"({"module":"TK2561","name":" TK2561 "})");
    EXPECT_EQ(compact(makeIssue("c", "m", " ")), R"({"code":"c","message":"m"})");

    const QJsonObject request{{"require", QJsonObject{{"io_kind", "di"}, {"points", 2}}}};
    QJsonArray satisfied{QJsonObject{{"request", QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"points", 2}, {"x", 1}}}}},
                                     {"channel_mappings", QJsonArray{"first"}}},
                         QJsonObject{{"request", QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"points", 2}, {"x", 2}}}}},
                                     {"channel_mappings", QJsonArray{"second"}}}};
    // The match looks at io_kind and points and disregards the extra x, so both entries fit the
    // request. Each hit is used up: the same call answers first, then second, then an empty array.
    EXPECT_EQ(compact(previousMappingFor(&satisfied, request)), R"(["first"])");
    EXPECT_EQ(compact(previousMappingFor(&satisfied, request)), R"(["second"])");
    EXPECT_EQ(compact(previousMappingFor(&satisfied, request)), "[]");
    EXPECT_TRUE(previousMappingFor(nullptr, request).isEmpty());
}

TEST(SlotPlans, RequirementListsPinsMergesAndChanges)
{
    // A flat requirement is wrapped in require and its channels become points; the number 5 is no
    // object and is dropped.
    EXPECT_EQ(compact(requirementEntries({{"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"channels", 2}}, 5}}})),
              R"([{"require":{"io_kind":"di","points":2}}])");
    // A list under io_requirements is taken before slots and passed on as it is, even when its
    // entry is a bare number.
    EXPECT_EQ(compact(requirementEntries({{"io_requirements", QJsonArray{1}}, {"slots", QJsonArray{QJsonObject{{"require", 1}}}}})), "[1]");
    // From slots, as from the skipped requests below, entries with a require are taken; those
    // naming a module are not requirements.
    EXPECT_EQ(compact(requirementEntries({{"slots", QJsonArray{QJsonObject{{"module", "A"}}, QJsonObject{{"require", 1}}}}})),
              R"([{"require":1}])");
    EXPECT_EQ(compact(requirementEntries({{"skipped_requirements", QJsonArray{QJsonObject{{"request", QJsonObject{{"require", 2}}}},
                                                                              QJsonObject{{"request", QJsonObject{{"module", "B"}}}}}}})),
              R"([{"require":2}])");

    // Two requirements asking for the generic output meet one pinned kind and give one diagnostic.
    const QJsonArray records{QJsonObject{{"name", "M"}, {"module_type", "Extend"},
                                         {"data", QJsonArray{QJsonObject{{"supported_io_kinds", QJsonArray{"do_npn"}}, {"channels", 8}}}}}};
    QJsonArray diagnostics;
    const QJsonObject pinned = pinnedKindDiagnostics(
        {{"requirements", QJsonArray{QJsonObject{{"io_kind", "do"}}, QJsonObject{{"require", QJsonObject{{"io_kind", "do"}}}}}}},
        records, &diagnostics);
    // The generic do is replaced by do_npn in both spellings, flat and nested, and the shape of
    // each entry stays as it was.
    EXPECT_EQ(compact(pinned), R"({"requirements":[{"io_kind":"do_npn"},{"require":{"io_kind":"do_npn"}}]})");
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_EQ(diagnostics.at(0).toObject()["code"], "pinned_io_kind_subtype");
    EXPECT_EQ(diagnostics.at(0).toObject()["io_kind"], "do_npn");
    EXPECT_TRUE(diagnostics.at(0).toObject()["message"].toString().startsWith("No extend module declares ")) << compact(diagnostics).toStdString();

    const QJsonObject layout{{"max_slots", 4},
                             {"slots", QJsonArray{QJsonObject{{"slot", 0}, {"module", "CPU"}}, QJsonObject{{"slot", 1}, {"module", "A"}},
                                                  QJsonObject{{"slot", 2}, {"empty", true}}, QJsonObject{{"slot", 3}, {"module", "B"}}}}};
    // C replaces B in slot 3. D names no slot and takes slot 2, which the layout marks as empty. E
    // is ignored because slot 0 holds the CPU, and the blank module is ignored too. The result
    // leaves out the CPU and lists the slots in ascending order.
    const QJsonObject merged = mergeSlotPlan(
        layout, {{"slots", QJsonArray{QJsonObject{{"slot", 3}, {"module", "C"}}, QJsonObject{{"module", " D "}},
                                      QJsonObject{{"slot", 0}, {"module", "E"}}, QJsonObject{{"module", ""}}}}});
    EXPECT_EQ(compact(merged), R"({"max_slots":4,"slots":[{"module":"A","slot":1},{"module":"D","slot":2},{"module":"C","slot":3}]})");
    // Slot 1 holds A before and after, so it is no change.
    EXPECT_EQ(compact(proposedSlotChanges(layout["slots"].toArray(), merged["slots"].toArray())),
              R"([{"module":"D","slot":2},{"module":"C","slot":3}])");
    // The CPU in slot 0 and the empty slot 2 do not count, which leaves A and B.
    EXPECT_EQ(installedModuleCount(layout["slots"].toArray()), 2);
    EXPECT_EQ(freeExtendSlotCount(merged["slots"].toArray(), 4), 1);
    // Three modules against two slots give 0, not -1.
    EXPECT_EQ(freeExtendSlotCount(merged["slots"].toArray(), 2), 0);

    // Without a slot count 64 slots are filled; the 65th module is reported, not dropped silently.
    QJsonArray many;
    for (int i = 0; i < 65; ++i)
        many.append(QJsonObject{{"module", QStringLiteral("M%1").arg(i + 1)}});
    QJsonArray exhausted;
    const QJsonObject full = mergeSlotPlan({}, {{"slots", many}}, &exhausted);
    EXPECT_EQ(full["slots"].toArray().size(), 64);
    // The limit of 64 is applied but not written into the plan as if the layout had stated it.
    EXPECT_FALSE(full.contains("max_slots"));
    EXPECT_EQ(compact(exhausted), R"([{"code":"extend_slots_exhausted","message":"Extend slots are full: module M65 was left out."}])");
}

// New modules for what the free channels left: the candidate that covers the
// rest, or the largest one, while slots remain; what stays uncovered is reported.
TEST(SlotPlans, PlanningFillsTheFreeSlotsAndReportsWhatIsLeft)
{
    const auto record = [](const char *name, int channels) {
        return QJsonObject{{"name", name}, {"module_type", "Extend"},
                           {"data", QJsonArray{QJsonObject{{"supported_io_kinds", QJsonArray{"di"}}, {"channels", channels}}}}};
    };
    const QJsonArray both{record("M16", 16), record("M8", 8)}, sixteens{record("M16", 16)};
    // The note is there to show which planned module inherits the other keys of its entry.
    const auto need = [](int points) { return QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"points", points}}}, {"note", "x"}}; };
    const QString label = IoKindCatalog::instance().labelFor("di");
    const QString full = QStringLiteral("extend_slots_exhausted: Extend slots are full: %1 of %2 %3 points remain unassigned.");
    const struct
    {
        QJsonArray records;
        QJsonArray entries;
        // The difference is what may still be planned. With 2 slots and 1 installed, one M16 goes
        // in and 40 - 16 = 24 points stay open; with 2 installed, all 40 stay open and the entry
        // is also skipped.
        int slotCount, installed;
        // Diagnostics and skipped entries are compared as "code: message". The do_pulse entry is
        // expected in none of the three lists: it gets no module and no report.
        QStringList planned, diagnostics, skipped;
    } cases[] = {
        {both, {need(20)}, 7, 0, {"M16", "M8"}, {}, {}},
        {both, {need(16)}, 7, 0, {"M16"}, {}, {}},
        {both, {need(8)}, 7, 0, {"M8"}, {}, {}},
        {sixteens, {need(40)}, 2, 1, {"M16"}, {full.arg(24).arg(40).arg(label)}, {}},
        {sixteens, {need(40)}, 2, 2, {}, {full.arg(40).arg(40).arg(label)},
         {QStringLiteral("no_free_extend_slot: No free extend slot for %1 (40 points)").arg(label)}},
        {both, {QJsonObject{{"require", QJsonObject{{"io_kind", "do_pulse"}, {"points", 1}}}}, QJsonObject{{"module", "M8"}}}, 7, 0, {"M8"}, {}, {}},
        {both, {QJsonObject{{"module_ref", "zzz"}}, need(4)}, 7, 0, {"M8"}, {}, {"no_matching_module: No module_ref match for zzz"}},
    };
    for (const auto &c : cases) {
        const SlotPlan plan = planSlotEntries(c.records, c.entries, c.slotCount, c.installed);
        SCOPED_TRACE(compact(c.entries).toStdString());
        // Uncovered points or an unknown module_ref do not fail the plan; the entries after them
        // are still planned.
        EXPECT_FALSE(plan.failed) << plan.message.toStdString();
        QStringList planned, diagnostics, skipped;
        for (const QJsonValue &entry : plan.planned)
            planned << entry["module"].toString();
        for (const QJsonValue &issue : plan.diagnostics)
            diagnostics << issue["code"].toString() + ": " + issue["message"].toString();
        for (const QJsonValue &entry : plan.skipped)
            skipped << entry["error"].toString() + ": " + entry["message"].toString();
        EXPECT_EQ(planned, c.planned);
        EXPECT_EQ(diagnostics, c.diagnostics);
        EXPECT_EQ(skipped, c.skipped);
    }
    // The first module keeps the entry's other keys; the next ones are plain entries.
    const SlotPlan two = planSlotEntries(both, {need(20)}, 7, 0);
    // For 20 points M16 is the largest and leaves 4, which M8 covers.
    EXPECT_EQ(compact(two.planned), R"([{"module":"M16","note":"x"},{"module":"M8"}])");
    // An entry with a slot but neither a module nor a requirement refuses the whole plan, unlike
    // the skipped entries above.
    const SlotPlan refused = planSlotEntries(both, {QJsonObject{{"slot", 2}}}, 7, 0);
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.error, "invalid_require");
}

// Keeps the default set-up, so the rack comes from the Rack4 test data and has the extend slots 1
// to 4.
class ProposedChannels : public HardwareOpsFixture
{
};

TEST_F(ProposedChannels, ModulesListTheirChannelsAndPlansApplyInOrder)
{
    // TK4670 gives four channels, slot 3 without a module gives none, and TK9000 gives a single
    // channel without direction or kinds, hence five in all.
    const QJsonArray channels = proposedChannels("QV100", {QJsonObject{{"slot", 2}, {"module", "TK4670"}}, QJsonObject{{"slot", 3}},
                                                            QJsonObject{{"slot", 4}, {"module", "TK9000"}}});
    ASSERT_EQ(channels.size(), 5);
    EXPECT_EQ(compact(channels[0]), R"({"channel":1,"dir":"Input","module":"TK4670","slot":2,"supported_io_kinds":["ai_420ma","ai_0_10v"]})");
    EXPECT_EQ(compact(channels[4]), R"({"channel":1,"module":"TK9000","slot":4})");

    QString message;
    int failed = 0;
    ASSERT_TRUE(frame->applySlotModules({{1, "TK2561"}, {3, "TK3908"}}, &failed, &message)) << message.toStdString();
    // Slot 3 is already taken by TK3908, so this second call shows that an occupied slot is
    // replaced.
    ASSERT_TRUE(frame->applySlotModules({{1, "TK2561"}, {3, "TK3808"}}, &failed, &message)) << message.toStdString();
    EXPECT_EQ(frame->moduleNameAtSlot(3), "TK3808");
    // A refusal at slot 4 after slot 2 changed keeps slot 2's change and names slot 4.
    EXPECT_FALSE(frame->applySlotModules({{2, "TK4670"}, {4, "TK9000"}}, &failed, &message));
    EXPECT_EQ(failed, 4);
    EXPECT_EQ(message, "Module \"TK9000\" cannot be installed on a right slot.");
    EXPECT_EQ(frame->moduleNameAtSlot(2), "TK4670");

    QMap<int, QString> map;
    QString error;
    ASSERT_TRUE(frame->slotMapFromWriteSlots({QJsonObject{{"module", "TK2561"}}, QJsonObject{{"slot", 1}, {"module", "TK3908"}}}, &map, &error));
    EXPECT_EQ(map, (QMap<int, QString>{{4, "TK2561"}, {1, "TK3908"}})) << "the first free slot is 4, slot 1 is replaced";
    const struct
    {
        QJsonArray slotList;
        const char *error;
    } refusals[] = {{{QJsonObject{{"slot", 0}, {"module", "A"}}}, "Invalid slot 0 (extend slots are 1..4)"},
                    {{QJsonObject{{"slot", 5}, {"module", "A"}}}, "Invalid slot 5 (extend slots are 1..4)"},
                    {{QJsonObject{{"slot", 4}, {"module", "A"}}, QJsonObject{{"slot", 4}, {"module", "B"}}}, "Duplicate slot 4 in Write slots array"},
                    {{QJsonObject{{"module", "A"}}, QJsonObject{{"module", "B"}}}, "No empty extend slot for module B"}};
    // Slots 1 to 3 are installed by now, so slot 4 is the one free slot: in the last case module A
    // claims it and B finds none.
    for (const auto &r : refusals) {
        EXPECT_FALSE(frame->slotMapFromWriteSlots(r.slotList, &map, &error));
        EXPECT_EQ(error, QLatin1String(r.error));
    }
    // The blank module is skipped before its slot is checked, so slot 99 raises no error, and the
    // map left by the earlier calls is emptied.
    EXPECT_TRUE(frame->slotMapFromWriteSlots({QJsonObject{{"slot", 99}, {"module", " "}}}, &map, &error)) << "blank modules are ignored";
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(frame->checkModulesInFamily({{1, "TK2561"}}, &error));
    // Module names are compared with their case: TK3908 was installed above, yet tk3908 is
    // unknown.
    EXPECT_FALSE(frame->checkModulesInFamily({{1, "TK2561"}, {2, "tk3908"}}, &error));
    EXPECT_EQ(error, "Unknown module tk3908 for family QV100");
}

// A module without slot takes the first empty slot and claims it, so a later
// entry naming that slot is a duplicate; an installed slot is replaced instead.
TEST_F(ProposedChannels, SlotMapsOnRacksWithoutAndWithFreeSlots)
{
    // On an empty rack the first entry claims slot 1 and the second collides with it. With slot 1
    // installed the first goes to slot 2, and the second replaces the module in slot 1.
    const QJsonArray autoThenOne{QJsonObject{{"module", "TK2561"}}, QJsonObject{{"slot", 1}, {"module", "TK3908"}}};
    // This frame has no extend slots. Its range reads 1..0, so a module with a slot number is out
    // of range and one without finds no empty slot.
    Hardwareconfig bare(nullptr);
    const struct
    {
        Hardwareconfig *rackFrame;
        QList<int> installed;
        QJsonArray slotList;
        const char *result; // the map as slot=module, or the refusal
    } cases[] = {
        {&bare, {}, {QJsonObject{{"module", "TK2561"}}}, "No empty extend slot for module TK2561"},
        {&bare, {}, {QJsonObject{{"slot", 1}, {"module", "TK2561"}}}, "Invalid slot 1 (extend slots are 1..0)"},
        {&bare, {}, {QJsonObject{{"slot", 0}, {"module", " "}}, QJsonObject{{"module", ""}}}, ""},
        {frame, {}, autoThenOne, "Duplicate slot 1 in Write slots array"},
        {frame, {1}, autoThenOne, "1=TK3908 2=TK2561"},
        {frame, {1, 2, 3, 4}, {QJsonObject{{"module", "TK2561"}}}, "No empty extend slot for module TK2561"},
        {frame, {}, {QJsonObject{{"slot", -2}, {"module", "TK2561"}}}, "Invalid slot -2 (extend slots are 1..4)"},
    };
    for (const auto &c : cases) {
        // The rack carries over from case to case, so each slot whose state differs from the
        // wanted one is filled or cleared first. This runs on the fixture's frame for the bare
        // cases too, where it has no bearing on the result.
        for (int slot = 1; slot <= frame->maxSlots(); ++slot) {
            QString error;
            // Both sides are booleans, wanted and actual; they differ when the slot must change.
            if (c.installed.contains(slot) != !frame->moduleNameAtSlot(slot).isEmpty()) {
                ASSERT_TRUE(c.installed.contains(slot) ? frame->addModuleAtSlot(slot, "TK2569", &error)
                                                       : frame->removeSubModuleAtSlot(slot, &error))
                    << error.toStdString();
            }
        }
        // The stale entry must vanish: the case with blank modules expects an empty text, so a map
        // that was merely added to would show 9=stale.
        QMap<int, QString> map{{9, "stale"}};
        QString error;
        const bool ok = c.rackFrame->slotMapFromWriteSlots(c.slotList, &map, &error);
        // QMap iterates in key order, so the text lists slots ascending whatever order the entries
        // came in.
        QStringList shown;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            shown << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        EXPECT_EQ(ok ? shown.join(' ') : error, QString::fromLatin1(c.result)) << compact(c.slotList).toStdString();
    }
}

} // namespace
