/*
 * Checks the catalogue queries against fixture files, the installed device list and files written
 * during the test, and the I/O kind rules against small JSON records. Tests that read catalogues
 * use the Catalog fixture, which points the shared catalogue root at the fixture folder; a test
 * may move the root afterwards, and the teardown clears it. The IoKinds tests need no files and
 * run without that fixture. Many checks are tables of cases, with a trace naming the case that
 * failed.
 */
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/IoKinds.h>

#include <plcmodel/DeviceHardware.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace HC = HardwareCatalogUtil;

namespace {

const QString kFixtures = QStringLiteral(QUORVANTIS_TEST_DATA_DIR);

// A record without the key adds an empty string, so the list is as long as the array and a
// comparison also checks the number and order of the records.
QStringList names(const QJsonArray &records, const char *key = "name")
{
    QStringList list;
    for (const QJsonValue &value : records)
        list << value.toObject().value(QLatin1String(key)).toString();
    return list;
}

// Gives an empty object when the name is missing, so comparing with a non-empty expectation fails
// instead of stopping the test.
QJsonObject parameter(const QJsonObject &record, const QString &name)
{
    for (const QJsonValue &value : record.value("parameters").toArray()) {
        if (value.toObject().value("name").toString() == name)
            return value.toObject();
    }
    return {};
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The catalogue root and the description locator are set for the whole process, not for one
// object. Both are therefore set before each test and undone after it, or a root moved by one test
// would reach the next.
class Catalog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HC::setCatalogRoot(kFixtures);
        // Device descriptions come from the installed list even while the catalogues come from the
        // fixtures. The two-argument form of arg fills both places in one pass, so a percent sign
        // in the family cannot be taken for the second place.
        PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
            return QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng/%1/%2.xml").arg(family, type);
        });
    }
    void TearDown() override
    {
        HC::setCatalogRoot(QString());
        PlcHostServices::reset();
    }
    // The caller owns the PLC. The fixed name is what the module list must report as plc_name.
    std::unique_ptr<PLC> plc(const QString &family, const QString &type)
    {
        auto made = std::make_unique<PLC>(nullptr, family, type, 0);
        made->name = "PLC0";
        return made;
    }
};

} // namespace

TEST_F(Catalog, ModuleRecordsFromTheFile)
{
    QString error;
    const QJsonArray modules = HC::loadModules("Fix", &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(names(modules), QStringList({"Cpu", "Bits", "Odd", "Left"})) << "a Bridge module is no rack module";
    // A query by name ignores blanks around it and also finds a module that the list above leaves
    // out.
    EXPECT_EQ(HC::loadModule("Fix", " Other ").value("name").toString(), "Other");

    const QJsonObject bits = modules.at(1).toObject();
    EXPECT_EQ(bits.value("channels").toInt(), 16);
    EXPECT_EQ(bits.value("recommended_var_type").toString(), "BOOL");
    const QJsonArray data = bits.value("data").toArray();
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data.at(0).toObject().value("channels").toInt(), 16) << "a BOOL block of 2 bytes";
    // The record keeps a kind that is listed twice; supportedIoKinds, checked below, merges the
    // blocks and drops the repeat. The 16 channels are 2 bytes of 8 bits.
    EXPECT_EQ(data.at(0).toObject().value("supported_io_kinds").toArray(), QJsonArray({"di", "do_pnp", "di"}));
    EXPECT_EQ(data.at(1).toObject().value("channels").toInt(), 4) << "Channel wins over the byte length";
    EXPECT_FALSE(data.at(2).toObject().contains("channels")) << "a word block without Channel";
    EXPECT_EQ(data.at(2).toObject().value("recommended_var_type").toString(), "UINT");
    EXPECT_EQ(names(bits.value("data_groups").toArray()), QStringList({"Wide", "Four"}));
    EXPECT_EQ(names(bits.value("parameters").toArray()), QStringList({"Range", "List", "All", "Single", "Free", "Words"}))
        << "the first of each name, nameless ones dropped";
    EXPECT_EQ(HC::supportedIoKinds(bits), QStringList({"di", "do", "do_pnp"}));

    struct Case
    {
        const char *name;
        const char *expected;
    };
    // Whole objects are compared, so a missing key and an additional one both fail. Free is the
    // one parameter here that is not optional, and its default stays a string while min and max
    // are numbers.
    const Case cases[] = {
        {"Range", R"({"name":"Range","parameter_id":"Range","optional":true,"per_channel":true,"type":"enum","allowed":["one","two","three"]})"},
        {"List", R"({"name":"List","parameter_id":"List","optional":true,"per_channel":true,"type":"enum","allowed":["zero","two"]})"},
        {"All", R"({"name":"All","parameter_id":"All","optional":true,"per_channel":true,"type":"enum","allowed":["zero","one","two","three","four"]})"},
        {"Single", R"({"name":"Single","parameter_id":"Single","optional":true,"per_channel":true,"type":"enum","allowed":["four"]})"},
        {"Free", R"({"name":"Free","parameter_id":"Free","optional":false,"per_channel":true,"default":"7","type":"int","min":0,"max":100})"},
        {"Words", R"({"name":"Words","parameter_id":"Words","optional":true,"per_channel":true,"type":"enum","allowed":["a","b"]})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parameter(bits, c.name), json(c.expected));
    }
    const QJsonObject odd = modules.at(2).toObject();
    EXPECT_EQ(odd.value("recommended_var_type").toString(), "REAL") << "a Float block named Temp";
    EXPECT_TRUE(parameter(odd, "P").value("per_channel").toBool()) << "eight channels";
    // The default of true makes a missing key fail here: per_channel must be present and false.
    EXPECT_FALSE(parameter(HC::loadModule("Fix", "Other"), "P").value("per_channel").toBool(true)) << "one channel";
    EXPECT_FALSE(parameter(HC::loadModules("NoValues").at(0).toObject(), "P").contains("type"))
        << "without a ValueList the table yields nothing";
}

TEST_F(Catalog, FilesThatCannotServeGiveTheirTexts)
{
    struct Case
    {
        const char *family;
        const char *text;
    };
    // The last two families are refused because of their names, yet they give the same text as a
    // file that is not there. A caller thus sees one kind of failure for both.
    const Case cases[] = {
        {"Gone", "Cannot open module catalog: %1"},
        {"Bad", "Invalid module catalog XML: %1"},
        {"NoModules", "Module catalog missing Modules node: %1"},
        {"../Fix", "Cannot open module catalog: %1"},
        {"/etc", "Cannot open module catalog: %1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        QString error;
        EXPECT_TRUE(HC::loadModules(c.family, &error).isEmpty());
        // The expected path is put together from the family as given, also for a refused name:
        // /etc yields a double slash after the fixture folder. catalogFile itself returns an empty
        // path for ../Fix.
        EXPECT_EQ(error, QString(c.text).arg(kFixtures + "/" + c.family + "/ModuleParameter.xml"));
    }
    EXPECT_TRUE(HC::catalogFile("../Fix").isEmpty());
    // A family is one plain name as every other name of the project file: no hidden entry, no blank at either end.
    for (const char *family : {".Fix", " Fix", "Fix "})
        EXPECT_TRUE(HC::catalogFile(family).isEmpty()) << family;
    EXPECT_EQ(HC::catalogFile("Fix"), kFixtures + "/Fix/ModuleParameter.xml");

    const auto gone = plc("Gone", "X1");
    const QJsonObject list = HC::listModules(gone.get());
    EXPECT_EQ(list.value("error").toString(), "catalog_unavailable");
    EXPECT_EQ(list.value("message").toString(), "Cannot open module catalog: " + kFixtures + "/Gone/ModuleParameter.xml");
    // An unreadable catalogue has its own error code in the list, while the detail query reports
    // the module as not found. The message is the same in both, so the cause is not lost.
    const QJsonObject detail = HC::moduleDetail(gone.get(), "A");
    EXPECT_EQ(detail.value("error").toString(), "module_not_found");
    EXPECT_EQ(detail.value("message").toString(), list.value("message").toString());
    // Comparing the whole object also shows that a null PLC gives no message.
    EXPECT_EQ(HC::listModules(nullptr), json(R"({"ok":false,"error":"plc_not_found"})"));
}

TEST_F(Catalog, ModuleListAndDetailOfAPlc)
{
    // Other is the module that loadModules leaves out, so its place at the end of this list comes
    // from being the PLC's own type.
    const auto fix = plc("Fix", "Other");
    const QJsonObject list = HC::listModules(fix.get());
    EXPECT_TRUE(list.value("ok").toBool());
    EXPECT_EQ(list.value("plc_name").toString(), "PLC0");
    EXPECT_EQ(names(list.value("modules").toArray()), QStringList({"Cpu", "Bits", "Odd", "Left", "Other"}))
        << "the PLC's own module is listed whatever its type";

    struct Case
    {
        const char *module;
        int channel;
        const char *error;
        const char *message;
    };
    // Channels count from 1 up to and including the module's number: 16 of 16 is accepted and 17
    // is not. A channel of 0 asks for the module as a whole. A name of blanks counts as no name
    // and is told apart from an unknown one.
    const Case cases[] = {
        {"Bits", 17, "channel_out_of_range", "Channel 17 out of range (max 16)"},
        {"Bits", 16, "", ""},
        {" ", 0, "module_name_required", ""},
        {"Nope", 0, "module_not_found", "No module \"Nope\" for family Fix"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        const QJsonObject detail = HC::moduleDetail(fix.get(), c.module, c.channel);
        // A missing key reads as an empty string, so the empty expectations hold for a successful
        // answer without error or message.
        EXPECT_EQ(detail.value("error").toString(), c.error);
        EXPECT_EQ(detail.value("message").toString(), c.message);
        EXPECT_EQ(detail.value("ok").toBool(), QString(c.error).isEmpty());
        // These modules are not the PLC's own type, and a slot is reported for that one alone in
        // this test.
        EXPECT_FALSE(detail.contains("slot"));
    }
    EXPECT_EQ(HC::moduleDetail(fix.get(), "Bits", 16).value("module").toObject().value("channel").toInt(), 16);

    const auto cpu = plc("Fix", "Cpu");
    const QJsonObject own = HC::moduleDetail(cpu.get(), "Cpu");
    // The default of -1 tells a missing slot from slot 0.
    EXPECT_EQ(own.value("slot").toInt(-1), 0);
    // No channel was asked for, so the expected record has no channel key, unlike the one for
    // channel 16 above.
    EXPECT_EQ(own.value("module").toObject(),
              json(R"({"name":"Cpu","text":"The CPU","module_type":"PLC-main","channels":1,"parameters":[]})"));

    // From here the installed catalogue is used. The PLC must be created with a family and type
    // from that list, and its own module is expected first in the index.
    HC::setCatalogRoot(QString(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng"));
    const auto qv110 = plc("QV100", "QV110");
    const QJsonObject installed = HC::familyInfoWithModules(qv110.get());
    EXPECT_EQ(installed.value("coupler").toObject(), json(R"({"name":"QV110","family":"QV100"})"));
    const QStringList modules = names(installed.value("module_index").toArray());
    ASSERT_FALSE(modules.isEmpty());
    EXPECT_EQ(modules.first(), "QV110");
    EXPECT_TRUE(modules.contains("QV-4AI"));
}

// What the device information says a QV110 has is what its I/O map offers:
// the CPU module's channel groups of each kind have the description's channels.
TEST_F(Catalog, TheInstalledQv110sIoMapHasTheChannelsOfItsDeviceDescription)
{
    HC::setCatalogRoot(QString(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng"));
    const auto qv110 = plc("QV100", "QV110");
    QString error;
    const QJsonObject cpu = HC::loadModule("QV100", "QV110", &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const struct {
        const char *kind;
        const char *dir;
        const char *ioKind; // the prefix of the group's I/O kinds
    } kinds[] = {{"DI", "Input", "di"}, {"DO", "Output", "do_"}, {"AI", "Input", "ai_"}, {"AO", "Output", "ao_"}};
    for (const auto &k : kinds) {
        // A kind that the description lacks leaves -1 and stops the test at the next assertion, so
        // 0 mapped channels cannot pass as equal to 0 described ones.
        int described = -1;
        for (const DeviceHardware &resource : qv110->hardware)
            if (resource.kind == QLatin1String(k.kind))
                described = resource.channels;
        ASSERT_GT(described, 0) << k.kind;
        int mapped = 0;
        for (const QJsonValue &value : cpu.value("data").toArray()) {
            const QJsonObject group = value.toObject();
            // The first listed kind stands for the whole group, so a group with several kinds is
            // counted once.
            const QString firstKind = group.value("supported_io_kinds").toArray().first().toString();
            if (group.value("dir").toString() == QLatin1String(k.dir) && firstKind.startsWith(QLatin1String(k.ioKind)))
                mapped += group.value("channels").toInt();
        }
        EXPECT_EQ(mapped, described) << k.kind;
        // The module's text must state the same number: 14 described inputs, for example, need the
        // words 14 DI in it.
        EXPECT_TRUE(cpu.value("text").toString().contains(QStringLiteral("%1 %2").arg(described).arg(k.kind)))
            << k.kind << " " << qPrintable(cpu.value("text").toString());
    }
}

TEST_F(Catalog, SidesAndIoKindsOfModules)
{
    // Bits fits both sides, Odd the right one and Left the left one. A module that the catalogue
    // does not have does not fit.
    EXPECT_TRUE(HC::moduleFitsSide("Fix", "Bits", true));
    EXPECT_TRUE(HC::moduleFitsSide("Fix", "Bits", false));
    EXPECT_FALSE(HC::moduleFitsSide("Fix", "Odd", true));
    EXPECT_TRUE(HC::moduleFitsSide("Fix", "Odd", false));
    EXPECT_TRUE(HC::moduleFitsSide("Fix", "Left", true));
    EXPECT_FALSE(HC::moduleFitsSide("Fix", "Left", false));
    EXPECT_FALSE(HC::moduleFitsSide("Fix", "Nope", false));

    EXPECT_TRUE(HC::hasModule("Fix", "Cpu"));
    // The name must match exactly here, blanks included, whereas loadModule ignores blanks at the
    // ends. Other exists in the file but is not a module of the list.
    EXPECT_FALSE(HC::hasModule("Fix", " Cpu"));
    EXPECT_FALSE(HC::hasModule("Fix", "Other"));

    // The two queries differ when nothing is known. moduleListsIoKind needs a listed kind that
    // covers the request. moduleAllowsIoKind refuses when kinds are listed and none covers it, and
    // accepts a module without kinds, an unknown module and an unreadable catalogue.
    EXPECT_TRUE(HC::moduleListsIoKind("Fix", "Bits", " DO_relay"));
    EXPECT_FALSE(HC::moduleListsIoKind("Fix", "Left", "di"));
    EXPECT_TRUE(HC::moduleAllowsIoKind("Fix", "Left", "di"));
    EXPECT_TRUE(HC::moduleAllowsIoKind("Fix", "Nope", "di"));
    EXPECT_FALSE(HC::moduleAllowsIoKind("Fix", "Bits", "ai_420ma"));
    EXPECT_TRUE(HC::moduleAllowsIoKind("Gone", "Bits", "ai_420ma"));

    // The block is judged by its own kinds, not by those of the module: Bits as a whole lists do,
    // yet for the block Wide the answer is 1. A block or name about which nothing is known gives
    // 0.
    EXPECT_EQ(HC::dataIoKindSupport("Fix", "Bits", "Four", "do_pnp"), 2);
    EXPECT_EQ(HC::dataIoKindSupport("Fix", "Bits", "Wide", "do"), 1);
    EXPECT_EQ(HC::dataIoKindSupport("Fix", "Bits", "Words", "di"), 0);
    EXPECT_EQ(HC::dataIoKindSupport("Fix", "Bits", "Nope", "di"), 0);
}

TEST(IoKinds, CoveringNarrowingAndTypes)
{
    struct Cover
    {
        const char *listed, *requested;
        bool covers;
    };
    // The pairs check both ways round, the letter case, blanks at the ends and a kind that shares
    // its first letters without the underscore. Two empty kinds are equal texts but do not cover
    // each other.
    for (const Cover &c : {Cover{"do_pnp", "do", false}, Cover{"do", "do_pnp", true}, Cover{"DO", " do_relay ", true},
                           Cover{"do", "dout", false}, Cover{"", "", false}, Cover{"di", "di", true}}) {
        SCOPED_TRACE(std::string(c.listed) + " / " + c.requested);
        EXPECT_EQ(ioKindCovers(c.listed, c.requested), c.covers);
    }
    const QJsonArray pnpOnly = QJsonDocument::fromJson(R"([
        {"name":"O","module_type":"Extend","channels":8,"data":[{"supported_io_kinds":["do_pnp"],"channels":8}]},
        {"name":"C","module_type":"PLC","channels":8,"data":[{"supported_io_kinds":["do"]}]}])").array();
    // O lists do_pnp, which does not cover do, so the first try fails and the first variant is
    // taken.
    EXPECT_EQ(resolveIoKindForCatalog(pnpOnly, "do"), "do_pnp") << "the CPU's own do does not count";
    const QJsonArray generic = QJsonDocument::fromJson(R"([
        {"name":"O","module_type":"extend","channels":8,"data":[{"supported_io_kinds":["do"]}]}])").array();
    // The block has no channels of its own and takes the module's 8; with 0 channels the kind
    // would not count as offered. The lower-case module type must be recognised too.
    EXPECT_EQ(resolveIoKindForCatalog(generic, "do"), "do");
    // Kinds without variants come back unchanged, even though no module in this catalogue offers
    // them.
    EXPECT_EQ(resolveIoKindForCatalog(pnpOnly, "di"), "di");
    EXPECT_EQ(resolveIoKindForCatalog(pnpOnly, "ai_420ma"), "ai_420ma");

    struct Iec
    {
        const char *type, *iec;
    };
    // An empty result means that no type fits directly. For Float the record of a module can still
    // recommend REAL, as ModuleRecordsFromTheFile expects, so that recommendation does not rest on
    // this function alone.
    for (const Iec &c : {Iec{"bool", "BOOL"}, Iec{"Unsigned16", "UINT"}, Iec{"Integer16", "INT"}, Iec{"Real32", "DINT"},
                         Iec{"unsigned8", "USINT"}, Iec{"Float", ""}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(HC::iecTypeFor(c.type), c.iec);
    }
}

TEST(IoKinds, DirectionsAndCategories)
{
    const QJsonObject module = json(R"({"name":"QV-8DI","text":"8 inputs","channels":8})");
    const QJsonObject digitalIn = json(R"({"name":"DI0-7","dir":"Input","type":"BOOL","channels":8})");
    const QJsonObject digitalOut = json(R"({"name":"Q0-3","dir":"Output","type":"BOOL","channels":4})");
    const QJsonObject noDirection = json(R"({"name":"Reg","dir":"","type":"Unsigned16"})");
    EXPECT_TRUE(directionFits("Input", "di", "digital"));
    EXPECT_TRUE(dataFitsCategory(module, digitalIn, "digital"));
    EXPECT_TRUE(directionFits("Output", "do", ""));
    // An empty direction is refused as soon as the kind asks for one, and accepted below where
    // neither kind nor category does.
    EXPECT_FALSE(directionFits("", "di", ""));
    EXPECT_FALSE(directionFits("", "do", ""));
    EXPECT_TRUE(directionFits("", "", "modbus"));
    EXPECT_FALSE(directionFits("Output", "", "digital")) << "the category digital looks like an input";
    EXPECT_TRUE(directionFits("AI", "ai_420ma", ""));

    QJsonObject record = module;
    record.insert("data", QJsonArray({digitalIn, digitalOut, noDirection}));
    // The module and its blocks give three different answers: without a kind, digital takes the
    // input block of 8; with do, the output block of 4.
    EXPECT_EQ(moduleChannelsForCategory(record, "digital", ""), 8) << "only input blocks";
    EXPECT_EQ(moduleChannelsForCategory(record, "digital", "do"), 4);
    // Neither a direction nor a word rule applies to modbus, so all three blocks count and the
    // largest of 8, 4 and the module's 8 is the result.
    EXPECT_EQ(moduleChannelsForCategory(record, "modbus", ""), 8) << "the word block takes the module's channels";

    bool known = false;
    EXPECT_EQ(requirementCategory(json(R"({"category":" digital "})"), &known), "digital");
    EXPECT_TRUE(known);
    EXPECT_EQ(requirementCategory(json(R"({"io_kind":" ai_pt100 "})"), &known), "temperature");
    EXPECT_TRUE(known);
    // The flag is still true from the call before, so this shows that the function also writes
    // false.
    EXPECT_EQ(requirementCategory(json(R"({"io_kind":"nope"})"), &known), "");
    EXPECT_FALSE(known);
}

// The parsed catalogue is kept between queries; a change of the file's time or size
// (each alone) is read at the next query, and so are a broken and a removed file.
TEST_F(Catalog, AnEditedFileIsReadAgainAtTheNextQuery)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    HC::setCatalogRoot(box.path());
    ASSERT_TRUE(QDir(box.path()).mkpath("Gen"));
    // The path is available before the file exists, but the folder must be there for the file to
    // be created.
    const QString path = HC::catalogFile("Gen");
    const auto catalogue = [](const char *modules) {
        return QByteArray("<ModuleCatalog><Modules>") + modules + "</Modules></ModuleCatalog>";
    };
    const QByteArray a = "<Module ModuleName=\"A\" ModuleType=\"Extend\"/>";
    // The three entries are equally long. Replacing b by c therefore leaves the size of the file
    // unchanged, and the modification time alone shows the edit.
    const QByteArray b = "<Module ModuleName=\"B\" ModuleType=\"Extend\"/>";
    const QByteArray c = "<Module ModuleName=\"C\" ModuleType=\"Extend\"/>";
    // The start lies 100 seconds back, so even the latest stamp, 30 seconds after it, is in the
    // past and differs from the time of writing.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-100);
    struct Step
    {
        const char *what;
        QByteArray content; // empty: the file is removed
        int secondsAfterStart;
        QStringList modules;
        QString error;
    };
    // The order matters, because each step is checked against what the step before left in memory.
    // The second changes the size alone and the third the time alone; the broken and the removed
    // file must not be answered from the last good document, and the last step must recover.
    const Step steps[] = {
        {"first read", catalogue(a), 0, {"A"}, {}},
        {"same time, other size", catalogue(a + b), 0, {"A", "B"}, {}},
        {"same size, other time", catalogue(a + c), 10, {"A", "C"}, {}},
        {"broken file", "<ModuleCatalog><Modules>", 20, {}, "Invalid module catalog XML: " + path},
        {"removed file", {}, 0, {}, "Cannot open module catalog: " + path},
        {"written again", catalogue(a), 30, {"A"}, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        QFile file(path);
        if (step.content.isEmpty()) {
            ASSERT_TRUE(file.remove());
        } else {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(step.content), step.content.size());
            // Written out first: flushing at close would stamp the file with the time of the close.
            ASSERT_TRUE(file.flush());
            ASSERT_TRUE(file.setFileTime(start.addSecs(step.secondsAfterStart), QFileDevice::FileModificationTime));
            file.close();
        }
        QString error;
        EXPECT_EQ(names(HC::loadModules("Gen", &error)), step.modules);
        // A successful read must leave the text empty, also straight after a failure.
        EXPECT_EQ(error, step.error);
        EXPECT_EQ(HC::hasModule("Gen", "B"), step.modules.contains("B"));
        // An unknown module gives a record without a name, which reads as an empty string.
        EXPECT_EQ(HC::loadModule("Gen", "C").value("name").toString(), step.modules.contains("C") ? "C" : "");
        HC::CatalogProblem problem = HC::CatalogProblem::None;
        const HC::CatalogDocument document = HC::catalogDocument("Gen", &problem);
        // After a failure the modules element is null and has no children, which matches the empty
        // list of those steps.
        EXPECT_EQ(document.modules.childNodes().size(), step.modules.size());
    }
}
