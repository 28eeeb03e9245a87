#include "FirmwareFixture.h"

#include <firmware/ConfigLoader.h>
#include <firmware/ConfigXmlDocument.h>
#include <firmware/LocalBusConfig.h>
#include <vm/program/ProgramModel.h>
#include <firmware/RetainedImage.h>

#include <vm/core/Operands.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool anyLineContains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace

TEST_F(FirmwareTest, ReaderResultCodes)
{
    ConfigXmlDocument document;
    storeFile("HARD", "<HARD><a/></HARD>");
    (void)configXmlLoadDocument(&document, "HARD");
    EXPECT_EQ(document.resultCode(), 0);
    EXPECT_EQ(document.rootElement("ProgCfg"), nullptr);
    ASSERT_NE(document.rootElement(""), nullptr);
    EXPECT_EQ(document.rootElement()->firstChild()->name(), QByteArray("a"));

    StoredFileInfo longer;
    ASSERT_TRUE(readStoredFileInfo("HARD", &longer));
    longer.size += 10;  // the stored content is shorter than recorded
    (void)configXmlLoadDocument(&document, "HARD", &longer);
    EXPECT_EQ(document.resultCode(), ConfigXmlReadFailed);
    EXPECT_EQ(document.rootElement(), nullptr);

    storeFile("BAD", "<a><b></a>");
    (void)configXmlLoadDocument(&document, "BAD");
    EXPECT_EQ(document.resultCode(), ConfigXmlNotWellFormed);
    storeFile("EMPTY", "");
    (void)configXmlLoadDocument(&document, "EMPTY");
    EXPECT_EQ(document.resultCode(), ConfigXmlEmpty);
    (void)configXmlLoadDocument(&document, "NONE");
    EXPECT_EQ(document.resultCode(), ConfigXmlNoFileInfo);

    QByteArray scrambled("<r x=\"1\"/>");
    storeFile("SCR", scrambled, StoredFileInfo::FlagDigest);
    quint32 offset = 0;
    descrambleChunk(reinterpret_cast<quint8 *>(scrambled.data()), quint32(scrambled.size()), &offset);
    QFile file(path("SCR"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scrambled);
    file.close();
    StoredFileInfo info;
    ASSERT_TRUE(readStoredFileInfo("SCR", &info));
    info.flags |= StoredFileInfo::FlagScrambled;
    (void)configXmlLoadDocument(&document, "SCR", &info);
    ASSERT_EQ(document.resultCode(), 0);
    EXPECT_EQ(document.rootElement()->intAttribute("x", 0), 1);
}

TEST(ConfigXmlAttributes, ConvertLikeTheParserDelivers)
{
    const char *attributes[] = {"Name", "abc", "empty", "", "two", "2", "word", "true ", nullptr};
    EXPECT_EQ(xmlAttrInt(attributes, "empty", 7), 7);
    EXPECT_FALSE(xmlAttrBool(attributes, "empty", true));
    EXPECT_TRUE(xmlAttrBool(attributes, "two", false));
    EXPECT_FALSE(xmlAttrBool(attributes, "word", true));
    EXPECT_TRUE(xmlAttrBool(attributes, "missing", true));
    EXPECT_STREQ(xmlAttrText(attributes, "N", "none"), "none");
    ConfigXmlElement element("E");
    element.addAttribute("Name", "x");
    EXPECT_EQ(element.attribute("N"), nullptr);
    EXPECT_EQ(element.uintAttribute("Name", 4), 0u);
}

TEST_F(FirmwareTest, ProgramConfigurationBuildsTheModelAndSectionBits)
{
    storeFile("ProgCfg", fixture("ProgCfg.xml"));
    ConfigLoader loader(ctx.get());
    RetainedImage retained;
    LocalBusConfig localBus;
    loader.retained = &retained;
    loader.localBus = &localBus;
    ASSERT_TRUE(loader.parsingProgramConfig());

    ASSERT_EQ(ctx->programVariables.size(), 3);
    ProgramVariable *m5 = ctx->programVariables[2];
    EXPECT_EQ(m5->value, plcBitMemory() + 544);
    EXPECT_EQ(m5->bitPosition, 5);
    EXPECT_EQ(ctx->programVariables[0]->value, plcBitMemory() + 6144 + 40);
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("MAIN Var missing Name attribute")));

    ASSERT_NE(ctx->fbTypes[3], nullptr);
    EXPECT_EQ(ctx->fbTypes[3]->members.size(), 2);
    FbInstance *group = findGroup(*ctx, 2);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->variables.size(), 1);
    EXPECT_FALSE(group->variables[0]->isRetained());  // FC variables never are

    ASSERT_EQ(ctx->pouNodes.size(), 4);
    PouNode *child = findPouNode(*ctx, {1, 2});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, findPouNode(*ctx, {1}));
    ASSERT_NE(child->instanceInUse, nullptr);
    EXPECT_EQ(child->instanceInUse->number, 2);
    EXPECT_EQ(child->instanceInUse->variables[0]->readU16(0), 5);
    EXPECT_EQ(findPouNode(*ctx, {3})->instanceInUse, group);
    EXPECT_EQ(findPouNode(*ctx, {4})->instanceInUse, nullptr);
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("applyFbInstNow userfbdata null, funId: 9, instId: 4, isFB: 1")));

    // MBMASTER listed before MBSLAVE keeps the slave closed; absent modules do not take their sections.
    EXPECT_TRUE(plcBitTest(Device::sm(80)));
    EXPECT_TRUE(plcBitTest(Device::sm(81)));
    EXPECT_FALSE(plcBitTest(Device::sm(82)));
    EXPECT_TRUE(plcBitTest(Device::sm(83)));
    EXPECT_FALSE(plcBitTest(Device::sm(84)));
    EXPECT_EQ(ctx->configuredSections, SectionFlag::MbMaster | SectionFlag::MbSlave | SectionFlag::MtSlave);

    // Retained: M5 and the FB's BOOL members pack from bit 1, D20 follows on whole bytes.
    EXPECT_EQ(m5->retainedOffset, 0);
    EXPECT_EQ(m5->retainedBit, 1);
    EXPECT_EQ(ctx->programVariables[0]->retainedOffset, 1);
    EXPECT_EQ(retained.bytesInUse(), 3u);

    // A second load of the same file builds the same model anew.
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_EQ(ctx->programVariables.size(), 3);
}

TEST_F(FirmwareTest, DamagedConfigurationIsReportedAndKeepsThePlcRunning)
{
    setState(*ctx, PlcRun);
    storeFile("ProgCfg", "<HARD><x/></HARD>");
    ConfigLoader loader(ctx.get());
    EXPECT_FALSE(loader.parsingProgramConfig());
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("ProgCfg root element not found")));
    storeFile("ProgCfg", "<ProgCfg><MAIN><Var Name=\"D1\"");
    EXPECT_FALSE(loader.parsingProgramConfig());
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("Failed to parse PLC Config file")));
    EXPECT_EQ(ctx->state, quint32(PlcRun));
    QFile::remove(path("ProgCfg.att"));
    EXPECT_FALSE(loader.parsingProgramConfig());
}

TEST_F(FirmwareTest, VariableLengthsNoVariableCanHaveAreRefused)
{
    struct Case {
        const char *name;
        const char *body;  // inside ProgCfg
        bool accepted;
    };
    const Case cases[] = {
        {"MAIN INT of 16 bits", "<MAIN><Var Name=\"D1\" Type=\"8\" Len=\"16\"/></MAIN>", true},
        {"FB instance member of length 0", "<FB Name=\"A\" Id=\"3\"><Var Type=\"128\" Len=\"0\" Attr=\"5\"/></FB>", true},
        {"MAIN INT of length 0", "<MAIN><Var Name=\"D1\" Type=\"8\" Len=\"0\"/></MAIN>", false},
        {"MAIN without Len", "<MAIN><Var Name=\"D1\" Type=\"8\"/></MAIN>", false},
        {"MAIN negative", "<MAIN><Var Name=\"D1\" Type=\"8\" Len=\"-16\"/></MAIN>", false},
        {"FB member negative", "<FB Name=\"A\" Id=\"3\"><Var Type=\"8\" Len=\"-1\" Attr=\"3\"/></FB>", false},
        {"FB member beyond the heap", "<FB Name=\"A\" Id=\"3\"><Var Type=\"17\" Len=\"2147483647\" Attr=\"3\"/></FB>",
         false},
        {"FC variable beyond the heap", "<FC Name=\"S\" Id=\"2\"><Var Type=\"17\" Len=\"800000\" Attr=\"3\"/></FC>",
         false},
    };
    setState(*ctx, PlcRun);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto count = [this](const char *text) { return diagnosis().filter(QString::fromUtf8(text)).size(); };
        const int refusals = count("invalid Len"), failures = count("Failed to parse PLC Config file");
        storeFile("ProgCfg", QByteArray("<ProgCfg>") + c.body + "</ProgCfg>");
        ConfigLoader loader(ctx.get());
        EXPECT_EQ(loader.parsingProgramConfig(), c.accepted);
        EXPECT_EQ(count("invalid Len") - refusals, c.accepted ? 0 : 1);
        EXPECT_EQ(count("Failed to parse PLC Config file") - failures, c.accepted ? 0 : 1);
        EXPECT_EQ(ctx->state, quint32(PlcRun));
    }
}

struct PeerCase {
    const char *name;
    const char *ps;
    const char *rejection;  // text after "PS config rejected at ", or empty
};

class PeerExchangeCase : public FirmwareTest, public ::testing::WithParamInterface<PeerCase> {};

constexpr char kKey[] = "00112233445566778899AABBCCDDEEFF";

TEST_P(PeerExchangeCase, ChecksEveryValue)
{
    const PeerCase &c = GetParam();
    storeFile("ProgCfg", QByteArray("<ProgCfg>") + c.ps + "</ProgCfg>");
    PsConfigRecord record;
    ConfigLoader loader(ctx.get());
    loader.peerRecord = &record;
    ASSERT_TRUE(loader.parsingProgramConfig());  // a rejection never fails the load
    const QString rejected = QStringLiteral("PS config rejected at ") + QString::fromUtf8(c.rejection);
    if (*c.rejection)
        EXPECT_TRUE(anyLineContains(diagnosis(), rejected)) << diagnosis().join('\n').toStdString();
    else
        EXPECT_FALSE(anyLineContains(diagnosis(), QStringLiteral("PS config rejected")))
            << diagnosis().join('\n').toStdString();
}

#define K_OWN "<K own=\"00112233445566778899AABBCCDDEEFF\"/>"
INSTANTIATE_TEST_SUITE_P(
    Elements, PeerExchangeCase,
    ::testing::Values(
        PeerCase{"valid", "<PS v=\"1\" st=\"2\">" K_OWN "<P t=\"1\" a=\"D10\" b=\"16\"/></PS>", ""},
        PeerCase{"port", "<PS v=\"1\" st=\"2\" port=\"0\">" K_OWN "</PS>", "port"},
        PeerCase{"pcp", "<PS v=\"1\" st=\"2\" pcp=\"7\">" K_OWN "</PS>", "pcp (must be 0..6, 7 reserved for SYNC)"},
        PeerCase{"station", "<PS v=\"1\" st=\"17\">" K_OWN "</PS>", "st (station_id must be 1..16)"},
        PeerCase{"topic", "<PS v=\"1\" st=\"2\">" K_OWN "<P t=\"70000\" a=\"D1\" b=\"8\"/></PS>", "P t (must be >= 1)"},
        PeerCase{"duplicate", "<PS v=\"1\" st=\"2\">" K_OWN "<P t=\"5\" a=\"D1\" b=\"8\"/><P t=\"5\" a=\"D2\" b=\"8\"/></PS>",
                 "P t duplicate"},
        PeerCase{"address", "<PS v=\"1\" st=\"2\">" K_OWN "<P t=\"5\" a=\"S0\" b=\"8\"/></PS>", "P a (bad process address)"},
        PeerCase{"bits", "<PS v=\"1\" st=\"2\">" K_OWN "<S t=\"5\" pub=\"3\" a=\"M0\" b=\"0\"/></PS>", "S"},
        PeerCase{"own", "<PS v=\"1\" st=\"2\"><K own=\"0011\"/></PS>", "K own (need 32 hex chars)"},
        PeerCase{"vkBlank", "<PS v=\"1\" st=\"2\"><K own=\"00112233445566778899AABBCCDDEEFF\" "
                            "vk=\"3:00112233445566778899AABBCCDDEEFF \"/></PS>",
                 "K vk (key needs 32 hex chars)"},
        PeerCase{"vkTwo", "<PS v=\"1\" st=\"2\"><K own=\"00112233445566778899AABBCCDDEEFF\" "
                          "vk=\"3:00112233445566778899AABBCCDDEEFF, 4:00112233445566778899AABBCCDDEEFF,\"/>"
                          "<S t=\"9\" pub=\"4\" a=\"D3\" b=\"12\" ot=\"2\" sv=\"0F0F\"/></PS>",
                 ""},
        PeerCase{"substitute", "<PS v=\"1\" st=\"2\"><K own=\"00112233445566778899AABBCCDDEEFF\" "
                               "vk=\"4:00112233445566778899AABBCCDDEEFF\"/>"
                               "<S t=\"9\" pub=\"4\" a=\"D3\" b=\"12\" ot=\"2\" sv=\"0F\"/></PS>",
                 "S sv (ot=2 requires hex of b/8 bytes)"},
        PeerCase{"sync", "<PS v=\"1\" st=\"2\">" K_OWN "<SY en=\"1\" mst=\"2\" per=\"10\" to=\"20\"/></PS>",
                 "SY to (must be >= 3x per)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FirmwareTest, PeerExchangeEndOfPassChecks)
{
    storeFile("ProgCfg", QByteArray("<ProgCfg><PS v=\"1\" en=\"1\" st=\"2\" port=\"0\" ttl=\"5\">") + K_OWN
                             + "<SY en=\"false\"/></PS></ProgCfg>");
    PsConfigRecord record;
    ConfigLoader loader(ctx.get());
    loader.peerRecord = &record;
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_EQ(record.port, 55100);
    EXPECT_EQ(record.ttl, 1);
    EXPECT_EQ(record.syncTimeout, 50);
    EXPECT_EQ(record.syncPeriod, 5);
    int rejections = 0;
    for (const QString &line : diagnosis())
        rejections += line.contains(QStringLiteral("PS config rejected at")) ? 1 : 0;
    EXPECT_EQ(rejections, 1);  // only the first one is reported
    // The rejection skipped the K element, so the end of the pass finds no own key.
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("PS config has no valid <K own=...>")));

    storeFile("ProgCfg", QByteArray("<ProgCfg><PS v=\"1\" en=\"1\" st=\"2\">") + K_OWN
                             + "<S t=\"3\" pub=\"5\" a=\"M0\" b=\"8\"/></PS></ProgCfg>");
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_EQ(record.subscriptionCount, 1);
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("PS: subscribe topic 3 has no verify key for station 5")));

    // Switched off: no exchange, and no complaint about the keys it does not carry.
    storeFile("ProgCfg", "<ProgCfg><PS v=\"1\" en=\"0\" st=\"1\"/></ProgCfg>");
    const int linesBefore = diagnosis().size();
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_EQ(diagnosis().size(), linesBefore) << diagnosis().join('\n').toStdString();

    storeFile("ProgCfg", "<ProgCfg><PS st=\"2\"/></ProgCfg>");
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_TRUE(anyLineContains(diagnosis(), QStringLiteral("PS version -1 != firmware 1")));
}

TEST_F(FirmwareTest, LocalBusSectionReportsInvalidAxes)
{
    EXPECT_EQ(LocalBusConfig::parseParameterBytes("FF,1,A,zz,123,0B", 40), QByteArray("\xFF\x01\x0A\x0B", 4));
    storeFile("HARD", "<Hdconfig><Axiss><Axis ID=\"5\" Para=\"1\"/><Axis ID=\"1\" Para=\"2,3\"/></Axiss>"
                      "<Hscs><Hsc ID=\"3\" Para=\"1\"/></Hscs><iqrn Para=\"4\"/></Hdconfig>");
    LocalBusConfig localBus;
    EXPECT_TRUE(localBus.localBusLoad("HARD"));
    ASSERT_EQ(diagnosis().size(), 1);
    EXPECT_TRUE(diagnosis().first().endsWith(QStringLiteral("Axis ID 5 invalid, use 0 to disable or 1..4")));
    storeFile("HARD", "<Other/>");
    EXPECT_FALSE(localBus.localBusLoad("HARD"));
}
