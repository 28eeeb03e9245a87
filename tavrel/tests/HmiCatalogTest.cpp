// The built-in component catalogue and the merging of project catalogues.

#include <tavrel/catalog/HmiCatalog.h>

#include <tavrel/paint/HmiPaintHelpers.h>

#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Wraps component elements in a root and one category, so entries merged through this helper carry
// category id "p" and category name "Project". Later checks on categoryId and categoryName rely on
// those two values.
QByteArray projectXml(const char *components)
{
    return QByteArray("<C><Category id=\"p\" name=\"Project\">") + components + "</Category></C>";
}

// Turns a list into one string so that a single comparison covers content, order and duplicates,
// and a failure prints readable text. An empty entry would show as two commas in a row.
QString joined(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

} // namespace

// Pins the order of the built-in rows as well as their number. The merge test builds on both: it
// expects the first added project type at index 83, just behind these rows.
TEST(HmiCatalog, BuiltinTypesInFileOrder)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const QList<HmiComponentInfo> all = catalog.components();
    // Fatal on purpose, because first(), at(17) and last() below need a list of the expected
    // length.
    ASSERT_EQ(all.size(), 83);
    QStringList categories;
    for (const HmiComponentInfo &info : all) {
        // Records a category when it is first met, so the list ends up in order of first
        // appearance, not sorted.
        if (!categories.contains(info.categoryId))
            categories.append(info.categoryId);
        EXPECT_EQ(info.kind, QStringLiteral("widget"));
        EXPECT_TRUE(info.builtinWidget);
        EXPECT_TRUE(info.icon.isEmpty());
    }
    EXPECT_EQ(joined(categories), QStringLiteral("basic,controls,functions,data,scenes"));
    EXPECT_EQ(all.first().type, QStringLiteral("Rectangle"));
    EXPECT_EQ(all.at(17).type, QStringLiteral("Lamp"));
    EXPECT_EQ(all.last().type, QStringLiteral("Scene_gantry"));
    // Lookup ignores letter case, and both spellings must give the same address: find() points at
    // one stored entry instead of building a new one per call.
    EXPECT_EQ(catalog.find(QStringLiteral("rECTANGLE")), &catalog.find(QStringLiteral("Rectangle"))[0]);
    EXPECT_EQ(catalog.find(QString()), nullptr);
}

// Compares selected rows with literal values, then checks rules that hold for a whole group of
// rows, such as the scenes.
TEST(HmiCatalog, BuiltinRowsFieldByField)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const HmiComponentInfo *rect = catalog.find(QStringLiteral("Rectangle"));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->displayName, QStringLiteral("Rectangle"));
    EXPECT_EQ(rect->categoryName, QStringLiteral("Basic"));
    EXPECT_EQ(rect->renderer, QStringLiteral("builtin:rectangle"));
    EXPECT_EQ(rect->defaultW, 160);
    EXPECT_EQ(rect->defaultH, 80);
    // The whole map is compared, so an extra or missing default property fails just as a changed
    // value does. The order of the pairs here has no effect, since QMap sorts by key.
    const QMap<QString, QString> rectProps{{"background", "control"}, {"cornerRadius", "8"}, {"stroke", "border"},
                                           {"strokeWidth", "0"},      {"lineStyle", "solid"}, {"ranges", ""}};
    EXPECT_EQ(rect->defaultProps, rectProps);
    EXPECT_EQ(joined(rect->bindableProps), QStringLiteral("visible,background,active,value,x,y"));
    EXPECT_TRUE(rect->events.isEmpty());

    const HmiComponentInfo *button = catalog.find(QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(joined(button->events), QStringLiteral("click,press,release"));
    EXPECT_EQ(joined(button->cmds),
              QStringLiteral("write,toggle,gotoScreen,add,sub,prevScreen,momentary,script,login,logout"));
    EXPECT_EQ(catalog.find(QStringLiteral("Table"))->defaultProps.value("rows"), QStringLiteral("Motor,1200,rpm;Tank,80,%"));
    EXPECT_EQ(catalog.find(QStringLiteral("EnumText"))->defaultProps.value("options"), QStringLiteral("0=Stop,1=Run"));

    // Types whose renderer cannot be derived from the type name. Several share one drawing
    // routine: NavButton, BackButton and ImageButton all map to builtin:button, and Gif maps to
    // builtin:image.
    const struct
    {
        const char *type;
        const char *renderer;
    } renderers[] = {{"Gif", "builtin:image"},          {"RadioButton", "builtin:radio"},
                     {"ComboBox", "builtin:combo"},     {"NavButton", "builtin:button"},
                     {"BackButton", "builtin:button"},  {"ImageButton", "builtin:button"},
                     {"RecipePanel", "builtin:recipe"}, {"LoginPanel", "builtin:login"},
                     {"ReportPanel", "builtin:report"}, {"AnalogClock", "builtin:analogclock"}};
    for (const auto &r : renderers) {
        const HmiComponentInfo *info = catalog.find(QString::fromLatin1(r.type));
        ASSERT_NE(info, nullptr) << r.type;
        EXPECT_EQ(info->renderer, QString::fromLatin1(r.renderer)) << r.type;
    }

    // Counts the rows the filter below lets through. Without the final check for 26, a renamed
    // prefix would leave the loop with nothing to test and it would still pass.
    int scenes = 0;
    for (const HmiComponentInfo &info : catalog.components()) {
        if (!info.type.startsWith(QLatin1String("Scene_")))
            continue;
        ++scenes;
        const std::string t = info.type.toStdString();
        EXPECT_EQ(info.categoryId, QStringLiteral("scenes")) << t;
        EXPECT_EQ(info.renderer, QStringLiteral("builtin:scene")) << t;
        // Scenes share one set of default properties. The drivers default is JSON kept as text,
        // the string "[]", not an array, which is the form hmiParseSceneDrivers is given in the
        // scene drawing test.
        const QMap<QString, QString> props{{"keepAspect", "true"}, {"drivers", "[]"}, {"varPrefix", ""}};
        EXPECT_EQ(info.defaultProps, props) << t;
        EXPECT_EQ(joined(info.bindableProps), QStringLiteral("visible,x,y")) << t;
        EXPECT_TRUE(info.events.isEmpty() && info.cmds.isEmpty()) << t;
        EXPECT_TRUE(info.resource.startsWith(QLatin1String(":/hmi/gallery/scenes/"))) << info.resource.toStdString();
        // The catalogue row is only a path, so the compiled-in resource it points to is looked up
        // as well; a drawing left out of the resource bundle fails here.
        EXPECT_TRUE(QFile::exists(info.resource)) << info.resource.toStdString();
    }
    EXPECT_EQ(scenes, 26);
    EXPECT_EQ(catalog.find(QStringLiteral("Scene_pump"))->resource, QStringLiteral(":/hmi/gallery/scenes/pump.svg"));
    EXPECT_EQ(catalog.find(QStringLiteral("Scene_conveyor"))->defaultW, 120);

    for (const char *symbol : {"conveyor", "fan", "motor", "pump", "sensor", "tank", "valve"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/hmi/components/symbols/%1.svg").arg(symbol))) << symbol;
}

// Five project entries go in and the count rises from 83 to 85: the first replaces a built-in
// widget, the second and third are appended, the fourth has no type and is dropped, and the fifth
// overwrites the third.
TEST(HmiCatalog, MergeRules)
{
    HmiCatalog catalog = HmiCatalog::loadProduct();
    // Taken before the merge, because a replaced widget must keep its position while its spelling
    // changes from "Lamp" to "lamp".
    const int lampAt = catalog.types().indexOf(QStringLiteral("Lamp"));
    catalog.mergeProjectXml(projectXml("<Component type=\"lamp\" kind=\"widget\" renderer=\"builtin:custom\" defaultW=\"50\"/>"
                                       "<Component type=\"Lamp\" kind=\"symbol\" resource=\":/x/lamp.svg\"/>"
                                       "<Component type=\"Tank3D\" kind=\"symbol\" displayName=\"Tank A\"/>"
                                       "<Component kind=\"symbol\"/>"
                                       "<Component type=\"TANK3D\" kind=\"symbol\"/>"),
                            QStringLiteral(":/hmi/components"));
    const QStringList types = catalog.types();
    ASSERT_EQ(types.size(), 85);
    EXPECT_EQ(types.at(lampAt), QStringLiteral("lamp"));
    // The symbol "Lamp" does not replace the widget of the same name. It is appended at index 83,
    // so two entries now differ only in kind and letter case.
    EXPECT_EQ(types.at(83), QStringLiteral("Lamp"));
    EXPECT_EQ(types.at(84), QStringLiteral("TANK3D"));

    // With two entries matching, the lookup returns the earlier one, here the widget at its old
    // position and not the symbol at index 83.
    const HmiComponentInfo *lamp = catalog.find(QStringLiteral("LAMP"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp, &catalog.find(QStringLiteral("lamp"))[0]);
    // Still marked as a built-in widget, since the name and kind match one, although every field
    // checked below comes from the project file.
    EXPECT_TRUE(lamp->builtinWidget);
    EXPECT_EQ(lamp->renderer, QStringLiteral("builtin:custom"));
    EXPECT_EQ(lamp->defaultW, 50);
    EXPECT_EQ(lamp->categoryId, QStringLiteral("p"));
    // Replacement is complete, not field by field: the project entry lists no default properties,
    // and none are carried over from the built-in row.
    EXPECT_TRUE(lamp->defaultProps.isEmpty());
    EXPECT_EQ(catalog.components().at(83).resource, QStringLiteral(":/x/lamp.svg"));
    EXPECT_FALSE(catalog.components().at(83).builtinWidget);
    // Overwritten in place by the later entry of the same file: its own display name is gone.
    EXPECT_EQ(catalog.components().at(84).displayName, QStringLiteral("TANK3D"));

    // Known types are matched without regard to case, so "tank3d" is found through "TANK3D".
    // Unknown names come back in input order with their own spelling, and are not merged when they
    // differ only in case.
    EXPECT_EQ(joined(catalog.unknownTypes({"Lamp", "valve9", "VALVE9", "tank3d"})), QStringLiteral("valve9,VALVE9"));
}

// The first half starts from an empty catalogue to show attribute defaults and path joining
// against a plain folder. The second half uses the resource prefix of the built-in components as
// the base.
TEST(HmiCatalog, AttributesAndResourceResolution)
{
    QTemporaryDir dir;
    HmiCatalog catalog;
    catalog.mergeProjectXml(projectXml("<Component type=\"A\"><Bindable props=\"visible, ,x,\"/><Bindable props=\"y\"/></Component>"
                                       "<Component type=\"B\" defaultW=\"\" defaultH=\"12px\"/>"
                                       "<Component type=\"C\" defaultW=\"-7\" resource=\"sym/c.svg\" icon=\"c.png\"/>"
                                       "<Component type=\"D\" resource=\":/r/d.svg\" icon=\"/abs/d.png\"/>"),
                            dir.path());
    ASSERT_EQ(catalog.types().size(), 4);
    const HmiComponentInfo *a = catalog.find(QStringLiteral("A"));
    // Splitting "visible, ,x," trims the blank part to an empty entry and keeps it, while nothing
    // is added for the trailing comma. The second Bindable element has no effect, so "y" is
    // absent.
    EXPECT_EQ(a->bindableProps, QStringList({"visible", "", "x"}));
    // With the attributes absent the size falls back to 80 by 40, and the display name falls back
    // to the type.
    EXPECT_EQ(a->defaultW, 80);
    EXPECT_EQ(a->defaultH, 40);
    EXPECT_EQ(a->displayName, QStringLiteral("A"));
    EXPECT_EQ(a->categoryName, QStringLiteral("Project"));
    // An attribute that is present but not a number gives 0, not the fallback: an empty width and
    // "12px" both end up as 0. The 80 by 40 default is for absent attributes.
    EXPECT_EQ(catalog.find(QStringLiteral("B"))->defaultW, 0);
    EXPECT_EQ(catalog.find(QStringLiteral("B"))->defaultH, 0);
    const HmiComponentInfo *c = catalog.find(QStringLiteral("C"));
    // Negative sizes pass through as written; the catalogue does not clamp them.
    EXPECT_EQ(c->defaultW, -7);
    // Relative names are joined to the base folder as text. Neither file exists in the temporary
    // folder, so resolving does not depend on finding them.
    EXPECT_EQ(c->resource, dir.path() + QStringLiteral("/sym/c.svg"));
    EXPECT_EQ(c->icon, dir.path() + QStringLiteral("/c.png"));
    // Paths that start with ":/" or "/" count as absolute and are kept unchanged.
    EXPECT_EQ(catalog.find(QStringLiteral("D"))->resource, QStringLiteral(":/r/d.svg"));
    EXPECT_EQ(catalog.find(QStringLiteral("D"))->icon, QStringLiteral("/abs/d.png"));

    HmiCatalog res = HmiCatalog::loadProduct();
    res.mergeProjectXml(projectXml("<Component type=\"P\" resource=\"gallery/scenes/pump.svg\" icon=\"i.png\"/>"
                                   "<Component type=\"Q\" resource=\"symbols/pump.svg\"/>"
                                   "<Component type=\"R\" resource=\"nowhere.svg\"/>"),
                        QStringLiteral(":/hmi/components"));
    // A path under gallery/ lands beside the components folder, at :/hmi/gallery, and not below
    // it. The icon and the other two resources are joined to the base as usual.
    EXPECT_EQ(res.find(QStringLiteral("P"))->resource, QStringLiteral(":/hmi/gallery/scenes/pump.svg"));
    EXPECT_EQ(res.find(QStringLiteral("P"))->icon, QStringLiteral(":/hmi/components/i.png"));
    EXPECT_EQ(res.find(QStringLiteral("Q"))->resource, QStringLiteral(":/hmi/components/symbols/pump.svg"));
    EXPECT_EQ(res.find(QStringLiteral("R"))->resource, QStringLiteral(":/hmi/components/nowhere.svg"));
}

// A merge is all or nothing: after input that fails to parse, the type list must equal the
// product's, order included.
TEST(HmiCatalog, BrokenOrEmptyInputChangesNothing)
{
    QTemporaryDir dir;
    const HmiCatalog product = HmiCatalog::loadProduct();
    // The second and third inputs hold a complete component before the error appears, an unclosed
    // root or a second root element. Entries must therefore be held back until the whole document
    // has parsed.
    const char *bad[] = {"not xml", "<C><Category id=\"p\"><Component type=\"X\"/></Category>",
                         "<C><Category><Component type=\"X\"/></Category></C><tail/>", "\xff\xfe\x00<"};
    for (const char *bytes : bad) {
        // A new copy for each input, so that one result cannot influence the next.
        HmiCatalog catalog = product;
        catalog.mergeProjectXml(QByteArray(bytes), dir.path());
        EXPECT_EQ(catalog.types(), product.types()) << bytes;
    }
    HmiCatalog catalog = product;
    catalog.mergeProjectXml(QByteArray(), dir.path());
    catalog.mergeProjectFile(QString(), dir.path());
    catalog.mergeProjectFile(dir.path() + QStringLiteral("/missing.xml"), dir.path());
    // A folder given as the file, then a device that never reaches its end. Both calls must return
    // without changing the catalogue, so reading until end of file is not an option for the
    // second.
    catalog.mergeProjectFile(dir.path(), dir.path());
    catalog.mergeProjectFile(QStringLiteral("/dev/zero"), dir.path());
    // A component straight under the root is not in a category and is ignored.
    catalog.mergeProjectXml("<C><Component type=\"Loose\"/></C>", dir.path());
    EXPECT_EQ(catalog.types(), product.types());

    // The counterpart to the failures above: the same catalogue object still accepts a valid file,
    // so the earlier calls left it usable.
    QFile file(dir.path() + QStringLiteral("/catalog.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(projectXml("<Component type=\"Valve9\" kind=\"symbol\" resource=\"symbols/v.svg\"/>"));
    // Closing flushes the buffered bytes; the merge opens the file by name and would otherwise
    // find it incomplete.
    file.close();
    catalog.mergeProjectFile(file.fileName(), dir.path());
    ASSERT_NE(catalog.find(QStringLiteral("valve9")), nullptr);
    EXPECT_EQ(catalog.find(QStringLiteral("valve9"))->resource, dir.path() + QStringLiteral("/symbols/v.svg"));
}

TEST(HmiCatalog, SceneDrawingsAreSafeAndNameTheirDrivenParts)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    // Keyed by the type name without its "Scene_" prefix. The 26 entries match the scene count
    // checked in BuiltinRowsFieldByField, so a new scene needs a row here too. The values are node
    // ids that must exist in the drawing.
    const QMap<QString, QStringList> parts{
        {"motor", {"body", "led", "shaft"}},          {"pump", {"body", "impeller"}},
        {"fan", {"blade", "hub"}},                    {"compressor", {"body", "rotor"}},
        {"mixer", {"vessel", "agitator"}},            {"screw", {"trough", "flight"}},
        {"conveyor", {"belt", "item"}},               {"valve_2way", {"body", "disc"}},
        {"valve_gate", {"body", "gate"}},             {"butterfly", {"body", "disc"}},
        {"damper", {"frame", "vane"}},                {"tank_level", {"tank", "level"}},
        {"hopper", {"body", "level"}},                {"float_level", {"chamber", "float"}},
        {"gauge", {"dial", "needle"}},                {"indicator", {"lamp"}},
        {"cylinder", {"body", "rod"}},                {"heat_exchanger", {"shell", "flow"}},
        {"elbow", {"pipe", "flow"}},                  {"pipe_h", {"pipe", "flow"}},
        {"pipe_v", {"pipe", "flow"}},                 {"pipe_tee", {"pipe", "flow"}},
        {"robot_arm", {"base", "j1", "j2", "gripper", "jaw_l", "jaw_r"}},
        {"agv", {"track", "body", "wheel"}},          {"valve_3way", {"body", "disc"}},
        {"gantry", {"rail", "trolley", "hook"}}};
    // Both functions must report the same map names.
    EXPECT_EQ(hmiSceneAllowedMaps(), Hmi::sceneAllowedMaps());
    // The drivers arrive as a JSON string holding an array, the way the property stores them, and
    // the parser has to unpack that text.
    EXPECT_EQ(hmiParseSceneDrivers(QJsonValue(QStringLiteral("[{\"node\":\"flow\",\"map\":\"opacity\"}]"))).size(), 1);
    // Drawings that carry their own animation. The check below works both ways: these five must
    // report one and the other 21 must not.
    const QStringList animated{"heat_exchanger", "elbow", "pipe_h", "pipe_v", "pipe_tee"};
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        const HmiComponentInfo *info = catalog.find(QStringLiteral("Scene_") + it.key());
        ASSERT_NE(info, nullptr) << it.key().toStdString();
        QFile file(info->resource);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << info->resource.toStdString();
        const QByteArray svg = file.readAll();
        QString error;
        EXPECT_TRUE(hmiSceneSvgIsSafe(svg, &error)) << it.key().toStdString() << ": " << error.toStdString();
        const QStringList ids = hmiSceneSvgNodeIds(svg);
        for (const QString &part : it.value())
            EXPECT_TRUE(ids.contains(part)) << it.key().toStdString() << " lacks " << part.toStdString();
        EXPECT_EQ(Hmi::sceneHasAnimations(svg), animated.contains(it.key())) << it.key().toStdString();
        if (animated.contains(it.key())) {
            // Rendering with 250 and with 500 must give different output; equal results would mean
            // that the animation does not advance.
            EXPECT_NE(Hmi::sceneRender(svg, {}, 250), Hmi::sceneRender(svg, {}, 500)) << it.key().toStdString();
        }
    }
    for (const char *symbol : {"conveyor", "fan", "motor", "pump", "sensor", "tank", "valve"}) {
        QFile file(QStringLiteral(":/hmi/components/symbols/%1.svg").arg(symbol));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << symbol;
        EXPECT_TRUE(hmiSceneSvgIsSafe(file.readAll())) << symbol;
    }
}
