/*
 * Drives the tag dialog from inside its modal loop and checks which tag comes out, then tests the
 * address helper functions without a dialog. A fixture owns the connections, existing tags and
 * edit context; its edit() registers a step, opens the dialog and returns whether the tag was
 * accepted. The step fills widgets found by object name and presses OK; a refusal leaves a warning
 * text in the fixture's recorder and keeps the dialog open. Type, connection and driver schema
 * together decide which rows appear and what is saved. Several tests reuse one fixture for many
 * dialogs, so connections added and warnings left by one run are seen by the next.
 */
#include "DialogTestSupport.h"
#include "TestSchemas.h"

#include <tavrel/editor/HmiTagAddressEntry.h>
#include <tavrel/editor/HmiTagEditDialog.h>

#include <PrintQt.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {


// D: words with 16 bits, M: bits, DW: dwords with 32 bits, B: bit width 0.
HmiAddressSchema plcSchema()
{
    // The areas are appended after those of testDeviceSchema(), and that order matters: D stays at
    // index 0, the area the dialog falls back to and uses in its example text.
    HmiAddressSchema s = testDeviceSchema();
    s.areas.append(testArea("DW", "dword", 0, -1, true, 10, 32));
    s.areas.append(testArea("B", "word", 0, -1, true, 10, 0));
    return s;
}

// Holds what the dialog context points to. The context keeps addresses of members, and one
// callback captures this, so a fixture must stay where it was built and must not be copied.
struct TagFixture
{
    TagFixture()
    {
        // One connection for each way of entering an address: melsec has a schema and gets area,
        // offset and bit fields, modbus-tcp needs a free text address, and local may go without
        // one.
        connections = {testConnection("PLC_A", "melsec", "ethernet"), testConnection("Modbus1", "modbus-tcp", "ethernet"),
                       testConnection("Loc", "local", "inproc")};
        connections[0].host = QStringLiteral("10.0.0.7");
        // A single existing tag, there to collide with. Its capital T lets a test show that
        // "taken" is refused as a duplicate, so the id comparison ignores case.
        existing = {HmiTag()};
        existing[0].id = QStringLiteral("Taken");
        ctx.existingTags = &existing;
        ctx.projectConnections = &connections;
        ctx.bindableVars = QStringList{QStringLiteral("Healthy")};
        // PLC_B has no connection yet and is offered as an implicit one. plc_a differs from the
        // connection PLC_A only in case and must not appear in the list a second time.
        ctx.projectPlcNames = QStringList{QStringLiteral("PLC_B"), QStringLiteral("plc_a")};
        // An empty schema makes the dialog show the free address field instead of the area, offset
        // and bit fields.
        ctx.addressSchemaFor = [](const HmiConnection &c) {
            return c.driver == QLatin1String("melsec") ? plcSchema() : HmiAddressSchema();
        };
        // Returns the base itself when it is free, otherwise the first free name counting from _2.
        // The lookup ignores case: with Modbus1 present, "modbus1" becomes "modbus1_2".
        ctx.uniqueConnectionId = [this](const QString &base) {
            QString id = base;
            for (int n = 2; hmiIndexOfId(connections, id) >= 0; ++n)
                id = base + QLatin1Char('_') + QString::number(n);
            return id;
        };
        // The dialog reports through this flag that it altered the connection list. The fixture
        // does not reset it, so it stays true across later edits.
        ctx.connectionsChanged = &changed;
    }

    // Opens the dialog on the tag, runs the step inside it and gives back the result.
    bool edit(HmiTag *tag, std::function<void(QDialog *)> step)
    {
        // The step has to be registered before the dialog opens, because the call below returns
        // only once the dialog is closed. A step that ends without an accepted OK makes edit()
        // return false.
        onNextModal(std::move(step));
        return hmiEditTagDialog(nullptr, tag, &ctx);
    }

    QVector<HmiConnection> connections;
    QVector<HmiTag> existing;
    HmiTagEditContext ctx;
    bool changed = false;
    // Refusal texts pile up here in order. Tests remove the ones they expect with takeLast(), so
    // that a later check for an empty list means that no new warning came.
    WarningRecorder warnings;
};

// Asks whether the widget would be visible if the dialog were, so the answer reflects hidden rows
// and not the state of the window. The name must belong to an existing child, as the result of the
// search is used directly.
bool shown(QDialog *d, const char *name)
{
    return d->findChild<QWidget *>(QString::fromLatin1(name))->isVisibleTo(d);
}

// An empty connection name gives a tag without a connection. The id T1 does not clash with the
// fixture's existing tag, so tests that leave it alone pass the id checks.
HmiTag tagOn(const char *connection, const char *type)
{
    HmiTag t;
    t.id = QStringLiteral("T1");
    t.connectionId = QString::fromLatin1(connection);
    t.type = QString::fromLatin1(type);
    return t;
}

} // namespace

// Rows hidden for the chosen type are saved as defaults, while rows that are visible but disabled
// keep the tag's values. The later blocks cover a type missing from the list, renaming and refused
// ids.
TEST(TagDialog, TypeRowsDecideWhatIsSaved)
{
    TagFixture f;
    HmiTag text = tagOn("", "STRING");
    // These values all differ from the defaults, so the comparison after OK shows that the hidden
    // rows were really reset: 5..9 becomes 0..100 and the unit becomes empty.
    text.min = 5;
    text.max = 9;
    text.decimals = 2;
    text.unit = QStringLiteral("m");
    text.scaleEnabled = true;
    text.rawMin = 1;
    text.rawMax = 2;
    ASSERT_TRUE(f.edit(&text, [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Tag");
        for (const char *name : {"tagMin", "tagMax", "tagDecimals", "tagUnit", "tagScale", "tagRawMin", "tagRawMax"})
            EXPECT_FALSE(shown(d, name)) << name;
        field<QLineEdit>(d, "tagAddress")->setText(QStringLiteral("D5"));
        pressOk(d);
    }));
    EXPECT_EQ(QVariantList({text.min, text.max, text.decimals, text.unit, text.scaleEnabled, text.rawMin, text.rawMax}),
              QVariantList({0.0, 100.0, 0, QString(), false, 0.0, 100.0}));
    EXPECT_EQ(text.address, "D5") << "a tag without a connection is saved without checks, split into parts";
    EXPECT_EQ(text.addrType, "D");

    HmiTag number = tagOn("", "INT");
    number.decimals = 3;
    // Scaling is off for this tag, so the raw boxes are shown but disabled. Their numbers must
    // still survive OK as 4 and 8.
    number.rawMin = 4;
    number.rawMax = 8;
    ASSERT_TRUE(f.edit(&number, [](QDialog *d) {
        EXPECT_TRUE(shown(d, "tagRawMin"));
        EXPECT_FALSE(field<QDoubleSpinBox>(d, "tagRawMin")->isEnabled());
        EXPECT_FALSE(shown(d, "tagDecimals"));
        // Going through REAL and back checks that the type at the moment of OK counts: neither the
        // tag's old 3 decimals nor the 2 typed meanwhile may reach an INT, which is saved with 0.
        field<QComboBox>(d, "tagType")->setCurrentText(QStringLiteral("REAL"));
        EXPECT_TRUE(shown(d, "tagDecimals"));
        field<QSpinBox>(d, "tagDecimals")->setValue(2);
        field<QComboBox>(d, "tagType")->setCurrentText(QStringLiteral("INT"));
        saveShot(d, "tag-int");
        pressOk(d);
    }));
    EXPECT_EQ(number.decimals, 0);
    EXPECT_EQ(number.rawMin, 4);
    EXPECT_EQ(number.rawMax, 8);

    HmiTag word = tagOn("", "WORD");
    word.qualityVar = QStringLiteral("x");
    ASSERT_TRUE(f.edit(&word, [](QDialog *d) {
        EXPECT_EQ(field<QComboBox>(d, "tagType")->currentText(), "WORD");
        // The quality box accepts names outside the bindable list, and the surrounding spaces are
        // cut on saving.
        field<QComboBox>(d, "tagQuality")->setCurrentText(QStringLiteral(" Typed "));
        field<QLineEdit>(d, "tagId")->setText(QStringLiteral("t1"));
        pressOk(d);
    }));
    EXPECT_EQ(word.type, "WORD") << "a type the list does not offer is shown and kept";
    EXPECT_EQ(word.qualityVar, "Typed");
    EXPECT_EQ(word.id, "t1") << "a case-only rename skips the uniqueness check";

    HmiTag refused = tagOn("", "INT");
    // The JSON form is a snapshot of the tag. Comparing it afterwards proves that three refused
    // attempts wrote nothing back.
    const QJsonObject before = refused.toJson();
    EXPECT_FALSE(f.edit(&refused, [&f](QDialog *d) {
        const struct
        {
            const char *id;
            const char *message;
        } ids[] = {{" ", "Invalid id."}, {"a-b", "Invalid id."}, {"taken", "A tag with this id already exists."}};
        // The dialog remains open after a refusal, which is why one step can try the ids in turn.
        // Each round expects its message, the error style on the id field and the focus moved
        // there.
        for (const auto &row : ids) {
            field<QLineEdit>(d, "tagId")->setText(QString::fromLatin1(row.id));
            pressOk(d);
            EXPECT_EQ(f.warnings.texts.takeLast(), QString::fromLatin1(row.message));
            EXPECT_EQ(field<QLineEdit>(d, "tagId")->styleSheet(), hmiInvalidFieldStyle());
            EXPECT_TRUE(hasFocusIn(d, field<QLineEdit>(d, "tagId")));
        }
    }));
    EXPECT_EQ(refused.toJson(), before);
}

// The limits are kept as the tag holds them unless a box is typed into: a DINT's whole range, a limit of more digits
// than the boxes show, one past their range and one at the box's lowest stay through an OK; a typed one is taken.
TEST(TagDialog, LimitsLeftAsShownKeepTheTagsNumbers)
{
    TagFixture f;
    struct Case
    {
        const char *type;
        bool hasMin;
        double min;
        bool hasMax;
        double max;
        double rawMin;
        double rawMax;
    };
    // The boxes show three decimals, so 0.0005 and -27648.0625 would lose their fourth if they
    // were read back. A limit beyond the range would be cut to it, and a minimum on the box's
    // lowest value would turn into "none".
    const Case cases[] = {
        {"DINT", true, -2147483648.0, true, 2147483647.0, -2147483648.0, 2147483647.0},
        {"REAL", true, 0.0005, true, 1e15, 0.25, -27648.0625},
        {"REAL", true, -1e12, false, 100, 0, 1e13},
        {"INT", false, 0, true, -3.5, -32768, 32767},
    };
    for (const Case &c : cases) {
        HmiTag tag = tagOn("", c.type);
        tag.hasMin = c.hasMin;
        tag.min = c.min;
        tag.hasMax = c.hasMax;
        tag.max = c.max;
        tag.rawMin = c.rawMin;
        tag.rawMax = c.rawMax;
        // A limit is written to JSON only when the tag has it, so equal objects also prove that
        // hasMin and hasMax were not switched.
        const QJsonObject before = tag.toJson();
        ASSERT_TRUE(f.edit(&tag, [](QDialog *d) { pressOk(d); })) << c.type << " " << c.min;
        EXPECT_EQ(tag.toJson(), before) << c.type << " " << c.min;
    }
    HmiTag typed = tagOn("", "DINT");
    typed.hasMin = true;
    typed.min = -2147483648.0;
    typed.hasMax = true;
    typed.max = 2147483647.0;
    ASSERT_TRUE(f.edit(&typed, [](QDialog *d) {
        EXPECT_EQ(field<QDoubleSpinBox>(d, "tagMin")->text(), QStringLiteral("-2147483648.000"));
        field<QDoubleSpinBox>(d, "tagMax")->setValue(50);
        // The lowest value of the box stands for "none". Here it is entered as a change, so it
        // clears the minimum; a tag that merely arrives with that number keeps it.
        field<QDoubleSpinBox>(d, "tagMin")->setValue(field<QDoubleSpinBox>(d, "tagMin")->minimum());
        pressOk(d);
    }));
    EXPECT_FALSE(typed.hasMin) << "the box set to its lowest, \"none\", is no limit";
    EXPECT_TRUE(typed.hasMax);
    EXPECT_EQ(typed.max, 50);
}

// Covers the text of the connection list, how an id is read back from it, and the two ways in
// which the dialog adds connections: choosing a project PLC and the add button.
TEST(TagDialog, ConnectionList)
{
    // Label parts are joined in the order id, driver, link, endpoint, description, and empty ones
    // are left out. An interface name takes the place of an ethernet link, an empty link reads as
    // ethernet, and baud rate 0 is shown as 9600. E has no driver and a link of "can", which
    // leaves the bare id.
    const struct
    {
        HmiConnection c;
        const char *label;
    } labels[] = {
        {[] { HmiConnection c = testConnection("A", "modbus-tcp", "ethernet"); c.host = "10.0.0.1"; c.port = 1502; c.interfaceName = "Eth_1"; return c; }(),
         "A \u2014 modbus-tcp / Eth_1 / 10.0.0.1:1502"},
        {testConnection("B", "s7-tcp", ""), "B \u2014 s7-tcp / ethernet"},
        {[] { HmiConnection c = testConnection("C", "modbus-rtu", "rs485"); c.interfaceName = "COM2"; c.baudRate = 0; c.description = " line 2 "; return c; }(),
         "C \u2014 modbus-rtu / RS485 / COM2@9600 / line 2"},
        {testConnection("D", "", "inproc"), "D \u2014 inproc"},
        {testConnection("E", "", "can"), "E"},
    };
    for (const auto &l : labels)
        EXPECT_EQ(hmiConnectionDisplayLabel(l.c), QString::fromUtf8(l.label));

    TagFixture f;
    // Ghost matches no connection. The list gets an extra last entry for it, so opening such a tag
    // does not silently move it to another connection.
    HmiTag ghost = tagOn("Ghost", "BOOL");
    ASSERT_FALSE(f.edit(&ghost, [](QDialog *d) {
        QComboBox *list = field<QComboBox>(d, "tagConnection");
        EXPECT_EQ(itemTexts(list), QStringList({"", "PLC_A \u2014 melsec / 10.0.0.7:502", "Modbus1 \u2014 modbus-tcp / ethernet",
                                                "Loc \u2014 local / inproc", "PLC_B \u2014 project PLC (implicit)",
                                                "Ghost"}));
        EXPECT_EQ(list->currentText(), "Ghost");
        EXPECT_EQ(hmiSelectedConnectionId(list), "Ghost");
        // With typed text the id is the part before the dash, trimmed, so a label that was edited
        // by hand still resolves to PLC_A.
        list->setEditText(QStringLiteral(" PLC_A \u2014 typed "));
        EXPECT_EQ(hmiSelectedConnectionId(list), "PLC_A");
    }));

    // A project PLC becomes an implicit connection on OK, once.
    HmiTag onPlc = tagOn("", "BOOL");
    // The first run adds PLC_B as a fourth connection. The second finds it already there and must
    // not add it again, hence the size of 4 below. OK passes without an address because an
    // implicit connection does not need one.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(f.edit(&onPlc, [](QDialog *d) {
            QComboBox *list = field<QComboBox>(d, "tagConnection");
            list->setCurrentIndex(list->findData(QStringLiteral("PLC_B")));
            pressOk(d);
        })) << qPrintable(f.warnings.texts.join('\n'));
    }
    EXPECT_EQ(onPlc.connectionId, "PLC_B");
    EXPECT_TRUE(f.changed);
    ASSERT_EQ(f.connections.size(), 4);
    EXPECT_EQ(QStringList({f.connections.last().id, f.connections.last().driver, f.connections.last().link}),
              QStringList({"PLC_B", "implicit", "inproc"}));

    // Add Connection: an edited id that is taken is made unique; the new item is chosen.
    f.ctx.editConnection = [](QWidget *, HmiConnection *c) {
        // Conn is the id the dialog proposes before the editor is shown. The stub replaces it with
        // one that collides with Modbus1 apart from case, and returning true stands for an
        // accepted editor.
        EXPECT_EQ(c->id, "Conn");
        c->id = QStringLiteral("modbus1");
        // A local connection accepts an empty address, so the OK at the end of the step is not
        // refused.
        c->driver = QStringLiteral("local");
        return true;
    };
    HmiTag added = tagOn("", "BOOL");
    ASSERT_TRUE(f.edit(&added, [](QDialog *d) {
        field<QPushButton>(d, "tagAddConnection")->click();
        QComboBox *list = field<QComboBox>(d, "tagConnection");
        // The add button has to leave the new connection as the last entry and selected, already
        // under its unique id, or OK would save the tag on the previous choice.
        EXPECT_EQ(list->currentIndex(), list->count() - 1);
        EXPECT_EQ(list->currentText(), "modbus1_2 \u2014 local / inproc");
        pressOk(d);
    }));
    EXPECT_EQ(added.connectionId, "modbus1_2");
    EXPECT_EQ(f.connections.size(), 5);
}

// Starts with a connection that has a schema, goes on to the refusals, and ends with connections
// that take a free address. The fixture is shared throughout, so expected warnings are removed as
// they occur.
TEST(TagDialog, AddressEntry)
{
    TagFixture f;
    HmiTag bit = tagOn("PLC_A", "BOOL");
    ASSERT_TRUE(f.edit(&bit, [](QDialog *d) {
        QComboBox *area = field<QComboBox>(d, "tagArea");
        QSpinBox *bitBox = field<QSpinBox>(d, "tagBit");
        EXPECT_EQ(itemTexts(area), QStringList({"D (word)", "M (bit)", "DW (dword)", "B (word)"}));
        EXPECT_FALSE(shown(d, "tagAddress"));
        const struct
        {
            const char *area;
            bool bitShown;
            // The highest bit follows from the area's width: 32 bits give 31. B has width 0 and
            // falls back to the 16 bits of a word, so 15. M already addresses single bits and
            // needs no bit number.
            int maximum;
        } rows[] = {{"D", true, 15}, {"DW", true, 31}, {"B", true, 15}, {"M", false, 0}};
        for (const auto &r : rows) {
            area->setCurrentIndex(area->findData(QString::fromLatin1(r.area)));
            EXPECT_EQ(shown(d, "tagBit"), r.bitShown) << r.area;
            if (r.bitShown) {
                EXPECT_EQ(bitBox->maximum(), r.maximum) << r.area;
            }
        }
        area->setCurrentIndex(0);
        field<QLineEdit>(d, "tagOffset")->setText(QStringLiteral("100"));
        bitBox->setValue(3);
        EXPECT_EQ(field<QLabel>(d, "tagComposed")->text(), "D100.3");
        saveShot(d, "tag-bool-address");

        // INT removes the bit area M from the list and hides the bit box. D still qualifies, so
        // area and offset stay and the composed text only loses its bit: D100.3 becomes D100.
        field<QComboBox>(d, "tagType")->setCurrentText(QStringLiteral("INT"));
        EXPECT_FALSE(shown(d, "tagBit"));
        EXPECT_EQ(itemTexts(area), QStringList({"D (word)", "DW (dword)", "B (word)"}));
        EXPECT_EQ(area->currentData().toString(), "D");
        EXPECT_EQ(field<QLabel>(d, "tagComposed")->text(), "D100");
        field<QComboBox>(d, "tagType")->setCurrentText(QStringLiteral("BOOL"));
        area->setCurrentIndex(area->findData(QStringLiteral("M")));
        field<QComboBox>(d, "tagType")->setCurrentText(QStringLiteral("INT"));
        EXPECT_EQ(area->currentData().toString(), "D") << "an area that no longer qualifies gives way to the first";
        field<QComboBox>(d, "tagType")->setCurrentText(QStringLiteral("BOOL"));
        // Set again after the detour through M and INT, so the expected D100.3 does not depend on
        // what the box held in between. The area is D by now and the offset is still 100.
        bitBox->setValue(3);
        pressOk(d);
    }));
    EXPECT_EQ(QStringList({bit.addrType, bit.addrOffset, QString::number(bit.addrBit), bit.address}),
              QStringList({"D", "100", "3", "D100.3"}));

    HmiTag onlyAddress = tagOn("PLC_A", "BOOL");
    // Only the composed address is given. The dialog splits it against the schema, and DW must win
    // over the shorter D, giving area DW, offset 200 and bit 5.
    onlyAddress.address = QStringLiteral("DW200.5");
    HmiTag ownSpelling = tagOn("PLC_A", "INT");
    // Area names are matched with case here: the lower-case d is not folded into D but added as
    // the last entry and selected, so the tag's own spelling is kept.
    ownSpelling.addrType = QStringLiteral("d");
    ownSpelling.addrOffset = QStringLiteral("7");
    ASSERT_FALSE(f.edit(&onlyAddress, [](QDialog *d) {
        EXPECT_EQ(field<QComboBox>(d, "tagArea")->currentData().toString(), "DW");
        EXPECT_EQ(field<QLineEdit>(d, "tagOffset")->text(), "200");
        EXPECT_EQ(field<QSpinBox>(d, "tagBit")->value(), 5);
    }));
    ASSERT_FALSE(f.edit(&ownSpelling, [](QDialog *d) {
        EXPECT_EQ(itemTexts(field<QComboBox>(d, "tagArea")).last(), "d");
        EXPECT_EQ(field<QComboBox>(d, "tagArea")->currentText(), "d");
        EXPECT_EQ(field<QLabel>(d, "tagComposed")->text(), "d7");
    }));

    // Refusals: the field concerned is marked and the explanation shown.
    HmiTag empty = tagOn("PLC_A", "INT");
    EXPECT_FALSE(f.edit(&empty, [&f](QDialog *d) {
        QComboBox *area = field<QComboBox>(d, "tagArea");
        // DW is selected, yet the expected message gives its example with D, the first area of the
        // schema.
        area->setCurrentIndex(area->findData(QStringLiteral("DW")));
        pressOk(d);
        EXPECT_EQ(f.warnings.texts.takeLast(), "Offset is empty.\nSelect a register area and enter an offset.\n"
                                               "Example: area \"D\", offset 0 \u2192 D0\nConnection: PLC_A (melsec)");
        EXPECT_EQ(field<QLineEdit>(d, "tagOffset")->styleSheet(), hmiInvalidFieldStyle());
        // Digits must fit the area's radix, here 10, so the letter A is refused. Changing the text
        // also has to remove the mark left by the previous refusal.
        field<QLineEdit>(d, "tagOffset")->setText(QStringLiteral("12A"));
        EXPECT_EQ(field<QLineEdit>(d, "tagOffset")->styleSheet(), QString()) << "editing clears the mark";
        pressOk(d);
        EXPECT_EQ(f.warnings.texts.takeLast(),
                  "Offset format is invalid.\noffset '12A' is invalid for radix 10\nExamples: D0 / M0 / DW0 / B0");
    }));
    EXPECT_EQ(empty.address, QString());

    // Without a schema, whether an empty address passes depends on the driver: local and implicit
    // connections accept it, modbus-tcp does not. Surrounding spaces are trimmed before saving.
    const struct
    {
        const char *connection;
        const char *typed;
        bool accepted;
        const char *message;
    } free[] = {
        {"Loc", "", true, ""},
        {"PLC_B", "", true, ""},
        {"Modbus1", "", false,
         "Device address is empty.\nConnection: Modbus1 (driver: modbus-tcp)\nPlease fill Address / Register area + "
         "Offset.\nExamples: coil:0 / di:0 / ir:0 / hr:0 / 40001"},
        {"Modbus1", " 40001 ", true, ""},
    };
    for (const auto &r : free) {
        SCOPED_TRACE(std::string(r.connection) + r.typed);
        HmiTag t = tagOn(r.connection, "INT");
        const bool ok = f.edit(&t, [&r](QDialog *d) {
            EXPECT_TRUE(shown(d, "tagAddress"));
            EXPECT_FALSE(shown(d, "tagArea"));
            field<QLineEdit>(d, "tagAddress")->setText(QString::fromLatin1(r.typed));
            pressOk(d);
        });
        EXPECT_EQ(ok, r.accepted);
        // Taking the text out leaves the recorder empty for the next row, and for the check
        // further down that expects no warnings.
        EXPECT_EQ(f.warnings.texts.isEmpty() ? QString() : f.warnings.texts.takeLast(), QString::fromUtf8(r.message));
        if (r.accepted) {
            EXPECT_EQ(t.address, QString::fromLatin1(r.typed).trimmed());
        }
    }

    // Tags the designer made for free word addresses, and a WORD tag, confirmed
    // unchanged, keep their type and their address.
    for (const char *type : {"UINT", "UDINT", "LREAL", "WORD"}) {
        SCOPED_TRACE(type);
        HmiTag t = tagOn("PLC_A", type);
        t.addrType = QStringLiteral("D");
        t.addrOffset = QStringLiteral("20");
        // -1 means no bit. It must come back as -1 and not as 0, which would name bit 0 of the
        // word.
        t.addrBit = -1;
        t.address = QStringLiteral("D20");
        ASSERT_TRUE(f.edit(&t, [type](QDialog *d) {
            EXPECT_EQ(field<QComboBox>(d, "tagType")->currentText(), type);
            EXPECT_FALSE(shown(d, "tagBit"));
            EXPECT_EQ(field<QLabel>(d, "tagComposed")->text(), "D20");
            saveShot(d, qPrintable(QStringLiteral("tag-%1-address").arg(QString::fromLatin1(type).toLower())));
            pressOk(d);
        }));
        EXPECT_EQ(f.warnings.texts, QStringList());
        EXPECT_EQ(QStringList({t.type, t.addrType, t.addrOffset, QString::number(t.addrBit), t.address}),
                  QStringList({type, "D", "20", "-1", "D20"}));
    }

    HmiTag composed = tagOn("Loc", "INT");
    // The tag has its parts but no composed address. A local connection shows the free field,
    // which therefore has to be filled with the text composed from them, D10.
    composed.addrType = QStringLiteral("D");
    composed.addrOffset = QStringLiteral("10");
    EXPECT_FALSE(f.edit(&composed, [](QDialog *d) {
        EXPECT_EQ(field<QLineEdit>(d, "tagAddress")->text(), "D10");
        EXPECT_EQ(field<QLineEdit>(d, "tagAddress")->placeholderText(), "Examples: D0 / M0 / 40001");
    }));
}

// Calls the helpers behind the messages directly, with small schemas that each bring out one rule.
TEST(TagAddressEntry, ExamplesAndExplanations)
{
    HmiAddressSchema none;
    HmiAddressSchema withSyntax;
    // Five entries go in and four are expected, so the example text is cut after the fourth.
    withSyntax.syntax = QStringList{"a", "b", "c", "d", "e"};
    HmiAddressSchema modbus;
    // The joiner goes between area and offset, giving HR:0. The area with an empty name yields no
    // example.
    modbus.addressJoiner = QStringLiteral(":");
    modbus.areas = {testArea("HR", "word", 0, -1, false), testArea("", "word", 0, -1, false),
                    testArea("IR", "word", 0, -1, false)};
    EXPECT_EQ(hmiAddressExamples(withSyntax, QString()), "a / b / c / d");
    EXPECT_EQ(hmiAddressExamples(modbus, QString()), "HR:0 / IR:0");
    // With an empty schema the examples come from the driver name, compared without regard to
    // case, and a driver that is not known gets the general set.
    EXPECT_EQ(hmiAddressExamples(none, QStringLiteral("Modbus-RTU")), "coil:0 / di:0 / ir:0 / hr:0 / 40001");
    EXPECT_EQ(hmiAddressExamples(none, QStringLiteral("mitsubishi-fx3u")), "X0 / Y0 / M0 / D0");
    EXPECT_EQ(hmiAddressExamples(none, QString()), "D0 / M0 / 40001");

    // The raw error text selects the headline. A missing offset is explained with an area example
    // when the schema has areas, and in general terms otherwise. "bit offset" must not be taken
    // for an offset error, and a text that matches no rule, such as the last row, gets the general
    // headline with the raw text below it.
    const struct
    {
        const char *error;
        const HmiAddressSchema *schema;
        const char *message;
    } rows[] = {
        {"offset is required", &none, "Offset is empty.\nPlease enter a register offset.\nExamples: D0 / M0 / 40001"},
        {"offset is required", &modbus,
         "Offset is empty.\nSelect a register area and enter an offset.\nExample: area \"HR\", offset 0 \u2192 HR:0\n"
         "Connection: C1 (drv)"},
        {"device address is required", &none,
         "Device address is empty.\nConnection: C1 (driver: drv)\nPlease fill Address / Register area + Offset.\n"
         "Examples: D0 / M0 / 40001"},
        {" unknown register area 'Q' ", &none,
         "Unknown register area.\nunknown register area 'Q'\nAvailable examples: D0 / M0 / 40001\nConnection: C1 (drv)"},
        {"address does not match driver areas", &none,
         "Address does not match this driver's register areas.\nConnection: C1 (driver: drv)\nExamples: D0 / M0 / 40001"},
        {"area X is not valid for type INT", &none,
         "Register area is not valid for the selected type.\narea X is not valid for type INT\nChange Type or pick "
         "another register area.\nExamples: D0 / M0 / 40001"},
        {"bit offset must be 0..15", &none, "Bit number is out of range.\nbit offset must be 0..15"},
        {"offset 'x' is invalid for radix 10", &none,
         "Offset format is invalid.\noffset 'x' is invalid for radix 10\nExamples: D0 / M0 / 40001"},
        {"offset above max for area D", &none, "Offset is out of range for this register area.\noffset above max for area D"},
        {"area W is word; avoid BOOL", &none,
         "Invalid device address.\narea W is word; avoid BOOL\nConnection: C1 (drv)\nExamples: D0 / M0 / 40001"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(hmiExplainAddressError(QString::fromLatin1(r.error), *r.schema, QStringLiteral("drv"),
                                         QStringLiteral("C1")),
                  QString::fromUtf8(r.message))
            << r.error;
    QComboBox areas;
    areas.setEditable(true);
    // The item's data differs from its label and carries spaces, which shows that a listed entry
    // is read from its data and then trimmed.
    areas.addItem(QStringLiteral("D \u2014 Data registers"), QStringLiteral(" D "));
    EXPECT_EQ(hmiSelectedAreaPrefix(&areas), "D");
    const struct
    {
        const char *typed;
        // Typed text has no item data behind it, so the prefix is cut out of the text: it ends at
        // the dash or at the opening bracket, and spaces around it are dropped.
        const char *prefix;
    } typed[] = {{" DB \u2014 typed ", "DB"}, {"X (bit)", "X"}, {" W ", "W"}, {"", ""}};
    for (const auto &t : typed) {
        areas.setEditText(QString::fromUtf8(t.typed));
        EXPECT_EQ(hmiSelectedAreaPrefix(&areas), QString::fromLatin1(t.prefix)) << t.typed;
    }
    EXPECT_EQ(hmiSelectedAreaPrefix(nullptr), QString());

    // Empty names are replaced by placeholders, (none) for the connection and (unknown) for the
    // driver, so the message has no gaps.
    EXPECT_EQ(hmiExplainAddressError(QStringLiteral("odd"), none, QString(), QString()),
              "Invalid device address.\nodd\nConnection: (none) (unknown)\nExamples: D0 / M0 / 40001");
}
