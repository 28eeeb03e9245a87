/*
 * Checks how a slot entry is resolved to a catalogue module and how modules are picked to cover a
 * number of I/O points. The fixture points HardwareCatalogUtil at the Rack4 test catalogue, from
 * which both tests take the QV100 records. One test runs the resolver over cases from a JSON file;
 * the other lists the digital input candidates and then gives hand-made sizes to the chooser.
 */
#include "OpsFixture.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/HardwareModuleResolver.h>

#include <gtest/gtest.h>

namespace {

QStringList candidateNames(const QJsonArray &candidates)
{
    QStringList names;
    for (const QJsonValue &value : candidates)
        names << value["module"].toString();
    return names;
}

class Resolver : public ::testing::Test
{
protected:
    void SetUp() override { HardwareCatalogUtil::setCatalogRoot(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/Rack4")); }
    void TearDown() override { HardwareCatalogUtil::setCatalogRoot(QString()); }
};

TEST_F(Resolver, SlotEntriesResolveByNameReferenceOrRequirement)
{
    const QJsonArray records = HardwareCatalogUtil::loadModules("QV100");
    ASSERT_EQ(records.size(), 8);
    // No record is called "none", so the failed lookup offers the whole catalogue; this list later
    // stands for "all" in the case file.
    const QStringList all = candidateNames(HardwareModuleResolver::resolve(records, {{"module", "none"}}).candidates);
    EXPECT_EQ(all, QStringList({"QV110", "TK2561", "TK2560", "TK2569", "TK3808", "TK3908", "TK4670", "TK9000"}));
    for (const QJsonValue &value : testJson("resolver_cases.json").toArray()) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(compact(c["entry"]).toStdString());
        const ModuleResolution resolution = HardwareModuleResolver::resolve("QV100", c["entry"].toObject());
        // A case holds "module" only when it should resolve. Absent keys read as empty text, so a
        // success must also leave error and message empty.
        EXPECT_EQ(resolution.ok, c.contains("module"));
        EXPECT_EQ(resolution.module, c["module"].toString());
        EXPECT_EQ(resolution.error, c["error"].toString());
        EXPECT_EQ(resolution.message, c["message"].toString());
        QStringList expected;
        if (c["candidates"] == "all")
            expected = all;
        // For "all" this loop adds nothing, because toArray() of a string is empty.
        for (const QJsonValue &name : c["candidates"].toArray())
            expected << name.toString();
        EXPECT_EQ(candidateNames(resolution.candidates), expected);
    }
    const QJsonObject summary = HardwareModuleResolver::resolve(records, {{"module", "x"}}).candidates.at(1).toObject();
    EXPECT_EQ(compact(summary), R"({"channels":8,"module":"TK2561","module_type":"Extend","text":"8 digital inputs"})");
}

TEST_F(Resolver, ModulesAreChosenToCoverPoints)
{
    const QList<ModuleCandidate> candidates = ioKindCandidates(HardwareCatalogUtil::loadModules("QV100"), "di");
    QStringList listed;
    for (const ModuleCandidate &c : candidates)
        listed << QStringLiteral("%1:%2").arg(c.name).arg(c.count);
    // TK2560 precedes TK2569 in the catalogue but comes last here, since 16 channels sort after 8.
    EXPECT_EQ(listed, QStringList({"TK2561:8", "TK2569:8", "TK2560:16"})) << "extension modules only, smallest first";

    const QList<ModuleCandidate> sizes{{"S8", 8}, {"S16", 16}};
    // 20 points with limit 4 take S16, and S8 for the remaining 4, so capacity is 24. With limit 1
    // only S16 fits and 4 points stay uncovered.
    const struct
    {
        int points, limit;
        const char *chosen;
        int capacity, uncovered;
    } cases[] = {{20, 4, "S16 S8", 24, 0}, {20, 1, "S16", 16, 4}, {6, 2, "S8", 8, 0},   {40, 2, "S16 S16", 32, 8},
                 {0, 3, "", 0, 0},          {-2, 3, "", 0, 0},      {5, 0, "", 0, 5}};
    for (const auto &c : cases) {
        const ModuleChoice choice = chooseModulesForPoints(sizes, c.points, c.limit);
        QStringList names;
        for (const ModuleCandidate &m : choice.chosen)
            names << m.name;
        EXPECT_EQ(names.join(' '), QString::fromLatin1(c.chosen)) << c.points << "/" << c.limit;
        EXPECT_EQ(choice.capacity, c.capacity) << c.points << "/" << c.limit;
        EXPECT_EQ(choice.uncovered, c.uncovered) << c.points << "/" << c.limit;
    }
    EXPECT_EQ(chooseModulesForPoints({}, 5, 3).uncovered, 5);
}

} // namespace
