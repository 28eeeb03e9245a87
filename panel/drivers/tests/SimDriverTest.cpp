/*
 * Drives the sim driver through its function table with invented poll times, so periods are
 * checked without waiting. The fixture creates one driver instance for each test; tests that poll
 * or write call start first, which hands over the tag map and the sink that collects the reports.
 */
#include "PluginLoader.h"

namespace {

// The order of the members matters: the table comes from the plugin and the instance from the
// table. The destructor body runs before the members go, so destroy is called while the plugin is
// still loaded.
struct SimFixture : ::testing::Test
{
    LoadedPlugin plugin{TARNLINK_SIM_PATH};
    HmiDriverApi api = plugin.table();
    CollectingSink sink;
    HmiDriverConfig cfg{};
    void *d = api.create();
    ~SimFixture() override { api.destroy(d); }

    std::vector<std::string> reportedAt(long long now)
    {
        // Clearing first makes the result the ids of this poll alone, in report order.
        sink.seen.clear();
        api.poll(d, now);
        std::vector<std::string> ids;
        for (const Reported &r : sink.seen)
            ids.push_back(r.tagId);
        return ids;
    }
};

using Ids = std::vector<std::string>;

} // namespace

TEST_F(SimFixture, TableStopsBeforeSetActive)
{
    EXPECT_STREQ(api.name, "sim");
    EXPECT_EQ(api.size, HMI_DRIVER_API_MIN_SIZE);
    EXPECT_EQ(api.setActive, nullptr);
    HmiDriverApi small{};
    small.size = HMI_DRIVER_API_MIN_SIZE - 8;
    EXPECT_EQ(plugin.getApi(1, &small), 0);
}

TEST_F(SimFixture, PeriodsAndDuplicateEntries)
{
    // Period 0 is due at every poll, and the entry with an empty id is never reported. A, reported
    // at 5000, is not due at 5999 but at 6000.
    HmiMapEntry map[] = {{"A", "", nullptr, HMI_VALUE_INT16, 1000},
                         {"B", "", nullptr, HMI_VALUE_BOOL, 0},
                         {"A", "", nullptr, HMI_VALUE_INT16, 1000},
                         {"", "", nullptr, HMI_VALUE_INT16, 1}};
    ASSERT_EQ(api.start(d, &cfg, map, 4, &sink.sink), 1);
    EXPECT_EQ(api.quality(d), 2);
    EXPECT_EQ(reportedAt(5000), (Ids{"A", "B", "A"}));
    EXPECT_EQ(reportedAt(5500), (Ids{"B"}));
    EXPECT_EQ(reportedAt(5999), (Ids{"B"}));
    EXPECT_EQ(reportedAt(6000), (Ids{"A", "B", "A"}));

    // A write reaches the later entry only and is reported at the next poll with its own type.
    HmiValueView v{};
    v.type = HMI_VALUE_REAL;
    v.v.f32 = 2.5f;
    EXPECT_EQ(api.write(d, "A", &v), 1);
    EXPECT_EQ(reportedAt(6200), (Ids{"B", "A"}));
    EXPECT_EQ(sink.seen[1].value.type, HMI_VALUE_REAL);
    EXPECT_FLOAT_EQ(sink.seen[1].value.v.f32, 2.5f);

    EXPECT_EQ(api.write(d, "missing", &v), 0);
    EXPECT_STREQ(api.error(d), "unknown tag");
}

TEST_F(SimFixture, StringWritesAreKeptAndStopEndsEverything)
{
    HmiMapEntry entry{"S", "", nullptr, HMI_VALUE_STRING, 1000};
    ASSERT_EQ(api.start(d, &cfg, &entry, 1, &sink.sink), 1);
    std::string text = "pump running";
    HmiValueView v{};
    v.type = HMI_VALUE_STRING;
    v.v.str.text = text.c_str();
    v.v.str.length = int(text.size());
    ASSERT_EQ(api.write(d, "S", &v), 1);
    // Overwriting the caller's buffer after the write proves that the driver kept its own copy.
    text.assign(text.size(), 'x');
    reportedAt(5200);
    ASSERT_EQ(sink.seen.size(), 1u);
    EXPECT_EQ(sink.seen[0].text, "pump running");

    api.stop(d);
    EXPECT_EQ(api.quality(d), 0);
    EXPECT_TRUE(reportedAt(9000).empty());
    EXPECT_EQ(api.write(d, "S", &v), 0);
}
