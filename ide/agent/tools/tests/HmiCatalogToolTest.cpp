// ListHmiCatalog over PLC_0's panel and the stand-alone device HMI_1: the
// choice of the HMI, the catalogue kinds and the driver catalogue.
#include "ProjectToolsFixture.h"

#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QFile>

#include <PrintQt.h>

namespace {

using HmiCatalogTool = ProjectToolsFixture;

// more is taken by value, so the caller's object stays as it is. kind is inserted last and
// replaces one already in more.
QJsonObject arguments(const char *kind, QJsonObject more = {})
{
    more.insert("kind", kind);
    return more;
}

TEST_F(HmiCatalogTool, TheKindAndTheHmiRootDecideTheCatalogue)
{
    // The kind is echoed in one spelling whatever case it was given in. A blank kind is an error
    // and does not fall back to a default.
    EXPECT_EQ(call("ListHmiCatalog", arguments("Look")).value("kind"), call("ListHmiCatalog", arguments("look")).value("kind"));
    EXPECT_EQ(call("ListHmiCatalog", arguments(" ")).value("error"), "invalid_kind");

    const QString both = "Available HMI roots: PLC_0/HMI, HMI_1";
    // These requests depend on a particular HMI. The project has two, so the tool does not choose
    // one but names both. Listing skins needs no HMI; importing them does, as the import changes
    // one.
    for (const QJsonObject &args : {arguments("component"), arguments("driver"), arguments("addressSchema"),
                                    arguments("skin", {{"import", true}})}) {
        const QJsonObject answer = call("ListHmiCatalog", args);
        EXPECT_EQ(answer.value("error"), "missing_hmi_root") << compactJson(args).toStdString();
        EXPECT_EQ(answer.value("hint"), both);
    }
    // These catalogues are the same for every HMI here: they answer without a root and do not
    // report one.
    for (const char *kind : {"script", "look", "skin"}) {
        const QJsonObject answer = call("ListHmiCatalog", arguments(kind));
        EXPECT_TRUE(answer.value("ok").toBool()) << kind << compactJson(answer).toStdString();
        EXPECT_FALSE(answer.contains("hmi_root")) << kind;
        EXPECT_EQ(answer.value("count").toInt(), answer.value("matches").toArray().size());
    }

    const QJsonObject unknownDriver = call("ListHmiCatalog", arguments("driver", {{"hmi_root", "Nowhere"}}));
    EXPECT_EQ(unknownDriver.value("error"), "hmi_not_found");
    EXPECT_EQ(unknownDriver.value("message"), "HMI \"Nowhere\" was not found.");
    EXPECT_EQ(unknownDriver.value("hint"), both);
    const QJsonObject unknownComponent = call("ListHmiCatalog", arguments("component", {{"hmi_root", "Nowhere"}}));
    EXPECT_EQ(unknownComponent.value("error"), "hmi_not_found");
    // Unlike the driver catalogue, the component catalogue gives no list of roots when the name is
    // unknown.
    EXPECT_FALSE(unknownComponent.contains("hint"));
    // The look catalogue does not look the root up; it returns the name as given, even when no
    // such HMI exists.
    EXPECT_EQ(call("ListHmiCatalog", arguments("look", {{"hmi_root", "Nowhere"}})).value("hmi_root"), "Nowhere");

    const QJsonObject noTypes = call("ListHmiCatalog", arguments("skin", {{"hmi_root", "HMI_1"}, {"import", true}}));
    EXPECT_TRUE(noTypes.value("ok").toBool());
    // The listing succeeds although the import does not, so the import has its own result fields.
    // Comparing with false instead of using toBool() also catches a missing key, since an
    // undefined value does not equal false.
    EXPECT_EQ(noTypes.value("import_ok"), false);
    EXPECT_EQ(noTypes.value("import_error"), "missing_types");
    EXPECT_EQ(noTypes.value("hint"), "import=true requires types[] skin ids.");
    // Takes the first skin with an id from the catalogue itself, so the test is not tied to a
    // particular skin.
    QString skin;
    for (const QJsonValue &entry : call("ListHmiCatalog", arguments("skin")).value("matches").toArray())
        if (skin.isEmpty())
            skin = entry.toObject().value("id").toString();
    ASSERT_FALSE(skin.isEmpty());
    {
        // While a PLC runs the import leaves the HMI project alone.
        plc->online = plc->simulating = true;
        const QJsonObject locked =
            call("ListHmiCatalog", arguments("skin", {{"hmi_root", "HMI_1"}, {"import", true}, {"types", QJsonArray{skin}}}));
        // Cleared at once, because the same import is repeated below and has to succeed this time.
        plc->online = plc->simulating = false;
        EXPECT_EQ(locked.value("import_error"), "project_locked_by_runtime") << compactJson(locked).toStdString();
        EXPECT_FALSE(locked.contains("imported"));
        const QJsonObject imported =
            call("ListHmiCatalog", arguments("skin", {{"hmi_root", "HMI_1"}, {"import", true}, {"types", QJsonArray{skin}}}));
        EXPECT_EQ(imported.value("import_ok"), true) << compactJson(imported).toStdString();
    }

    // With one HMI left no root is needed; with none the hint lists nothing.
    project->removeHmiDevice(project->findHmiDevice("HMI_1"));
    const QJsonObject single = call("ListHmiCatalog", arguments("component"));
    EXPECT_TRUE(single.value("ok").toBool()) << compactJson(single).toStdString();
    // The root chosen by the tool is reported, so the caller learns which HMI the answer is about.
    EXPECT_EQ(single.value("hmi_root"), "PLC_0/HMI");
    std::unique_ptr<ProjectMag> empty = newProject();
    context->setProjectMag(empty.get());
    EXPECT_EQ(call("ListHmiCatalog", arguments("component")).value("hint"), "Available HMI roots: ");
    // empty is destroyed at the end of the test, so the context goes back to the fixture's project
    // first.
    context->setProjectMag(project.get());
}

TEST_F(HmiCatalogTool, DriversListTheirLinksSchemasAndSkeletons)
{
    const QJsonObject index = call("ListHmiCatalog", arguments("driver", {{"hmi_root", "HMI_1"}}));
    ASSERT_TRUE(index.value("ok").toBool()) << compactJson(index).toStdString();
    // A request without types gives the index: short entries from which a caller picks the ids to
    // ask for in detail.
    EXPECT_EQ(index.value("mode"), "index");
    ASSERT_FALSE(index.value("matches").toArray().isEmpty()) << compactJson(index).toStdString();
    // The first driver linked over ethernet serves the detail requests below, so its id need not
    // be written here.
    QString ethernetDriver;
    for (const QJsonValue &value : index.value("matches").toArray()) {
        const QJsonObject entry = value.toObject();
        EXPECT_TRUE(entry.contains("id") && entry.contains("defaultLink") && entry.contains("hasAddressSchema"));
        if (entry.value("defaultLink") == QLatin1String("ethernet") && ethernetDriver.isEmpty())
            ethernetDriver = entry.value("id").toString();
    }
    EXPECT_TRUE(index.value("hint").toString().contains("hmi_root=HMI_1"));
    ASSERT_FALSE(ethernetDriver.isEmpty()) << compactJson(index).toStdString();

    const QJsonObject unknown =
        call("ListHmiCatalog", arguments("driver", {{"hmi_root", "HMI_1"}, {"types", QJsonArray{ethernetDriver, "no-such"}}}));
    // One unknown id fails the whole request, and the message names that id but not the valid one
    // beside it.
    EXPECT_EQ(unknown.value("error"), "unknown_driver");
    EXPECT_EQ(unknown.value("message"), "Unknown driver: no-such.");

    // Ids are matched without regard to case, and the entry carries the catalogue's own spelling.
    const QJsonObject spec =
        call("ListHmiCatalog", arguments("driver", {{"hmi_root", "HMI_1"}, {"types", QJsonArray{ethernetDriver.toUpper()}}}));
    ASSERT_EQ(spec.value("count"), 1) << compactJson(spec).toStdString();
    const QJsonObject entry = spec.value("matches").toArray().first().toObject();
    EXPECT_EQ(entry.value("id"), ethernetDriver) << "as the HMI writes it";
    // The skeleton comes filled in with values of the right type, to be adapted by the caller, and
    // with a first connection id.
    const QJsonObject skeleton = entry.value("connection_skel").toObject();
    EXPECT_EQ(skeleton.value("host"), "192.168.0.10");
    EXPECT_EQ(skeleton.value("port"), 502);
    EXPECT_EQ(skeleton.value("station"), 1);
    EXPECT_EQ(skeleton.value("id"), "Conn1");

    // PLC_0's panel offers what its PLC type's description names.
    const QString list = temp.path() + "/Devicelist";
    // The description is found by folder and file name, so the tree has to be laid out as the
    // device list expects: QV100/QV110/QV110.xml.
    QDir().mkpath(list + "/QV100/QV110");
    QFile description(list + "/QV100/QV110/QV110.xml");
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write(R"(<HMI><HMI_DEVICE><BuiltinDrivers><Driver id="implicit"/></BuiltinDrivers></HMI_DEVICE></HMI>)");
    // Closed here because the object lives on to the end of the test, and buffered bytes might not
    // be on disk when the list is read.
    description.close();
    // A static setting, which outlives the fixture; it is reset on the last line of the test.
    HmiDevice::setDeviceListDir(list);
    const QJsonObject implicit =
        call("ListHmiCatalog", arguments("driver", {{"hmi_root", "PLC_0/HMI"}, {"types", QJsonArray{"implicit"}}}));
    ASSERT_TRUE(implicit.value("ok").toBool()) << compactJson(implicit).toStdString();
    const QJsonObject panel = implicit.value("matches").toArray().first().toObject();
    // For this driver the connection is named after the PLC that hosts the panel, not "Conn1" as
    // above.
    EXPECT_EQ(panel.value("connection_skel").toObject().value("id"), "PLC_0");
    EXPECT_FALSE(panel.contains("builtin") || panel.contains("ports") || panel.contains("versions"));
    EXPECT_TRUE(panel.value("hint").toString().startsWith("implicit binds the host PLC soft-device areas."));

    const QJsonObject schema =
        call("ListHmiCatalog", arguments("addressSchema", {{"hmi_root", "PLC_0/HMI"}, {"types", QJsonArray{"implicit"}}}));
    ASSERT_TRUE(schema.value("ok").toBool()) << compactJson(schema).toStdString();
    EXPECT_TRUE(schema.value("matches").toArray().first().toObject().contains("tag_skel"));
    // addressSchema has no index form: without types it is an error, where the driver kind lists
    // its entries.
    EXPECT_EQ(call("ListHmiCatalog", arguments("addressSchema", {{"hmi_root", "PLC_0/HMI"}})).value("error"), "missing_types");
    const QJsonObject miss = call("ListHmiCatalog", arguments("driver", {{"hmi_root", "HMI_1"}, {"keyword", "zzz"}}));
    EXPECT_EQ(miss.value("count"), 0);
    // A keyword without hits gives an empty list and a flag, not an error and not a widened list.
    EXPECT_EQ(miss.value("keyword_miss"), true);
    HmiDevice::setDeviceListDir(QString());
}

} // namespace
