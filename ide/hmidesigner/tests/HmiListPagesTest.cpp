#include "HmiDesignerFixture.h"

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <tavrel/model/HmiBindingResolve.h>

#include <QCheckBox>
#include <QTabBar>

namespace {

QStringList tabLabels(const QTabBar *bar)
{
    QStringList labels;
    for (int i = 0; i < bar->count(); ++i)
        labels.append(bar->tabText(i));
    return labels;
}

QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

HmiTag tagOf(const QString &id, const QString &type, const QString &connection = QString())
{
    HmiTag tag;
    tag.id = id;
    tag.type = type;
    tag.connectionId = connection;
    return tag;
}

} // namespace

class HmiListPagesTest : public HmiDesignerFixture
{
};

TEST_F(HmiListPagesTest, TagsShowPerConnectionWithPathsRangesAndAddresses)
{
    HmiManagerFrame *f = frame();
    f->refreshTagGroups();
    EXPECT_EQ(tabLabels(f->tagConnectionBar), QStringList({"Internal"}));

    HmiConnection modbus;
    modbus.id = QStringLiteral("PLC_1");
    modbus.driver = QStringLiteral("modbus-tcp");
    modbus.link = QStringLiteral("ethernet");
    modbus.host = QStringLiteral("10.0.0.5");
    f->store.connections.append(modbus);
    HmiConnection bare = modbus;
    bare.id = QStringLiteral("Other");
    bare.host.clear();
    bare.driverVersion.clear();
    f->store.connections.append(bare);

    HmiTag path = tagOf("plc_motor_speed", "INT", "PLC_1");
    path.origin = hmiTagOriginPlc();
    path.plcVarName = QStringLiteral("Motor.Speed");
    HmiTag udint = tagOf("Count", "UDINT");
    HmiTag dint = tagOf("Level", "DINT");
    HmiTag scaled = tagOf("Flow", "INT");
    scaled.scaleEnabled = true;
    scaled.rawMax = 27648;
    HmiTag composed = tagOf("Bit", "BOOL");
    composed.addrType = QStringLiteral("M");
    composed.addrOffset = QStringLiteral("10");
    composed.addrBit = 3;
    f->store.tags = {path, udint, dint, scaled, composed};
    f->refreshTagGroups();
    EXPECT_EQ(tabLabels(f->tagConnectionBar), QStringList({"Internal", "PLC_1 (modbus-tcp)", "Other (modbus-tcp)"}));

    QTableWidget *tags = f->tagTable;
    ASSERT_EQ(tags->rowCount(), 4);
    const struct
    {
        int row;
        int column;
        const char *text;
    } cells[] = {
        {0, 4, "\u2014"},
        {1, 4, "0 .. 100"},
        {2, 4, "0..27648 \u2192 0..100"},
    };
    for (const auto &c : cells)
        EXPECT_EQ(cell(tags, c.row, c.column), QString::fromUtf8(c.text)) << c.row << "/" << c.column;
    EXPECT_EQ(cell(tags, 3, 3), hmiComposeDeviceAddress(QStringLiteral("M"), QStringLiteral("10"), 3, QString()));
    EXPECT_FALSE(cell(tags, 3, 3).isEmpty());
    EXPECT_EQ(tags->item(1, 0)->data(Qt::UserRole).toInt(), 2);

    f->tagConnectionBar->setCurrentIndex(1);
    EXPECT_EQ(tags->rowCount(), 0);
    f->showPlcMappedCheck->setChecked(true);
    ASSERT_EQ(tags->rowCount(), 1);
    EXPECT_EQ(cell(tags, 0, 0), QStringLiteral("Motor.Speed"));
    EXPECT_EQ(tags->item(0, 0)->toolTip(), QStringLiteral("Tag id: plc_motor_speed"));
    // The current group survives a refresh while its connection exists.
    f->refreshTagGroups();
    EXPECT_EQ(f->tagConnectionBar->currentIndex(), 1);

    f->refreshConnectionsPage();
    EXPECT_EQ(cell(f->connectionTable, 0, 2), QStringLiteral("10.0.0.5:502"));
    EXPECT_EQ(cell(f->connectionTable, 1, 2), QStringLiteral("-"));
    EXPECT_EQ(cell(f->connectionTable, 1, 4), QStringLiteral("-"));
}

TEST_F(HmiListPagesTest, AlarmsUsersAndLocalesShowWhatTheStoreHolds)
{
    HmiManagerFrame *f = frame();
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("A1");
    alarm.mode.clear();
    f->store.alarms = {alarm};
    f->refreshAlarmsPage();
    EXPECT_EQ(cell(f->alarmTable, 0, 5), QStringLiteral("bool"));

    HmiUser withSecret;
    withSecret.id = QStringLiteral("op");
    hmiSetUserSecret(&withSecret, QStringLiteral("pin"), QStringLiteral("4711"));
    HmiUser without;
    without.id = QStringLiteral("guest");
    f->store.users = {withSecret, without};
    f->refreshUsersPage();
    EXPECT_EQ(cell(f->userTable, 0, 4), QStringLiteral("(hash only)"));
    EXPECT_EQ(cell(f->userTable, 1, 4), QString());
    for (int row = 0; row < f->userTable->rowCount(); ++row)
        for (int column = 0; column < f->userTable->columnCount(); ++column)
            EXPECT_FALSE(cell(f->userTable, row, column).contains(QStringLiteral("4711")));

    f->store.locales.languages = QStringList{QStringLiteral("en"), QStringLiteral("de")};
    f->store.locales.defaultLang = QStringLiteral("fr");
    f->store.locales.strings.insert(QStringLiteral("hello"), {{QStringLiteral("de"), QStringLiteral("Hallo")}});
    f->refreshLocalesPage();
    EXPECT_TRUE(f->store.locales.languages.contains(f->store.locales.defaultLang));
    EXPECT_EQ(f->localeTable->horizontalHeaderItem(0)->text(), QStringLiteral("Key"));
    EXPECT_EQ(f->localeTable->rowCount(), 1);
}
