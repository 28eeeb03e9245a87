#include "ToolFolder.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/model/PageFactory.h>
#include <dunmeretool/model/ValueItem.h>
#include <dunmeretool/model/menubase.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleinfoForm.h>
#include <dunmeretool/model/moduleshowform.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/ecatgateway/EcatModbusConfig.h>
#include <dunmeretool/pages/general/General.h>
#include <dunmeretool/pages/iolink/IoLinkInfoForm.h>
#include <dunmeretool/pages/iolink/IoLinkParamForm.h>
#include <dunmeretool/pages/iolink/IoLinkPortSetform.h>
#include <dunmeretool/pages/iomonitor/FormIO.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/modbus/GatewayTablePage.h>
#include <dunmeretool/pages/modbus/ModbusMonitor.h>
#include <dunmeretool/pages/modbus/modbusconfig.h>
#include <dunmeretool/pages/mqtt/MQTT_Form.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>
#include <dunmeretool/pages/temperature/TempCtlForm.h>
#include <dunmeretool/pages/weighing/Weigh_Form.h>
#include <dunmeretool/pages/weighing/weighing_Factory_calibForm.h>
#include <foundation/xml/DomWriter.h>

#include <QBuffer>
#include <QDomDocument>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>

namespace {

// A page that adds bytes to its coupler's input image.
class InputPage : public menubase
{
public:
    explicit InputPage(int bytes) : size(bytes) {}
    int inputSize() override { return size; }

private:
    int size;
};

QStringList channelNames(const module &coupler)
{
    QStringList names;
    for (const IoPoint *channel : coupler.ioPoints)
        names.append(channel->address);
    return names;
}

QList<int> values(const modulebase &entry)
{
    QList<int> list;
    for (const modulePrms *p : entry.params)
        list.append(p->value);
    return list;
}

class ModuleModel : public ::testing::Test
{
protected:
    ToolFolder folder;
};

TEST_F(ModuleModel, ACouplerShowsItsAddressInTheTree)
{
    module coupler("TR-EC16", "TR-EC16");
    EXPECT_EQ(coupler.text(0), "TR-EC16(0.0.0.0)");
    coupler.setNetwork("192:168:1:5");
    EXPECT_EQ(coupler.ip, "192.168.1.5");
    EXPECT_EQ(coupler.text(0), "TR-EC16(192.168.1.5)");
    coupler.setOnline();
    EXPECT_EQ(coupler.text(0), "TR-EC16(192.168.1.5) (在线)");
    coupler.setOffline();
    coupler.setSerial(" ");
    EXPECT_EQ(coupler.text(0), "TR-EC16");
    EXPECT_EQ(coupler.connectionAddress(), "");
}

TEST_F(ModuleModel, TheInputImageCountsTheCouplerAndEveryPage)
{
    module coupler("TR-EC16", "TR-EC16");
    coupler.inlen = "4";
    coupler.outlen = "1";
    submodule *sub = coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    sub->pages.append(new InputPage(2));
    coupler.buildIoPoints();
    EXPECT_EQ(channelNames(coupler),
              (QStringList{"%IB0", "%IB1", "%IB2", "%IB3", "%IB4", "%IB5", "%QB0"}));
    EXPECT_EQ(coupler.inputTotalSize(), 6);
}

TEST_F(ModuleModel, EachSubmoduleTakesItsDeclaredShareOfTheBlock)
{
    module coupler("TR-EC16", "TR-EC16");  // its page: Unsigned16 and Unsigned8
    submodule *analog = coupler.addSubmodule("TR-4AI", "TR-EC16", 1);  // five Unsigned8
    submodule *digital = coupler.addSubmodule("TR-16DI", "TR-EC16", 2);  // one Unsigned8

    coupler.setParameterBlock(QByteArray::fromHex("01f401" "0203010010" "03" "ffff"));
    EXPECT_EQ(values(coupler), (QList<int>{500, 1}));
    EXPECT_EQ(values(*analog), (QList<int>{2, 3, 1, 0, 16}));
    EXPECT_EQ(values(*digital), (QList<int>{3}));
    EXPECT_EQ(coupler.parameterBlock().toHex(), "01f401020301001003");

    coupler.setParameterBlock(QByteArray::fromHex("000a00" "0102"));
    EXPECT_EQ(values(coupler), (QList<int>{10, 0}));
    EXPECT_EQ(values(*analog), (QList<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(values(*digital), (QList<int>{0}));
}

TEST_F(ModuleModel, RemovingASubmoduleRenumbersTheOthers)
{
    module coupler("TR-EC16", "TR-EC16");
    coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    submodule *middle = coupler.addSubmodule("TR-16DO", "TR-EC16", 2);
    coupler.addSubmodule("TR-4AI", "TR-EC16", 3);
    EXPECT_FALSE(coupler.removeSubmodule(nullptr));
    ASSERT_TRUE(coupler.removeSubmodule(middle));
    EXPECT_EQ(coupler.subnum, 2);
    EXPECT_EQ(coupler.child(0)->text(0), "TR-16DI_1");
    EXPECT_EQ(coupler.child(1)->text(0), "TR-4AI_2");
    EXPECT_EQ(coupler.submodules.at(1)->slotNumber(), 2);
    EXPECT_EQ(coupler.showForm->moduleFrames().size(), 3);
}

TEST_F(ModuleModel, MovingASubmoduleReordersRowsAndPictures)
{
    module coupler("TR-EC16", "TR-EC16");
    submodule *a = coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    submodule *b = coupler.addSubmodule("TR-16DO", "TR-EC16", 2);
    coupler.applySubmoduleOrder({a, b});  // unchanged: nothing happens
    EXPECT_EQ(b->slotText, "2");
    coupler.moveSubmodule(1, -5);
    EXPECT_EQ(coupler.submodules, (QList<submodule *>{b, a}));
    EXPECT_EQ(coupler.child(0)->text(0), "TR-16DO_1");
    EXPECT_EQ(coupler.showForm->moduleFrames(), (QList<QWidget *>{&coupler, b, a}));
    coupler.moveSubmodule(7, 0);
    EXPECT_EQ(coupler.submodules, (QList<submodule *>{b, a}));
}

TEST_F(ModuleModel, MergingReplacesADocumentOfAnotherRoot)
{
    module coupler("TR-EC16", "TR-EC16");
    QDomDocument document;
    document.setContent(QByteArray("<other><module name=\"old\"/></other>"));
    ASSERT_TRUE(coupler.mergeIntoDocument(document));
    EXPECT_EQ(document.documentElement().tagName(), "ZuDevaZevo");
    EXPECT_EQ(document.documentElement().elementsByTagName("module").count(), 1);
    EXPECT_EQ(document.documentElement().firstChildElement().attribute("name"), "TR-EC16");
}

// A coupler's composed bytes are its element merged into an empty document, written out: for couplers of every
// kind of sub-module, address and parameter bytes.
TEST_F(ModuleModel, TheComposedBytesAreTheElementMergedIntoAnEmptyDocument)
{
    const char *types[] = {"TR-16DI", "TR-16DO", "TR-4AI", "TR-4AO"};
    for (int count = 0; count <= 8; ++count) {
        module coupler("TR-EC16", "TR-EC16");
        coupler.setNetwork(QStringLiteral("10.0.%1.%2").arg(count).arg(count * 7 + 1));
        for (int s = 0; s < count; ++s)
            coupler.addSubmodule(types[(s * 3 + count) % 4], "TR-EC16", s + 1);
        QDomDocument merged;
        ASSERT_TRUE(coupler.mergeIntoDocument(merged));
        QByteArray expected;
        QXmlStreamWriter writer(&expected);
        writeDomNode(writer, merged.documentElement(), true);
        EXPECT_EQ(coupler.toXmlBytes(), expected) << count;
    }
}

// The catalogue of a test family: each module type shows one rule of the files.
const char kCatalogue[] = R"(<Catalogue>
  <Modules>
    <M ModuleName=" RANGE " ModuleShowName="Range Module" Text=" A  text " ConnestType="usb">
      <Param Len="3"><P ParameterName="a" DataType="Unsigned8" AllowedValues="0..255" DefaultValue="9"/>
        <P ParameterName="b" DataType="Unsigned8" AllowedValues="7" DefaultValue="x"/></Param>
    </M>
    <M ModuleName="COM" ConnestType="" connesttype="Com"/>
    <M ModuleName="TWO" ConnestType="2"/>
    <M ModuleName="ETH" ConnestType="ETH" Maxslotnum=" 8 "/>
    <M ModuleName="TABLES"><Param Len="1"><P ParameterName="t" DataType="Unsigned8" ValueItemTarget="V"/></Param></M>
    <M ModuleName="EMPTYPARAM"><Param Len="6"/></M>
    <M ModuleName="TWICE" Text="orig"><Param Len="2"><P ParameterName="same" DataType="Unsigned8"/>
        <P ParameterName="same" DataType="Unsigned8"/></Param></M>
  </Modules>
  <Tables>
    <T ID=" V "><I TextId="one" Content="1"/><I TextId="two" Content="2"/></T>
    <T ID="W"><I TextId="other" Content="9"/></T>
    <T ID="V"><I TextId="three" Content="3"/></T>
  </Tables>
</Catalogue>)";

const char kEnglish[] = R"(<Texts>
  <Modules>
    <M ModuleName="TWICE"><Text>plain text</Text><Param><P SRC_Text="same" translation="renamed"/></Param></M>
    <M ModuleName="RANGE"><Text><T translation="English text"/></Text>
      <Param><P SRC_Text="a" translation="Alpha"/></Param></M>
  </Modules>
  <Tables/>
</Texts>)";

struct CatalogueCase
{
    const char *name;
    const char *type;
    std::function<void(const modulebase &)> check;
};

class Catalogue : public ::testing::TestWithParam<CatalogueCase>
{
protected:
    void SetUp() override
    {
        folder.write("ModuleParameter/T/ModuleParameter.xml", kCatalogue);
        folder.write("ModuleParameter/T/ModuleParameter_en.xml", kEnglish);
    }
    ToolFolder folder;
};

TEST_P(Catalogue, ReadsTheRule)
{
    modulebase entry(GetParam().type, "T");
    entry.loadTranslation(1);
    GetParam().check(entry);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Catalogue,
    ::testing::Values(
        CatalogueCase{"range_and_single_number", "RANGE",
                      [](const modulebase &e) {
                          ASSERT_EQ(e.params.size(), 2);
                          EXPECT_EQ(e.params.at(0)->minimum, 0);
                          EXPECT_EQ(e.params.at(0)->maximum, 255);
                          EXPECT_EQ(e.params.at(0)->value, 9);
                          EXPECT_EQ(e.params.at(1)->maximum, 0);
                          EXPECT_EQ(e.params.at(1)->defaultValue, 0);
                          EXPECT_EQ(e.showName, "Range Module");
                          EXPECT_EQ(e.paramLen, 3);
                      }},
        CatalogueCase{"usb_is_serial", "RANGE",
                      [](const modulebase &e) { EXPECT_EQ(e.connesttype, modulebase::CONNEST_UART); }},
        CatalogueCase{"Com_is_serial", "COM",
                      [](const modulebase &e) { EXPECT_EQ(e.connesttype, modulebase::CONNEST_UART); }},
        CatalogueCase{"2_is_network", "TWO",
                      [](const modulebase &e) { EXPECT_EQ(e.connesttype, modulebase::CONNEST_NET); }},
        CatalogueCase{"ETH_is_network_with_its_slots", "ETH",
                      [](const modulebase &e) {
                          EXPECT_EQ(e.connesttype, modulebase::CONNEST_NET);
                          EXPECT_EQ(e.maxSlotNum, 8);
                      }},
        CatalogueCase{"two_tables_of_one_id", "TABLES",
                      [](const modulebase &e) {
                          QStringList texts;
                          for (const ValueItem &item : e.params.at(0)->items)
                              texts.append(item.text);
                          EXPECT_EQ(texts, (QStringList{"one", "two", "three"}));
                      }},
        CatalogueCase{"param_without_children", "EMPTYPARAM",
                      [](const modulebase &e) {
                          EXPECT_EQ(e.paramLen, 6);
                          EXPECT_TRUE(e.params.isEmpty());
                      }},
        CatalogueCase{"language_renames_the_later_twin", "TWICE",
                      [](const modulebase &e) {
                          EXPECT_EQ(e.params.at(0)->name, "same");
                          EXPECT_EQ(e.params.at(1)->name, "renamed");
                          EXPECT_EQ(e.description, "");
                      }},
        CatalogueCase{"language_gives_texts", "RANGE",
                      [](const modulebase &e) {
                          EXPECT_EQ(e.description, "English text");
                          EXPECT_EQ(e.params.at(0)->name, "Alpha");
                          EXPECT_EQ(e.params.at(0)->sourceName, "a");
                      }},
        CatalogueCase{"unknown_type_has_defaults", "NONE",
                      [](const modulebase &e) {
                          EXPECT_EQ(e.showName, "NONE");
                          EXPECT_TRUE(e.pages.isEmpty());
                          EXPECT_EQ(e.maxSlotNum, 255);
                      }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PageFactory, MakesThePagesItHoldsInMenuOrder)
{
    ToolFolder folder;
    folder.write("ModuleParameter/P/ModuleParameter.xml",
                 "<c><m><x ModuleName=\"PAGES\"><menu><e menuname=\"General\"/><e menuname=\"I/O\"/>"
                 "<e menuname=\"Nothing\"/><e menuname=\"MQTTx\"/><e menuname=\"General\"/></menu></x></m></c>");
    modulebase entry("PAGES", "P");
    EXPECT_TRUE(entry.pages.isEmpty()) << "pages are made when first needed";
    entry.makePages();
    ASSERT_EQ(entry.pages.size(), 4);
    EXPECT_EQ(entry.pages.at(0)->pageModule(), &entry);
    EXPECT_EQ(entry.pages.at(0)->title, "基本设置");
    EXPECT_EQ(entry.pages.at(1)->title, "监控表");
    EXPECT_EQ(entry.pages.at(2)->title, "MQTT");

    const struct {
        const char *menu;
        const char *key;
    } keys[] = {{"General", "General"}, {"I/O", "I/O"}, {"MQTTx", "MQTT"}, {"Factory_WEIGT", "Factory_WEIGT"},
                {"WEIGT2", "WEIGT"}, {"INFO_IOLink1", "INFO_IOLink"}, {"Generalx", nullptr}, {"mqtt", nullptr}};
    for (const auto &k : keys) {
        const PageKind *kind = pageKindFor(k.menu);
        EXPECT_EQ(kind ? QString(kind->key) : QString(), QString(k.key)) << k.menu;
    }
}

template <typename Page> bool isA(const menubase *page) { return dynamic_cast<const Page *>(page) != nullptr; }

// Every row of the factory: the page class its key makes, the page's title and,
// for the gateway tables, the catalogue's limits handed over.
TEST(PageFactory, EachKeyMakesItsOwnPage)
{
    ToolFolder folder;
    const struct {
        const char *menu;
        bool (*made)(const menubase *);
        const char *title;
        bool gatewayLimits;
    } rows[] = {
        {"General", &isA<General>, "基本设置", false},
        {"I/O", &isA<FormIO>, "监控表", false},
        {"ModbusMonitor", &isA<ModbusMonitor>, "通讯监控", false},
        {"ModbusConfig", &isA<modbusconfig>, "Modbus配置", true},
        {"EcatModbusConfig", &isA<EcatModbusConfig>, "Modbus配置", true},
        {"IoutlinkConfig", &isA<IOutlinkForm>, "级联设备", false},
        {"MSCOM1", &isA<mscomm_config>, "通讯配置", true},
        {"TEMP_CTL2", &isA<TempCtlForm>, "PID设置", false},
        {"WEIGT1", &isA<Weigh_Form>, "称重配置", false},
        {"Factory_WEIGT1", &isA<weighing_Factory_calibForm>, "工厂校准", false},
        {"MQTT1", &isA<MQTT_Form>, "MQTT", false},
        {"PARAM_IOLink1", &isA<IoLinkParamForm>, "参数设置", false},
        {"DATA_IOLink1", &isA<IoLinkPortSetform>, "端口设置", false},
        {"INFO_IOLink1", &isA<IoLinkInfoForm>, "信息显示", false},
    };
    for (const auto &r : rows) {
        folder.write("ModuleParameter/P/ModuleParameter.xml",
                     QByteArray("<c><m><x ModuleName=\"ONE\" Maxslotnum=\"7\" Maxinputsize=\"30\" Maxoutputsize=\"40\">"
                                "<menu><e menuname=\"") + r.menu + "\"/></menu></x></m></c>");
        modulebase entry("ONE", "P");
        entry.makePages();
        ASSERT_EQ(entry.pages.size(), 1) << r.menu;
        menubase *page = entry.pages.at(0);
        page->retranslatePage(0);
        EXPECT_TRUE(r.made(page)) << r.menu;
        EXPECT_EQ(page->title, r.title) << r.menu;
        EXPECT_EQ(page->pageModule(), &entry) << r.menu;
        if (auto *gateway = dynamic_cast<const GatewayTablePage *>(page)) {
            EXPECT_TRUE(r.gatewayLimits) << r.menu;
            EXPECT_EQ(QList<int>({gateway->slotLimit, gateway->inputLimit, gateway->outputLimit}),
                      QList<int>({7, 30, 40}))
                << r.menu;
        } else {
            EXPECT_FALSE(r.gatewayLimits) << r.menu;
        }
    }
}

// The installed catalogue: every module type the device list names, with the pages it shows.
TEST(InstalledCatalogue, EveryListedTypeHasItsPages)
{
    ToolFolder folder;
    const QMap<QString, QStringList> pages = {
        {"TR-EC16", {"基本设置", "监控表", "级联设备"}},
        {"TR-EC16-8DI8DO", {"基本设置", "监控表"}},
        {"TR-16DI", {"基本设置"}},
        {"TR-16DO", {"基本设置"}},
        {"TR-4AI", {"基本设置"}},
        {"TR-4AO", {"基本设置"}},
        {"TR-IOL4", {"信息显示", "参数设置", "端口设置"}},
        {"TR-WT2", {"称重配置", "工厂校准"}},
        {"SVY-EC8", {"基本设置"}},
        {"SVY-8DI", {"基本设置"}},
        {"SVY-8DO", {"基本设置"}},
    };
    const QMap<QString, QString> listed = loadVoRuzeDeviceList(folder.path());
    EXPECT_EQ(listed.keys(), pages.keys());
    for (auto type = listed.cbegin(); type != listed.cend(); ++type) {
        modulebase entry(type.key(), type.value());
        entry.makePages();
        QStringList titles;
        for (menubase *page : qAsConst(entry.pages)) {
            page->retranslatePage(0);
            titles.append(page->title);
        }
        EXPECT_EQ(titles, pages.value(type.key())) << qPrintable(type.key());
        EXPECT_FALSE(entry.showName.isEmpty()) << qPrintable(type.key());
    }
}

TEST_F(ModuleModel, ALanguageAppliedAlreadyIsNotReloaded)
{
    submodule sub("TR-16DI", "TR-EC16");
    sub.setLanguage(1);
    EXPECT_EQ(sub.params.at(0)->name, "Input filter");
    folder.write("ModuleParameter/TR-EC16/ModuleParameter_en.xml", "<x><m><n ModuleName=\"TR-16DI\"><Param>"
                                                                   "<p SRC_Text=\"输入滤波\" translation=\"Changed\"/>"
                                                                   "</Param></n></m></x>");
    sub.setLanguage(1);
    EXPECT_EQ(sub.params.at(0)->name, "Input filter");
    sub.setLanguage(0);
    EXPECT_EQ(sub.params.at(0)->name, "输入滤波");
    EXPECT_EQ(sub.params.at(0)->items.at(0).text, "无滤波");
}

TEST_F(ModuleModel, APictureChangedOnDiskIsShownByTheNextEntry)
{
    const auto pictureSize = [] {
        submodule sub("TR-16DI", "TR-EC16");
        sub.show();
        return sub.findChild<QLabel *>("label")->pixmap(Qt::ReturnByValue).size();
    };
    const QSize installed = pictureSize();
    ASSERT_FALSE(installed.isEmpty());
    EXPECT_EQ(pictureSize(), installed);
    QImage other(installed.width() + 3, 7, QImage::Format_RGB32);
    other.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && other.save(&buffer, "PNG"));
    folder.write("ModuleParameter/TR-EC16/TR-16DI.png", png);
    EXPECT_EQ(pictureSize(), other.size());
    folder.remove("ModuleParameter/TR-EC16/TR-16DI.png");
    EXPECT_TRUE(pictureSize().isEmpty());
}

TEST_F(ModuleModel, TheInformationPanelOfASerialCouplerShowsItsPort)
{
    module coupler("TR-EC16", "TR-EC16");
    coupler.mac = "aa:bb:cc:00:11:22";
    moduleinfoForm panel;
    auto *ipButton = panel.findChild<QPushButton *>("pushButton_IP");
    auto *reset = panel.findChild<QPushButton *>("pushButton_2");
    EXPECT_FALSE(reset->isEnabled());
    panel.showModule(&coupler);
    EXPECT_TRUE(ipButton->isEnabled());
    EXPECT_EQ(panel.findChild<QLineEdit *>("macadd")->text(), "AA:BB:CC:00:11:22");
    coupler.setSerial("COM3");
    panel.showModule(&coupler);
    EXPECT_EQ(panel.findChild<QLineEdit *>("ipadd")->text(), "COM3");
    EXPECT_EQ(panel.findChild<QLabel *>("label_10")->text(), " 串口号:");
    EXPECT_FALSE(ipButton->isEnabled());
    panel.clearAll();
    EXPECT_EQ(panel.findChild<QLabel *>("label_10")->text(), " IP 地址:");
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(ModuleModel, TheResetButtonRestoresEveryDefaultOfTheCoupler)
{
    module coupler("TR-EC16", "TR-EC16");
    submodule *sub = coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    coupler.params.at(0)->value = 7;
    sub->params.at(0)->value = 0;
    moduleinfoForm panel;
    panel.showModule(&coupler);
    panel.findChild<QPushButton *>("pushButton_2")->click();
    EXPECT_EQ(values(coupler), (QList<int>{100, 0}));
    EXPECT_EQ(values(*sub), (QList<int>{2}));
}

TEST(WaitMs, KeepsTheEventLoopRunning)
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    waitMs(20);
    EXPECT_TRUE(fired);
}

} // namespace
