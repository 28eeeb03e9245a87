/*
 * Tests the address map service from both sides, fieldbus requests and the hardware I/O map,
 * together with the helpers that parse, write and normalise addresses. MapService supplies a PLC
 * and a fresh service for each test, and HardwareMap adds a rack whose modules carry their own
 * maps. Most tests build up bindings step by step and then read the whole table back, so the order
 * of calls within a test matters. The case tables compare messages word for word, so a changed
 * text has to be changed here too.
 */
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PlcHostServices.h>

#include <gtest/gtest.h>

#include <memory>

namespace K = PLC_TypeKind;

namespace {

class MapService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv110 = std::make_unique<Qv110Plc>();
        // Only borrowed: qv110 owns the PLC, and the service keeps the same pointer. TearDown
        // therefore drops the service first.
        plc = qv110->plc.get();
        service = std::make_unique<PLC_MapService>(plc);
    }
    void TearDown() override
    {
        service.reset();
        qv110.reset();
    }

    // Plug-in and instance are the same for all requests built here, so two requests belong to
    // different holders only if their keys differ or the test changes an id.
    static FieldbusMapRequest request(quint8 operation, const QString &key, const QString &type,
                                      const QString &address = QString())
    {
        FieldbusMapRequest r;
        r.operation = operation;
        r.pluginId = "ferrule";
        r.instanceId = "cfg1";
        r.bindingKey = key;
        r.plcType = type;
        r.proposedAddress = address;
        return r;
    }
    FieldbusMapReply send(const FieldbusMapRequest &r)
    {
        FieldbusMapReply reply;
        // handle returns true for refused requests as well, so this holds in the error cases too.
        EXPECT_TRUE(service->handle(r, reply));
        return reply;
    }

    std::unique_ptr<Qv110Plc> qv110;
    PLC *plc = nullptr;
    std::unique_ptr<PLC_MapService> service;
};

using R = FieldbusMapRequest;

} // namespace

TEST_F(MapService, RequestsAndReplies)
{
    // Allocation in D and in B now starts at 100, which is just where the next line binds
    // D100..D101. The first search has to step over that range.
    plc->setMapDStart(100);
    ASSERT_TRUE(send(request(R::Validate, "held", "DINT", "D100")).ok);
    struct Case
    {
        const char *name;
        FieldbusMapRequest request;
        bool ok;
        int status;
        const char *message;
        const char *address;
    };
    FieldbusMapRequest version2 = request(R::Query, "q", "");
    version2.protocolVersion = 2;
    FieldbusMapRequest operation4 = request(4, "q", "");
    FieldbusMapRequest noKey = request(R::Allocate, " ", "INT");
    // The rows run in order on one table and build on each other. The held DINT has D100..D101, so
    // the WORD gets D102, and the BYTE then gets B103 because B and D share their numbers. Moving
    // or removing a row can change the addresses expected further down.
    const Case cases[] = {
        {"version 2", version2, false, 1, "unsupported protocolVersion", ""},
        {"operation 4", operation4, false, 2, "unsupported operation", ""},
        {"allocate without key", noKey, false, 3, "Allocate needs pluginId, instanceId, bindingKey", ""},
        {"DINT at D10", request(R::Validate, "a", "DINT", "D10"), true, 0, "", "D10..D11"},
        {"DINT over three words", request(R::Validate, "b", "DINT", "D10..D12"), false, 3,
         "the address span does not match the length required for the type", ""},
        {"WORD in M", request(R::Validate, "c", "WORD", "M5"), false, 3,
         "the address region does not match the data type required for M/B/D", ""},
        {"WORD past the held range", request(R::Allocate, "d", "WORD"), true, 0, "", "D102"},
        {"BYTE skips D100..D103", request(R::Allocate, "e", "BYTE"), true, 0, "", "B103"},
        {"BOOL from the M start", request(R::Allocate, "f", "bool "), true, 0, "", "M5000"},
        {"unknown type", request(R::Allocate, "g", "QWORD"), false, 3, "unsupported PLC type: QWORD", ""},
        {"last D word", request(R::Validate, "h", "INT", "D7999"), true, 0, "", "D7999"},
        {"first word past D", request(R::Validate, "i", "INT", "D8000"), false, 5, "D address out of range", ""},
        {"overlap", request(R::Validate, "j", "INT", "d101"), false, 6,
         "the address is already bound to other address (D100..D101 of ferrule cfg1 held)", ""},
        {"bad address", request(R::Validate, "k", "INT", "Q1"), false, 3,
         "address format is invalid, such as M0, B10, D100 or D10..D11", ""},
        {"release unknown", request(R::Release, "nothing", ""), false, 7, "the binding is not found", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FieldbusMapReply reply = send(c.request);
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.message, c.message) << reply.message.toStdString();
        EXPECT_EQ(reply.address, c.address);
        EXPECT_EQ(reply.protocolVersion, c.request.protocolVersion);
    }

    // The version is refused first for each operation, the unknown 4 included, and the reply still
    // echoes the 2.
    for (int operation : {0, 1, 2, 3, 4}) {
        FieldbusMapRequest other = request(quint8(operation), "v2", "INT", "D10");
        other.protocolVersion = 2;
        const FieldbusMapReply reply = send(other);
        EXPECT_EQ(reply.status, 1) << operation;
        EXPECT_EQ(reply.protocolVersion, 2) << operation;
    }

    const FieldbusMapReply lengths = send(request(R::Query, "q", ""));
    EXPECT_TRUE(lengths.ok);
    // These are lengths and not last addresses: D7999 was accepted above and D8000 refused.
    EXPECT_EQ(lengths.mMax, 8000);
    EXPECT_EQ(lengths.bMax, 8000);
    EXPECT_EQ(lengths.dMax, 8000);
}

TEST_F(MapService, HolderMovesItsOwnBindingAndKeepsItOnAllocate)
{
    ASSERT_TRUE(send(request(R::Validate, "v", "DINT", "D10")).ok);
    // The new range D11..D12 overlaps the old D10..D11 at D11. That is allowed because both belong
    // to the same holder, and the old range is freed by the move.
    const FieldbusMapReply moved = send(request(R::Validate, "v", "DINT", "D11"));
    EXPECT_TRUE(moved.ok);
    EXPECT_EQ(moved.address, "D11..D12");
    // Allocate answers the existing binding whatever type it asks for.
    const FieldbusMapReply again = send(request(R::Allocate, "v", "BOOL"));
    EXPECT_EQ(again.address, "D11..D12");
    // One entry shows that the move replaced the first binding and that the repeated Allocate
    // added nothing.
    ASSERT_EQ(service->bindings().size(), 1);
    EXPECT_TRUE(send(request(R::Release, "v", "")).ok);
    EXPECT_TRUE(service->bindings().isEmpty());
}

TEST_F(MapService, BatchIsAllOrNothing)
{
    QVector<FieldbusMapReply> replies;
    // The first two requests can be met and the third is out of range, so the failure comes when
    // there is something to undo.
    const QVector<FieldbusMapRequest> failing = {request(R::Allocate, "a", "INT"), request(R::Allocate, "b", "REAL"),
                                                 request(R::Validate, "c", "INT", "D999999")};
    EXPECT_FALSE(service->handleBatch(failing, replies));
    ASSERT_EQ(replies.size(), 3);
    // The reply of the second request still says ok although its binding was rolled back; only the
    // return value tells that the batch failed.
    EXPECT_TRUE(replies[1].ok);
    EXPECT_EQ(replies[2].status, 5);
    EXPECT_TRUE(service->bindings().isEmpty());

    // Releasing the unknown binding does not fail the batch, so the allocation before it stays.
    // The two replies also show that those of the failed batch were cleared.
    EXPECT_TRUE(service->handleBatch({request(R::Allocate, "a", "INT"), request(R::Release, "gone", "")}, replies));
    EXPECT_EQ(replies.size(), 2);
    EXPECT_EQ(service->bindings().size(), 1);
}

TEST_F(MapService, BindingsSortByRegionStartAndKey)
{
    // The bindings are made in an order unlike the expected one, so the result must come from
    // sorting.
    ASSERT_TRUE(service->bindHardware("", "1", "out", 1, 0, 3));
    ASSERT_TRUE(service->bindHardware("", "1", "in", 0, 8, 11));
    ASSERT_TRUE(send(request(R::Validate, "zd", "INT", "D5")).ok);
    ASSERT_TRUE(send(request(R::Validate, "b", "BYTE", "B2")).ok);
    ASSERT_TRUE(send(request(R::Validate, "m2", "BOOL", "M7")).ok);
    FieldbusMapRequest other = request(R::Validate, "m1", "BOOL", "M7");
    other.pluginId = "peer"; // M bits of two holders may not overlap ...
    EXPECT_EQ(send(other).status, 6);
    other.proposedAddress = "M8";
    ASSERT_TRUE(send(other).ok);

    QStringList order;
    for (const FieldbusMapAllocatedBinding &b : service->bindings())
        order << b.address + "/" + b.bindingKey;
    // Regions come first, in the order M, B, D, X, Y. Within M the start decides before the key,
    // so M7/m2 precedes M8/m1. X010..X013 is the octal form of 8..11.
    EXPECT_EQ(order, QStringList({"M7/m2", "M8/m1", "B2/b", "D5/zd", "X010..X013/in", "Y000..Y003/out"}));
}

TEST_F(MapService, HardwareBindingsOfTheRackOnly)
{
    QString error;
    // X has 1024 points, so 1023, written X1777, is the last. 1020 is X1774 and 1024 would be
    // X2000.
    EXPECT_FALSE(service->bindHardware("", "2", "x", 0, 1020, 1024, &error));
    EXPECT_EQ(error, "hardware address out of range: x takes X1774..X2000, the PLC has X000..X1777");
    EXPECT_FALSE(service->bindHardware("", "2", "DO_1", 1, 1024, 1024, &error));
    EXPECT_EQ(error, "hardware address out of range: DO_1 takes Y2000, the PLC has Y000..Y1777");
    // Area 7 belongs to no region and is reported like the reversed range 4..3 below.
    EXPECT_FALSE(service->bindHardware("", "2", "x", 7, 1, 1, &error));
    EXPECT_EQ(error, "invalid hardware address range");
    EXPECT_FALSE(service->bindHardware("", "2", "x", 0, 4, 3, &error));
    EXPECT_EQ(error, "invalid hardware address range");
    ASSERT_TRUE(service->bindHardware("", "2", "x", 0, 1020, 1023));
    ASSERT_TRUE(service->bindHardware("", "3", "x", 2, 200, 201));
    // One shared word is enough for a conflict: D201 is the end of the range held by slot 3.
    EXPECT_FALSE(service->bindHardware("", "4", "d", 2, 201, 201, &error));
    EXPECT_EQ(error, "the address is already bound (D200..D201 of hardware 3 x)") << error.toStdString();
    ASSERT_TRUE(send(request(R::Validate, "own", "INT", "D300")).ok);

    service->releaseHardwareBindings("2");
    // Only the X range of slot 2 went; the D words of slot 3 and the plug-in's D300 remain.
    EXPECT_EQ(service->bindings().size(), 2);
    // A blank plug-in id stands for hardware just as an empty one does. The second release finds
    // nothing and returns false.
    EXPECT_TRUE(service->releaseHardware(" ", "3", "x"));
    EXPECT_FALSE(service->releaseHardware("", "3", "x"));
    // A null string counts as empty and so clears all slots, yet the plug-in's own binding
    // survives.
    service->releaseHardwareBindings(QString());
    ASSERT_EQ(service->bindings().size(), 1);
    EXPECT_EQ(service->bindings().first().pluginId, "ferrule");
}

class HardwareMap : public MapService
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the PLC and the service. The catalogue root is
        // set before the rack is built, and TearDown undoes the steps in reverse order.
        MapService::SetUp();
        HardwareCatalogUtil::setCatalogRoot(QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng"));
        rack = std::make_unique<Module>("QV110", "QV100");
    }
    void TearDown() override
    {
        rack.reset();
        // The root is not part of the fixture, so it is reset here and does not carry over to
        // later tests.
        HardwareCatalogUtil::setCatalogRoot(QString());
        MapService::TearDown();
    }
    FieldbusHardwareReply allocate(int area, int width, const QString &key, const QString &slot = "1")
    {
        FieldbusHardwareRequest request;
        request.area = area;
        request.width = width;
        request.instanceId = slot;
        request.bindingKey = key;
        request.module = rack.get();
        FieldbusHardwareReply reply;
        // The return value and reply.ok have to agree in each case, whether the allocation
        // succeeds or fails.
        EXPECT_EQ(service->allocateHardware(request, reply), reply.ok);
        return reply;
    }
    // One line per binding, as plug-in id, instance, key and address, for example
    // hardware|1|one=Y000.
    QStringList table() const
    {
        QStringList list;
        for (const FieldbusMapAllocatedBinding &b : service->bindings())
            list << b.pluginId + "|" + b.instanceId + "|" + b.bindingKey + "=" + b.address;
        return list;
    }
    std::unique_ptr<Module> rack;
};

TEST_F(HardwareMap, AllocationKeepsClearOfTheRackMapsAndOtherHolders)
{
    plc->mapDStart = 100;
    // The CPU's map takes 0..7, the DI module's X020 is 16, and the other holder gets 8..9. That
    // leaves 10..15 as a gap of six and everything from 17 up.
    rack->ioVariables[0]->mapList = QStringList({"X000", "X001", "X002", "X003", "X004", "X005", "X006", "X007"});
    SubModule *inputs = rack->installSubModule("QV-16DI", "QV100", 2);
    inputs->ioVariables[0]->mapList = QStringList({"X020"});
    ASSERT_TRUE(service->bindHardware("", "9", "other", 0, 8, 9));
    ASSERT_TRUE(send(request(R::Validate, "busword", "INT", "D101")).ok);

    struct Case
    {
        int area;
        int width;
        const char *key;
        bool ok;
        int start;
        const char *address;
        const char *message;
    };
    // The rows share one table. Width 8 does not fit into the gap 10..15 and goes to 17..24, while
    // width 4 later fits at 10, which is X012. For D the search starts at 100, but 100..101 would
    // include the bound D101, so the word pair gets 102..103.
    const Case cases[] = {
        // Past the CPU's X000..X007, the other holder's X010..X011 and the DI module's X020.
        {0, 8, "input_bits", true, 17, "X021", ""},
        {0, 8, "input_bits", true, 17, "X021..X030", ""}, // the same width again: the stored binding
        {0, 4, "more", true, 10, "X012", ""},
        {2, 2, "word", true, 102, "D0102", ""},      // D101 belongs to the bus
        {1, 1, "one", true, 0, "Y000", ""},
        {0, 0, "zero", false, -1, "", "invalid allocation width"},
        {0, 1, " ", false, -1, "", "hardware allocate needs bindingKey"},
        {0, 2000, "huge", false, -1, "", "hardware I/O map region has no continuous address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const FieldbusHardwareReply reply = allocate(c.area, c.width, c.key);
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.start, c.start);
        EXPECT_EQ(reply.address, QString(c.address));
        EXPECT_EQ(reply.message, QString(c.message));
    }
    // The table keeps the whole range, although the first reply named only X021.
    EXPECT_TRUE(table().contains("hardware|1|input_bits=X021..X030"));
    EXPECT_TRUE(table().contains("hardware|1|word=D0102..D0103"));
    EXPECT_TRUE(table().contains("hardware|1|one=Y000"));

    // A holder that asks for another width gives up its old range, even when no new one is found.
    EXPECT_FALSE(allocate(0, 2000, "input_bits").ok);
    EXPECT_FALSE(table().join(",").contains("input_bits"));
}

TEST_F(HardwareMap, RebuildTurnsTheRackMapsIntoHardwareBindings)
{
    rack->ioVariables[0]->mapList = QStringList({"X000", "X001", "X002", "X003", "X004", "X005", "X006", "X007"});
    // The middle entry cannot be read. Its channel gets no binding, and the third one keeps its
    // number, _ch3.
    rack->ioVariables[2]->mapList = QStringList({"D0100", "bad", "D0102"});
    SubModule *ai = rack->installSubModule("QV-4AI", "QV100", 3);
    ai->ioVariables[0]->mapList = QStringList({"D0010", "D0011", "D0012", "D0013"});
    // Slot -1 is on the left side, so its X100 must not show up among the bindings.
    SubModule *left = rack->installSubModule("QV-8DI-B", "QV100", -1);
    left->ioVariables[0]->mapList = QStringList({"X100"});
    // Y000 is in no module's map, so a rebuild has to drop it. The plug-in's D300 in the next line
    // is not a hardware binding and has to stay.
    ASSERT_TRUE(service->bindHardware("", "7", "stale", 1, 0, 0));
    ASSERT_TRUE(send(request(R::Validate, "kept", "INT", "D300")).ok);

    service->rebuildHardwareBindings(rack.get());
    const QStringList bound = table();
    EXPECT_FALSE(bound.join(",").contains("stale"));
    EXPECT_TRUE(bound.contains("ferrule|cfg1|kept=D300"));
    EXPECT_TRUE(bound.contains("hardware|0|CPU DI_ch1=X000"));
    EXPECT_TRUE(bound.contains("hardware|0|CPU DI_ch8=X007"));
    // Rebuilt bindings write D numbers without padding: D0100 in the map becomes D100 in the
    // table.
    EXPECT_TRUE(bound.contains("hardware|0|CPU AI_ch1=D100"));
    EXPECT_TRUE(bound.contains("hardware|0|CPU AI_ch3=D102"));
    EXPECT_TRUE(bound.contains("hardware|3|AI0-3_ch4=D13"));
    EXPECT_FALSE(bound.join(",").contains("hardware|-1")) << "left modules have no I/O map";
    // The kept D300, eight CPU inputs, two readable CPU analog channels and four channels of the
    // AI module make 15.
    EXPECT_EQ(bound.size(), 1 + 8 + 2 + 4);

    // Without a frame nothing is rebuilt and nothing is cleared.
    service->rebuildHardwareBindings(nullptr);
    EXPECT_EQ(table(), bound);

    // A rebuilt map may give two channels one operand: equal starts list by key.
    SubModule *inputs = rack->installSubModule("QV-16DI", "QV100", 4);
    // X000 is already the CPU's first input. A rebuild takes over both entries, where bindHardware
    // would refuse the second.
    inputs->ioVariables[0]->mapList = QStringList({"X000"});
    service->rebuildHardwareBindings(rack.get());
    QStringList atX000;
    for (const FieldbusMapAllocatedBinding &b : service->bindings()) {
        if (b.address == "X000")
            atX000 << b.bindingKey;
    }
    ASSERT_EQ(atX000.size(), 2);
    // Region and start are equal here, so only the key is left to decide the order.
    EXPECT_LT(atX000[0], atX000[1]);
}

TEST(HardwareOperand, ParsedAndWritten)
{
    struct Case
    {
        const char *text;
        bool ok;
        int area;
        int number;
    };
    // X and Y numbers are octal, so X017 is 15 and y20 is 16, while X8 has no octal reading. D
    // numbers are decimal in spite of leading zeros.
    for (const Case &c : {Case{"X017", true, 0, 15}, Case{" y20 ", true, 1, 16}, Case{"D0100", true, 2, 100},
                          Case{"X8", false, -1, -1}, Case{"M10", false, -1, -1}, Case{"D", false, -1, -1},
                          Case{"D-1", false, -1, -1}}) {
        SCOPED_TRACE(c.text);
        // The refused texts expect -1 in both, which shows that a failed parse leaves the outputs
        // untouched.
        int area = -1;
        int number = -1;
        EXPECT_EQ(parseHardwareOperand(c.text, &area, &number), c.ok);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(number, c.number);
    }
    EXPECT_EQ(hardwareOperandText(0, 16), "X020");
    EXPECT_EQ(hardwareOperandText(2, 5), "D0005");
}

TEST_F(MapService, ConvenienceOperationsGoByTheVariableType)
{
    FieldbusMapReply reply;
    // With an address the call binds just that one, with blanks around it accepted; a REAL takes
    // two words, hence D20..D21. The empty address further down lets the service choose, and it
    // starts at this PLC's D start, 5000.
    EXPECT_TRUE(service->bindForType("peer", "PLC_1", "v1", PLC_DataType(K::Real), " D20 ", reply));
    EXPECT_EQ(reply.address, "D20..D21");
    EXPECT_TRUE(service->bindForType("peer", "PLC_1", "v2", PLC_DataType(K::Int), "", reply));
    EXPECT_EQ(reply.address, "D5000");
    EXPECT_TRUE(service->releaseBinding("peer", "PLC_1", "v1"));
    // Releasing a second time still succeeds, since the binding is gone either way. A missing
    // instance id is an invalid request and fails.
    EXPECT_TRUE(service->releaseBinding("peer", "PLC_1", "v1"));
    EXPECT_FALSE(service->releaseBinding("peer", "", "v1"));
}

TEST(FieldbusAddress, Normalised)
{
    // The percent sign, the blanks and the range end are dropped, and letters become capitals. A
    // bit suffix such as :3 goes as well, but text that begins with the dots is returned as it is.
    EXPECT_EQ(normalizeFieldbusAddress(" %d100..d101 "), "D100");
    EXPECT_EQ(normalizeFieldbusAddress("m5:3"), "M5");
    EXPECT_EQ(normalizeFieldbusAddress("..D1"), "..D1");
}

TEST(FieldbusAddress, TypesGiveRegionAndSpan)
{
    const PLC_DataType array = PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 4);
    // A DINT needs two words and the BOOL at least some room of its own, so the record has three
    // words or more. The case below compares with wordCount() because the exact size depends on
    // the layout.
    const PLC_DataType record("Pair", {{"a", PLC_DataType(K::Dint)}, {"b", PLC_DataType(K::Bool)}}, K::Struct, true);
    struct Case
    {
        const char *name;
        PLC_DataType type;
        quint8 region;
        int span;
    };
    const Case cases[] = {
        {"BOOL", PLC_DataType(K::Bool), FieldbusMapM, 1}, {"BYTE", PLC_DataType(K::Byte), FieldbusMapB, 1},
        {"INT", PLC_DataType(K::Int), FieldbusMapD, 1},   {"REAL", PLC_DataType(K::Real), FieldbusMapD, 2},
        {"LREAL", PLC_DataType(K::Lreal), FieldbusMapD, 4}, {"ARRAY[0..4] OF INT", array, FieldbusMapD, 5},
        {"STRUCT", record, FieldbusMapD, record.wordCount()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FieldbusMapTypeSpec spec = c.type.fieldbusMapType();
        // The spec carries region and span directly and leaves the type text empty and the bit
        // width at 0. An ARRAY[0..4] OF INT has five elements of one word, so its span is 5.
        EXPECT_EQ(spec.region, c.region);
        EXPECT_EQ(spec.spanUnits, c.span);
        EXPECT_TRUE(spec.plcType.isEmpty());
        EXPECT_EQ(spec.bitWidth, 0);
    }
    EXPECT_GE(record.wordCount(), 3);
}
