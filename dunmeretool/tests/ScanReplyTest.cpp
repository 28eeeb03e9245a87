/*
 * Feeds hand-made scan replies to the parser and to a main window, and checks what the coupler
 * list makes of them. A reply is one text of fields joined by '#'. The window tests follow the
 * order of a real scan: Startnewscan opens it, Getmoduleinfo finds or adds the coupler for each
 * reply, and GetmoduleinfoPrm then hands parameters to the coupler that replied last. That last
 * step depends on the one before, so the calls cannot be swapped.
 */
#include "ModalScript.h"
#include "ToolFolder.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/ScanReply.h>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <MessageCapture.h>

namespace {

// A module's information reply as the scan delivers it.
QByteArray reply(const QString &type, const QString &address, const QList<int> &codes = {})
{
    // Addresses are written with colons, as 10:0:0:5, and the two versions after prln have no key,
    // so their place in the list identifies them. The submodule count comes before the submodules
    // themselves.
    QStringList fields{"moduletype:" + type, "mac:00:11:22:33:44:55", "ip:" + address, "mask:255:255:255:0",
                       "gateway:10:0:0:254", "inln:4", "otln:2", "prln:3", "V2.1", "B7",
                       "subnum:" + QString::number(codes.size())};
    // Each submodule takes two fields, its code and its version: one code 4097 ends the reply with
    // subnum:1#id:4097#S1.0.
    for (int code : codes)
        fields << "id:" + QString::number(code) << "S1.0";
    return fields.join('#').toUtf8();
}

// Slot and name together, as in 1:TR-16DI, so a module that moved to another slot shows up as a
// difference.
QStringList names(const module *coupler)
{
    QStringList list;
    for (const submodule *sub : coupler->submodules)
        list.append(sub->slotText + ":" + sub->name);
    return list;
}

// The folder is declared before the window, so it is there when the window is built and until
// after the window is gone.
class ScanReplies : public ::testing::Test
{
protected:
    // The expected tree texts and tips are those of language 0.
    void SetUp() override { window.setLanguage(0); }
    module *coupler(int i) const { return window.couplerList().at(i); }

    ToolFolder folder;
    MainWindow window;
};

TEST(ScanReplyText, TakesEachFieldAfterItsKey)
{
    const ScanReply r = ScanReply::parse(reply("TR-EC16", "10:0:0:5", {4097, 4098}));
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.type, "TR-EC16");
    EXPECT_EQ(r.address, "10.0.0.5");
    EXPECT_EQ(r.mac, "00:11:22:33:44:55");
    EXPECT_EQ(r.mask, "255.255.255.0");
    EXPECT_EQ(r.gateway, "10.0.0.254");
    EXPECT_EQ(r.inlen, "4");
    EXPECT_EQ(r.softwareVer, "V2.1");
    EXPECT_EQ(r.backbusVer, "B7");
    ASSERT_EQ(r.submodules.size(), 2);
    EXPECT_EQ(r.submodules.at(1).code, 4098);
    // The type key must be moduletype; another first key makes the whole reply invalid.
    EXPECT_FALSE(ScanReply::parse("type:TR-EC16#mac:x").valid);
    // The stated count is no more than an upper bound: 99999999 announced with one id and version
    // present gives one submodule.
    EXPECT_EQ(ScanReply::parse("moduletype:X#a#b#c#d#e#f#g#h#i#subnum:99999999#id:1#v").submodules.size(), 1);
}

TEST_F(ScanReplies, ARepliedCouplerIsRefreshedWithItsSubmodules)
{
    // The saved configuration has TR-16DO in slot 1, while the reply below reports two modules of
    // code 4097, TR-16DI.
    ASSERT_TRUE(window.addCoupler("TR-EC16", "10.0.0.5", "1",
                                  "<module><submodule name=\"TR-16DO\" slot=\"1\"/></module>", false));
    window.Startnewscan("eth");
    window.Getmoduleinfo(reply("TR-EC16", "10:0:0:5", {4097, 4097}), modulebase::CONNEST_NET);
    ASSERT_EQ(window.couplerList().size(), 1);
    // The coupler keeps its module; the station's differ, and the tree says where.
    EXPECT_EQ(coupler(0)->text(0), "TR-EC16(10.0.0.5) (在线) (站点模块不同)");
    EXPECT_EQ(coupler(0)->QTreeWidgetItem::toolTip(0), "插槽 1: 站点为 TR-16DI, 配置为 TR-16DO\n插槽 2: 站点为 TR-16DI, 配置为 无");
    EXPECT_EQ(coupler(0)->softwareVer, "V2.1");
    EXPECT_EQ(names(coupler(0)), QStringList{"1:TR-16DO"});
    EXPECT_EQ(coupler(0)->ioPoints.size(), 6);
    // A new scan takes back both the online mark and the difference until the coupler replies
    // again.
    window.Startnewscan("eth");
    EXPECT_EQ(coupler(0)->text(0), "TR-EC16(10.0.0.5)");
}

// What a rescan's reply says of each slot against the coupler's one TR-16DI.
TEST_F(ScanReplies, ARescanNamesEachSlotWhereTheReplyDiffers)
{
    // An equal station, an extra module, another module, a missing one and an unknown code. The
    // texts follow from a slot by slot comparison in which the side without a module reads 无.
    const struct
    {
        QList<int> codes;
        const char *difference;
    } cases[] = {
        {{4097}, ""},
        {{4097, 4099}, "插槽 2: 站点为 TR-4AI, 配置为 无"},
        {{4099}, "插槽 1: 站点为 TR-4AI, 配置为 TR-16DI"},
        {{}, "插槽 1: 站点为 无, 配置为 TR-16DI"},
        {{7}, "插槽 1: 站点为 未知模块 7, 配置为 TR-16DI"},
    };
    ASSERT_TRUE(window.addCoupler("TR-EC16", "10.0.0.5", "1",
                                  "<module><submodule name=\"TR-16DI\" slot=\"1\"/></module>", false));
    // The same coupler serves all cases, so each reply has to replace the difference left by the
    // one before and must leave the configured module alone for the next.
    for (const auto &c : cases) {
        window.Startnewscan("eth");
        window.Getmoduleinfo(reply("TR-EC16", "10:0:0:5", c.codes), modulebase::CONNEST_NET);
        ASSERT_EQ(window.couplerList().size(), 1);
        EXPECT_EQ(coupler(0)->stationDifference, QString::fromUtf8(c.difference));
        EXPECT_EQ(names(coupler(0)), QStringList{"1:TR-16DI"});
    }
}

// The coupler without an address is filled by the first reply of its type and then has one, so the
// second reply becomes a new coupler.
TEST_F(ScanReplies, AnUnaddressedCouplerTakesTheFirstModuleOfItsType)
{
    ASSERT_TRUE(window.addCoupler("TR-EC16", "", "1", {}, false));
    window.Startnewscan("eth");
    window.Getmoduleinfo(reply("TR-EC16", "10:0:0:5"), modulebase::CONNEST_NET);
    window.Getmoduleinfo(reply("TR-EC16", "10:0:0:6", {4097, 7, 4099}), modulebase::CONNEST_NET);
    ASSERT_EQ(window.couplerList().size(), 2);
    EXPECT_EQ(coupler(0)->connectionAddress(), "10.0.0.5");
    EXPECT_EQ(coupler(1)->connectionAddress(), "10.0.0.6");
    // Code 7 is unknown and gets no submodule, but it still uses up slot 2: 4099 stays in slot 3
    // although it is second in the list.
    EXPECT_EQ(names(coupler(1)), (QStringList{"1:TR-16DI", "3:TR-4AI"}));
    EXPECT_EQ(coupler(1)->submodules.at(1)->typeCode, 4099);
    // The parameter reply that follows a module's reply is that module's.
    window.GetmoduleinfoPrm(QByteArray::fromHex("aabbccdd" "03e80100" "11223344"));
    // The four bytes between the two four-byte ends are the parameters: 03e8, high byte first, is
    // 1000, and the 01 after it is 1.
    EXPECT_EQ(coupler(1)->params.size(), 2);
    EXPECT_TRUE(coupler(0)->params.isEmpty() || coupler(0)->params.first()->value != 1000);
}

// A reply updates its coupler's row and leaves the coupler on screen where it is: the pages shown stay, no
// other coupler's pages are made, and the coupler that replied takes its parameters.
TEST_F(ScanReplies, AReplyUpdatesItsRowAndLeavesTheShownCouplerAlone)
{
    ASSERT_TRUE(window.addCoupler("TR-EC16", "10.0.0.5", "1", {}, false));
    ASSERT_TRUE(window.addCoupler("TR-EC16", "10.0.0.6", "2", {}, false));
    window.selectCouplerAt(0);
    ASSERT_EQ(window.currentCoupler(), coupler(0));
    // Noted before the reply, so the later check measures what the reply changed, whatever the
    // state was at the start.
    const bool secondShown = coupler(1)->pagesShown();
    window.Startnewscan("eth");
    window.Getmoduleinfo(reply("TR-EC16", "10:0:0:6"), modulebase::CONNEST_NET);
    // Goes to coupler 1, which replied last, although coupler 0 is the one selected.
    window.GetmoduleinfoPrm(QByteArray::fromHex("aabbccdd" "03e80100" "11223344"));
    EXPECT_EQ(coupler(1)->text(0), "TR-EC16(10.0.0.6) (在线)");
    EXPECT_EQ(window.currentCoupler(), coupler(0)) << "the coupler on screen stays";
    EXPECT_EQ(coupler(1)->pagesShown(), secondShown) << "no pages made for a reply";
    QList<int> values;
    for (const modulePrms *p : coupler(1)->params)
        values.append(p->value);
    EXPECT_EQ(values, (QList<int>{1000, 1}));
}

// A serial reply carries 0:0:0:0 for its address. In a scan started as ETH the coupler keeps the
// address it had; in one started as COM4 the port's name becomes its address.
TEST_F(ScanReplies, ASerialReplyKeepsTheConnectionOfAnEthernetScan)
{
    ASSERT_TRUE(window.addCoupler("TR-EC16", "10.0.0.5", "1", {}, false));
    window.Startnewscan("ETH");
    window.Getmoduleinfo(reply("TR-EC16", "0:0:0:0"), modulebase::CONNEST_UART);
    EXPECT_EQ(coupler(0)->connectionAddress(), "10.0.0.5");
    window.Startnewscan("COM4");
    window.Getmoduleinfo(reply("TR-EC16", "0:0:0:0"), modulebase::CONNEST_UART);
    EXPECT_EQ(coupler(0)->connectionAddress(), "COM4");
    EXPECT_EQ(coupler(0)->connesttype, modulebase::CONNEST_UART);
}

TEST_F(ScanReplies, RepliesTheToolCannotPlaceChangeNothing)
{
    // Takes message boxes that the refused replies may raise, so that none waits for a click.
    ModalScript modals;
    window.Getmoduleinfo("moduletipe:TR-EC16#mac:1", modulebase::CONNEST_NET);
    window.Getmoduleinfo(reply("PUMP", "10:0:0:1"), modulebase::CONNEST_NET);
    // No coupler exists at this point, so the parameters have nowhere to go and must be dropped.
    window.GetmoduleinfoPrm(QByteArray::fromHex("aabbccdd0102030411223344"));
    EXPECT_TRUE(window.couplerList().isEmpty());
}

TEST_F(ScanReplies, AParameterReplyFillsTheCurrentCoupler)
{
    window.Startnewscan("eth");
    window.Getmoduleinfo(reply("TR-EC16", "10:0:0:5"), modulebase::CONNEST_NET);
    // Starts after the module reply, so that the captured debug lines come from the parameter
    // reply alone: 12 bytes raw, 4 of them parameters.
    MessageCapture capture;
    window.GetmoduleinfoPrm(QByteArray::fromHex("aabbccdd" "03e80100" "11223344"));
    const QStringList debugLines = capture.texts(QtDebugMsg);
    EXPECT_EQ(debugLines, QStringList{"[VoRuze][Prm] GetmoduleinfoPrm raw=12B mid=4B module=TR-EC16"});
    QList<int> values;
    for (const modulePrms *p : coupler(0)->params)
        values.append(p->value);
    EXPECT_EQ(values, (QList<int>{1000, 1}));
}

} // namespace
