/*
 * Checks how device descriptions become user variable rows and how those rows are bound to a tab
 * of the PLC. The first tests need no project: they cover the helpers for names, addresses and
 * types, then eipElementVarRows, whose expected rows show the same rules at work. The UserVarTab
 * tests run against a real PLC and its user variable frame, writing a tab, reading it back through
 * its manifest, and undoing the write with a snapshot that has to be taken beforehand.
 */
#include "FrameAiFixture.h"

#include <app/HorizontalTabWidget.h>

namespace {

TEST(UserVarTabRows, NamesTypesAndAddresses)
{
    // Spaces turn into underscores, runs of underscores shrink to one and the ends are trimmed, so
    // " -a__b- " gives a_b. A leading digit gets the prefix EIP_, empty text becomes EIP, and
    // letters outside ASCII stay, which is why both sides are read as UTF-8.
    const struct
    {
        const char *text, *identifier;
    } identifiers[] = {{"Start Button", "Start_Button"}, {"3 Axis Drive", "EIP_3_Axis_Drive"}, {"", "EIP"},
                       {" -a__b- ", "a_b"}, {"Vitesse é", "Vitesse_é"}};
    for (const auto &c : identifiers)
        EXPECT_EQ(eipVarIdentifier(QString::fromUtf8(c.text)), QString::fromUtf8(c.identifier)) << c.text;
    // A leading percent sign and surrounding spaces go, letters become upper case, a range keeps
    // its first address and a type after a colon is cut off.
    const struct
    {
        const char *text, *address;
    } addresses[] = {{"%mw100", "MW100"}, {"MW100..MW103", "MW100"}, {"M10:BOOL", "M10"}, {" d5 ", "D5"}, {"", ""}};
    for (const auto &c : addresses)
        EXPECT_EQ(normalizeVarAddress(c.text), c.address) << c.text;
    // A width of 1 or the name bool decides for BOOL, even against the other value: INT with 1 bit
    // and bool with 32 bits both give BOOL. A known name otherwise wins. An unknown one goes by
    // width, rounded up to the next size: 5 gives BYTE, 12 UINT, 24 UDINT; zero and negative
    // widths fall back to UINT.
    const struct
    {
        const char *type;
        int bits;
        const char *iec;
    } types[] = {{"int", 16, "INT"}, {"INT", 1, "BOOL"}, {"odd", 0, "UINT"}, {"odd", 12, "UINT"},
                 {"odd", 24, "UDINT"}, {"odd", 64, "ULINT"}, {"odd", 5, "BYTE"}, {" bool ", 32, "BOOL"},
                 {"real", 32, "REAL"}, {"odd", -3, "UINT"}};
    for (const auto &c : types)
        EXPECT_EQ(iecTypeForBitWidth(c.type, c.bits), c.iec) << c.type << "/" << c.bits;
}

TEST(UserVarTabRows, RowsOfTheElements)
{
    // The help text names the row when there is one, otherwise the variable does. Names are
    // counted across all elements, so the third Speed, in the second element, becomes Speed_3. The
    // first Gap has no address and yields no row but still uses up its name, hence Gap_2. The row
    // with neither variable nor help is dropped, and a missing type ends as UINT.
    const QJsonArray rows = eipElementVarRows(R"({"elements":[
        {"name":"3 Axis Drive","io_mapping":{"rows":[
            {"variable":"In1","help":"Start Button","plc_type":"BOOL","bit_width":1,"address":"M1"},
            {"variable":"Speed","help":"","plc_type":"INT","bit_width":16,"address":"%D10"},
            {"variable":"x","help":"Speed","plc_type":"UINT","bit_width":16,"address":"D11"},
            {"variable":"Gap","address":""},
            {"variable":"Gap","address":"D12..D13","plc_type":"UDINT","bit_width":32},
            {"variable":"","help":"","address":"D14"}]},
         "device_state":{"address":"M5000"}},
        {"io_mapping":{"rows":[{"variable":"Speed","address":"D20"}]},"device_state":{"address":" M5001 "}}]})");
    QStringList described;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        described.append(QStringLiteral("%1:%2@%3 %4").arg(r.value("name").toString(), r.value("type").toString(),
                                                         r.value("at").toString(), r.value("comment").toString()));
    }
    EXPECT_EQ(described, (QStringList{"Start_Button:BOOL@M1 Start Button", "Speed:INT@D10 EIP EIP_3_Axis_Drive Speed",
                                      "Speed_2:UINT@D11 Speed", "Gap_2:UDINT@D12 EIP EIP_3_Axis_Drive Gap",
                                      "EIP_3_Axis_Drive_DeviceState:BOOL@M5000 EIP EIP_3_Axis_Drive device state",
                                      "Speed_3:UINT@D20 EIP EIP Speed", "EIP_DeviceState:BOOL@M5001 EIP EIP device state"}));
    EXPECT_EQ(eipElementVarRows("not json"), QJsonArray());
    // The list is accepted under the key devices as well as elements.
    EXPECT_EQ(eipElementVarRows(R"({"devices":[{"name":"a","device_state":{"address":"M5000"}}]})").size(), 1);
}

class UserVarTab : public FrameAiFixture
{
};

TEST_F(UserVarTab, WritingKeepsTheUsersCommentsAndInitialValues)
{
    EXPECT_TRUE(bindUserVarTab(plc, "Fresh", QJsonArray(), true).ok);
    EXPECT_EQ(users->findUserVarTabByName("Fresh"), nullptr) << "emptying a missing tab creates nothing";
    // The user's own rows, one with an initial value.
    ASSERT_NE(users->ensureUserVarTab("Bus", nullptr), nullptr);
    // setVarText takes no tab name, so Bus is made the current page first.
    setCurrentTabPage(users->getTab(), users->findUserVarTabByName("Bus"));
    QString error;
    ASSERT_TRUE(users->setVarText("VAR\n    motor : BOOL := TRUE; //main drive\n    Other : INT;\nEND_VAR\n", &error))
        << error.toStdString();
    ASSERT_EQ(users->exportTabVarManifest("Bus").at(0).toObject().value("init").toString(), "True");

    // With false as the last argument, rows the call does not name stay. Names match without
    // regard to case, so motor, Motor and MOTOR are one variable: the first entry gives it its
    // spelling, type and address, and the INT duplicate is ignored. Comment and initial value are
    // missing from the new row and carry over from the old one. The tab name is trimmed.
    const UserVarBindResult kept = bindUserVarTab(
        plc, " Bus ", QJsonDocument::fromJson(R"([{"name":"Motor","type":"BOOL","at":"M2"},{"name":"MOTOR","type":"INT"}])").array(),
        false);
    ASSERT_TRUE(kept.ok) << qPrintable(kept.errorMessage);
    EXPECT_EQ(kept.tab, "Bus");
    const QJsonArray rows = users->exportTabVarManifest("Bus");
    ASSERT_EQ(rows.size(), 2) << "Motor once, then the untouched Other";
    EXPECT_EQ(rows.at(0).toObject().value("name").toString(), "Motor");
    EXPECT_EQ(rows.at(0).toObject().value("comment").toString(), "main drive");
    EXPECT_EQ(rows.at(0).toObject().value("init").toString(), "True");
    EXPECT_EQ(rows.at(1).toObject().value("name").toString(), "Other");
    // The whole object is compared, so the returned row has the inherited comment but no init key,
    // although the tab itself keeps the value.
    EXPECT_EQ(kept.manifest.at(0).toObject(), json(R"({"name":"Motor","type":"BOOL","comment":"main drive","at":"M2"})"));
    EXPECT_FALSE(kept.entry.isEmpty());

    // Here the new rows replace the tab's content, so Other disappears, and a comment that is
    // given wins over the old one.
    writeTab("Bus", R"([{"name":"Motor","type":"BOOL","at":"M2","comment":"new"}])");
    EXPECT_EQ(users->exportTabVarManifest("Bus").at(0).toObject().value("comment").toString(), "new");
    EXPECT_EQ(rowNames("Bus"), QStringList{"Motor@M2"});

    EXPECT_EQ(bindUserVarTab(nullptr, "Bus", {}, true).errorCode, "plc_unavailable");
    EXPECT_EQ(bindUserVarTab(plc, " ", {}, true).errorMessage, "User variable tab name is empty");
}

TEST_F(UserVarTab, SnapshotsPutTheTabBack)
{
    // A tab the transaction made goes again.
    UserVarTabSnapshot none = snapshotUserVarTab(plc, "EtherNetIP_var");
    // A snapshot of a missing tab is still valid; tabExisted being false is what makes the restore
    // remove the tab.
    ASSERT_TRUE(none.valid);
    EXPECT_FALSE(none.tabExisted);
    writeTab("EtherNetIP_var", R"([{"name":"a","type":"BOOL","at":"M1"}])");
    ASSERT_NE(users->findUserVarTabByName("EtherNetIP_var"), nullptr);
    EXPECT_TRUE(restoreUserVarTab(plc, none).ok);
    // Qt carries out deferred deletions from the event loop, which does not run here, so they are
    // delivered by hand before the tab is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(users->findUserVarTabByName("EtherNetIP_var"), nullptr);
    EXPECT_TRUE(restoreUserVarTab(plc, none).ok) << "nothing to remove";

    // A locked tab is unlocked for the old rows and locked again.
    writeTab("EtherNetIP_var", R"([{"name":"a","type":"BOOL","at":"M1"}])");
    // The earlier view went with its tab, so the new one is looked up after the write.
    UserVarTreeView *view = users->findUserVarTabByName("EtherNetIP_var");
    users->applyVarLock(view, true);
    const UserVarTabSnapshot locked = snapshotUserVarTab(plc, "EtherNetIP_var");
    EXPECT_TRUE(locked.locked);
    // The lock is lifted to let the tab be changed; the restore then has to bring back both the
    // row and the lock from the snapshot.
    users->applyVarLock(view, false);
    writeTab("EtherNetIP_var", R"([{"name":"b","type":"BOOL","at":"M2"}])");
    EXPECT_TRUE(restoreUserVarTab(plc, locked).ok);
    EXPECT_EQ(rowNames(), QStringList{"a@M1"});
    EXPECT_TRUE(users->isVarLocked(users->findUserVarTabByName("EtherNetIP_var")));
    EXPECT_EQ(userVarRowNames(locked.rows), QJsonArray{"a"});

    // A default-constructed snapshot was never taken from a PLC and is refused, unlike the valid
    // one of a missing tab above.
    EXPECT_EQ(restoreUserVarTab(plc, UserVarTabSnapshot()).errorMessage, "User variable snapshot is unavailable");
}

} // namespace
