// S7 operand texts, series defaults and the planning of multi-item reads.
#include <drivers/s7/S7Address.h>

#include <gtest/gtest.h>

using namespace hmi::s7;

TEST(S7Address, Operands)
{
    // A rejected row can stop after its message because the members behind error have defaults. A
    // row that parses spells them all out, since the loop compares each of them.
    struct Case
    {
        const char *text;
        Series series;
        const char *error; // null: parses
        Area area = Flags;
        Width width = Byte;
        unsigned db = 0;
        uint32_t offset = 0;
        unsigned bit = 0;
        uint32_t size = 0;
    };
    // Blanks around the text and lower case are accepted. 4294967295 is the largest offset that
    // fits uint32_t; one more fails with the same message as a stray letter. DB1.7 is byte 7 of
    // block 1, not a bit. On the S7-200 series a V address becomes data block 1, so VW100 gives db
    // 1, offset 100. A bit has size 1, like a byte, and timers and counters have size 2.
    const Case cases[] = {
        {" db10.dbw4 ", S7_1200, nullptr, DataBlock, Word, 10, 4, 0, 2},
        {"DB0.DBW0", S7_1200, "DB address requires a DB number between 1 and 65535"},
        {"DB65536.DBW0", S7_1200, "DB address requires a DB number between 1 and 65535"},
        {"DB.DBW0", S7_1200, "DB address requires a DB number between 1 and 65535"},
        {"DB65535.DBB0", S7_1200, nullptr, DataBlock, Byte, 65535, 0, 0, 1},
        {"DB1.DBD8", S7_300, nullptr, DataBlock, DWord, 1, 8, 0, 4},
        {"db1.dbx0.7", S7_300, nullptr, DataBlock, Bit, 1, 0, 7, 1},
        {"DB1.DBX3", S7_1200, "bit address must use <byte>.<bit>"},
        {"DB1.DBX3.8", S7_1200, "bit index must be between 0 and 7"},
        {"DB1.7", S7_1200, nullptr, DataBlock, Byte, 1, 7, 0, 1},
        {"DB1.DBW", S7_1200, "address offset must be an unsigned decimal integer"},
        {"MW4294967295", S7_1200, nullptr, Flags, Word, 0, 4294967295u, 0, 2},
        {"MW4294967296", S7_1200, "address offset must be an unsigned decimal integer"},
        {"MW10x", S7_1200, "address offset must be an unsigned decimal integer"},
        {"IB3", S7_1500, nullptr, Inputs, Byte, 0, 3, 0, 1},
        {"QD4", S7_1500, nullptr, Outputs, DWord, 0, 4, 0, 4},
        {"M10.1", S7_1500, nullptr, Flags, Bit, 0, 10, 1, 1},
        {"VW100", S7_200Smart, nullptr, DataBlock, Word, 1, 100, 0, 2},
        {"VW100", S7_1200, "V area is supported only by S7-200 series"},
        {"V10.3", S7_200, nullptr, DataBlock, Bit, 1, 10, 3, 1},
        {"E0.0", S7_1200, "unsupported S7 address prefix"},
        {"PIW256", S7_1200, "unsupported S7 address prefix"},
        {"A1.0", S7_1200, "unsupported S7 address prefix"},
        {"IX0.0", S7_1200, "bit address must use <byte>.<bit>"},
        {"M.1", S7_1200, "bit address must use <byte>.<bit>"},
        {"T5", S7_300, nullptr, Timers, Timer, 0, 5, 0, 2},
        {"C7", S7_300, nullptr, Counters, Counter, 0, 7, 0, 2},
        {"  ", S7_300, "address is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const AddressParseResult r = parseAddress(c.text, c.series);
        // For a rejected text only the flag and the exact message count; the address fields are
        // not compared.
        if (c.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.error);
            continue;
        }
        // ASSERT leaves the whole test at the first text that wrongly fails to parse, so the rows
        // after it do not run. The EXPECT lines below let the loop go on.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.address.area, c.area);
        EXPECT_EQ(r.address.width, c.width);
        EXPECT_EQ(r.address.dbNumber, c.db);
        EXPECT_EQ(r.address.offset, c.offset);
        EXPECT_EQ(r.address.bit, c.bit);
        EXPECT_EQ(r.address.size, c.size);
    }
    // A number outside the known series falls back to the S7-200 entry instead of failing.
    EXPECT_STREQ(capabilities(Series(9)).name, "s7-200");
    EXPECT_EQ(capabilities(S7_300).defaultSlot, 2);
    EXPECT_EQ(capabilities(S7_400).defaultSlot, 3);
    EXPECT_EQ(capabilities(S7_1500).defaultSlot, 1);
    EXPECT_EQ(capabilities(S7_200Smart).defaultPduBytes, 240u);
}

TEST(S7Planner, Requests)
{
    // The address is taken without looking at ok, so the index must give a text that parses, as
    // MB0 to MB20 do.
    auto byte = [](int i) {
        return ReadItem{"T" + std::to_string(i), parseAddress("MB" + std::to_string(i), S7_1200).address, 1};
    };
    std::vector<ReadItem> small;
    for (int i = 0; i < 21; ++i)
        small.push_back(byte(i));
    const ReadItem big{"Big", parseAddress("DB1.DBB10", S7_1200).address, 500};

    struct Case
    {
        const char *name;
        std::vector<ReadItem> items;
        PduLimits limits;
        std::vector<size_t> itemsPerPdu;
    };
    PduLimits wide;
    wide.pduBytes = 480;
    PduLimits single;
    single.maxItems = 1;
    // With default limits the request size decides: 18 items need 16 + 18 * 12 = 232 bytes, and a
    // nineteenth would make 244, past a PDU of 240. At 480 bytes the limit of 20 items takes over,
    // which leaves one for a second PDU. The 500-byte tag is cut into three segments, and no two
    // of them fit one response.
    const Case cases[] = {
        {"empty", {}, PduLimits{}, {}},
        {"21 bytes", small, PduLimits{}, {18, 3}},
        {"21 bytes, PDU 480", small, wide, {20, 1}},
        {"21 bytes, one item each", small, single, std::vector<size_t>(21, 1)},
        {"500-byte tag", {big}, PduLimits{}, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanResult r = planReads(c.items, c.limits);
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<size_t> counts;
        for (const ReadPdu &p : r.pdus)
            counts.push_back(p.items.size());
        EXPECT_EQ(counts, c.itemsPerPdu);
    }
    const PlanResult segments = planReads({big}, PduLimits{});
    // The loop below indexes three PDUs, so a wrong count has to end the test here.
    ASSERT_EQ(segments.pdus.size(), 3u);
    const uint32_t lengths[] = {200, 200, 100};
    for (size_t i = 0; i < 3; ++i) {
        const PlannedItem &item = segments.pdus[i].items[0];
        // itemOffset counts from the start of the tag, address.offset from the start of the data
        // block. The second segment therefore has 200 and 210, the third 400 and 410.
        EXPECT_EQ(item.itemOffset, 200 * i);
        EXPECT_EQ(item.length, lengths[i]);
        EXPECT_EQ(item.address.offset, 10 + 200 * i);
    }
    // A response counts 16 bytes, then 4 for the item and its 200 data bytes, 220 in all.
    EXPECT_EQ(segments.pdus[0].responseBytes, 16u + 4 + 200);
    const PlanResult first = planReads(small, PduLimits{});
    EXPECT_EQ(first.pdus[0].requestBytes, 16u + 18 * 12);

    struct Failure
    {
        const char *name;
        std::vector<ReadItem> items;
        PduLimits limits;
        const char *error;
    };
    PduLimits tiny;
    // Even one item needs a request of 16 + 12 = 28 bytes, so 20 cannot hold it.
    tiny.pduBytes = 20;
    PduLimits zero;
    zero.maxItems = 0;
    ReadItem far = byte(1);
    // The offset is set directly and lies 295 below the uint32_t maximum. With 500 bytes to read,
    // the third segment would start at 4294967400 and wrap around.
    far.address.offset = 4294967000u;
    // The rows without tag id and without bytes each break one half of the same condition, so both
    // halves are covered although the message is shared.
    const Failure failures[] = {
        {"PDU 20", small, tiny, "PDU is too small for one item"},
        {"no items allowed", small, zero, "PDU limits must be greater than zero"},
        {"no tag id", {ReadItem{"", Address{}, 1}}, PduLimits{}, "read items require a tag id and non-zero byte count"},
        {"no bytes", {ReadItem{"A", Address{}, 0}}, PduLimits{}, "read items require a tag id and non-zero byte count"},
        {"offset overflow", {ReadItem{"A", far.address, 500}}, PduLimits{}, "segmented address offset overflows"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        const PlanResult r = planReads(f.items, f.limits);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, f.error);
    }
}

TEST(S7Address, EveryModelsCapabilities)
{
    struct Row
    {
        Series series;
        const char *name;
        uint16_t rack;
        uint16_t slot;
    };
    // The last two rows are the first number past the known series and the largest possible one;
    // both must give the S7-200 defaults.
    const Row rows[] = {
        {S7_200, "s7-200", 0, 0},   {S7_200Smart, "s7-200-smart", 0, 0}, {S7_300, "s7-300", 0, 2},
        {S7_400, "s7-400", 0, 3},   {S7_1200, "s7-1200", 0, 1},           {S7_1500, "s7-1500", 0, 1},
        {Series(6), "s7-200", 0, 0}, {Series(0xFFFFFFFFu), "s7-200", 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const SeriesCapabilities &c = capabilities(row.series);
        // The known series are numbered 0 to 5. For other numbers the returned entry names S7_200
        // as its series, not the number asked for.
        EXPECT_EQ(c.series, uint32_t(row.series) <= 5 ? row.series : S7_200);
        EXPECT_STREQ(c.name, row.name);
        EXPECT_EQ(c.defaultRack, row.rack);
        EXPECT_EQ(c.defaultSlot, row.slot);
        EXPECT_EQ(c.defaultPduBytes, 240u);
        EXPECT_EQ(c.maxItemsPerRequest, 20u);
        // Only the S7-200 series know the V area.
        EXPECT_EQ(parseAddress("VB0", row.series).ok, row.series <= S7_200Smart);
    }
}
