/*
 * Checks how device connections are laid out, created from templates, edited through JSON entries
 * and removed. The first and last tests build devices in memory. The fixture test writes EDS files
 * into a library, adds five devices, saves and reloads, then applies entries to clones of the
 * exported configuration. Its steps depend on their order: the entry table addresses devices by
 * the ids they got when added, and the removal at the end takes away the connection that the
 * earlier checks read.
 */
#include "EipAiFixture.h"
#include "EipTestDevices.h"

#include <ferrule/ai/EipAiConnectionElements.h>
#include <ferrule/ai/EipAiDataSets.h>
#include <ferrule/ai/EipAiRead.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDataSetRows.h>

#include <QDomDocument>
#include <QJsonArray>

#include <functional>

using namespace eiptest;

namespace {

// Joins name, type and bit length of the rows into one string, so a table below can state a whole
// layout as "a USINT 8, b USINT 24". An empty list gives an empty string, which is how the
// zero-byte layout is checked.
QString rowsText(const QList<EipDataSetRow> &rows)
{
    QStringList parts;
    for (const EipDataSetRow &r : rows)
        parts.append(QStringLiteral("%1 %2 %3").arg(r.name, r.dataType).arg(r.bitLength));
    return parts.join(QStringLiteral(", "));
}

TEST(EipAiModel, ParametersDataSetsAndBindingKeys)
{
    // A maximum of 2147483647 makes the size win over the default: the first row has default 8 and
    // size 4 and yields 4. With a maximum of 255 the same default gives 8. A default that is not a
    // number, such as "many", counts as 0, and so does a null parameter.
    const struct
    {
        QString max;
        QString def;
        int size;
        int expected;
    } values[] = {{"2147483647", "8", 4, 4}, {"255", "8", 4, 8}, {"", "-1", 0, -1}, {"", "many", 0, 0}};
    for (const auto &v : values) {
        EipEdsParam p;
        p.MaxValue = v.max;
        p.DefaultValue = v.def;
        p.SizeBytes = v.size;
        EXPECT_EQ(EipEdsParam::effectiveValue(&p), v.expected) << qPrintable(v.max + "/" + v.def);
    }
    EXPECT_EQ(EipEdsParam::effectiveValue(nullptr), 0);

    EipDeviceItem device("d", "10.0.0.1");
    // The last row absorbs whatever the connection size leaves. Four bytes are 32 bits, so after
    // an 8-bit "a" the row "b" gets 24 instead of its declared 8. One byte is already used up by a
    // 16-bit "a", so "b" is held at 1 bit rather than going negative. Without names a single BYTE
    // row covers the whole size, and a size of 0 gives no rows.
    const struct
    {
        int bytes;
        const char *names, *types, *sizes;
        QString output, input;
    } layouts[] = {
        {4, "a,b", "USINT,USINT", "8,8", "a USINT 8, b USINT 24", "a USINT 8, b USINT 24"},
        {1, "a,b", "INT,INT", "16,16", "a INT 16, b INT 1", "a INT 16, b INT 1"},
        {3, "", "", "", "Output Data BYTE 24", "Input Data BYTE 24"},
        {4, "n", "DINT", "", "n DINT 32", "n DINT 32"},
        {1, "n", "FANCY", "", "n FANCY 8", "n FANCY 8"},
        {0, "a,b", "INT,INT", "16,16", "", ""},
    };
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.names);
        EipConnection c = connection(l.bytes, assembly(l.names, l.types, l.sizes), l.bytes,
                                     assembly(l.names, l.types, l.sizes));
        EXPECT_EQ(rowsText(eipDataSetRows(&device, c, true)), l.output);
        EXPECT_EQ(rowsText(eipDataSetRows(&device, c, false)), l.input);
        EXPECT_TRUE(eipDataSetRows(nullptr, c, true).isEmpty());
    }

    // The assembly is stored under a lower-case key, while the parameter's default has blanks
    // around it and a capital letter. The lookup has to trim and fold case before it can find
    // "Status". A parameter that only carries a list of names refers to no assembly and gives an
    // empty string.
    device.edsAssemblies["assem101"] = {"Status", 101, 4, "", 0};
    EipEdsParam reference;
    reference.DefaultValue = " Assem101 ";
    EXPECT_EQ(eipAssemblyNameOf(&device, &reference), "Status");
    EipEdsParam dataSet;
    dataSet.Name = "first,second";
    EXPECT_EQ(eipAssemblyNameOf(&device, &dataSet), "");

    QTemporaryDir temp;
    // The inner block closes the file before it is parsed; otherwise the text could still sit in
    // the write buffer.
    const QString eds = temp.filePath("keys.eds");
    {
        QFile f(eds);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ Device ]\n  ProdName = \"Valve; Terminal\"; the name\n  VendCode = 77 ; $ vendor\n"
                "= 3;\n  MajRev = 1;\n  MajRev = 2;\n[File]\n  Revision = 1.2;\n");
    }
    // Keys are "section/name" in lower case. A semicolon inside quotes belongs to the value, text
    // after the closing one is dropped, the line without a name adds nothing, and the second
    // MajRev replaces the first. That leaves four entries. A file that cannot be found gives an
    // empty hash, not an error.
    const QHash<QString, QString> keys = eipReadEdsKeys(eds);
    EXPECT_EQ(keys.value("device/prodname"), "Valve; Terminal");
    EXPECT_EQ(keys.value("device/vendcode"), "77");
    EXPECT_EQ(keys.value("device/majrev"), "2");
    EXPECT_EQ(keys.value("file/revision"), "1.2");
    EXPECT_EQ(keys.size(), 4);
    EXPECT_TRUE(eipReadEdsKeys(temp.filePath("missing.eds")).isEmpty());

    // Binding keys point at rows of the device's connections.
    device.userConnections = {connection(3, assembly("x,y,z", "BOOL,UINT,SINT", "1,15,8"), 2,
                                         assembly("in", "INT", "16"))};
    device.userConnections.first().t2oAssembly->HelpString = "level";
    // A key reads as connection index, direction, row index, all counted from 0, so "0:O:1" is the
    // second output row. A row or connection that does not exist gives an empty string.
    EXPECT_EQ(eipAiBindingVariable(&device, "0:O:1"), "y");
    EXPECT_EQ(eipAiBindingVariable(&device, "0:O:5"), "");
    EXPECT_EQ(eipAiBindingHelp(&device, "0:O:5"), "");
    // The direction letter X is taken as input, the same as anything expected of the other side of
    // O here: the key reaches the row "in".
    EXPECT_EQ(eipAiBindingVariable(&device, "0:X:0"), "in");
    EXPECT_EQ(eipAiBindingHelp(&device, "0:X:0"), "level");
    EXPECT_EQ(eipAiBindingVariable(&device, "1:O:0"), "");

    QDomDocument doc;
    doc.setContent(QStringLiteral("<Device><UserConnections><Connection o2tDsHas=\"1\" o2tDsDataType=\"BOOL,UINT,SINT\" "
                                  "o2tDsDataSizeRaw=\"1,16,8\" t2oAsmDataType=\"DINT\" t2oAsmDataSizeRaw=\"32\"/>"
                                  "</UserConnections></Device>"));
    // The output side has a data set, so its types come from the Ds attributes; the input side has
    // none and falls back to the Asm ones. SINT is expected as 16 bits wide although its raw size
    // is 8. A key without a row, or with a connection that is not there, gets the default UINT of
    // 16 bits.
    const QDomElement d = doc.documentElement();
    const struct
    {
        const char *key;
        const char *type;
        int bits, hint;
    } types[] = {{"0:O:0", "BOOL", 1, 1}, {"0:O:1", "UINT", 16, 3}, {"0:O:2", "SINT", 16, 3},
                 {"0:I:0", "DINT", 32, 3}, {"0:O", "UINT", 16, 3},  {"1:O:0", "UINT", 16, 3}};
    for (const auto &t : types) {
        const EipBindingPlcType plc = eipAiBindingPlcType(d, t.key);
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(plc.type).arg(plc.bitWidth).arg(plc.regionHint),
                  QStringLiteral("%1 %2 %3").arg(t.type).arg(t.bits).arg(t.hint))
            << t.key;
    }
}

// A second EDS connection whose name differs only in case from the first one.
QByteArray twinEds()
{
    QFile f(QStringLiteral(FERRULE_FIXTURES "/adapter.eds"));
    // EXPECT is used because a failing ASSERT returns without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The new block goes in front of MaxInst, whose count rises to 2 with it. If the fixture's
    // indentation or count changed, replace() would find nothing and return the file as it was;
    // the check for two templates would then fail.
    return f.readAll().replace("        MaxInst = 1;",
                               "        Connection2 =\n                0x04010002, 0x44640405,\n"
                               "                Param1, Param2, Assem150,\n                Param1, Param3, Assem100,\n"
                               "                , , , ,\n                \"EXCLUSIVE OWNER\", \"\",\n"
                               "                \"20 04 24 98 2C 96 2C 64\";\n        MaxInst = 2;");
}

// Adds lookups by unique id to the library fixture, one for exported XML and one for the devices
// in the widget, so that both views of the same device can be paired.
class AiConnections : public AiLibraryFixture
{
protected:
    // Returns a null element when no device has the id. QDom handles share their nodes, so an edit
    // made through the returned element changes the document even though it is passed as const.
    QDomElement deviceElement(const QDomDocument &doc, int uniqueId)
    {
        const QDomElement devices = doc.documentElement().firstChildElement("Devices");
        for (QDomElement d = devices.firstChildElement("Device"); !d.isNull(); d = d.nextSiblingElement("Device"))
            if (d.attribute("uniqueId").toInt() == uniqueId)
                return d;
        return QDomElement();
    }
    // The pointers belong to the devices as they are now, so the test calls this after the reload
    // and does not go on with the ones it got while adding.
    QHash<int, EipDeviceItem *> live() const
    {
        QHash<int, EipDeviceItem *> byId;
        for (EipDeviceItem *d : widget->allDeviceItems())
            byId.insert(d->uniqueId, d);
        return byId;
    }
};

TEST_F(AiConnections, TemplatesEntriesAndDataSetsOnAConfigurationCopy)
{
    const QString adapter = library("Fake/adapter.eds", [] {
        QFile f(QStringLiteral(FERRULE_FIXTURES "/adapter.eds"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }());
    const QString twin = library("Twin/twin.eds", twinEds());
    const QString bare = library("Bare/bare.eds", vendorEds("Bare", "Bare"));
    // The order of these calls fixes the ids used further down: plain is 0, io 1, twin 2, bare 3
    // and fixed 4. Putting a device in between would shift the entry table.
    EipDeviceItem *plain = widget->addScannedDevice("plain", "10.0.0.1", QString(), QString(), QString(), false);
    EipDeviceItem *io = widget->addScannedDevice("io", "10.0.0.2", adapter, QString(), QString(), false);
    widget->addScannedDevice("twin", "10.0.0.3", twin, QString(), QString(), false);
    widget->addScannedDevice("bare", "10.0.0.4", bare, QString(), QString(), false);
    // Shares its EDS with io and differs in the last argument, which locks its sizes; entries for
    // device 4 rely on that.
    widget->addScannedDevice("fixed", "10.0.0.5", adapter, QString(), QString(), true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(eipAddConnectionFromTemplate(plain, "blank-exclusive-owner", nullptr));
    // A device made from an EDS starts with its default connection.
    const QString ioTemplate = eipAiConnectionTemplates(io).value(0).templateId;
    ASSERT_EQ(io->userConnections.size(), 1);
    // A user-edited output data set of three rows, and an input without rows.
    QList<EipConnection> list = io->userConnections;
    list.first().o2tAssembly = assembly("run,spare,speed", "BOOL,BOOL,INT", "1,1,16");
    // Seven bytes are 56 bits while the three rows declare only 18. The surplus shows up later as
    // 54 bits for "speed".
    list.first().o2tSize = 7;
    list.first().t2oSize = 0;
    // The edits above were made on a copy of the list, and nothing else hands that copy back to
    // io. Without this call the reload would show neither the three rows nor their ids.
    eipEnsureAssemblyRowIds(io, list);
    saveAndReload();

    const QHash<int, EipDeviceItem *> byId = live();
    EipDeviceItem *plainNow = byId.value(0), *ioNow = byId.value(1), *twinNow = byId.value(2),
                  *bareNow = byId.value(3);
    QStringList names;
    for (const EipConnection &c : plainNow->userConnections)
        names.append(c.name);
    // A name already taken gets a number, starting at 2.
    EXPECT_EQ(names, (QStringList{"Exclusive Owner", "Exclusive Owner 2", "Exclusive Owner 3"}));
    EXPECT_EQ(eipAiConnectionTemplates(plainNow).size(), 1);

    QString code, message, hint;
    // The blank template is offered to plain, which has no EDS, but not to bare, whose EDS yields
    // no templates. The hint therefore ends in an empty list.
    EXPECT_TRUE(eipAiConnectionTemplates(bareNow).isEmpty());
    EXPECT_FALSE(eipAiResolveConnectionTemplate(bareNow, "blank-exclusive-owner", "", nullptr, &code, &message, &hint));
    EXPECT_EQ(QStringList({code, hint}), (QStringList{"connection_template_not_found", "Available connection templates: "}));

    const QList<EipConnectionTemplate> twins = eipAiConnectionTemplates(twinNow);
    ASSERT_EQ(twins.size(), 2);
    // Names are compared without regard to case, so this one fits both templates of twin and is
    // refused instead of picking the first. An id still resolves to exactly one of them.
    EXPECT_FALSE(eipAiResolveConnectionTemplate(twinNow, "", "exclusive OWNER", nullptr, &code, &message));
    EXPECT_EQ(code, "connection_template_ambiguous");
    for (const EipConnectionTemplate &t : twins) {
        EipConnectionTemplate resolved;
        EXPECT_TRUE(eipAiResolveConnectionTemplate(twinNow, t.templateId, "", &resolved));
        EXPECT_EQ(resolved.label, t.label);
    }
    // The number is part of the id, so even two identical records in one EDS can be told apart.
    EXPECT_NE(eipConnectionTemplateId(twins.first().record, 0), eipConnectionTemplateId(twins.first().record, 1));
    // Unlike the blank template, which plain took three times, a template from an EDS can be in
    // use only once on a device, and io started with this one.
    EXPECT_FALSE(eipAddConnectionFromTemplate(ioNow, ioTemplate, nullptr, &code, &message));
    EXPECT_EQ(code, "element_exists");

    EipConnection empty;
    // The path is built from the chosen assemblies: hex 96 is 150, the number of the output
    // assembly, and the side left empty becomes 00.
    ASSERT_TRUE(eipAiSetConnectionAssemblies(ioNow, empty, "Outputs", ""));
    EXPECT_EQ(empty.path, "20 04 2C 96 2C 00");
    EXPECT_FALSE(eipAiSetConnectionAssemblies(ioNow, empty, "Nope", "", &code, &message));
    EXPECT_EQ(message, "o2t_assembly_name was not found in the EDS");

    // Entries applied to Connection elements of a copy of the configuration.
    const QDomDocument config = eipAiExportConfig(widget.get());
    const QStringList rowIds = ioNow->userConnections.first().o2tAsmAiRowIds;
    ASSERT_EQ(rowIds.size(), 3);
    using Check = std::function<void(const QDomElement &, const QJsonObject &)>;
    const Check none;
    // An empty failure text means the entry must be accepted. The check runs in both cases, so a
    // refused entry can have its details examined. Device 4 shows that locked sizes still leave
    // the name editable.
    const struct
    {
        int device;
        const char *entry;
        const char *failure;
        Check check;
    } entries[] = {
        {1, R"({"o2t_rpi_us": 20000})", "",
         [](const QDomElement &e, const QJsonObject &) {
             // A single interval is written to both directions; the next row shows that two
             // different ones are refused.
             EXPECT_EQ(e.attribute("o2tRpiUs") + "/" + e.attribute("t2oRpiUs"), "20000/20000");
         }},
        {1, R"({"o2t_rpi_us": 20000, "t2o_rpi_us": 10000})",
         "invalid_param: o2t_rpi_us and t2o_rpi_us must match (UI exposes a single RPI column)", none},
        {1, R"({"timeout_multiplier": 0})", "timeout_multiplier must be an integer in [1, 255]", none},
        {1, R"({"timeout_multiplier": 2.5})", "timeout_multiplier must be an integer in [1, 255]", none},
        {1, R"({"name": "ok", "timeout_ticks": 4})",
         "invalid_param: timeout_ticks is not editable in the EIP Connection UI; omit it", none},
        {1, R"({"name": "kept", "colour": "red"})", "",
         [](const QDomElement &e, const QJsonObject &) { EXPECT_EQ(e.attribute("name"), "kept"); }},
        {1, R"({"element_id": "connection:1:"})", "invalid connection element_id", none},
        {1, R"({"element_id": "conn:1:x"})", "invalid connection element_id", none},
        {1, R"({"element_id": "connection:x"})", "invalid connection element_id", none},
        {1, R"({"element_id": "connection::a:b"})", "invalid connection element_id", none},
        {1, R"({"element_id": "connection::fresh"})", "",
         [](const QDomElement &e, const QJsonObject &) { EXPECT_EQ(e.attribute("elementId"), "fresh"); }},
        {1, R"({"name": 5})", "name must be a string", none},
        {1, R"({"data_set": {"output": [{"help": " a,b   c "}, {"help": ""}, {"help": "t", "bit_length": 99}]}})", "",
         [&](const QDomElement &e, const QJsonObject &) {
             // Help texts are stored as one comma-separated list, so commas inside a text turn
             // into blanks and runs of blanks shrink to one. The bit_length of 99 is ignored: the
             // last row gets 56 - 1 - 1 = 54 bits from the 7-byte size. The row ids must survive,
             // since only the help changed.
             EXPECT_EQ(e.attribute("o2tDsHelpString"), "a b c,,t");
             EXPECT_EQ(e.attribute("o2tDsDataSizeRaw"), "1,1,54");
             EXPECT_EQ(e.attribute("o2tAsmSizeBytes"), "7");
             EXPECT_EQ(e.attribute("o2tDsAiRowIds"), rowIds.join(','));
             EXPECT_EQ(e.attribute("t2oDsHas"), "0");
             EXPECT_EQ(e.attribute("t2oDsName"), "");
         }},
        {1, R"({"data_set": {"output": []}})", "",
         [&](const QDomElement &e, const QJsonObject &) {
             // An empty array clears the help of all three rows, which leaves two separators. A
             // null in its place, as in the next row, counts as zero texts and is refused.
             EXPECT_EQ(e.attribute("o2tDsHelpString"), ",,");
             EXPECT_EQ(e.attribute("o2tDsAiRowIds"), rowIds.join(','));
         }},
        {1, R"({"data_set": {"output": null}})",
         "invalid_param: data_set help count (0) must match layout row count (3)", none},
        {1, R"({"data_set": {"output": {}}})", "data_set.output/input must be arrays", none},
        {1, R"({"data_set": {"output": [{"name": "X", "help": 5}]}})", "data_set rows require a string help field",
         none},
        {1, R"({"data_set": {"output": [{"help": "1"}, {"help": "2"}, {"help": "3"}, {"help": "4"}]}})",
         "invalid_param: data_set help count (4) must match layout row count (3)",
         [](const QDomElement &, const QJsonObject &details) {
             // A wrong count comes back with the layout in row order, which gives the caller what
             // it needs to send the right number of texts.
             EXPECT_EQ(details.value("expected_count").toInt(), 3);
             EXPECT_EQ(details.value("got_count").toInt(), 4);
             EXPECT_EQ(details.value("reason").toString(), "data_set_help_count_mismatch");
             EXPECT_EQ(details.value("expected_layout").toArray().size(), 3);
             EXPECT_EQ(details.value("expected_layout").toArray().at(2).toObject().value("name").toString(),
                       "speed");
         }},
        {1, R"({"data_set": {"input": [{"help": "x"}]}})", "invalid_param: data_set has no rows to update help for",
         none},
        {1, R"({"data_set": 3})", "data_set must be an object with output/input arrays", none},
        {1, R"({"o2t_assembly_name": "Outputs"})", "",
         [&](const QDomElement &e, const QJsonObject &) {
             // Choosing another assembly replaces the rows, so they must get new ids; keeping an
             // old one would tie it to a row with another meaning.
             const QStringList ids = e.attribute("o2tDsAiRowIds").split(',');
             EXPECT_EQ(e.attribute("o2tDsName"), "Out1");
             EXPECT_EQ(e.attribute("o2tAssemblyName"), "Outputs");
             EXPECT_EQ(e.attribute("path"), "20 04 24 97 2C 96 2C 64");
             EXPECT_EQ(ids.size(), 1);
             for (const QString &id : ids)
                 EXPECT_FALSE(rowIds.contains(id));
         }},
        {1, R"({"t2o_assembly_name": "Elsewhere"})", "invalid_param: t2o_assembly_name was not found in the EDS",
         none},
        {4, R"({"o2t_size": 8})", "invalid_param: o2t_size/t2o_size are locked when fix_io is true", none},
        {4, R"({"name": "A"})", "", none},
        {1, R"({"o2t_size": 2147483648})", "o2t_size must be an integer in [0, 2147483647]", none},
    };
    for (const auto &row : entries) {
        SCOPED_TRACE(row.entry);
        // Copying a QDomDocument only shares its nodes. The deep clone keeps the edits of one row
        // from reaching the next.
        QDomDocument copy = config.cloneNode(true).toDocument();
        QDomElement device = deviceElement(copy, row.device);
        QDomElement connection = eipAiConnectionElementAt(device, 0);
        ASSERT_FALSE(connection.isNull());
        // Owns the device when one has to be created for the context, so it must live until the
        // entry has been applied.
        std::unique_ptr<EipDeviceItem> holder;
        const EipDeviceItem *context = eipAiEdsContext(device, byId, holder);
        QString failure;
        QJsonObject details;
        const bool ok = eipAiApplyConnectionEntry(connection, jsonOf(row.entry), context, &failure, &details);
        EXPECT_EQ(ok, QString(row.failure).isEmpty());
        EXPECT_EQ(failure, row.failure);
        // An empty std::function tests as false; calling it would throw.
        if (row.check)
            row.check(connection, details);
    }

    // Without an EDS context only plain fields can change.
    QDomDocument copy = config.cloneNode(true).toDocument();
    QDomElement connection = eipAiConnectionElementAt(deviceElement(copy, 1), 0);
    QString failure;
    EXPECT_TRUE(eipAiApplyConnectionEntry(connection, jsonOf(R"({"name": "A"})"), nullptr, &failure));
    EXPECT_FALSE(eipAiApplyConnectionEntry(connection, jsonOf(R"({"o2t_size": 4})"), nullptr, &failure));
    EXPECT_EQ(failure, "connection assembly/size/data_set requires a device EDS context");

    // A relative EDS path of the live device's file uses the live device; another file a temporary one.
    QDomElement device = deviceElement(copy, 1);
    EXPECT_EQ(device.attribute("edsPath"), "Fake/adapter.eds");
    std::unique_ptr<EipDeviceItem> holder;
    // The live device is returned as it is, so the holder stays empty and nothing has to be freed.
    EXPECT_EQ(eipAiEdsContext(device, byId, holder), ioNow);
    EXPECT_FALSE(holder);
    device.setAttribute("edsPath", "Twin/twin.eds");
    const EipDeviceItem *temporary = eipAiEdsContext(device, byId, holder);
    EXPECT_EQ(temporary, holder.get());
    // Two templates prove that the temporary device was read from twin.eds and not from io's own
    // file.
    EXPECT_EQ(eipAiConnectionTemplates(temporary).size(), 2);

    // Both id forms remove the same connection.
    const QString id = ioNow->userConnections.first().elementId;
    int removed = -1;
    EXPECT_TRUE(eipRemoveConnection(ioNow, "connection:1:" + id, &removed));
    EXPECT_EQ(removed, 0);
    // The first call has already taken the connection out, so the same id finds nothing now.
    EXPECT_FALSE(eipRemoveConnection(ioNow, id, &removed));
}

TEST(EipAiDataSets, HelpUpdatesKeepTheLayoutAndRewriteTheSize)
{
    EipDeviceItem device("d", "10.0.0.1");
    EipConnection c = connection(3, assembly("a,b,c", "BOOL,BOOL,INT", "1,1,16"), 0, nullptr);
    // Clears the size so that the update has to write it again.
    c.o2tSize = -1;
    QString code, message;
    QJsonObject details;
    ASSERT_TRUE(eipAiUpdateDataSetHelp(&device, c, true, {"  x,,y  ", "", "  z   w "}, &code, &message, &details));
    EXPECT_EQ(c.o2tAssembly->HelpString, "x y,,z w");
    // Three bytes are 24 bits, and the two BOOL rows take one each, so the last row is stored with
    // 22 instead of 16.
    EXPECT_EQ(c.o2tAssembly->DataSizeRaw, "1,1,22");
    EXPECT_EQ(c.o2tAssembly->SizeBytes, 3);
    EXPECT_EQ(c.o2tSize, 3);
    const EipConnection before = c;
    // One text for three rows is refused, and the refusal must come before anything in the
    // connection is touched.
    EXPECT_FALSE(eipAiUpdateDataSetHelp(&device, c, true, {"only"}, &code, &message, &details));
    EXPECT_TRUE(c == before);
    EXPECT_EQ(details.value("hint").toString(),
              QString::fromUtf8("Do not invent data_set rows from io_mapping or \u2026_Param1 templates. Copy "
                                "expected_layout (same count/order as latest Read data_set.output); only change "
                                "help. Never retry Write with only path/_elided."));
}

} // namespace
