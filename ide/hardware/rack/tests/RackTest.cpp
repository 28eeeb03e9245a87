/*
 * Checks the rack model against catalogue entries in a test data directory. The fixture sets the
 * catalogue root before a test body runs, so a module built there by name and family reads its
 * pages, variables, slot counts and default values from that entry. The rack tests then install
 * sub-modules into numbered slots, with the main module at slot 0, and look at the frame row, the
 * parameter bytes and the XML that result. The XML tests write a rack, check the document with
 * xmllint and read it into a second module. The last test needs no catalogue and fills frames by
 * hand to check their tool tips.
 */
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/ModHardForm.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/ShowModuleForm.h>
#include <hardware/rack/SubModule.h>

#include <QDomDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Doubles as the directory name below the catalogue root, as the expected picture path
// /Rack/cpu.png shows.
const QString kFamily = QStringLiteral("Rack");

// One fixture class behind three aliases: Store, Rack and Elements become separate suite names in
// the test report while sharing the same set-up and helpers.
class RackFixture : public ::testing::Test
{
protected:
    void SetUp() override { HardwareCatalogUtil::setCatalogRoot(QStringLiteral(QUORVANTIS_TEST_DATA_DIR)); }
    void TearDown() override { HardwareCatalogUtil::setCatalogRoot(QString()); }

    // Searches the variables in order and returns the first parameter with this name, or a null
    // pointer. The tests dereference the result directly, so the name has to exist in the
    // catalogue entry.
    static MenuParameterPtr parameter(const ModuleBase &module, const QString &name)
    {
        for (const ModuleDataPtr &variable : module.ioVariables) {
            for (const MenuParameterPtr &p : variable->parameters) {
                if (p->name == name)
                    return p;
            }
        }
        return {};
    }
    // Reduces the allowed entries to their numbers, the second half of the pair, and keeps their
    // order. A comparison with {1, 4} therefore also checks the order.
    static QList<int> allowed(const MenuParameterPtr &p)
    {
        QList<int> values;
        for (const auto &item : p->allowedValues)
            values << item.second;
        return values;
    }
    // Lists the row from left to right by object name. A layout item without a widget, such as the
    // spacer at the end, appears as "stretch", so the CPU rack gives seven entries: two left
    // slots, itself, three right slots and the stretch.
    static QStringList rowNames(const Module &module)
    {
        QStringList names;
        QHBoxLayout *row = module.diagram()->row();
        for (int i = 0; i < row->count(); ++i)
            names << (row->itemAt(i)->widget() ? row->itemAt(i)->widget()->objectName() : QStringLiteral("stretch"));
        return names;
    }
    // Each parameter's value per channel, module by module.
    static QList<int> values(const ModuleFrame &frame)
    {
        QList<int> list;
        for (const ModuleDataPtr &variable : frame.ioVariables) {
            // Channels are the outer loop and parameters the inner one: two parameters p and q on
            // two channels come out as p0, q0, p1, q1. Expected lists have to follow that order.
            for (int c = 0; c < variable->channelCount; ++c) {
                for (const MenuParameterPtr &p : variable->parameters)
                    list << p->channelValue(c);
            }
        }
        return list;
    }
};

using Store = RackFixture;
using Rack = RackFixture;
using Elements = RackFixture;

TEST_F(Store, PagesVariablesKindsAndAttributes)
{
    ModuleBase mixed(QStringLiteral("Mixed"), kFamily);
    // An ASSERT, because the lines below index into pages and must not run on a shorter list.
    ASSERT_EQ(mixed.pages.size(), 2);
    EXPECT_TRUE(mixed.pages[0]->inherits("General"));
    EXPECT_TRUE(mixed.pages[0]->showAsTab);
    EXPECT_TRUE(mixed.pages[0]->inModuleConfig);
    EXPECT_FALSE(mixed.pages[1]->inherits("General"));
    EXPECT_FALSE(mixed.pages[1]->showAsTab);
    EXPECT_FALSE(mixed.pages[1]->inModuleConfig);
    EXPECT_EQ(mixed.ioVariables.size(), 2);
    EXPECT_EQ(mixed.ioKinds, QStringList({"di", "do_pnp"}));
    // Compares pointers, not contents: findMenu hands out the page that the module itself holds,
    // so the caller does not own it.
    EXPECT_EQ(mixed.findMenu(QStringLiteral("Pulse_config")), mixed.pages[1].data());
    EXPECT_EQ(mixed.identNumber, 26u);
    EXPECT_TRUE(mixed.catalogProblem().isEmpty());

    ModuleBase types(QStringLiteral("Types"), kFamily);
    // An id that the module does not have gives null and no placeholder page.
    EXPECT_EQ(types.findMenu(QStringLiteral("Pulse_config")), nullptr);
    struct Expected
    {
        int kind;
        int direction;
        const char *name;
    };
    // The third variable has an empty name and still takes its place in the list, so the positions
    // of variables do not depend on names.
    const Expected expected[] = {{1, 0, "Int"}, {5, 1, "Word"}, {1, 0, ""}};
    ASSERT_EQ(types.ioVariables.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(types.ioVariables[i]->dataType.kind(), expected[i].kind);
        EXPECT_EQ(types.ioVariables[i]->direction, expected[i].direction);
        EXPECT_EQ(types.ioVariables[i]->name, QString::fromLatin1(expected[i].name));
    }

    struct Slots
    {
        const char *module;
        int right;
        int left;
        quint32 ident;
    };
    // 32 right and 0 left slots are also the numbers a module keeps when its catalogue cannot be
    // read. 0xFFFFFFFF is the largest 32-bit ident, which the build element writes in decimal as
    // 4294967295.
    for (const Slots &c : {Slots{"CPU", 3, 2, 26u}, Slots{"NegLeft", 32, 0, 0xFFFFFFFFu},
                           Slots{"Sub4", 32, 0, 16u}, Slots{"Empty", 32, 0, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.module);
        ModuleBase module(QString::fromLatin1(c.module), kFamily);
        EXPECT_EQ(module.maxSlots, c.right);
        EXPECT_EQ(module.maxLeftSlots, c.left);
        EXPECT_EQ(module.identNumber, c.ident);
    }
}

// A found picture is stored as a full path made of root, family and file name. The other two
// modules are compared with QString(), which equals both a null and an empty string.
TEST_F(Store, PicturesComeOnlyFromBesideTheCatalogue)
{
    EXPECT_EQ(ModuleBase("CPU", kFamily).picturePath, QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/Rack/cpu.png"));
    EXPECT_EQ(ModuleBase("Mixed", kFamily).picturePath, QString());
    EXPECT_EQ(ModuleBase("Types", kFamily).picturePath, QString());
}

TEST_F(Store, ParametersChangeableAndAllowedValues)
{
    ModuleBase module(QStringLiteral("Params"), kFamily);
    EXPECT_TRUE(parameter(module, "CapitalFalse")->changeable);
    EXPECT_FALSE(parameter(module, "Fixed")->changeable);
    struct Case
    {
        const char *name;
        QList<int> allowed;
    };
    // "Single" ends with an empty list, not with a list of one, and "Gap" skips from 1 to 4, so a
    // list need not be contiguous.
    for (const Case &c : {Case{"Range", {1, 2, 3}}, Case{"List", {1, 4}}, Case{"Gap", {0, 1, 4}}, Case{"Single", {}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allowed(parameter(module, c.name)), c.allowed);
    }
    // The limits 0 and 100 are kept as rangeMin and rangeMax only. An empty allowedValues
    // therefore does not mean that the parameter has no limits.
    const MenuParameterPtr plain = parameter(module, "Plain");
    EXPECT_EQ(plain->rangeMin, 0);
    EXPECT_EQ(plain->rangeMax, 100);
    EXPECT_TRUE(plain->allowedValues.isEmpty());
    EXPECT_EQ(parameter(module, "Five")->rangeMax, 0);
}

// A failed lookup still yields a usable object: default slot counts, no pages, and a text in
// catalogProblem. A family name that climbs out of the root with ".." is reported in the same way
// as one that does not exist, and an unknown module in a readable catalogue gets its own message.
TEST_F(Store, UnreadableCatalogueKeepsDefaultsAndSaysWhy)
{
    struct Case
    {
        const char *family;
        const char *module;
        const char *problem;
    };
    for (const Case &c : {Case{"Missing", "CPU", "Cannot open module catalog: "},
                          Case{"../Rack", "CPU", "Cannot open module catalog: "},
                          Case{"Rack", "Nobody", "Module Nobody not found in module catalog: "}}) {
        SCOPED_TRACE(c.family);
        Module module(QString::fromLatin1(c.module), QString::fromLatin1(c.family));
        EXPECT_EQ(module.maxSlots, 32);
        EXPECT_EQ(module.maxLeftSlots, 0);
        EXPECT_TRUE(module.pages.isEmpty());
        // Only the start of the message is compared. The full text is streamed so that a failure
        // shows what followed it.
        EXPECT_TRUE(module.catalogProblem().startsWith(QLatin1String(c.problem))) << module.catalogProblem().toStdString();
    }
}

// The two directions are not exact inverses. Writing puts a comma after the last byte too, so 0a
// ff becomes "0a,ff,"; reading takes the empty part behind that comma as one more byte and returns
// 0a ff 00.
TEST(ParameterText, BytesAndTextBothWays)
{
    EXPECT_EQ(parameterBytesToText(QByteArray::fromHex("0aff")), QStringLiteral("0a,ff,"));
    EXPECT_EQ(parameterBytesToText(QByteArray()), QString());
    struct Case
    {
        const char *text;
        const char *hex;
    };
    // Parts are read as hexadecimal and cut to one byte: "1ff" leaves ff and "10000" leaves 00. A
    // part that is no number, such as "zz", also becomes 00, so later bytes keep their positions.
    for (const Case &c : {Case{"0a,ff,", "0aff00"}, Case{"1ff", "ff"}, Case{"zz,10000,7", "000007"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parameterBytesFromText(QString::fromLatin1(c.text)).toHex(), QByteArray(c.hex));
    }
}

TEST_F(Rack, SlotsAreNamedAndNumberedLeftToRight)
{
    Module module(QStringLiteral("CPU"), kFamily);
    EXPECT_EQ(rowNames(module), QStringList({"moduleFrame_-2", "moduleFrame_-1", "moduleFrame_0", "moduleFrame_1",
                                             "moduleFrame_2", "moduleFrame_3", "stretch"}));
    QStringList headers;
    QHBoxLayout *row = module.diagram()->row();
    // Stops one short of the count because the last item is the stretch, which has no widget. The
    // items before it are frames, which the cast to ModuleFrame relies on.
    for (int i = 0; i < row->count() - 1; ++i)
        headers << static_cast<ModuleFrame *>(row->itemAt(i)->widget())->header()->text();
    // Headers show the distance from the main module without a sign, so slots -2 and 2 both read
    // "2". Only the object name tells the two sides apart.
    EXPECT_EQ(headers, QStringList({"2", "1", "0", "1", "2", "3"}));
    for (int i = 0; i < row->count() - 1; ++i)
        EXPECT_EQ(row->itemAt(i)->widget()->height(), module.baseHeight());
}

TEST_F(Rack, InstallingOutsideTheRackChangesNothing)
{
    Module module(QStringLiteral("CPU"), kFamily);
    Module noLeft(QStringLiteral("NoLeft"), kFamily);
    struct Case
    {
        Module *rack;
        int slot;
    };
    // With three right and two left slots, 4 and -3 lie one step past the ends of the CPU rack,
    // and 0 is the CPU's own place. Slot -1 is refused for NoLeft although the CPU accepts it, so
    // the limit comes from the main module.
    for (const Case &c : {Case{&module, 4}, Case{&module, -3}, Case{&module, 0}, Case{&noLeft, -1}}) {
        SCOPED_TRACE(c.slot);
        // The whole row is compared before and after, which would also reveal a frame that was
        // swapped or dropped although the install reported failure.
        const QStringList before = rowNames(*c.rack);
        EXPECT_EQ(c.rack->installSubModule(QStringLiteral("Sub4"), kFamily, c.slot), nullptr);
        EXPECT_TRUE(c.rack->rightSubModules().isEmpty());
        EXPECT_TRUE(c.rack->leftSubModules().isEmpty());
        EXPECT_EQ(rowNames(*c.rack), before);
    }
}

TEST_F(Rack, ReplacingRemovingAndFindingFrames)
{
    Module module(QStringLiteral("CPU"), kFamily);
    module.diagram()->show();
    // QPointer turns null when its object is deleted. That makes it visible that installing into
    // an occupied slot destroys the former sub-module before the call returns, so a raw pointer to
    // it must not be used afterwards.
    QPointer<SubModule> a = module.installSubModule(QStringLiteral("Sub4"), kFamily, 3);
    ASSERT_TRUE(a);
    SubModule *c = module.installSubModule(QStringLiteral("Sub2"), kFamily, 3);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(module.rightSubModules(), QList<SubModule *>({c}));
    EXPECT_EQ(module.frameAtSlot(3), c);
    EXPECT_EQ(c->parentModule, &module);
    EXPECT_EQ(c->height(), module.baseHeight());

    // Installed after the one in slot 3 but listed before it: the list follows slot numbers, not
    // the order of the calls.
    SubModule *b = module.installSubModule(QStringLiteral("Sub4"), kFamily, 1);
    EXPECT_EQ(module.rightSubModules(), QList<SubModule *>({b, c})) << "kept in slot order";
    SubModule *left = module.installSubModule(QStringLiteral("Sub4"), kFamily, -2);
    EXPECT_EQ(module.leftSubModules(), QList<SubModule *>({left}));

    // A frame that is not a sub-module of this rack, or a null pointer, is refused with a null
    // result and leaves the rack as it was.
    ModuleFrame stranger;
    EXPECT_EQ(module.removeSubModule(&stranger), nullptr);
    EXPECT_EQ(module.removeSubModule(nullptr), nullptr);
    EXPECT_EQ(module.frameAtSlot(0), &module);
    // An unoccupied slot has a frame of its own with kind 2, so frameAtSlot gives null for neither
    // an empty slot nor slot 0, where the main module itself is returned.
    ModuleFrame *empty2 = module.frameAtSlot(2);
    ASSERT_NE(empty2, nullptr);
    EXPECT_EQ(empty2->kind, 2);

    QPointer<SubModule> gone = b;
    // Removal deletes the sub-module and returns the empty frame that takes its place. That frame
    // has the slot's object name and is already selected.
    ModuleFrame *empty1 = module.removeSubModule(b);
    ASSERT_NE(empty1, nullptr);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(empty1->kind, 2);
    EXPECT_TRUE(empty1->isSelected());
    EXPECT_EQ(empty1->objectName(), QStringLiteral("moduleFrame_1"));
    EXPECT_EQ(module.rightSubModules(), QList<SubModule *>({c}));

    module.clearSubModules();
    EXPECT_TRUE(module.rightSubModules().isEmpty());
    EXPECT_TRUE(module.leftSubModules().isEmpty());
    // The row keeps its seven items after clearing, since emptied slots get frames again: two
    // left, the CPU, three right and the stretch.
    EXPECT_EQ(rowNames(module).size(), 7);
    EXPECT_EQ(module.frameAtSlot(3)->kind, 2);
}

// The rack's parameters travel as one run of bytes, the main module first and then the right
// sub-modules in slot order. No markers separate the parts, so reading depends on the
// parameterLength of the modules in front.
TEST_F(Rack, ParameterBlockIsSplitByLengths)
{
    Module module(QStringLiteral("CPU"), kFamily);
    SubModule *first = module.installSubModule(QStringLiteral("Sub4"), kFamily, 1);
    SubModule *second = module.installSubModule(QStringLiteral("Sub4"), kFamily, 2);
    ASSERT_EQ(module.parameterLength, 4);
    ASSERT_EQ(first->parameterLength, 4);
    // Values take two bytes, low byte first: the CPU's two sevens give 0700 0700, and the two Sub4
    // modules follow with 0100 0100 apiece, twelve bytes together.
    EXPECT_EQ(module.collectParameterBlock().toHex(), QByteArray("070007000100010001000100"));
    // Ten bytes for a rack that needs twelve. The CPU takes the first four (1, 2), slot 1 the next
    // four (3, 4), and slot 2 is left with two bytes: 5, then 0 for the missing value.
    module.applyParameterBlock(QByteArray::fromHex("01000200030004000500"));
    EXPECT_EQ(values(module), QList<int>({1, 2}));
    EXPECT_EQ(values(*first), QList<int>({3, 4}));
    EXPECT_EQ(values(*second), QList<int>({5, 0})) << "a part past the end is cut; missing bytes read as 0";
}

// The same sub-module type sits on both sides of the CPU, so the different outcome can come only
// from the side it is on.
TEST_F(Rack, DiagnosisModeReachesMainAndRightModulesOnly)
{
    Module module(QStringLiteral("CPU"), kFamily);
    SubModule *right = module.installSubModule(QStringLiteral("Sub4"), kFamily, 1);
    SubModule *left = module.installSubModule(QStringLiteral("Sub4"), kFamily, -1);
    module.setRackDiagnosisMode(true);
    EXPECT_TRUE(module.diagnosisMode());
    EXPECT_TRUE(right->diagnosisMode());
    EXPECT_FALSE(left->diagnosisMode());
}

// Writes the document to a temporary directory, which is removed on return, and runs xmllint on
// it. An empty result means well-formed; other texts make the comparison with QString() fail and
// show the reason. xmllint has to be installed: if it cannot be started, waitForFinished returns
// false as it does after 30 seconds without an end.
QString xmllintErrors(const QDomDocument &doc)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rack.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write");
    file.write(doc.toByteArray(1));
    // Closed before xmllint starts, so that buffered data is on disk when the other process reads
    // the file.
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAllStandardError());
}

// Hangs the module's output under a root element, since a document needs a single one, and returns
// the element that the module wrote below it. The flag selects the build or the project file form.
// The document belongs to the caller, who can then pass it to xmllintErrors.
QDomElement written(Module &module, QDomDocument &doc, bool build)
{
    QDomElement root = doc.createElement(build ? QStringLiteral("Hdconfig") : QStringLiteral("hardware"));
    doc.appendChild(root);
    if (build)
        module.writeBuildElement(doc, root);
    else
        module.writeConfigElement(doc, root);
    return root.firstChildElement();
}

TEST_F(Elements, ConfigElementRoundTripKeepsSlotsMapsAndParameters)
{
    Module module(QStringLiteral("CPU"), kFamily);
    // Slot 3 is filled before slot 1 on purpose: the written file has to list slot 1 first.
    SubModule *late = module.installSubModule(QStringLiteral("Sub2"), kFamily, 3);
    SubModule *early = module.installSubModule(QStringLiteral("Mixed"), kFamily, 1);
    SubModule *left = module.installSubModule(QStringLiteral("Sub4"), kFamily, -2);
    module.ioVariables[0]->mapList = QStringList({"X000", "X001"});
    early->ioVariables[1]->mapList = QStringList({"D0100", "D0101"});
    module.ioVariables[0]->parameters[0]->setChannelValue(1, 99);
    // A negative number and, below, one too large for a single byte check that values survive the
    // file with sign and full width.
    late->ioVariables[0]->parameters[0]->setChannelValue(0, -5);
    left->ioVariables[0]->parameters[0]->setChannelValue(1, 300);

    QDomDocument doc;
    const QDomElement element = written(module, doc, false);
    EXPECT_EQ(xmllintErrors(doc), QString());
    EXPECT_EQ(element.attribute("name"), QStringLiteral("CPU"));
    EXPECT_EQ(element.firstChildElement().tagName(), QStringLiteral("iomaps"));
    EXPECT_EQ(element.lastChildElement().tagName(), QStringLiteral("Parameters"));
    // Searches below "submodules" only, so the left module, which is stored under its own element,
    // does not count among the two.
    const QDomNodeList subs = element.firstChildElement("submodules").elementsByTagName("submodule");
    ASSERT_EQ(subs.count(), 2);
    EXPECT_EQ(subs.item(0).toElement().attribute("name"), QStringLiteral("Mixed")) << "written in slot order";
    const QDomElement axis = subs.item(0).firstChildElement("iomaps").elementsByTagName("var").item(1).toElement();
    EXPECT_EQ(axis.attribute("name"), QStringLiteral("Axis"));
    EXPECT_EQ(axis.attribute("data_type"), QStringLiteral("5"));
    EXPECT_EQ(axis.attribute("data_dir"), QStringLiteral("1"));
    const QDomNodeList iomaps = axis.elementsByTagName("iomap");
    // Axis has four channels but only two mapped addresses. All four get an iomap element, and the
    // two without an address leave the map attribute out.
    ASSERT_EQ(iomaps.count(), 4);
    EXPECT_EQ(iomaps.item(1).toElement().attribute("map"), QStringLiteral("D0101"));
    EXPECT_FALSE(iomaps.item(2).toElement().hasAttribute("map"));
    EXPECT_FALSE(iomaps.item(3).toElement().hasAttribute("map"));

    Module fresh(QStringLiteral("CPU"), kFamily);
    QList<SubModule *> shown;
    // The callback sees the right sub-modules only, and before their addresses are read: it fills
    // mapList with four empty strings, yet the list ends as D0100, D0101 and two empties. Run
    // after reading, it would have wiped the addresses.
    fresh.readConfigElement(element, [&shown](SubModule *sub) {
        shown << sub;
        for (const ModuleDataPtr &variable : sub->ioVariables)
            variable->mapList = QStringList(QVector<QString>(variable->channelCount).toList());
    });
    fresh.ioVariables[0]->mapList.clear();
    ASSERT_EQ(fresh.rightSubModules().size(), 2);
    EXPECT_EQ(shown, fresh.rightSubModules());
    EXPECT_EQ(fresh.rightSubModules()[0]->slotNumber(), 1);
    EXPECT_EQ(fresh.rightSubModules()[1]->slotNumber(), 3);
    ASSERT_EQ(fresh.leftSubModules().size(), 1);
    EXPECT_EQ(fresh.leftSubModules()[0]->slotNumber(), -2);
    EXPECT_EQ(fresh.rightSubModules()[0]->ioVariables[1]->mapList, QStringList({"D0100", "D0101", "", ""}));
    EXPECT_EQ(values(fresh), values(module));
    EXPECT_EQ(values(*fresh.rightSubModules()[1]), QList<int>({-5}));
    // Channel 0 was not touched and still has the catalogue default 1 next to the stored 300.
    EXPECT_EQ(values(*fresh.leftSubModules()[0]), QList<int>({1, 300}));
}

// Where the file names no slot, numbering runs outwards from the main module: 1, 2, 3 to the right
// and -1, -2 to the left. The CPU has two left slots, so the third left entry finds no place and
// is left out.
TEST_F(Elements, FilesWithoutSlotsFillSlotsInOrder)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<module name='CPU'><submodules><submodule name='Sub4'/>"
                                              "<submodule name='Nobody'/><submodule name='Sub2'/></submodules>"
                                              "<left_submodules><submodule name='Sub4'/><submodule name='Sub2'/>"
                                              "<submodule name='Sub2'/></left_submodules></module>")));
    Module module(QStringLiteral("CPU"), kFamily);
    module.readConfigElement(doc.documentElement());
    QList<int> placed;
    for (SubModule *sub : module.rightSubModules() + module.leftSubModules())
        placed << sub->slotNumber();
    EXPECT_EQ(placed, QList<int>({1, 2, 3, -1, -2})) << "an unknown name still gives a frame; the third left one has no slot";
}

TEST_F(Elements, EmptyRackAndBuildElement)
{
    Module module(QStringLiteral("CPU"), kFamily);
    QDomDocument doc;
    const QDomElement element = written(module, doc, false);
    // The two sides differ when empty: left_submodules is omitted, while submodules is written
    // without children.
    EXPECT_TRUE(element.firstChildElement("left_submodules").isNull());
    EXPECT_FALSE(element.firstChildElement("submodules").isNull());
    EXPECT_FALSE(element.firstChildElement("submodules").hasChildNodes());

    QDomDocument build;
    const QDomElement empty = written(module, build, true);
    EXPECT_EQ(empty.attribute("Subnum"), QStringLiteral("0"));
    EXPECT_FALSE(empty.firstChildElement("SubS").isNull());
    EXPECT_FALSE(empty.firstChildElement("SubS").hasChildNodes());

    module.ioVariables[0]->mapList = QStringList({"X000", "X001"});
    // Slot 1 stays empty, so that rack slot and position in the list differ in the checks below.
    module.installSubModule(QStringLiteral("NoChannel"), kFamily, 2);
    module.installSubModule(QStringLiteral("Sub2"), kFamily, 3);
    QDomDocument full;
    const QDomElement rack = written(module, full, true);
    EXPECT_EQ(xmllintErrors(full), QString());
    EXPECT_EQ(rack.attribute("Name"), QStringLiteral("CPU"));
    EXPECT_EQ(rack.attribute("Subnum"), QStringLiteral("2"));
    EXPECT_EQ(rack.attribute("Varnum"), QStringLiteral("1"));
    const QDomElement var = rack.firstChildElement("Var");
    EXPECT_EQ(var.attribute("Map"), QStringLiteral("X000"));
    EXPECT_EQ(var.attribute("Num"), QStringLiteral("2"));
    const QDomNodeList sub = rack.firstChildElement("SubS").elementsByTagName("Sub");
    ASSERT_EQ(sub.count(), 2);
    // In the build element Slot counts the installed sub-modules from 0. Rack slots 2 and 3 become
    // 0 and 1, unlike the project file, which keeps the real slot numbers.
    EXPECT_EQ(sub.item(0).toElement().attribute("Slot"), QStringLiteral("0"));
    EXPECT_EQ(sub.item(0).toElement().attribute("Varnum"), QStringLiteral("1"));
    EXPECT_FALSE(sub.item(0).hasChildNodes()) << "a build Var needs a channel count";
    EXPECT_EQ(sub.item(1).toElement().attribute("Slot"), QStringLiteral("1"));
    EXPECT_EQ(sub.item(1).toElement().attribute("ID"), QStringLiteral("4294967295"));
    // Asks hasAttribute separately, because attribute() also returns an empty string when the
    // attribute is absent.
    EXPECT_TRUE(sub.item(1).firstChildElement("Var").hasAttribute("Map")) << "an unmapped group writes an empty Map";
    EXPECT_EQ(sub.item(1).firstChildElement("Var").attribute("Map"), QString());
    // The same bytes as the parameter block, in text form: 7 and 7 from the CPU, then fd,ff, which
    // is -3 in two bytes with the low byte first, from Sub2. NoChannel adds nothing.
    EXPECT_EQ(rack.lastChildElement().attribute("Value"), QStringLiteral("07,00,07,00,fd,ff,"));

    // Blanks around or inside a first operand are simplified for the CPU and kept for a sub-module.
    module.ioVariables[0]->mapList = QStringList({"  X000   X ", "X001"});
    module.rightSubModules().last()->ioVariables[0]->mapList = QStringList({" D0100  ", "D0101"});
    QDomDocument blanks;
    const QDomElement spaced = written(module, blanks, true);
    EXPECT_EQ(spaced.firstChildElement("Var").attribute("Map"), QStringLiteral("X000 X"));
    EXPECT_EQ(spaced.firstChildElement("SubS").lastChildElement("Sub").firstChildElement("Var").attribute("Map"),
              QStringLiteral(" D0100  "));

    QDomDocument file;
    const QDomElement config = written(module, file, false);
    // The first submodule here is NoChannel from slot 2, the same one that had no Var child in the
    // build element above.
    const QDomElement bits = config.firstChildElement("submodules").firstChildElement("submodule").firstChildElement("iomaps").firstChildElement("var");
    EXPECT_EQ(bits.attribute("name"), QStringLiteral("Bits")) << "a file var needs only the byte length";
}

} // namespace

// A monitored module of a simulated PLC tells in its tip what the simulator does with it: the CPU's program
// runs, a module's mapped addresses are the program's memory, a module without them is not there at all.
TEST(SimulatedTips, EachModuleSaysWhatTheSimulatorDoesWithIt)
{
    // Makes a new shared block at each call, so the cases do not share data. Direction 0 stands
    // for inputs and 1 for outputs in the tips.
    auto block = [](int direction, const QStringList &addresses) {
        auto data = ModuleDataPtr::create();
        data->direction = direction;
        data->byteLength = 2;
        data->mapList = addresses;
        return data;
    };
    // A block's addresses shrink to first and last, so X20, X21, X27 become X20:X27, and a lone
    // D5006 stands by itself. Blocks of the same direction are joined with commas even when
    // another direction lies between them, and lower-case y20 is shown as Y20. The CPU's tip
    // leaves out its own X0 and X7.
    const struct
    {
        const char *name;
        int kind;
        QList<ModuleDataPtr> blocks;
        const char *tip;
    } cases[] = {
        {"the CPU", 0, {block(0, {"X0", "X7"})}, "Sim: simulated: the simulator runs the program of this CPU"},
        {"inputs and outputs", 1, {block(0, {"X20", "X21", "X27"}), block(1, {"Y20", "Y27"}), block(0, {"D5006"})},
         "Sim: simulated: the program reads this module's inputs X20:X27, D5006 and writes its outputs Y20:Y27 in the "
         "simulated PLC's memory; online writes set the inputs"},
        {"outputs only", 1, {block(1, {"y20", "y27"})},
         "Sim: simulated: the program writes this module's outputs Y20:Y27 in the simulated PLC's memory"},
        {"no mapped address", 1, {block(0, {}), block(1, {})},
         "Sim: simulated: the simulator runs the program without this module"},
    };
    for (const auto &c : cases) {
        // A new frame per case, so no tip or state carries over from the case before.
        ModuleFrame slot;
        slot.kind = c.kind;
        slot.ioVariables = c.blocks;
        slot.setDiagnosisMode(true);
        slot.setState(ModHardForm::SimulatedState);
        EXPECT_EQ(slot.nameLabel()->toolTip(), QString::fromLatin1(c.tip)) << c.name;
        // State 0 replaces the tip with one text that is the same for the four cases, whatever the
        // kind or the mapped addresses.
        slot.setState(0);
        EXPECT_EQ(slot.nameLabel()->toolTip(), "Miss: no module answers in this slot") << c.name;
    }
}
