/*
 * Edits connections, tags, trends and recipes through the manager frame's slots, page buttons and
 * dialogs, and checks what ends up in the project store. A typical test seeds the store directly
 * through hmiTestContent, refreshes the pages where it needs table rows, queues one callback per
 * expected dialog in a DialogSteps object, and then calls the slot. That object has to exist
 * before the slot runs, because the slot returns only once its dialogs are closed; afterwards it
 * holds the number of dialogs and the message texts. Directly seeded data bypasses the store's
 * commands, so rows and connection maps follow it only after the explicit refresh or rebuild
 * calls.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <tavrel/editor/HmiCanvasView.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <PrintQt.h>
#include <TestScreenshots.h>

#include <functional>

namespace K = PLC_TypeKind;

namespace {

// Fills only the id, type and connection and leaves the other fields at their defaults. With no
// origin set, the tag counts as one made by hand, which the cleaning of automatic tags must leave
// alone. An empty connection makes it an internal tag.
HmiTag tagOn(const char *id, const char *connection)
{
    HmiTag tag;
    tag.id = QString::fromUtf8(id);
    tag.type = QStringLiteral("INT");
    tag.connectionId = QString::fromUtf8(connection);
    return tag;
}

// Compares the shown text of column 0 exactly, including letter case, and returns the first match
// or -1. For a tag generated from the PLC that text is the variable name, so "Motor.speed" is
// found where the id "Motor_speed" is not. Callers check for -1 before selecting, as
// setCurrentCell(-1, 0) would leave no valid current row. It serves the trend table too, which
// also shows ids in column 0.
int rowOfTag(QTableWidget *table, const QString &id)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // A cell that was never given an item returns null, so it is tested before its text is
        // read.
        if (table->item(row, 0) && table->item(row, 0)->text() == id)
            return row;
    }
    return -1;
}

} // namespace

class HmiEditorsTest : public HmiDesignerFixture
{
};

TEST_F(HmiEditorsTest, ConnectionsAreAddedRenamedWithTheirTagsAndDeletedIntoInternal)
{
    HmiManagerFrame *f = frame();
    {
        // One accept for each add. Both dialogs are confirmed unchanged, so the second proposed id
        // has to step aside for the first: Conn, then Conn_2.
        DialogSteps steps({[](QDialog *d) { pressOk(d); }, [](QDialog *d) { pressOk(d); }});
        f->addConnectionTriggered();
        f->addConnectionTriggered();
        EXPECT_EQ(steps.dialogs, 2);
    }
    ASSERT_EQ(f->store.connections().size(), 2);
    EXPECT_EQ(f->store.connections().at(0).id, QStringLiteral("Conn"));
    EXPECT_EQ(f->store.connections().at(1).id, QStringLiteral("Conn_2"));
    EXPECT_EQ(f->store.connections().at(0).driverVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(f->driverVersions(QStringLiteral("modbus-tcp")), QStringList{QStringLiteral("1.0.0")});

    // Two tags spell the connection differently from its id "Conn", so the rename below has to
    // match ids without regard to case. The third tag sits on the other connection and must not be
    // touched.
    hmiTestContent(f->store).tags = {tagOn("a", "conn"), tagOn("b", "CONN"), tagOn("c", "Conn_2")};
    f->connectionTable->setCurrentCell(0, 0);
    {
        DialogSteps steps({typeAndAccept("connId", QStringLiteral("Line1"))});
        f->editConnectionTriggered();
    }
    EXPECT_EQ(f->store.connections().at(0).id, QStringLiteral("Line1"));
    for (int i : {0, 1})
        EXPECT_EQ(f->store.tags().at(i).connectionId, QStringLiteral("Line1"));
    EXPECT_EQ(f->store.tags().at(2).connectionId, QStringLiteral("Conn_2"));
    {
        // Only the letter case: no refusal, the tags keep their text.
        f->connectionTable->setCurrentCell(0, 0);
        DialogSteps steps({typeAndAccept("connId", QStringLiteral("LINE1"))});
        f->editConnectionTriggered();
        // A refusal may turn up either as a message box or as an answered text, so both lists have
        // to be empty; the joined texts are printed if one is not.
        EXPECT_TRUE(steps.boxes.isEmpty() && steps.answerer.texts.isEmpty()) << (steps.boxes + steps.answerer.texts).join(QLatin1Char(10)).toStdString();
    }
    EXPECT_EQ(f->store.connections().at(0).id, QStringLiteral("LINE1"));

    // Row 1 is Conn_2. Deleting it must keep tag "c" and merely empty its connection id, so the
    // tag count stays at 3.
    f->connectionTable->setCurrentCell(1, 0);
    f->deleteConnectionTriggered();
    ASSERT_EQ(f->store.connections().size(), 1);
    EXPECT_TRUE(f->store.tags().at(2).connectionId.isEmpty());
    EXPECT_EQ(f->store.tags().size(), 3);
    EXPECT_EQ(f->tagConnectionBar->tabText(0), QStringLiteral("Internal"));

    // With no current row, both slots have to stop at the warning and open no dialog. Pointers to
    // the two slots let one loop body check them alike.
    f->connectionTable->setCurrentCell(-1, -1);
    for (void (HmiManagerFrame::*slot)() : {&HmiManagerFrame::editConnectionTriggered,
                                           &HmiManagerFrame::deleteConnectionTriggered}) {
        DialogSteps steps({});
        (f->*slot)();
        EXPECT_EQ(steps.answerer.texts, QStringList{QStringLiteral("HMI|Select a connection first.")});
        EXPECT_EQ(steps.dialogs, 0);
    }

    // A local connection naming no PLC of the project reaches the frame's own PLC.
    HmiConnection implicit;
    // The key is expected to end in plc_1 although the options name NoSuchPlc: an unknown name
    // falls back to a usable address schema, not to an empty one.
    implicit.id = QStringLiteral("Panel");
    implicit.driverOptions.insert(QStringLiteral("plcName"), QStringLiteral("NoSuchPlc"));
    EXPECT_EQ(f->addressSchemaKey(implicit), QStringLiteral("inproc:plc_1"));
    EXPECT_FALSE(f->addressSchemaForConnection(implicit).areas.isEmpty());
}

// The connections', tags' and trends' page buttons are each one step of the project's history through the store's
// commands: the frame's Undo gives back the bytes a save wrote before it, its Redo those after it.
TEST_F(HmiEditorsTest, ThePagesConnectionTagAndTrendButtonsAreStepsTheFramesUndoAndRedoGiveBackToTheByte)
{
    // One page button press with what it needs and what it must leave behind. The store is seeded
    // anew for each case, so the cases do not depend on one another's results.
    struct Case
    {
        const char *name;
        // A function, not a pointer to the table, because the cases are built before frame() has
        // been called. The lambdas capture nothing, which lets them convert to a plain function
        // pointer.
        QTableWidget *(*table)(HmiManagerFrame *);
        const char *button;
        const char *rowId; // the row selected first, by its id
        // One callback per dialog the button is expected to open; the list's size is compared with
        // the number of dialogs seen, so an empty list also states that none may open.
        QList<std::function<void(QDialog *)>> steps;
        const char *label;
        // Tells from the store alone whether the edit has taken effect.
        std::function<bool(const HmiProjectStore &)> made;
    };
    const Case cases[] = {
        {"a connection added", [](HmiManagerFrame *f) -> QTableWidget * { return f->connectionTable; }, "Add", nullptr, {[](QDialog *d) { pressOk(d); }},
         "Edit connections.json", [](const HmiProjectStore &s) { return s.connections().size() == 3; }},
        {"a connection renamed with the tags on it", [](HmiManagerFrame *f) -> QTableWidget * { return f->connectionTable; }, "Edit", "Conn",
         {typeAndAccept("connId", QStringLiteral("Line1"))}, "Edit connections.json",
         [](const HmiProjectStore &s) {
             // The new id has to reach the connection and both tags that spelled it "conn" and
             // "CONN" within the same step, while the tag on Conn_2 keeps its connection.
             return s.connections().at(0).id == "Line1" && s.tags().at(0).connectionId == "Line1"
                 && s.tags().at(1).connectionId == "Line1" && s.tags().at(2).connectionId == "Conn_2";
         }},
        {"a connection deleted, its tags internal", [](HmiManagerFrame *f) -> QTableWidget * { return f->connectionTable; }, "Delete", "Conn_2", {},
         "Edit connections.json",
         [](const HmiProjectStore &s) { return s.connections().size() == 1 && s.tags().at(2).connectionId.isEmpty(); }},
        {"a tag deleted", [](HmiManagerFrame *f) -> QTableWidget * { return f->tagTable; }, "Delete", "a", {}, "Edit tags.json",
         [](const HmiProjectStore &s) { return s.tags().size() == 2; }},
        {"the automatic tags nothing names cleaned", [](HmiManagerFrame *f) -> QTableWidget * { return f->tagTable; }, "Clean unreferenced", nullptr, {},
         "Edit tags.json", [](const HmiProjectStore &s) { return s.tags().size() == 2 && s.tags().at(1).id == "b"; }},
        {"a trend edited", [](HmiManagerFrame *f) -> QTableWidget * { return f->trendTable; }, "Edit", "Level", {typeAndAccept("trendId", QStringLiteral("Flow"))},
         "Edit trend", [](const HmiProjectStore &s) { return s.trends().at(0).id == "Flow"; }},
    };
    HmiManagerFrame *f = frame();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The seeding overwrites connections, tags and trends together, so nothing the preceding
        // case left in them survives.
        HmiProjectContent &content = hmiTestContent(f->store);
        content.connections = {HmiConnection(), HmiConnection()};
        content.connections[0].id = QStringLiteral("Conn");
        content.connections[1].id = QStringLiteral("Conn_2");
        content.tags = {tagOn("a", "conn"), tagOn("b", "CONN"), tagOn("c", "Conn_2")};
        // Makes "c" the one automatic tag, so cleaning has exactly one candidate: three tags
        // become two, and "b" stays at index 1.
        content.tags[2].origin = QStringLiteral("addr");
        // The tags were assigned directly, so the maps kept in the connections are rebuilt from
        // them by hand; otherwise the two would disagree before the button is even pressed.
        hmiRebuildConnectionMapsFromTags(content.tags, &content.connections);
        content.trends = {HmiTrendDef()};
        content.trends[0].id = QStringLiteral("Level");
        f->refreshConnectionsPage();
        f->refreshTrendsPage();
        f->refreshTagGroups();
        // The tag table lists the group of the current tab, and tag "a" is looked up in it under
        // Conn even though its connection reads "conn". The cleaning case runs on this tab as
        // well, yet must remove "c", which belongs to Conn_2: cleaning is not limited to the group
        // on show.
        for (int tab = 0; tab < f->tagConnectionBar->count(); ++tab) {
            if (f->tagConnectionBar->tabData(tab).toString() == QLatin1String("Conn"))
                f->tagConnectionBar->setCurrentIndex(tab);
        }
        QTableWidget *table = c.table(f);
        // Adding and cleaning need no row, so they leave the selection as it is.
        if (c.rowId) {
            const int row = rowOfTag(table, QLatin1String(c.rowId));
            ASSERT_GE(row, 0);
            table->setCurrentCell(row, 0);
        }
        // The first lambda performs the edit and the second tells whether it is in effect. The
        // dialog answers live inside the first one, so they cover the button press and are gone
        // once it returns. An ASSERT in there leaves just the lambda, not the test.
        expectOneStepTheFramesUndoAndRedoTakeToTheByte(f, QLatin1String(c.label), [&] {
            DialogSteps answers(c.steps);
            ASSERT_TRUE(pressPageButton(table->parentWidget(), QLatin1String(c.button)));
            EXPECT_EQ(answers.dialogs, c.steps.size());
        }, [&] { return c.made(f->store); });
    }
}

TEST_F(HmiEditorsTest, TagsAreEditedOnlyWhenTheyAreTheProjectsOwnAndKeepUniqueIds)
{
    // A variable of the PLC table, not a tag of the store. Its name is used below to show that
    // such an entry cannot be edited as a tag.
    declare("Level", PLC_DataType(K::Int), "D10");
    HmiManagerFrame *f = frame();
    HmiConnection plcConnection;
    plcConnection.id = QStringLiteral("PLC_1");
    plcConnection.driver = QStringLiteral("local");
    hmiTestContent(f->store).connections = {plcConnection};
    // The origin "plc" marks the tag as generated. Its id and its variable name differ on purpose:
    // editTagById is given the first, the page's row is found by the second.
    HmiTag generated = tagOn("Motor_speed", "PLC_1");
    generated.origin = QStringLiteral("plc");
    generated.plcVarName = QStringLiteral("Motor.speed");
    // It has the same address, D10, as the PLC variable Level, but no "plc" origin. It therefore
    // remains the project's own tag and can be edited and deleted.
    HmiTag other = tagOn("other", "PLC_1");
    other.addrType = QStringLiteral("D");
    other.addrOffset = QStringLiteral("10");
    other.address = QStringLiteral("D10");
    hmiTestContent(f->store).tags = {tagOn("Tag1", ""), other, generated};
    f->refreshTagGroups();
    // The generated tag has to be listed on the page for the lookup of Motor.speed further down.
    f->showPlcMappedCheck->setChecked(true);

    // Refusals that never open the dialog.
    const struct
    {
        const char *id;
        const char *message; // "" for none
    } refusals[] = {
        {"Motor_speed", "HMI|This variable is generated from the PLC variable table; edit it there."},
        {"Level", "HMI|This variable comes from the PLC variable table; edit it there."},
        {"Nothing", ""},
    };
    // The three ids are a generated tag, a PLC variable without a tag, and a name known nowhere.
    // Each call returns false without a dialog, and the last one also without a message.
    for (const auto &refusal : refusals) {
        DialogSteps steps({});
        EXPECT_FALSE(f->editTagById(QString::fromUtf8(refusal.id)));
        EXPECT_EQ(steps.dialogs, 0) << refusal.id;
        EXPECT_EQ(steps.answerer.texts.join('\n'), QString::fromUtf8(refusal.message)) << refusal.id;
    }
    {
        // "tag1" has to find Tag1 despite the case, and changing the id to TAG1 must not count as
        // a clash with the tag's own old id.
        DialogSteps steps({typeAndAccept("tagId", QStringLiteral("TAG1"))});
        EXPECT_TRUE(f->editTagById(QStringLiteral("tag1")));
        EXPECT_TRUE(steps.boxes.isEmpty() && steps.answerer.texts.isEmpty()) << (steps.boxes + steps.answerer.texts).join(QLatin1Char(10)).toStdString();
    }
    EXPECT_EQ(f->store.tags().at(0).id, QStringLiteral("TAG1"));
    {
        // Onto another tag in other case: refused, the dialog is left with Cancel.
        DialogSteps steps({typeAndAccept("tagId", QStringLiteral("OTHER")), [](QDialog *d) { d->reject(); }});
        EXPECT_FALSE(f->editTagById(QStringLiteral("TAG1")));
        // The message may be recorded in either list, so both are joined and it has to occur
        // exactly once, which also catches a refusal shown twice.
        EXPECT_EQ((steps.answerer.texts + steps.boxes).join('\n').count(QStringLiteral("A tag with this id already exists.")), 1);
    }
    EXPECT_EQ(f->store.tags().at(0).id, QStringLiteral("TAG1"));

    // From the page: the row of a generated tag is refused, an edited tag's group becomes current.
    f->tagConnectionBar->setCurrentIndex(0);
    {
        DialogSteps steps({});
        f->tagTable->setCurrentCell(-1, -1);
        f->editTagTriggered();
        EXPECT_EQ(steps.answerer.texts, QStringList{QStringLiteral("HMI|Select a tag first.")});
    }
    // Tab 0 is the internal group, so the single seeded connection, PLC_1, is tab 1.
    f->tagConnectionBar->setCurrentIndex(1);
    ASSERT_GE(rowOfTag(f->tagTable, QStringLiteral("Motor.speed")), 0);
    {
        DialogSteps steps({});
        f->tagTable->setCurrentCell(rowOfTag(f->tagTable, QStringLiteral("Motor.speed")), 0);
        f->editTagTriggered();
        EXPECT_EQ(steps.dialogs, 0);
    }
    {
        const int row = rowOfTag(f->tagTable, QStringLiteral("other"));
        ASSERT_GE(row, 0);
        f->tagTable->setCurrentCell(row, 0);
        DialogSteps steps({typeAndAccept("tagUnit", QStringLiteral("rpm"))});
        f->editTagTriggered();
        EXPECT_EQ(steps.dialogs, 1);
    }
    // Still index 1: the edit replaces the tag in its place and does not move it to the end.
    EXPECT_EQ(f->store.tags().at(1).unit, QStringLiteral("rpm"));
    EXPECT_EQ(f->tagConnectionBar->tabData(f->tagConnectionBar->currentIndex()).toString(), QStringLiteral("PLC_1"));

    // Delete the current row; without one, the warning.
    const int row = rowOfTag(f->tagTable, QStringLiteral("other"));
    ASSERT_GE(row, 0);
    f->tagTable->setCurrentCell(row, 0);
    f->deleteTagTriggered();
    EXPECT_EQ(hmiIndexOfId(f->store.tags(), QStringLiteral("other")), -1);
    EXPECT_EQ(f->store.tags().size(), 2);
}

// Tags the designer made for free word addresses, and a WORD tag, opened
// from the Tags page and confirmed, keep their type and their address.
TEST_F(HmiEditorsTest, AddressTagsOpenedFromTheTagsPageKeepTheirType)
{
    HmiManagerFrame *f = frame();
    HmiConnection plcConnection;
    plcConnection.id = QStringLiteral("PLC_1");
    plcConnection.driver = QStringLiteral("local");
    hmiTestContent(f->store).connections = {plcConnection};
    const QStringList types = {"UINT", "UDINT", "LREAL", "WORD"};
    hmiTestContent(f->store).tags.clear();
    for (int i = 0; i < types.size(); ++i) {
        // The id doubles as the address: i = 0 to 3 gives D20, D22, D24 and D26. The temporary
        // string behind qPrintable lives until the end of this statement, by which time tagOn has
        // copied it.
        HmiTag tag = tagOn(qPrintable(QStringLiteral("D%1").arg(20 + 2 * i)), "PLC_1");
        tag.origin = QStringLiteral("addr");
        tag.type = types.at(i);
        tag.addrType = QStringLiteral("D");
        tag.addrOffset = QString::number(20 + 2 * i);
        tag.address = tag.id;
        hmiTestContent(f->store).tags.append(tag);
    }
    // A copy taken before any dialog opens, so the later comparisons are made against the seeded
    // values and not against what the edits stored.
    const QVector<HmiTag> before = f->store.tags();
    f->refreshTagGroups();
    // The connection's group is the last tab, after the internal one.
    f->tagConnectionBar->setCurrentIndex(f->tagConnectionBar->count() - 1);
    QPushButton *edit = nullptr;
    for (QPushButton *button : f->tagTable->parentWidget()->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Edit"))
            edit = button;
    ASSERT_TRUE(edit);
    for (int i = 0; i < types.size(); ++i) {
        const int row = rowOfTag(f->tagTable, before.at(i).id);
        ASSERT_GE(row, 0) << before.at(i).id.toStdString();
        f->tagTable->setCurrentCell(row, 0);
        QString shownType;
        // The type is read before OK is pressed. This separates a dialog that shows the wrong type
        // from one that shows the right type but stores another.
        DialogSteps steps({[&shownType](QDialog *d) {
            shownType = d->findChild<QComboBox *>(QStringLiteral("tagType"))->currentText();
            pressOk(d);
        }});
        // A real click on the page's button instead of a direct call of the slot, so the
        // connection between the two is tested as well.
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(steps.dialogs, 1);
        EXPECT_EQ(shownType, types.at(i));
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
        const HmiTag &after = f->store.tags().at(i);
        // Type, address and bit are compared as one list, so a failure prints them together. The
        // bit is held against a fixed -1, not against its earlier value.
        EXPECT_EQ(QStringList({after.type, after.address, QString::number(after.addrBit)}),
                  QStringList({before.at(i).type, before.at(i).address, QStringLiteral("-1")}));
    }
}

TEST_F(HmiEditorsTest, CleanUnreferencedRemovesOnlyUnusedAutomaticTags)
{
    HmiManagerFrame *f = frame();
    // A store with tags but no automatic ones gets a message of its own, different from a count of
    // zero removed.
    hmiTestContent(f->store).tags = {tagOn("Manual", "")};
    {
        DialogSteps steps({});
        f->cleanUnreferencedAutoTags();
        EXPECT_EQ(steps.answerer.texts, QStringList{QStringLiteral("HMI|There are no automatic variables to clean.")});
    }
    // The origin "addr" makes the tag automatic, and nothing in this test refers to D300, so it is
    // the one to be removed.
    HmiTag unused = tagOn("D300", "PLC_1");
    unused.origin = QStringLiteral("addr");
    hmiTestContent(f->store).tags.append(unused);
    {
        DialogSteps steps({});
        f->cleanUnreferencedAutoTags();
        EXPECT_EQ(steps.answerer.texts, QStringList{QStringLiteral("HMI|Removed 1 unreferenced automatic variables.")});
    }
    ASSERT_EQ(f->store.tags().size(), 1);
    EXPECT_EQ(f->store.tags().at(0).id, QStringLiteral("Manual"));
}

TEST_F(HmiEditorsTest, AiVariableNamesAndVariableBoxes)
{
    declare("Big", PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 999), "D1000");
    declare("Level", PLC_DataType(K::Int), "D10");
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).tags = {tagOn("level", ""), tagOn("Extra", "")};
    // A limit of 0 does not mean "no names": it selects a default cap of 300, well below the
    // number available here.
    EXPECT_EQ(f->aiVariableNames(0).size(), 300);
    const QJsonArray few = f->aiVariableNames(2000);
    // The limit of 2000 is above the total, so the list is complete: 1000 elements Big[0] to
    // Big[999], Level, and Extra, 1002 in all. The array itself adds no name, and the tag "level"
    // merges with the variable Level.
    EXPECT_EQ(few.size(), 1000 + 1 + 1) << "Level and level are one name";
    // Extra coming last shows that the names of the PLC variables precede those of the tags.
    EXPECT_EQ(few.last().toString(), QStringLiteral("Extra"));

    QComboBox box;
    box.setEditable(true);
    f->fillVarCombo(&box, QStringLiteral("Extra"));
    // The first entry is blank, which lets a user choose no variable. Level must therefore be
    // found at an index above 0; findText returns -1 for a missing entry.
    EXPECT_EQ(box.itemText(0), QString());
    EXPECT_EQ(box.currentText(), QStringLiteral("Extra"));
    EXPECT_GT(box.findText(QStringLiteral("Level")), 0);
}

TEST_F(HmiEditorsTest, TheTrendDialogClampsNamesColoursAndResolvesItsPens)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).tags = {tagOn("T1", ""), tagOn("T2", "")};
    // The name is left empty and the interval is below the smallest one accepted. Confirming the
    // dialog has to fill the name from the id, "Tr", and raise 20 ms to 50 ms.
    HmiTrendDef trend;
    trend.id = QStringLiteral("Tr");
    trend.intervalMs = 20;
    hmiTestContent(f->store).trends = {trend};
    QStringList colours;
    {
        DialogSteps steps({[&colours](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Trend"));
            QPushButton *add = nullptr;
            for (QPushButton *button : d->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Add"))
                    add = button;
            }
            ASSERT_TRUE(add);
            // Seven pens go past the end of the colour sequence, so the seventh, at index 6, has
            // to start again with the first one's colour.
            for (int i = 0; i < 7; ++i)
                add->click();
            auto *pens = d->findChild<QTableWidget *>(QStringLiteral("trendPens"));
            for (int row = 0; row < pens->rowCount(); ++row)
                colours.append(pens->cellWidget(row, 1)->findChild<QLineEdit *>(QStringLiteral("penColor"))->text());
            // Rows 0 and 2 get a variable and the others stay blank. After OK two pens remain, and
            // the second keeps #f59e0b, the colour of its row 2, instead of taking the #3b82f6 of
            // the dropped row 1.
            qobject_cast<QComboBox *>(pens->cellWidget(0, 0))->setCurrentText(QStringLiteral("T1"));
            qobject_cast<QComboBox *>(pens->cellWidget(2, 0))->setCurrentText(QStringLiteral("T2"));
            // The picture is saved only if a folder is set, and before OK, while the dialog is
            // still open.
            const QString shots = QuorvantisTest::screenshotFolder();
            if (!shots.isEmpty())
                d->grab().save(shots + QStringLiteral("/hmi-trend-dialog.png"));
            pressOk(d);
        }});
        // The trend is stored as "Tr", so the lookup has to ignore case here.
        EXPECT_TRUE(f->editTrendById(QStringLiteral("tr")));
    }
    EXPECT_EQ(colours.mid(0, 3), (QStringList{"#22c55e", "#3b82f6", "#f59e0b"}));
    EXPECT_EQ(colours.at(6), QStringLiteral("#22c55e"));
    const HmiTrendDef &stored = f->store.trends().at(0);
    EXPECT_EQ(stored.intervalMs, 50);
    EXPECT_EQ(stored.name, QStringLiteral("Tr"));
    ASSERT_EQ(stored.pens.size(), 2) << "empty pens are dropped";
    EXPECT_EQ(stored.pens.at(0).var, QStringLiteral("T1"));
    EXPECT_EQ(stored.pens.at(0).color, QStringLiteral("#22c55e"));
    EXPECT_EQ(stored.pens.at(1).color, QStringLiteral("#f59e0b"));

    {
        // A second pen that cannot be placed keeps the dialog open with its number.
        bool stillOpen = false;
        // The dialog now opens with the two stored pens, so row 1 is the pen on T2. The message
        // counts from one, which makes that row "Pen 2". The second callback runs because the
        // refused OK leaves the dialog open, and it has to cancel it.
        DialogSteps steps({[](QDialog *d) {
                               auto *pens = d->findChild<QTableWidget *>(QStringLiteral("trendPens"));
                               qobject_cast<QComboBox *>(pens->cellWidget(1, 0))->setCurrentText(QStringLiteral("Nope.Speed"));
                               pressOk(d);
                           },
                           [&stillOpen](QDialog *d) {
                               stillOpen = true;
                               d->reject();
                           }});
        EXPECT_FALSE(f->editTrendById(QStringLiteral("Tr")));
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(steps.answerer.texts.size(), 1);
        EXPECT_TRUE(steps.answerer.texts.first().startsWith(QStringLiteral("HMI|Pen 2: ")))
            << steps.answerer.texts.first().toStdString();
    }
    // The refused text must not have reached the store, so the pen still names T2.
    EXPECT_EQ(f->store.trends().at(0).pens.at(1).var, QStringLiteral("T2"));
    // No answers are queued here: an unknown id has to return false without opening a dialog.
    EXPECT_FALSE(f->editTrendById(QStringLiteral("NoTrend")));
}

TEST_F(HmiEditorsTest, TheTrendsPagesAddButtonAddsATrendThatOpenEditorsOffer)
{
    HmiManagerFrame *f = frame();
    // The screen editor is open, with its trend element selected, before any trend exists. The
    // check at the end thus shows that an add reaches the property rows of an editor already on
    // screen.
    HmiScreenEditor *editor = editorWith({testElement("t", "Trend", 0, 0)});
    editor->canvasView()->selectIds({"t"});
    // Lets updates queued by the selection run before the page is used.
    QCoreApplication::processEvents();
    QPushButton *add = nullptr;
    for (QPushButton *button : f->trendTable->parentWidget()->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Add"))
            add = button;
    }
    ASSERT_NE(add, nullptr);
    {
        // Cancel comes first, while the store is still empty, so a trend created too early would
        // show up at once.
        DialogSteps steps({[](QDialog *d) { d->reject(); }});
        add->click();
        EXPECT_EQ(steps.dialogs, 1);
    }
    EXPECT_TRUE(f->store.trends().isEmpty());
    {
        DialogSteps steps({[](QDialog *d) { pressOk(d); }});
        add->click();
    }
    ASSERT_EQ(f->store.trends().size(), 1);
    // The dialog was confirmed unchanged, so these are the values a new trend starts with. A trend
    // without pens is accepted.
    const HmiTrendDef &trend = hmiTestContent(f->store).trends.first();
    EXPECT_EQ(trend.id, QStringLiteral("Trend"));
    EXPECT_EQ(trend.name, QStringLiteral("Trend"));
    EXPECT_EQ(trend.min, 0);
    EXPECT_EQ(trend.max, 100);
    EXPECT_EQ(trend.intervalMs, 200);
    EXPECT_EQ(trend.capacity, 80);
    EXPECT_TRUE(trend.pens.isEmpty());
    EXPECT_EQ(rowOfTag(f->trendTable, QStringLiteral("Trend")), 0);
    // The row is fetched after the add and not kept from before, so the test does not depend on
    // whether the property tree was rebuilt in between.
    auto *trendRow = editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("prope_trendId"));
    ASSERT_NE(trendRow, nullptr);
    EXPECT_GE(trendRow->findText(QStringLiteral("Trend")), 0);
}

// "Create Variable" in the recipe and trend dialogs makes a tag through the
// tag dialog, appends a selected row for it, keeps the other rows' texts and
// lets OK store it; a cancelled tag dialog adds nothing.
TEST_F(HmiEditorsTest, CreateVariableInTheRecipeAndTrendDialogsAddsARowForTheNewTag)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).tags = {tagOn("Speed", "")};
    // Both dialogs go through the same steps; a case supplies just the slot that opens the dialog
    // and a way to read the stored variables.
    const struct
    {
        const char *dialog;
        std::function<void()> add;
        // Reads the last entry, because every pass adds another recipe or trend and the earlier
        // ones stay in the store.
        std::function<QStringList()> stored;
    } cases[] = {
        {"Recipe", [f] { f->addRecipeTriggered(); },
         [f] {
             QStringList vars;
             for (const HmiRecipeParam &param : f->store.recipes().last().params)
                 vars.append(param.var);
             return vars;
         }},
        {"Trend", [f] { f->addTrendTriggered(); },
         [f] {
             QStringList vars;
             for (const HmiTrendPen &pen : f->store.trends().last().pens)
                 vars.append(pen.var);
             return vars;
         }},
    };
    // Collects the variable chosen in each row from the combo box in column 0. Without a table the
    // loop ends at once and the list is empty.
    auto rowTexts = [](QDialog *dialog) {
        QStringList texts;
        auto *table = dialog->findChild<QTableWidget *>();
        for (int row = 0; table && row < table->rowCount(); ++row)
            if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 0)))
                texts.append(box->currentText());
        return texts;
    };
    for (const auto &c : cases) {
        for (const bool acceptTag : {false, true}) {
            // Sets the tags back to the single Speed, so the new tag can again be called "Tag" and
            // the counts of 1 after Cancel and 2 after OK hold in each pass.
            hmiTestContent(f->store).tags = {tagOn("Speed", "")};
            QStringList rows;
            int selected = -1;
            QString title;
            // Three callbacks for two dialogs: the recipe or trend dialog, the tag dialog on top
            // of it, and the first dialog again once the tag dialog has closed. The first callback
            // merely schedules its clicks and returns, because "Create Variable" opens a nested
            // dialog that the next callback has to answer. The order matters: Add creates row 0,
            // then that row gets its text, then the tag dialog opens.
            DialogSteps steps({[](QDialog *dialog) {
                                   clickLater(dialog, QStringLiteral("Add"));
                                   // Passing the dialog as context drops the call if the dialog is
                                   // destroyed before the timer fires.
                                   QTimer::singleShot(0, dialog, [dialog] {
                                       auto *table = dialog->findChild<QTableWidget *>();
                                       qobject_cast<QComboBox *>(table->cellWidget(0, 0))->setCurrentText(QStringLiteral("Speed"));
                                   });
                                   clickLater(dialog, QStringLiteral("Create Variable"));
                               },
                               [&title, acceptTag](QDialog *tagDialog) {
                                   title = tagDialog->windowTitle();
                                   if (acceptTag)
                                       pressOk(tagDialog);
                                   else
                                       tagDialog->reject();
                               },
                               [&](QDialog *dialog) {
                                   // The rows and the selection are read before OK closes the
                                   // dialog and its table goes away.
                                   rows = rowTexts(dialog);
                                   auto *table = dialog->findChild<QTableWidget *>();
                                   selected = table->currentRow();
                                   // A recipe row of a numeric tag takes a number.
                                   for (int row = 0; row < table->rowCount(); ++row) {
                                       // A row without such an editor in column 2 gives null from
                                       // the cast and is skipped, which lets one callback serve
                                       // both dialogs.
                                       if (auto *value = qobject_cast<PLCConstValueEdit *>(table->cellWidget(row, 2)))
                                           value->setValueText(QStringLiteral("5"));
                                   }
                                   pressOk(dialog);
                               }});
            c.add();
            EXPECT_EQ(title, QStringLiteral("Tag")) << c.dialog;
            EXPECT_TRUE(steps.answerer.texts.isEmpty()) << c.dialog << steps.answerer.texts.join('\n').toStdString();
            if (acceptTag) {
                // The typed Speed has to survive the appended row, and the current row has to be
                // the new one, index 1. The store must then hold both variables in the same order.
                EXPECT_EQ(rows, QStringList({"Speed", "Tag"})) << c.dialog;
                EXPECT_EQ(selected, 1) << c.dialog;
                EXPECT_EQ(c.stored(), QStringList({"Speed", "Tag"})) << c.dialog;
                EXPECT_EQ(f->store.tags().size(), 2) << c.dialog;
            } else {
                // Cancelling the tag dialog leaves neither a row nor a tag behind, yet the outer
                // dialog can still be confirmed with its one row.
                EXPECT_EQ(rows, QStringList({"Speed"})) << c.dialog;
                EXPECT_EQ(c.stored(), QStringList({"Speed"})) << c.dialog;
                EXPECT_EQ(f->store.tags().size(), 1) << c.dialog;
            }
        }
    }
}
