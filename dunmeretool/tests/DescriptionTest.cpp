/*
 * Writes couplers with their submodules to XML, reads them back and compares attributes, parameter
 * values and exact bytes. A block passes through findModuleElement, which parses it and finds the
 * module element, and then through readModuleElement, which fills a coupler with the help of a
 * DeviceDirectory and returns what it could not take over. Other tests cover the parts beneath:
 * hex text, the identifier map and the tool's settings. ToolFolder supplies the files that the
 * device list and the settings are read from.
 */
#include "ToolFolder.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/model/DeviceDirectory.h>
#include <dunmeretool/model/ModuleDescription.h>
#include <dunmeretool/model/ToolSettings.h>
#include <foundation/files/FileBytes.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/submodule.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

// Collects the parameter values in the order in which they are held, so one comparison covers
// number, order and content.
QList<int> values(const modulebase &entry)
{
    QList<int> list;
    for (const modulePrms *p : entry.params)
        list.append(p->value);
    return list;
}

class Description : public ::testing::Test
{
protected:
    // Joins the folder's device list with a small identifier table. TR-4AI is entered under 4099
    // and 9000 on purpose: a lookup by name has to settle on one of them.
    DeviceDirectory directory() const
    {
        return DeviceDirectory(loadVoRuzeDeviceList(folder.path()),
                               {{4097, "TR-16DI"}, {4099, "TR-4AI"}, {9000, "TR-4AI"}});
    }
    // Reads a host block into a new coupler of the given type.
    DescriptionRead read(module &coupler, const QByteArray &block) const
    {
        QDomDocument document;
        return readModuleElement(&coupler, findModuleElement(block, document), directory(), 0, nullptr);
    }
    ToolFolder folder;
};

TEST_F(Description, ACouplerWithoutSubmodulesHasThisText)
{
    // This type has no parameters, so the Parameters element is written with no data but is not
    // left out.
    module coupler("BARE", "none");
    EXPECT_EQ(coupler.elementText(),
              "<module name=\"BARE\" mac=\"\" ip=\"0.0.0.0\" mask=\"\" gateway=\"\" inlen=\"\" outlen=\"\" Paralen=\"\" "
              "softwareVer=\"\" backbusVer=\"\" subnum=\"0\" uartcom=\"\" connesttype=\"0\">\n"
              "<Parameters data=\"\"/>\n</module>");
    // Here the same content stands inside an outer element and the attributes are sorted by
    // character code, so the capital P of Paralen comes first. Both texts are compared literally,
    // which makes the attribute order part of the format.
    EXPECT_EQ(coupler.toXmlBytes(),
              "<ZuDevaZevo><module Paralen=\"\" backbusVer=\"\" connesttype=\"0\" gateway=\"\" inlen=\"\" ip=\"0.0.0.0\" "
              "mac=\"\" mask=\"\" name=\"BARE\" outlen=\"\" softwareVer=\"\" subnum=\"0\" uartcom=\"\">"
              "<Parameters data=\"\"/></module></ZuDevaZevo>");
    EXPECT_TRUE(hexTextToBytes("").isEmpty());
}

TEST_F(Description, ACouplerTravelsWithItsSubmodulesAndBytes)
{
    module coupler("TR-EC16", "TR-EC16");
    coupler.setNetwork("10.0.0.7");
    // The blanks at the ends and the double one inside are deliberate: writing trims the text and
    // reduces inner runs to a single space.
    coupler.mac = " aa:bb  cc ";
    submodule *sub = coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    sub->softwareVer = "v 1";
    coupler.params.at(0)->value = 500;
    sub->params.at(0)->value = 3;
    QDomDocument document;
    const QDomElement element = findModuleElement(coupler.toXmlBytes(), document);
    EXPECT_EQ(element.attribute("mac"), "aa:bb cc");
    EXPECT_EQ(element.attribute("subnum"), "1");
    EXPECT_EQ(element.firstChildElement("submodule").attribute("softwareVer"), "v 1");
    // The coupler's values come first, then the submodule's, high byte first. 500 is 0x01f4 and
    // fills two bytes, the coupler's second value 0 fills one, and the submodule's 3 fills the
    // last.
    EXPECT_EQ(element.firstChildElement("Parameters").attribute("data"), "01 f4 00 03 ");

    module copy("TR-EC16", "TR-EC16");
    ASSERT_TRUE(read(copy, coupler.toXmlBytes()).read);
    EXPECT_EQ(copy.ip, "10.0.0.7");
    ASSERT_EQ(copy.submodules.size(), 1);
    EXPECT_EQ(copy.submodules.at(0)->typeCode, 4097);
    EXPECT_EQ(values(copy), (QList<int>{500, 0}));
    EXPECT_EQ(values(*copy.submodules.at(0)), (QList<int>{3}));
    // Writing the copy again must give the same bytes, which also catches differences in
    // attributes not checked one by one.
    EXPECT_EQ(copy.toXmlBytes(), coupler.toXmlBytes());
}

TEST_F(Description, ValuesWithMarkupCharactersSurvive)
{
    module coupler("TR-EC16", "TR-EC16");
    coupler.mac = "a<b&c\"d'e>";
    // Written unescaped, this value would close the element in the middle of an attribute.
    coupler.softwareVer = "</module>";
    const QByteArray block = coupler.toXmlBytes();
    ASSERT_FALSE(block.isEmpty());
    module copy("TR-EC16", "TR-EC16");
    ASSERT_TRUE(read(copy, block).read);
    EXPECT_EQ(copy.mac, "a<b&c\"d'e>");
    EXPECT_EQ(copy.softwareVer, "</module>");
}

TEST(HexText, WritesLowerCaseAndReadsAnyCase)
{
    // A space follows every byte, the last one included, so joined pieces stay separated.
    EXPECT_EQ(bytesToHexText(QByteArray::fromHex("000fff")), "00 0f ff ");
    EXPECT_EQ(hexTextToBytes("00 0F FF").toHex(), "000fff");
    // The text is split at the spaces and one byte is made of each piece. 1ff keeps its low byte
    // ff, 0g is no hex number and gives 00, and the single digit 7 gives 07.
    EXPECT_EQ(hexTextToBytes("1ff 0g 7").toHex(), "ff0007");
    // More digits than the conversion can hold count as a failed number: one byte 00, not a row of
    // ff.
    EXPECT_EQ(hexTextToBytes("ffffffffffffffffffffff").toHex(), "00");
}

TEST(ModuleElement, IsFoundWhereverTheBlockHoldsIt)
{
    // The element may be the root, follow a sibling or lie deeper. A block without one, or one
    // that does not parse, gives a null element and no error.
    const struct {
        const char *block;
        const char *found;  // its name attribute, null for none
    } cases[] = {{"<module name=\"root\"/>", "root"},
                 {"<ZuDevaZevo><x/><module name=\"child\"/></ZuDevaZevo>", "child"},
                 {"<a><b><module name=\"deep\"/></b></a>", "deep"},
                 {"<a><b/></a>", nullptr},
                 {"", nullptr},
                 {"not xml <", nullptr}};
    for (const auto &c : cases) {
        QDomDocument document;
        const QDomElement element = findModuleElement(c.block, document);
        EXPECT_EQ(element.isNull(), c.found == nullptr) << c.block;
        if (c.found) {
            EXPECT_EQ(element.attribute("name"), c.found);
        }
    }
}

// A host block nested deep enough to overflow the DOM parser's stack reads as
// no description: the coupler keeps its defaults.
TEST_F(Description, ADeeplyNestedBlockIsNoDescription)
{
    const QByteArray block = "<ZuDevaZevo><module name=\"deep\" ip=\"10.0.0.7\">" + QByteArray("<a>").repeated(100000)
                             + QByteArray("</a>").repeated(100000) + "</module></ZuDevaZevo>";
    module coupler("TR-EC16", "TR-EC16");
    const DescriptionRead result = read(coupler, block);
    EXPECT_FALSE(result.read);
    // The address stands ahead of the deep nesting in the block, yet it must not arrive: the block
    // is taken whole or not at all.
    EXPECT_EQ(coupler.ip, "0.0.0.0");
}

TEST_F(Description, TheConnectionFollowsTheAttributes)
{
    // Without connesttype, a given uartcom selects the serial connection. An explicit connesttype
    // of 0 outranks uartcom, and a text that is no number counts as network. The address 1:2:3:4
    // is shown with dots, and the tree text names the port or the address according to the
    // connection.
    const struct {
        const char *attributes;
        modulebase::CONNEST_TYPE connection;
        const char *tree;
    } cases[] = {{"uartcom=\"COM3\"", modulebase::CONNEST_UART, "TR-EC16(COM3)"},
                 {"uartcom=\"COM3\" connesttype=\"0\" ip=\"1:2:3:4\"", modulebase::CONNEST_NET, "TR-EC16(1.2.3.4)"},
                 {"connesttype=\"serial\"", modulebase::CONNEST_NET, "TR-EC16(0.0.0.0)"}};
    for (const auto &c : cases) {
        module coupler("TR-EC16", "TR-EC16");
        ASSERT_TRUE(read(coupler, QByteArray("<module ") + c.attributes + "/>").read);
        EXPECT_EQ(coupler.connesttype, c.connection) << c.attributes;
        EXPECT_EQ(coupler.text(0), c.tree);
    }
}

TEST_F(Description, CountsAndSlotsAreReadAsTheyCome)
{
    module coupler("TR-EC16", "TR-EC16");
    const DescriptionRead result =
        read(coupler, "<module subnum=\"99999999999999999999\"><submodule name=\"TR-16DI\" slot=\"abc\"/>"
                      "<submodule name=\" TR-4AI \" slot=\" 7 \"/><submodule name=\"TR-16DI\" slot=\"70000\"/>"
                      "<Parameters data=\"zz\"/><Parameters data=\"\"/></module>");
    // The attribute is far too large for an integer. The result is 3, the number of submodule
    // elements in the block.
    EXPECT_EQ(coupler.subnum, 3);
    QStringList slotTexts;
    for (const submodule *sub : coupler.submodules)
        slotTexts.append(sub->slotText);
    // The slot abc becomes 0 without a message, the blanks around 7 are dropped, and 70000 becomes
    // 0 and is the only one reported as a problem.
    EXPECT_EQ(slotTexts, (QStringList{"0", "7", "0"}));
    EXPECT_EQ(coupler.submodules.at(1)->typeCode, 4099);
    EXPECT_EQ(result.problems, QStringList{"子模块“TR-16DI”的槽号 70000 无效，已按 0 读入"});
    // Neither zz nor an empty text can produce 100, so the first parameter keeps the value of a
    // new coupler.
    EXPECT_EQ(values(coupler), (QList<int>{100, 0}));
}

TEST_F(Description, UnknownSubmodulesKeepTheBlockAsItCame)
{
    module original("TR-EC16", "TR-EC16");
    original.addSubmodule("TR-16DI", "TR-EC16", 1);
    original.params.at(0)->value = 300;
    // GONE stands between two known types, and the data holds bytes for submodules on both sides
    // of it.
    const QByteArray block = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"10.0.0.1\">"
                             "<submodule name=\"TR-16DI\" slot=\"1\"/><submodule name=\"GONE\" slot=\"2\"/>"
                             "<submodule name=\"TR-4AI\" slot=\"3\"/>"
                             "<Parameters data=\"01 2c 01 03 aa bb cc dd ee 01 02 03 04 05 \"/></module></ZuDevaZevo>";
    module coupler("TR-EC16", "TR-EC16");
    const DescriptionRead result = read(coupler, block);
    EXPECT_EQ(result.unknownTypes, QStringList{"GONE"});
    // The coupler's own bytes come before those of the submodules, so the unknown type does not
    // disturb them: 01 2c is 300 and 01 is 1.
    EXPECT_EQ(values(coupler), (QList<int>{300, 1}));
    ASSERT_EQ(coupler.submodules.size(), 2);
    // The next byte in the data is 03, yet the value is 2. With an unknown type in the list the
    // submodule bytes are not applied, and the known submodules keep the values they were created
    // with.
    EXPECT_EQ(values(*coupler.submodules.at(0)), (QList<int>{2}));
    EXPECT_EQ(values(*coupler.submodules.at(1)), (QList<int>{0, 0, 0, 0, 8}));
    // While the coupler is unchanged, the block is returned byte for byte, including the submodule
    // that could not be read.
    coupler.keepOriginalBlock(block);
    EXPECT_EQ(coupler.toXmlBytes(), block);
    // An edited value, here 1 to 0, ends that. The text is now built from the coupler, which holds
    // two submodules, so GONE is no longer in it.
    coupler.params.at(1)->value = 0;
    QDomDocument document;
    EXPECT_EQ(findModuleElement(coupler.toXmlBytes(), document).elementsByTagName("submodule").count(), 2);
}

TEST(SubmoduleMap, ReadsEntriesOfElevenCharactersAndMore)
{
    // Entries shorter than eleven characters with their brackets, such as [2:TYPEA] with nine, are
    // dropped, as is one without a colon. Line breaks go before the length is taken: [14: TYPEX]
    // then has exactly eleven and keeps its blank. A key that is no number becomes 0.
    const QMap<int, QString> map = parseSubmoduleIdentifierMap(
        "[3:NAME],[2:TYPEA],\n [12:TYPEABCD],,[13:TYPEABCE]\r\n,[14:\n TYPEX],[xx:NOTANUMBER],[15TYPEWITHOUT]");
    EXPECT_EQ(map, (QMap<int, QString>{{12, "TYPEABCD"}, {13, "TYPEABCE"}, {14, " TYPEX"}, {0, "NOTANUMBER"}}));
    const DeviceDirectory directory({{"A", "F"}}, {{9, "A"}, {5, "A"}});
    // Of the two codes entered for A the smaller is returned. The second argument is the answer
    // for a name that is not listed.
    EXPECT_EQ(directory.identifierOf("A", -1), 5);
    EXPECT_EQ(directory.identifierOf("B", -1), -1);
}

TEST(ToolSettings, EveryAccessReadsTheFileAgain)
{
    ToolFolder folder;
    QString value = "stale";
    // A key that is set nowhere still counts as a successful read and overwrites the caller's old
    // text.
    EXPECT_TRUE(readToolSetting("scanip", "StartIP", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(writeToolSetting("scanip", "StartIP", "192.168.0.1"));
    EXPECT_TRUE(readToolSetting("scanip", "StartIP", value));
    EXPECT_EQ(value, "192.168.0.1");
    // Another process writes the user's file.
    ASSERT_TRUE(writeFileBytes(toolUserSettingsFile(), "[scanip]\nStartIP=10.1.2.3\nEndIP=10.1.2.200\n"));
    // The value comes from the text just written past the settings functions, so nothing may be
    // remembered from the earlier reads.
    EXPECT_TRUE(readToolSetting("scanip", "EndIP", value));
    EXPECT_EQ(value, "10.1.2.200");
    EXPECT_TRUE(readToolSetting("scanip", "StartIP", value));
    EXPECT_EQ(value, "10.1.2.3");
    EXPECT_FALSE(readToolSetting("scanip", "", value));
    EXPECT_FALSE(writeToolSetting("scanip", "", "x"));
}

// The installation's file gives the values a user has not set and is never written: every user keeps their own.
TEST(ToolSettings, TheInstallationsFileGivesDefaultsAndStaysAsItWas)
{
    ToolFolder folder;
    const QByteArray installed = "[scanip]\nStartIP=10.0.0.1\nEndIP=10.0.0.9\n";
    folder.write("usrconf.ini", installed);
    QString value;
    EXPECT_TRUE(readToolSetting("scanip", "EndIP", value));
    EXPECT_EQ(value, "10.0.0.9");
    // From here on EndIP comes from the user's file, while StartIP, which the user never set,
    // still comes from the installation's. The choice is made for each key, not for the file as a
    // whole.
    EXPECT_TRUE(writeToolSetting("scanip", "EndIP", "10.0.0.50"));
    EXPECT_TRUE(readToolSetting("scanip", "EndIP", value));
    EXPECT_EQ(value, "10.0.0.50");
    EXPECT_TRUE(readToolSetting("scanip", "StartIP", value));
    EXPECT_EQ(value, "10.0.0.1");
    QByteArray after;
    // Compares the raw bytes, so even a rewrite with the same settings in another layout would be
    // noticed.
    ASSERT_TRUE(readFileBytes(toolDefaultSettingsFile(), after));
    EXPECT_EQ(after, installed);
    EXPECT_TRUE(toolUserSettingsFile().startsWith(QDir::homePath()));
}

} // namespace
