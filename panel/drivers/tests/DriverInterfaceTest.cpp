/*
 * Drives plugins through their C function table, the way a host program does. The first test
 * covers the handshake, in which the caller states a version and the size of its table and getApi
 * fills no more than that. The second runs start, poll, error and destroy on two plugins, which
 * must behave alike.
 */
#include "PluginLoader.h"

#include <cstring>

TEST(DriverInterface, VersionAndSizeNegotiation)
{
    LoadedPlugin plugin(TARNLINK_TESTFULL_PATH);
    ASSERT_TRUE(plugin.getApi);

    // The 0x5a fill makes any byte that getApi writes visible. The size is a valid one, so the
    // refusal below can come from version 2 alone.
    HmiDriverApi untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    untouched.size = sizeof untouched;
    HmiDriverApi t = untouched;
    EXPECT_EQ(plugin.getApi(2, &t), 0);
    EXPECT_EQ(std::memcmp(&t, &untouched, sizeof t), 0);
    EXPECT_EQ(plugin.getApi(1, nullptr), 0);

    t = untouched;
    t.size = HMI_DRIVER_API_MIN_SIZE - 1;
    EXPECT_EQ(plugin.getApi(1, &t), 0);
    EXPECT_EQ(t.size, HMI_DRIVER_API_MIN_SIZE - 1);

    // The caller's table without setActive gets exactly that much.
    t = untouched;
    t.size = HMI_DRIVER_API_MIN_SIZE;
    ASSERT_EQ(plugin.getApi(1, &t), 1);
    EXPECT_EQ(t.size, HMI_DRIVER_API_MIN_SIZE);
    EXPECT_NE(t.error, nullptr);
    // The untouched slot holds a fill pattern and no real pointer, so it is compared as raw bytes.
    std::uint8_t slot[sizeof(void *)];
    std::memset(slot, 0x5a, sizeof slot);
    EXPECT_EQ(std::memcmp(&t.setActive, slot, sizeof slot), 0);

    // A larger caller table: the driver's own size back, the further bytes as they were.
    unsigned char big[sizeof(HmiDriverApi) + 16];
    std::memset(big, 0x5a, sizeof big);
    auto *bt = reinterpret_cast<HmiDriverApi *>(big);
    bt->size = sizeof big;
    ASSERT_EQ(plugin.getApi(1, bt), 1);
    EXPECT_EQ(bt->size, sizeof(HmiDriverApi));
    EXPECT_EQ(bt->version, 1u);
    EXPECT_STREQ(bt->name, "test");
    EXPECT_NE(bt->setActive, nullptr);
    for (size_t i = sizeof(HmiDriverApi); i < sizeof big; ++i)
        EXPECT_EQ(big[i], 0x5a) << i;
}

TEST(DriverInterface, StartMapRulesAndUpdates)
{
    for (const char *path : {TARNLINK_TESTFULL_PATH, TARNLINK_SIM_PATH}) {
        SCOPED_TRACE(path);
        LoadedPlugin plugin(path);
        HmiDriverApi api = plugin.table();
        CollectingSink sink;
        HmiDriverConfig cfg{};
        void *d = api.create();
        // A null map is accepted with a count of 0 and refused with a count of 1. The refusal
        // leaves the instance usable: the start further down succeeds on the same one.
        EXPECT_EQ(api.start(d, &cfg, nullptr, 0, &sink.sink), 1);
        EXPECT_EQ(api.start(d, &cfg, nullptr, 1, &sink.sink), 0);
        EXPECT_STREQ(api.error(d), "invalid sink or map count");

        const char *id = "Tank.Level";
        HmiMapEntry entry{id, "4x0", "rw", HMI_VALUE_INT16, 100};
        ASSERT_EQ(api.start(d, &cfg, &entry, 1, &sink.sink), 1);
        api.poll(d, 1234567);
        ASSERT_EQ(sink.seen.size(), 1u);
        EXPECT_EQ(sink.seen[0].tagId, id);
        EXPECT_EQ(sink.seen[0].timestampMs, 1234567);
        EXPECT_EQ(sink.seen[0].quality, 2);
        api.destroy(d);
        EXPECT_EQ(api.quality(nullptr), 0);
        EXPECT_STREQ(api.error(nullptr), "null instance");
    }
}
