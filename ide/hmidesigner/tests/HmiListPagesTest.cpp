/*
 * Drives the pages of HmiManagerFrame through their tables, buttons and dialogs, and checks what
 * they show, what the store holds and what the save writes to the project's JSON files. Some tests
 * put content straight into the store through hmiTestContent and refresh a page; others write JSON
 * into a copied project and open it as a new project. In those the order matters: write the files,
 * open, save, and only then compare, either the folder's bytes or the JSON read back. A modal
 * dialog blocks the click that opens it, so the DialogSteps or ModalAnswerer that will answer it
 * has to exist before the click.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>

#include <tavrel/model/HmiBindingResolve.h>

#include <foundation/files/tests/FolderFiles.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/PLCConstValueEdit.h>

#include <QCheckBox>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <TestScreenshots.h>

namespace {

// The texts come in bar order, so one list comparison checks the number of tabs, their labels and
// their order together.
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

// The project as it lies on another machine: its files in a folder this process never saved into.
bool copyFiles(const QString &from, const QString &to)
{
    for (const auto &file : folderFiles(from)) {
        const QString path = to + QLatin1Char('/') + file.first;
        QFile copy(path);
        // mkpath has to come before open, because QFile creates no folders. A write of fewer bytes
        // than the file holds counts as a failure like a failed open, so a truncated copy never
        // passes for the project.
        if (!QDir().mkpath(QFileInfo(path).path()) || !copy.open(QIODevice::WriteOnly)
            || copy.write(file.second) != file.second.size())
            return false;
    }
    return true;
}

// Truncate drops the old content, so a shorter object leaves no tail of the longer one behind. The
// file is closed when it goes out of scope, so a caller can read or open the project right after
// the return.
bool writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument(object).toJson()) > 0;
}

// A file that cannot be opened and one that is no JSON object both come back as an empty object,
// so a caller needs only isEmpty() or a failed comparison to notice.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// QJsonObject keeps its keys sorted, so two objects with equal members give the same text whatever
// order they were built in. A value that is no object prints as {}.
std::string compactText(const QJsonValue &value)
{
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// Everything not passed keeps HmiTag's defaults, and several tests below count on them, such as
// the range 0 .. 100 or the cycle of 200. With no connection given, the tag belongs to the
// Internal group of the Tags page.
HmiTag tagOf(const QString &id, const QString &type, const QString &connection = QString())
{
    HmiTag tag;
    tag.id = id;
    tag.type = type;
    tag.connectionId = connection;
    return tag;
}

} // namespace

// Adds to the designer fixture the steps of a test that starts from disk:
// projectFromAnotherMachine makes the folder, the test changes its JSON, openedFrom opens it and
// save writes it back. The helpers work on the fixture's project and plc, so one project is
// current at a time.
class HmiListPagesTest : public HmiDesignerFixture
{
protected:
    // A project of one screen, saved and copied into folder as another machine's; its HMI folder, "/" ended.
    QString projectFromAnotherMachine(const QTemporaryDir &folder)
    {
        // This folder is deleted on return and only the copy stays. The fixture's project is still
        // the one made here, so a test goes on with openedFrom before it saves anything.
        QTemporaryDir made;
        newProjectIn(made.path());
        addScreen(QStringLiteral("Main"));
        // An empty path is the sign of failure; callers check it before they build file names from
        // it.
        if (!project->saveProject() || !copyFiles(made.path(), folder.path()))
            return QString();
        return folder.filePath(QStringLiteral("PLC_1/HMI/"));
    }

    // The project in folder opened in place of the test's; its HMI frame.
    HmiManagerFrame *openedFrom(const QTemporaryDir &folder)
    {
        // The assignment destroys the project held before, so plc is looked up again in the new
        // one and a test that opens twice has to take the frame returned by the second call.
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        if (!project->openProject(folder.path()))
            return nullptr;
        plc = project->findPlc(QStringLiteral("PLC_1"));
        return frame();
    }

    // Another machine's project whose runtime.json holds the keys given, opened; its HMI folder's runtime.json, as
    // the test wrote it, in runtime and every file of the folder in onDisk. Null when it could not be made or opened.
    HmiManagerFrame *openedWithRuntime(const QTemporaryDir &folder, const QJsonObject &keys, QJsonObject *runtime,
                                       std::map<QString, QByteArray> *onDisk)
    {
        const QString hmi = projectFromAnotherMachine(folder);
        *runtime = hmi.isEmpty() ? QJsonObject() : readJson(hmi + "runtime.json");
        // An empty object here covers both a project that could not be made and a runtime.json
        // that could not be read.
        if (runtime->isEmpty())
            return nullptr;
        // insert replaces a key the file already has and adds one it lacks, so the other settings
        // of the fresh project stay in the file.
        for (auto it = keys.begin(); it != keys.end(); ++it)
            runtime->insert(it.key(), it.value());
        if (!writeJson(hmi + "runtime.json", *runtime))
            return nullptr;
        *onDisk = folderFiles(folder.path());
        // The folder's bytes were taken before this open, so a file touched by the opening itself
        // would show up in the later comparison as well.
        return openedFrom(folder);
    }

    // The project saved, no question asked.
    void save()
    {
        // With no steps listed, the object is there for its answerer: when the save fails, the
        // texts of the message boxes met on the way are printed as the reason.
        DialogSteps steps({});
        EXPECT_TRUE(project->saveProject()) << steps.answerer.texts.join('\n').toStdString();
    }

    // The project opened from folder saved untouched, its files checked against onDisk, then the Runtime page's
    // "Keep alarm history" clicked and saved: the runtime.json written.
    QJsonObject savedUntouchedThenWithAlarmHistoryKept(HmiManagerFrame *f, const QTemporaryDir &folder,
                                                       const std::map<QString, QByteArray> &onDisk)
    {
        save();
        // Compares the whole folder, not just runtime.json, and has to run before the click below
        // changes a setting.
        EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "saved untouched, the bytes read";
        f->refreshRuntimePage();
        // A click toggles the box, so it turns the setting on only when the file had it off. The
        // check on persistAlarmHistory below would fail if a test began with it on.
        f->keepAlarmHistoryCheck->click();
        save();
        const QJsonObject written = readJson(folder.filePath(QStringLiteral("PLC_1/HMI/runtime.json")));
        EXPECT_EQ(written.value("persistAlarmHistory"), QJsonValue(true)) << compactText(written);
        return written;
    }

    // The value is passed as a QJsonValue so that a test picks its JSON kind: 12 and "12" give
    // different files, and the recipe tests depend on that difference.
    static QJsonObject recipeParam(const char *var, const QJsonValue &value)
    {
        return QJsonObject{{"var", var}, {"value", value}};
    }

    // recipes.json of hmi holding the one recipe id with its params.
    static bool writeOneRecipe(const QString &hmi, const char *id, const QJsonArray &params)
    {
        // The id serves as the name too. The file is replaced whole, so the recipe given is the
        // only one the project holds afterwards.
        return writeJson(hmi + "recipes.json",
                         {{"schemaVersion", 1},
                          {"recipes", QJsonArray{QJsonObject{{"id", id}, {"name", id}, {"params", params}}}}});
    }
};

TEST_F(HmiListPagesTest, TagsShowPerConnectionWithPathsRangesAndAddresses)
{
    HmiManagerFrame *f = frame();
    // Without any connection in the store the bar still has its Internal tab.
    f->refreshTagGroups();
    EXPECT_EQ(tabLabels(f->tagConnectionBar), QStringList({"Internal"}));

    HmiConnection modbus;
    modbus.id = QStringLiteral("PLC_1");
    modbus.driver = QStringLiteral("modbus-tcp");
    modbus.link = QStringLiteral("ethernet");
    modbus.host = QStringLiteral("10.0.0.5");
    hmiTestContent(f->store).connections.append(modbus);
    // Copied from modbus, so the driver and its tab label stay, while the cleared host and driver
    // version make the Connections page show "-" in columns 2 and 4.
    HmiConnection bare = modbus;
    bare.id = QStringLiteral("Other");
    bare.host.clear();
    bare.driverVersion.clear();
    hmiTestContent(f->store).connections.append(bare);

    HmiTag path = tagOf("plc_motor_speed", "INT", "PLC_1");
    // This origin makes the tag a PLC-mapped one: its group hides it until the box for mapped tags
    // is ticked, and it is then listed by its PLC path instead of its id.
    path.origin = hmiTagOriginPlc();
    path.plcVarName = QStringLiteral("Motor.Speed");
    // Count and Level differ in id and type alone. With the same default limits the UDINT shows a
    // dash for its range and the DINT shows 0 .. 100.
    HmiTag udint = tagOf("Count", "UDINT");
    HmiTag dint = tagOf("Level", "DINT");
    HmiTag scaled = tagOf("Flow", "INT");
    // With scaling on, the range cell shows the raw range and the scaled one. Only rawMax is set
    // here, so the 0 and the 0..100 in the expected "0..27648 → 0..100" are defaults.
    scaled.scaleEnabled = true;
    scaled.rawMax = 27648;
    HmiTag composed = tagOf("Bit", "BOOL");
    composed.addrType = QStringLiteral("M");
    composed.addrOffset = QStringLiteral("10");
    composed.addrBit = 3;
    hmiTestContent(f->store).tags = {path, udint, dint, scaled, composed};
    f->refreshTagGroups();
    EXPECT_EQ(tabLabels(f->tagConnectionBar), QStringList({"Internal", "PLC_1 (modbus-tcp)", "Other (modbus-tcp)"}));

    QTableWidget *tags = f->tagTable;
    // Five tags are in the store, but the one tied to PLC_1 belongs to another tab, so Internal
    // shows four.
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
    // The expected text comes from the same function that composes addresses, so this checks that
    // the page uses the three parts, not how they are written. The next check rules out that both
    // sides are merely empty.
    EXPECT_EQ(cell(tags, 3, 3), Hmi::composeDeviceAddress(QStringLiteral("M"), QStringLiteral("10"), 3, QString()));
    EXPECT_FALSE(cell(tags, 3, 3).isEmpty());
    // The first column carries the tag's index in the store, which is not the row: row 1 is Level,
    // and Level is at index 2 because the PLC tag at index 0 is not shown here.
    EXPECT_EQ(tags->item(1, 0)->data(Qt::UserRole).toInt(), 2);

    // Tab 1 is PLC_1. No refresh is called between the steps, so changing the tab and ticking the
    // box must each refill the table by themselves: zero rows first, then one.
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
    // The test sets no port, so the 502 is a default. The connection without a host shows "-" and
    // not a bare ":502".
    EXPECT_EQ(cell(f->connectionTable, 0, 2), QStringLiteral("10.0.0.5:502"));
    EXPECT_EQ(cell(f->connectionTable, 1, 2), QStringLiteral("-"));
    EXPECT_EQ(cell(f->connectionTable, 1, 4), QStringLiteral("-"));
}

TEST_F(HmiListPagesTest, AlarmsUsersAndLocalesShowWhatTheStoreHolds)
{
    HmiManagerFrame *f = frame();
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("A1");
    // An alarm without a mode is listed as "bool", not as an empty cell.
    alarm.mode.clear();
    hmiTestContent(f->store).alarms = {alarm};
    f->refreshAlarmsPage();
    EXPECT_EQ(cell(f->alarmTable, 0, 5), QStringLiteral("bool"));

    HmiUser withSecret;
    withSecret.id = QStringLiteral("op");
    // Once the secret is set, the page says only that a hash exists; the user without one gets an
    // empty cell in the same column.
    hmiSetUserSecret(&withSecret, QStringLiteral("pin"), QStringLiteral("4711"));
    HmiUser without;
    without.id = QStringLiteral("guest");
    hmiTestContent(f->store).users = {withSecret, without};
    f->refreshUsersPage();
    EXPECT_EQ(cell(f->userTable, 0, 4), QStringLiteral("(hash only)"));
    EXPECT_EQ(cell(f->userTable, 1, 4), QString());
    // Searches every cell of both rows, so the PIN typed above cannot turn up in some other column
    // either.
    for (int row = 0; row < f->userTable->rowCount(); ++row)
        for (int column = 0; column < f->userTable->columnCount(); ++column)
            EXPECT_FALSE(cell(f->userTable, row, column).contains(QStringLiteral("4711")));

    // Locales as a pack's file holds them, their default language one they do not list.
    hmiTestContent(f->store).locales = hmiLocalesFromJson(QJsonObject{
        {"languages", QJsonArray{"en", "de"}}, {"defaultLang", "fr"}, {"strings", QJsonObject{{"hello", QJsonObject{{"de", "Hallo"}}}}}});
    f->refreshLocalesPage();
    // The JSON names "fr" as the default but lists only "en" and "de". By this point the list must
    // contain the default, whichever that is.
    EXPECT_TRUE(f->store.locales().languages.contains(f->store.locales().defaultLang));
    EXPECT_EQ(f->localeTable->horizontalHeaderItem(0)->text(), QStringLiteral("Key"));
    // Rows count keys, not translations: "hello" has a German text alone and still gets its one
    // row.
    EXPECT_EQ(f->localeTable->rowCount(), 1);
}

namespace {

// What a page button brought up: "title|text" of a message box, else the
// window title of the dialog (each dialog is cancelled).
QStringList clickAndRecord(QWidget *page, const QString &text)
{
    // Looks the button up by its visible text, and the last match wins. The search therefore has
    // to start at a widget that holds only one page's buttons, or "Add" might find another page's.
    QPushButton *button = nullptr;
    for (QPushButton *candidate : page->findChildren<QPushButton *>())
        if (candidate->text() == text)
            button = candidate;
    // A marker instead of an empty list, so a missing button can't be mistaken for one that
    // brought up nothing.
    if (!button)
        return {QStringLiteral("<no button>")};
    QStringList seen;
    // Must exist before the click, because a modal dialog runs its own event loop inside click()
    // and nothing after it would run until the dialog is gone. Each modal is turned down, so no
    // button changes the project.
    ModalAnswerer answerer([&seen](QWidget *modal) {
        if (!qobject_cast<ModernMessageBox *>(modal))
            seen.append(modal->windowTitle());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    button->click();
    // Lets events still queued after the click be handled, so a modal opened that way is recorded
    // too.
    QCoreApplication::processEvents();
    // Message boxes are appended after the dialog titles, so the list is not in time order when a
    // button brings up both.
    for (const QString &box : answerer.texts)
        seen.append(box);
    return seen;
}

} // namespace

TEST_F(HmiListPagesTest, EveryListButtonWithoutARowSaysWhatItNeedsOrOpensItsDialog)
{
    HmiManagerFrame *f = frame();
    // One language is the smallest list a project may keep, so "Remove language" must answer with
    // its refusal instead of opening a dialog.
    hmiTestContent(f->store).locales.languages = QStringList{QStringLiteral("en")};
    f->refreshLocalesPage();
    // The list seen is compared whole, so a button that brings up one box or dialog more than
    // expected fails its case.
    struct Case {
        QTableWidget *table;
        const char *button;
        QStringList seen;
    };
    // The screen lists sit in a stack with their gallery views.
    const QList<QTableWidget *> screenLists = {f->screenTable, f->templateTable, f->dialogTable};
    const QString hmi = QStringLiteral("HMI|");
    // The expected "HMI|..." entries are the title and text of a message box; entries without a
    // bar are titles of dialogs. Buttons that act on a row must name what to select, while Add,
    // Import, Export and Print work without one.
    const QList<Case> cases = {
        {f->screenTable, "New screen", {"New screen"}},
        {f->screenTable, "Duplicate", {hmi + "Select a screen first."}},
        {f->screenTable, "Import", {"Import screen"}},
        {f->screenTable, "Export", {hmi + "Select a screen first."}},
        {f->templateTable, "New template", {"New template"}},
        {f->templateTable, "Open", {hmi + "Select a template first."}},
        {f->templateTable, "Set as default", {hmi + "Select a template first."}},
        {f->templateTable, "Delete", {hmi + "Select a template first."}},
        {f->dialogTable, "New dialog", {"New dialog"}},
        {f->dialogTable, "Open", {hmi + "Select a dialog first."}},
        {f->dialogTable, "Delete", {hmi + "Select a dialog first."}},
        {f->alarmTable, "Add", {"Alarm"}},
        {f->alarmTable, "Edit", {hmi + "Select an alarm first."}},
        {f->alarmTable, "Delete", {hmi + "Select an alarm first."}},
        {f->alarmTable, "Export", {"Export Alarms"}},
        {f->alarmTable, "Import", {"Import Alarms"}},
        {f->alarmTable, "Print", {"HMI Alarms"}},
        {f->recipeTable, "Add", {"Recipe"}},
        {f->recipeTable, "Edit", {hmi + "Select a recipe first."}},
        {f->recipeTable, "Delete", {hmi + "Select a recipe first."}},
        {f->trendTable, "Add", {"Trend"}},
        {f->trendTable, "Edit", {hmi + "Select a trend first."}},
        {f->trendTable, "Delete", {hmi + "Select a trend first."}},
        {f->userTable, "Add", {"User"}},
        {f->userTable, "Edit", {hmi + "Select a user first."}},
        {f->userTable, "Delete", {hmi + "Select a user first."}},
        {f->userTable, "Export", {"Export Users"}},
        {f->userTable, "Import", {"Import Users"}},
        {f->userTable, "Print", {"HMI Users"}},
        {f->tagTable, "Add", {"Tag"}},
        {f->tagTable, "Edit", {hmi + "Select a tag first."}},
        {f->tagTable, "Delete", {hmi + "Select a tag first."}},
        {f->tagTable, "Clean unreferenced", {hmi + "There are no automatic variables to clean."}},
        {f->tagTable, "Export", {"Export Tags"}},
        {f->tagTable, "Import", {"Import Tags"}},
        {f->tagTable, "Print", {"HMI Tags"}},
        {f->scriptTable, "Add", {"Script library"}},
        {f->scriptTable, "Edit", {hmi + "Select a script first."}},
        {f->scriptTable, "Delete", {hmi + "Select a script first."}},
        {f->taskTable, "Add", {"Global task"}},
        {f->taskTable, "Edit", {hmi + "Select a task first."}},
        {f->taskTable, "Delete", {hmi + "Select a task first."}},
        {f->connectionTable, "Add", {"Connection"}},
        {f->connectionTable, "Edit", {hmi + "Select a connection first."}},
        {f->connectionTable, "Delete", {hmi + "Select a connection first."}},
        {f->localeTable, "Add", {"Locale string"}},
        {f->localeTable, "Edit", {hmi + "Select a locale key first."}},
        {f->localeTable, "Delete", {hmi + "Select a locale key first."}},
        {f->localeTable, "Add language", {"Add language"}},
        {f->localeTable, "Remove language", {hmi + "Keep at least one language."}},
        {f->localeTable, "Export", {"Export Locales"}},
        {f->localeTable, "Import", {"Import Locales"}},
        {f->localeTable, "Print", {"HMI Locales"}},
        {f->resourceTable, "Import", {"Import resource"}},
        {f->resourceTable, "Add from gallery", {"Add from gallery"}},
        {f->resourceTable, "Delete", {hmi + "Select a resource first."}},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.table, nullptr) << c.button;
        // Clears the current cell, since a refresh or an earlier case may have left a row current
        // and the "Select ... first." answers need none.
        c.table->setCurrentCell(-1, -1);
        QWidget *page = c.table->parentWidget();
        // For these three the parent is only the stack with the gallery, and the buttons sit one
        // level above it.
        if (screenLists.contains(c.table))
            page = page->parentWidget();
        EXPECT_EQ(clickAndRecord(page, QString::fromLatin1(c.button)), c.seen)
            << c.table->objectName().toStdString() << " / " << c.button;
    }
    // After all the cancelled dialogs the store must be as empty as it began. This holds the cases
    // together: a single Add that created its item before the OK would show here.
    EXPECT_TRUE(f->store.alarms().isEmpty() && f->store.recipes().isEmpty() && f->store.trends().isEmpty()
                && f->store.users().isEmpty() && f->store.tags().isEmpty() && f->store.scripts().isEmpty()
                && f->store.tasks().isEmpty() && f->store.connections().isEmpty() && hmiTestContent(f->store).locales.strings.isEmpty());
    EXPECT_TRUE(f->screenIds().isEmpty()) << "a cancelled New or Import creates no screen";
}

// An edit of one tag through the Tags page's Edit and the tag dialog refills that tag's row alone, wherever the
// sorted page shows it, and keeps the row current; its undo likewise. A new id refills the page whole.
TEST_F(HmiListPagesTest, ATagsEditRefillsItsOwnRowOfTheSortedPage)
{
    HmiManagerFrame *f = frame();
    // The numbers are padded to two digits, so sorting by text equals sorting by number, and a
    // tag's number is also its index in the store.
    for (int i = 0; i < 40; ++i)
        hmiTestContent(f->store).tags.append(tagOf(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "INT"));
    f->refreshTagGroups();
    QTableWidget *table = f->tagTable;
    // Sorting in descending order pulls rows and store indexes apart: T07 is at index 7 but in row
    // 32 (39 - 7). An edit that mixed up the two would refill the row of T32.
    table->setSortingEnabled(true);
    table->sortItems(0, Qt::DescendingOrder);
    ASSERT_EQ(table->rowCount(), 40);
    ASSERT_EQ(cell(table, 0, 0), QStringLiteral("T39"));
    // The items the page filled first carry a mark of the test's: a row refilled holds new items without it.
    const int mark = Qt::UserRole + 77;
    // The mark sits on the items of column 5, the cycle. Replacing an item loses it, while
    // changing the text of an existing item would keep it.
    auto markAll = [&] {
        for (int row = 0; row < table->rowCount(); ++row)
            table->item(row, 5)->setData(mark, true);
    };
    markAll();
    QPushButton *edit = nullptr;
    for (QPushButton *button : table->parentWidget()->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Edit"))
            edit = button;
    }
    ASSERT_TRUE(edit);
    // Rows are found by id each time, because in a sorted table an edit may move them. The answer
    // is -1 when no row shows the id.
    auto rowOf = [table](const QString &id) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (cell(table, row, 0) == id)
                return row;
        }
        return -1;
    };
    // The steps are set up before the click, which returns only when the dialog has closed. A
    // second dialog or any message box fails the check.
    auto editSelected = [&](const std::function<void(QDialog *)> &change) {
        DialogSteps steps({[&change](QDialog *dialog) {
            change(dialog);
            pressOk(dialog);
        }});
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(steps.dialogs, 1);
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
    };
    // Counts the rows that still hold their marked items, leaving out the edited one: 39 of 40
    // when one row was refilled, 0 when the page was filled whole.
    auto othersKept = [&](const QString &edited) {
        int kept = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (cell(table, row, 0) != edited && table->item(row, 5)->data(mark).toBool())
                ++kept;
        }
        return kept;
    };

    table->setCurrentCell(rowOf(QStringLiteral("T07")), 0);
    editSelected([](QDialog *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("tagCycle"))->setValue(750);
        QuorvantisTest::keepScreenshot(dialog, QStringLiteral("hmi/tag-dialog-from-the-tags-page.png"));
    });
    EXPECT_EQ(f->store.tags().at(7).cycleMs, 750);
    EXPECT_EQ(cell(table, rowOf(QStringLiteral("T07")), 5), QStringLiteral("750"));
    EXPECT_EQ(othersKept(QStringLiteral("T07")), 39);
    // The edited row must have lost its mark, which shows that the new text came with new items
    // and not from the old one.
    EXPECT_FALSE(table->item(rowOf(QStringLiteral("T07")), 5)->data(mark).toBool());
    EXPECT_EQ(table->currentRow(), rowOf(QStringLiteral("T07")));
    EXPECT_EQ(cell(table, 0, 0), QStringLiteral("T39"));

    QAction *undo = f->history()->undoAction();
    ASSERT_EQ(undo->text(), QStringLiteral("Undo Edit tags.json"));
    // Marks all rows again, as the row just refilled has none. Without this the later check that
    // T07 lost its mark would pass even if the undo left the row alone.
    markAll();
    undo->trigger();
    // 200 is the cycle the tag had by default before the edit set 750.
    EXPECT_EQ(cell(table, rowOf(QStringLiteral("T07")), 5), QStringLiteral("200"));
    EXPECT_EQ(othersKept(QStringLiteral("T07")), 39);
    EXPECT_FALSE(table->item(rowOf(QStringLiteral("T07")), 5)->data(mark).toBool());

    markAll();
    table->setCurrentCell(rowOf(QStringLiteral("T07")), 0);
    // A changed id can change the place of the row and what others refer to, so here the page is
    // refilled whole. In descending order T99 comes before T39 and lands in row 0.
    editSelected([](QDialog *dialog) { dialog->findChild<QLineEdit *>(QStringLiteral("tagId"))->setText(QStringLiteral("T99")); });
    EXPECT_EQ(rowOf(QStringLiteral("T07")), -1);
    EXPECT_EQ(cell(table, 0, 0), QStringLiteral("T99"));
    EXPECT_EQ(othersKept(QStringLiteral("T99")), 0) << "filled whole";
}

// A project whose tags.json holds numeric tags without limits (the panel bounds them by their type) or with one
// of them, opened from disk: the Tags page and the tag dialog show the limits it has not as none, and an edit of
// another member through the dialog, saved, writes each tag with exactly the limits the disk gave it.
TEST_F(HmiListPagesTest, ATagsMissingLimitsStayMissingThroughTheDialogAndTheSave)
{
    QTemporaryDir folder;
    const QString hmi = projectFromAnotherMachine(folder);
    ASSERT_FALSE(hmi.isEmpty());
    const QString tagsPath = hmi + QStringLiteral("tags.json");
    // One tag without limits, one with a minimum alone and one with both. The third is never
    // edited and shows that the others' edits leave it as it was.
    const QJsonArray tagsOnDisk{
        QJsonObject{{"id", "HMI_Free"}, {"type", "INT"}, {"kind", "internal"}},
        QJsonObject{{"id", "HMI_Low"}, {"type", "REAL"}, {"kind", "internal"}, {"min", -5}},
        QJsonObject{{"id", "HMI_Ranged"}, {"type", "DINT"}, {"kind", "internal"}, {"min", 0}, {"max", 50}},
    };
    ASSERT_TRUE(writeJson(tagsPath, QJsonObject{{"schemaVersion", 1}, {"tags", tagsOnDisk}}));
    const std::map<QString, QByteArray> onDisk = folderFiles(folder.path());
    HmiManagerFrame *f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    {
        DialogSteps steps({});
        ASSERT_TRUE(project->saveProject()) << steps.answerer.texts.join('\n').toStdString();
    }
    EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "saved untouched, the bytes read";

    f->refreshTagGroups();
    QTableWidget *table = f->tagTable;
    ASSERT_EQ(table->rowCount(), 3);
    // A missing limit shows as a dash, not as the default 0 or 100 that a tag made in the designer
    // would have.
    EXPECT_EQ(cell(table, 0, 4), QStringLiteral("\u2014 .. \u2014"));
    EXPECT_EQ(cell(table, 1, 4), QStringLiteral("-5 .. \u2014"));
    EXPECT_EQ(cell(table, 2, 4), QStringLiteral("0 .. 50"));

    QPushButton *edit = nullptr;
    for (QPushButton *button : table->parentWidget()->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Edit"))
            edit = button;
    }
    ASSERT_TRUE(edit);
    // Covers only the two tags that lack a limit.
    for (int row = 0; row < 2; ++row) {
        table->setCurrentCell(row, 0);
        QStringList shownLimits;
        DialogSteps steps({[&shownLimits, row](QDialog *dialog) {
            // The minimum is read first, so in the checks below first() is the minimum and last()
            // the maximum.
            for (const char *name : {"tagMin", "tagMax"})
                shownLimits << dialog->findChild<QDoubleSpinBox *>(QString::fromLatin1(name))->text();
            if (row == 1)
                QuorvantisTest::keepScreenshot(dialog, QStringLiteral("hmi/tag-dialog-with-a-minimum-alone.png"));
            // Changes a member that has nothing to do with the limits, so the tag is written anew
            // and any limit the dialog made up would reach the file.
            dialog->findChild<QSpinBox *>(QStringLiteral("tagCycle"))->setValue(750);
            pressOk(dialog);
        }});
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_EQ(steps.dialogs, 1);
        EXPECT_EQ(shownLimits.last(), QStringLiteral("none")) << row;
        EXPECT_EQ(shownLimits.first(), row == 0 ? QStringLiteral("none") : QStringLiteral("-5.000")) << row;
    }
    ASSERT_TRUE(project->saveProject());

    const QJsonArray tagsSaved = readJson(tagsPath).value("tags").toArray();
    ASSERT_EQ(tagsSaved.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The expectation is the object the test put on disk, plus the cycle for the two edited
        // tags. An added "min" or "max" makes the texts differ, and so does any other default
        // written out.
        QJsonObject expected = tagsOnDisk.at(i).toObject();
        if (i < 2)
            expected.insert(QStringLiteral("cycleMs"), 750);
        EXPECT_EQ(compactText(tagsSaved.at(i)), compactText(expected));
    }
}

// An alarm, a trend and a recipe as another machine's project holds them (an older alarm's condition, a trend's
// history depth the designer shows nowhere, a recipe value of seven digits), opened from disk: the designer shows
// what the panel runs, and each edited through its page's Edit and dialog, saved, keeps them.
// Numbers the panel runs with that the dialogs' boxes cannot show (past their range or their three digits: a DINT's
// lowest, 0.0005, 1e10, a two-minute interval or cycle): an OK on each row's dialog, nothing set, and a save write
// the pages' files exactly as they were.
TEST_F(HmiListPagesTest, NumbersTheDialogsCannotShowStayThroughAnUntouchedOk)
{
    QTemporaryDir folder;
    const QString hmi = projectFromAnotherMachine(folder);
    ASSERT_FALSE(hmi.isEmpty());
    ASSERT_TRUE(writeJson(hmi + "tags.json",
                          {{"tags", QJsonArray{QJsonObject{{"id", "HMI_X"}, {"type", "REAL"}, {"kind", "internal"},
                                                           {"min", 0.0005}, {"max", 5e13}, {"cycleMs", 120000},
                                                           {"scaleEnabled", true}, {"rawMin", -2147483648.0},
                                                           {"rawMax", 4e12}}}}}));
    ASSERT_TRUE(writeJson(hmi + "alarms.json",
                          {{"alarms", QJsonArray{QJsonObject{{"id", "Deep"}, {"var", "HMI_X"}, {"mode", "in"},
                                                             {"min", -2147483648.0}, {"max", 0.0005}},
                                                 QJsonObject{{"id", "Hot"}, {"var", "HMI_X"}, {"mode", "hi"},
                                                             {"limit", 1e10}}}}}));
    ASSERT_TRUE(writeJson(hmi + "trends.json",
                          {{"trends", QJsonArray{QJsonObject{{"id", "Slow"}, {"min", 0.0001}, {"max", 5e9},
                                                             {"intervalMs", 120000}, {"pens", "HMI_X=#ff0000"}}}}}));
    HmiManagerFrame *f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    // Reads the files as text, so even a number written in another form counts as a change. A file
    // that cannot be opened gives "absent" instead of an empty text.
    const auto pageFiles = [&hmi] {
        QStringList bytes;
        for (const char *file : {"tags.json", "alarms.json", "trends.json"}) {
            QFile read(hmi + QLatin1String(file));
            bytes << (read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QStringLiteral("absent"));
        }
        return bytes;
    };
    // The files above were laid out by hand, so the first save may write them in another form.
    // Taking the baseline after it leaves only the effect of the OKs to be compared.
    save();
    const QStringList saved = pageFiles();
    f->refreshTagGroups();
    f->refreshAlarmsPage();
    f->refreshTrendsPage();
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QTableWidget *table : {static_cast<QTableWidget *>(f->tagTable), static_cast<QTableWidget *>(f->alarmTable),
                                static_cast<QTableWidget *>(f->trendTable)}) {
        // An empty table would let the loop below pass without opening a single dialog.
        ASSERT_GT(table->rowCount(), 0);
        for (int row = 0; row < table->rowCount(); ++row) {
            table->setCurrentCell(row, 0);
            DialogSteps steps({[](QDialog *dialog) { pressOk(dialog); }});
            ASSERT_TRUE(pressPageButton(table->parentWidget(), QStringLiteral("Edit")));
            EXPECT_EQ(steps.dialogs, 1) << row;
            EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
        }
    }
    save();
    const QStringList after = pageFiles();
    // Compared file by file, so a failure prints the one that changed.
    for (int i = 0; i < saved.size(); ++i)
        EXPECT_EQ(after.at(i).toStdString(), saved.at(i).toStdString());
    // The comparison above would also hold if the first save had already altered the numbers, so
    // two of them are checked against the values written by hand.
    const QJsonObject tag = readJson(hmi + "tags.json").value("tags").toArray().at(0).toObject();
    EXPECT_EQ(tag.value("cycleMs"), QJsonValue(120000)) << compactText(tag);
    EXPECT_EQ(tag.value("max"), QJsonValue(5e13)) << compactText(tag);
}

TEST_F(HmiListPagesTest, RuntimeLimitsPastThePagesOfferStayAsTheProjectHoldsThem)
{
    // The values lie to both sides of what the page offers, with zero and a negative number among
    // them. Each pair puts one setting past its limits together with another.
    const struct
    {
        int alarmHistoryMax;
        int logCapacity;
    } cases[] = {{6000, 8}, {3, 250000}, {0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alarmHistoryMax);
        QTemporaryDir folder;
        QJsonObject runtime;
        std::map<QString, QByteArray> onDisk;
        HmiManagerFrame *f = openedWithRuntime(
            folder, {{"alarmHistoryMax", c.alarmHistoryMax}, {"logCapacity", c.logCapacity}}, &runtime, &onDisk);
        ASSERT_NE(f, nullptr);
        const QString hmi = folder.filePath(QStringLiteral("PLC_1/HMI/"));
        save();
        EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "saved untouched, the bytes read";

        f->refreshRuntimePage();
        // QSpinBox clamps a value to its range, so reading 250000 or -1 back means the box's range
        // took in the file's value. A clamped value here would be written by the next edit of the
        // page.
        EXPECT_EQ(f->alarmHistoryMaxSpin->value(), c.alarmHistoryMax);
        EXPECT_EQ(f->operationLogLimitSpin->value(), c.logCapacity);
        // Changes another setting on the same page, which makes the save write the runtime
        // settings with the two unusual limits among them.
        f->keepAlarmHistoryCheck->click();
        save();
        const QJsonObject written = readJson(hmi + "runtime.json");
        EXPECT_EQ(written.value("persistAlarmHistory"), QJsonValue(true)) << compactText(written);
        EXPECT_EQ(written.value("alarmHistoryMax"), QJsonValue(c.alarmHistoryMax)) << compactText(written);
        EXPECT_EQ(written.value("logCapacity"), QJsonValue(c.logCapacity)) << compactText(written);
    }
}

// A device size, log interval and runtime port past what an edit may set, as another machine's runtime.json holds
// them: opened and saved untouched, the folder's bytes are the disk's; the Runtime page's edit of another setting
// keeps them; a screen made then takes a size the designer shows.
TEST_F(HmiListPagesTest, RuntimeDeviceSizeIntervalAndPortFromDiskStayAsTheFileHoldsThem)
{
    // The last column is the size a new screen gets, each side brought into its own range: 100 x
    // 5000 becomes 160 x 4320, 10000 x 1 becomes 7680 x 120, and -5 x 0 becomes 160 x 120.
    const struct
    {
        int width;
        int height;
        int intervalMs;
        int port;
        QSize screen;
    } cases[] = {{100, 5000, 20, 70000, {160, 4320}}, {10000, 1, 0, 0, {7680, 120}}, {-5, 0, -1, -1, {160, 120}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        QTemporaryDir folder;
        QJsonObject runtime;
        std::map<QString, QByteArray> onDisk;
        HmiManagerFrame *f = openedWithRuntime(folder,
                                               {{"deviceWidth", c.width}, {"deviceHeight", c.height},
                                                {"logIntervalMs", c.intervalMs}, {"runtimeHttpPort", c.port}},
                                               &runtime, &onDisk);
        ASSERT_NE(f, nullptr);
        const QJsonObject written = savedUntouchedThenWithAlarmHistoryKept(f, folder, onDisk);
        // Compared with the object the test wrote, so the numbers must come back unchanged, not
        // brought into range like the screen's size.
        for (const char *key : {"deviceWidth", "deviceHeight", "logIntervalMs", "runtimeHttpPort"})
            EXPECT_EQ(written.value(key), runtime.value(key)) << key << compactText(written);

        // The screen made from the page is the one called Home. Only the new document takes the
        // limited size; the device size in the settings was checked just before and stays.
        newScreenFromThePage(f);
        const HmiDocument made = f->store.documents().value(QStringLiteral("Home"));
        EXPECT_EQ(QSize(made.width, made.height), c.screen);
    }
}

// The panel's own keys of runtime.json, which the designer does not show, as a user set them by hand: an untouched
// save writes the bytes read, and an edit of the Runtime page keeps every one of them with its value.
TEST_F(HmiListPagesTest, RuntimeKeysOnlyThePanelReadsStayThroughTheSave)
{
    // The values include false, 0, nested objects, a number held as text and an array of mixed
    // kinds. A writer that drops defaults, or keeps only the kinds it knows, would lose one of
    // them.
    const QJsonObject panelKeys{
        {"display", QJsonObject{{"network", QJsonObject{{"httpPort", 9090}, {"bind", "0.0.0.0"}}},
                                {"local", QJsonObject{{"fit", "stretch"}}}}},
        {"device", QJsonObject{{"kiosk", true}, {"fontScale", "1.25"}}},
        {"data", QJsonObject{{"pollMs", 250}, {"plc", QJsonObject{{"endpoint", "127.0.0.1:5020"}}}}},
        {"alarm", QJsonObject{{"persist", true}}},
        {"security", QJsonObject{{"requireLogin", false}, {"guestLevel", 0}, {"idleTimeoutSec", 0}, {"lockoutSec", 30}}},
        {"vendorNote", QJsonArray{"line 1", 2}}};
    QTemporaryDir folder;
    QJsonObject runtime;
    std::map<QString, QByteArray> onDisk;
    HmiManagerFrame *f = openedWithRuntime(folder, panelKeys, &runtime, &onDisk);
    ASSERT_NE(f, nullptr);
    const QJsonObject written = savedUntouchedThenWithAlarmHistoryKept(f, folder, onDisk);
    // Each top-level key is compared with its whole value, so a change deep inside a block such as
    // "display" is found as well.
    for (auto it = panelKeys.begin(); it != panelKeys.end(); ++it)
        EXPECT_EQ(written.value(it.key()), it.value()) << it.key().toStdString() << compactText(written);

    // A file laid out by hand is written in the project's own form, holding the same JSON.
    const QString hmi = folder.filePath(QStringLiteral("PLC_1/HMI/"));
    // Takes what the last save wrote, with the one setting turned back, so the file differs from
    // it in content as well as in layout.
    QJsonObject compact = written;
    compact.insert("persistAlarmHistory", false);
    QFile file(hmi + "runtime.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(compact).toJson(QJsonDocument::Compact));
    // Closing writes out what is still buffered; the project opened next has to find the file
    // complete.
    file.close();
    f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    save();
    // Compared as JSON and not as bytes, because the save replaces the one-line layout with its
    // own.
    EXPECT_EQ(readJson(hmi + "runtime.json"), compact) << compactText(readJson(hmi + "runtime.json"));
}

// A runtime.json that names no device size, or names it only as the panel's device block: the designer holds the
// size the panel runs the file at (palisade_tests RuntimeConfig.RuntimeJsonTable reads the same files), makes its
// screens at it, and an untouched save leaves the file as it was.
TEST_F(HmiListPagesTest, RuntimeWithoutADeviceSizeShowsThePanelsSize)
{
    // The first file names no size, the second names it in the device block alone. In the third
    // "wide" is no number, so the block's 1024 counts for the width, and the height, named
    // nowhere, falls back to the default.
    const struct
    {
        const char *keys;
        QSize device;
    } cases[] = {{"{}", {Hmi::kUnnamedDeviceWidth, Hmi::kUnnamedDeviceHeight}},
                 {R"({"device":{"width":1024,"height":600}})", {1024, 600}},
                 {R"({"deviceWidth":"wide","device":{"width":1024}})", {1024, Hmi::kUnnamedDeviceHeight}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        QTemporaryDir folder;
        const QString hmi = projectFromAnotherMachine(folder);
        ASSERT_FALSE(hmi.isEmpty());
        QJsonObject runtime = readJson(hmi + "runtime.json");
        // The project made for the test already names its device size, so both keys have to go
        // before the case's own keys are put in.
        runtime.remove("deviceWidth");
        runtime.remove("deviceHeight");
        const QJsonObject keys = QJsonDocument::fromJson(c.keys).object();
        for (auto it = keys.begin(); it != keys.end(); ++it)
            runtime.insert(it.key(), it.value());
        ASSERT_TRUE(writeJson(hmi + "runtime.json", runtime));
        const std::map<QString, QByteArray> onDisk = folderFiles(folder.path());
        HmiManagerFrame *f = openedFrom(folder);
        ASSERT_NE(f, nullptr);
        // Checked before the save, as it is the opening that has to work out the size. The
        // untouched save below must then not write the worked-out size into the file.
        EXPECT_EQ(QSize(f->store.runtime().deviceWidth, f->store.runtime().deviceHeight), c.device);
        save();
        EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "saved untouched, the bytes read";

        // These sizes need no limiting, so the new screen has exactly the device's size.
        newScreenFromThePage(f);
        const HmiDocument made = f->store.documents().value(QStringLiteral("Home"));
        EXPECT_EQ(QSize(made.width, made.height), c.device);
    }
}

// Opens older forms of three files, checks how the store read them, confirms each item's dialog
// once and then checks the form in which the save writes them.
TEST_F(HmiListPagesTest, AnAlarmTrendAndRecipeFromDiskKeepWhatThePanelRunsThroughTheirDialogsAndTheSave)
{
    QTemporaryDir folder;
    const QString hmi = projectFromAnotherMachine(folder);
    ASSERT_FALSE(hmi.isEmpty());
    ASSERT_TRUE(writeJson(hmi + "tags.json",
                          {{"tags", QJsonArray{QJsonObject{{"id", "HMI_X"}, {"type", "INT"}, {"kind", "internal"}}}}}));
    // The kind of limit stands under "condition" here; the store must hold it as the alarm's mode,
    // and the save must write it as "mode".
    ASSERT_TRUE(writeJson(hmi + "alarms.json",
                          {{"alarms", QJsonArray{QJsonObject{
                                          {"id", "Hot"}, {"var", "HMI_X"}, {"condition", "hi"}, {"limit", 5}}}}}));
    // The pens are given as one text, "HMI_X=#ff0000", which must be read as a single pen and be
    // written back as an array of objects with "var" and "color".
    ASSERT_TRUE(writeJson(hmi + "trends.json",
                          {{"trends", QJsonArray{QJsonObject{{"id", "Flow"}, {"historyCapacity", 3600},
                                                             {"pens", "HMI_X=#ff0000"}}}}}));
    ASSERT_TRUE(writeJson(hmi + "recipes.json",
                          {{"recipes", QJsonArray{QJsonObject{
                                           {"id", "Mix"},
                                           {"params", QJsonArray{QJsonObject{{"var", "HMI_X"},
                                                                             {"value", 1234567.25}}}}}}}}));
    HmiManagerFrame *f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->store.alarms().size(), 1);
    EXPECT_EQ(f->store.alarms().at(0).mode, QStringLiteral("hi"));
    ASSERT_EQ(f->store.trends().size(), 1);
    EXPECT_EQ(f->store.trends().at(0).pens.size(), 1);
    ASSERT_EQ(f->store.recipes().size(), 1);
    // 1234567.25 has nine significant digits. Formatted with Qt's default of six it would become
    // 1.23457e+06 and lose its value at the next save.
    EXPECT_EQ(f->store.recipes().at(0).params.value(0).value, QStringLiteral("1234567.25"));

    f->refreshAlarmsPage();
    f->refreshTrendsPage();
    f->refreshRecipesPage();
    f->alarmTable->setCurrentCell(0, 0);
    {
        // Only the message is filled in, so the mode and the limit of 5 pass through the dialog
        // untouched.
        DialogSteps steps({fillAndAccept({{"alarmMessage", "Too hot"}})});
        ASSERT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Edit")));
        EXPECT_EQ(steps.dialogs, 1);
    }
    for (QTableWidget *table :
         {static_cast<QTableWidget *>(f->trendTable), static_cast<QTableWidget *>(f->recipeTable)}) {
        table->setCurrentCell(0, 0);
        DialogSteps steps({[](QDialog *dialog) { pressOk(dialog); }});
        ASSERT_TRUE(pressPageButton(table->parentWidget(), QStringLiteral("Edit")));
        EXPECT_EQ(steps.dialogs, 1);
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
    }
    {
        DialogSteps steps({});
        ASSERT_TRUE(project->saveProject()) << steps.answerer.texts.join('\n').toStdString();
    }
    // The whole alarm is compared: the old key is gone, the severity is now written out, and the
    // keys stand in alphabetical order because QJsonObject sorts them.
    EXPECT_EQ(compactText(readJson(hmi + "alarms.json").value("alarms").toArray().at(0)),
              R"({"id":"Hot","limit":5,"message":"Too hot","mode":"hi","severity":"alarm","var":"HMI_X"})");
    const QJsonObject trend = readJson(hmi + "trends.json").value("trends").toArray().at(0).toObject();
    // No dialog showed this number, so it is kept only if the OK changes the existing trend
    // instead of building a new one from the dialog's fields.
    EXPECT_EQ(trend.value("historyCapacity"), QJsonValue(3600)) << compactText(trend);
    EXPECT_EQ(compactText(trend.value("pens").toArray().at(0)), R"({"color":"#ff0000","var":"HMI_X"})");
    const QJsonObject recipe = readJson(hmi + "recipes.json").value("recipes").toArray().at(0).toObject();
    // The value must be a JSON number again, though the store holds it as text.
    EXPECT_EQ(compactText(recipe.value("params").toArray().at(0)), R"({"value":1234567.25,"var":"HMI_X"})");
}

// A recipe as recipes.json holds it, its values numbers, a bool and texts (a STRING tag's "007", an INT tag's "12" as
// an older designer wrote it), opened from disk: saved untouched it writes the bytes read; edited through the
// recipe page, a value is written as its tag takes it, one that is none of its tag's is refused with the reason, and
// the rows left alone keep the form the file gave them; undone, the save writes the disk's bytes again.
TEST_F(HmiListPagesTest, ARecipesNumbersBoolsAndTextsKeepTheirKindFromDiskThroughThePageTheSaveAndItsUndo)
{
    QTemporaryDir folder;
    const QString hmi = projectFromAnotherMachine(folder);
    ASSERT_FALSE(hmi.isEmpty());
    QJsonArray tags;
    // The first pair spells out its type so that the list's type can be deduced; the others follow
    // it.
    for (const auto &[id, type] : {std::pair<const char *, const char *>{"HMI_Speed", "INT"}, {"HMI_Run", "BOOL"},
                                   {"HMI_Code", "STRING"}, {"HMI_Old", "INT"}, {"HMI_Rate", "REAL"}})
        tags.append(QJsonObject{{"id", id}, {"type", type}, {"kind", "internal"}});
    ASSERT_TRUE(writeJson(hmi + "tags.json", {{"schemaVersion", 1}, {"tags", tags}}));
    const auto param = recipeParam;
    // Both HMI_Code and HMI_Old hold texts, but only the first is for a STRING tag. The "12" of
    // the INT tag is the odd one, which must stay a text as long as nobody edits it.
    const QJsonArray paramsOnDisk{param("HMI_Speed", 12), param("HMI_Run", true), param("HMI_Code", "007"),
                                  param("HMI_Old", "12"), param("HMI_Rate", 3.14159265)};
    ASSERT_TRUE(writeOneRecipe(hmi, "Mix", paramsOnDisk));
    const std::map<QString, QByteArray> onDisk = folderFiles(folder.path());
    HmiManagerFrame *f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    save();
    EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "saved untouched, the bytes read";

    // Column 2 of the parameter table holds an edit widget in each row, so the value is set on the
    // widget and not on a table item.
    const auto value = [](QDialog *dialog, int row) {
        return qobject_cast<PLCConstValueEdit *>(
            dialog->findChild<QTableWidget *>(QStringLiteral("recipeParams"))->cellWidget(row, 2));
    };
    f->refreshRecipesPage();
    f->recipeTable->setCurrentCell(0, 0);
    {
        // The first step is refused at its OK, so a dialog comes up again for the second step;
        // this makes two dialogs from one press of Edit.
        DialogSteps steps({[&value](QDialog *dialog) {
                               value(dialog, 0)->setValueText(QStringLiteral("abc"));
                               value(dialog, 4)->setValueText(QStringLiteral("1e999"));
                               pressOk(dialog);
                           },
                           [&value](QDialog *dialog) {
                               // "013" must be read as decimal 13, not as octal 11. "False" must
                               // become the bool false, and the quotes around 0070 are only the
                               // way a STRING value is typed, so they are not stored.
                               value(dialog, 0)->setValueText(QStringLiteral("013"));
                               value(dialog, 1)->setValueText(QStringLiteral("False"));
                               value(dialog, 2)->setValueText(QStringLiteral("\"0070\""));
                               // Types the value the file already has, replacing the refused
                               // "1e999". All nine digits must survive the trip through the text.
                               value(dialog, 4)->setValueText(QStringLiteral("3.14159265"));
                               QuorvantisTest::keepScreenshot(dialog, QStringLiteral("hmi/recipe-dialog-typed-values.png"));
                               pressOk(dialog);
                           }});
        ASSERT_TRUE(pressPageButton(f->recipeTable->parentWidget(), QStringLiteral("Edit")));
        EXPECT_EQ(steps.dialogs, 2);
        // Both bad values are named in one box, so the user need not find them one OK at a time.
        // Rows count from 1, so the widgets at 0 and 4 are rows 1 and 5. 1e999 is refused because
        // it is beyond the range of a double.
        EXPECT_EQ(steps.answerer.texts,
                  QStringList({QStringLiteral("HMI|Row 1: the value of HMI_Speed (INT): 'abc' is no number.\n"
                                              "Row 5: the value of HMI_Rate (REAL): '1e999' is no number.")}));
    }
    // The page's summary doesn't show the kinds: HMI_Old reads 12 whether it is a number or a
    // text. Only the saved file checked below tells them apart.
    EXPECT_EQ(cell(f->recipeTable, 0, 3),
              QStringLiteral("HMI_Speed=13, HMI_Run=false, HMI_Code=0070, HMI_Old=12, HMI_Rate=3.14159265"));
    save();
    // The edited rows take the kind of their tags, while HMI_Old, left alone, is still the text
    // "12".
    const QJsonArray edited{param("HMI_Speed", 13), param("HMI_Run", false), param("HMI_Code", "0070"),
                            param("HMI_Old", "12"), param("HMI_Rate", 3.14159265)};
    EXPECT_EQ(readJson(hmi + "recipes.json").value("recipes").toArray().at(0).toObject().value("params"),
              QJsonValue(edited));

    // One undo takes back all four changed rows, as they came from one OK. The bytes must match
    // again, so undo has to restore each value's JSON kind too.
    f->history()->undoAction()->trigger();
    save();
    EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "undone, the bytes read";
    // The redo must bring back the kinds as well, not just the texts the page shows.
    f->history()->redoAction()->trigger();
    save();
    EXPECT_EQ(readJson(hmi + "recipes.json").value("recipes").toArray().at(0).toObject().value("params"),
              QJsonValue(edited));
}

// A recipe value no tag takes (null, an array, an object, none at all) is shown as its JSON text and written back as
// the file gave it, by the untouched save and through the dialog left as shown; typed over, it takes its tag's type.
TEST_F(HmiListPagesTest, ARecipeValueNoTagTakesIsShownAsItsJsonAndKeptThroughThePageTheDialogAndTheSave)
{
    QTemporaryDir folder;
    const QString hmi = projectFromAnotherMachine(folder);
    ASSERT_FALSE(hmi.isEmpty());
    QJsonArray tags;
    for (const char *id : {"HMI_Null", "HMI_List", "HMI_Map", "HMI_None"})
        tags.append(QJsonObject{{"id", id}, {"type", "INT"}, {"kind", "internal"}});
    ASSERT_TRUE(writeJson(hmi + "tags.json", {{"schemaVersion", 1}, {"tags", tags}}));
    const auto param = recipeParam;
    // The last parameter has no "value" key at all, which must stay different from the null of the
    // first one.
    const QJsonArray paramsOnDisk{param("HMI_Null", QJsonValue::Null),
                                  param("HMI_List", QJsonArray{1, 2.5, "a", QJsonValue::Null}),
                                  param("HMI_Map", QJsonObject{{"k", QJsonArray{}}, {"t", "x\"y"}}),
                                  QJsonObject{{"var", "HMI_None"}}};
    ASSERT_TRUE(writeOneRecipe(hmi, "Odd", paramsOnDisk));
    const std::map<QString, QByteArray> onDisk = folderFiles(folder.path());
    HmiManagerFrame *f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    save();
    EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "saved untouched, the bytes read";

    f->refreshRecipesPage();
    f->recipeTable->setCurrentCell(0, 0);
    // Null is spelled out, while the parameter without a value shows nothing after its "=". The
    // list and the object appear as compact JSON with their quotes and escapes.
    EXPECT_EQ(cell(f->recipeTable, 0, 3),
              QStringLiteral("HMI_Null=null, HMI_List=[1,2.5,\"a\",null], HMI_Map={\"k\":[],\"t\":\"x\\\"y\"}, HMI_None="));
    {
        // Every tag here is an INT and none of the four shown texts is a number, yet the OK must
        // pass without a message: a value left as shown is not checked against its tag.
        DialogSteps steps({[](QDialog *dialog) { pressOk(dialog); }});
        ASSERT_TRUE(pressPageButton(f->recipeTable->parentWidget(), QStringLiteral("Edit")));
        EXPECT_EQ(steps.dialogs, 1);
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
    }
    save();
    EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "the dialog left as shown, the bytes read";

    {
        DialogSteps steps({[](QDialog *dialog) {
            qobject_cast<PLCConstValueEdit *>(
                dialog->findChild<QTableWidget *>(QStringLiteral("recipeParams"))->cellWidget(0, 2))
                ->setValueText(QStringLiteral("5"));
            pressOk(dialog);
        }});
        ASSERT_TRUE(pressPageButton(f->recipeTable->parentWidget(), QStringLiteral("Edit")));
        EXPECT_EQ(steps.dialogs, 1);
    }
    save();
    QJsonArray edited = paramsOnDisk;
    // Only the first parameter changes. Typed over, it becomes the number 5, as its tag is an INT,
    // and the three others keep their odd values beside it.
    edited[0] = param("HMI_Null", 5);
    EXPECT_EQ(readJson(hmi + "recipes.json").value("recipes").toArray().at(0).toObject().value("params"),
              QJsonValue(edited));
}

// A tag's minimum set above its maximum through the Tags page's Edit and dialog is refused with the reason (the
// panel would hold each of its values at the maximum); a tag the disk gave so stays, and another tag's edit is taken.
TEST_F(HmiListPagesTest, ATagsMinimumAboveItsMaximumIsRefusedAtItsEditAndOneFromDiskIsKept)
{
    QTemporaryDir folder;
    const QString hmi = projectFromAnotherMachine(folder);
    ASSERT_FALSE(hmi.isEmpty());
    // HMI_Crossed has its minimum above its maximum, a state the dialog refuses to create but must
    // tolerate when it was read from disk.
    const QJsonArray tagsOnDisk{
        QJsonObject{{"id", "HMI_Crossed"}, {"type", "INT"}, {"kind", "internal"}, {"min", 10}, {"max", 5}},
        QJsonObject{{"id", "HMI_Level"}, {"type", "REAL"}, {"kind", "internal"}, {"min", 0}, {"max", 50}},
    };
    ASSERT_TRUE(writeJson(hmi + "tags.json", QJsonObject{{"schemaVersion", 1}, {"tags", tagsOnDisk}}));
    const std::map<QString, QByteArray> onDisk = folderFiles(folder.path());
    HmiManagerFrame *f = openedFrom(folder);
    ASSERT_NE(f, nullptr);
    f->refreshTagGroups();
    QTableWidget *table = f->tagTable;
    ASSERT_EQ(table->rowCount(), 2);
    // Sets both limits in the dialog of the given row, presses OK and returns the texts of the
    // message boxes; an empty text means the edit was taken.
    const auto editLimits = [&](int row, double min, double max) {
        table->setCurrentCell(row, 0);
        DialogSteps steps({[min, max](QDialog *dialog) {
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("tagMin"))->setValue(min);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("tagMax"))->setValue(max);
            pressOk(dialog);
        }});
        EXPECT_TRUE(pressPageButton(table->parentWidget(), QStringLiteral("Edit")));
        EXPECT_EQ(steps.dialogs, 1);
        return steps.answerer.texts.join('\n');
    };
    EXPECT_EQ(editLimits(1, 60, 50),
              QStringLiteral("HMI|Not changed: the tag HMI_Level's minimum 60 is not below its maximum 50, so the panel "
                             "would hold each of its values at 50."));
    // Equal limits are refused as well, since 50 is not below 50. Only the text after the box's
    // title is compared, and of that the first 56 characters, which end at "below".
    EXPECT_EQ(editLimits(1, 50, 50).section(QLatin1Char('|'), 1, 1).left(56),
              QStringLiteral("Not changed: the tag HMI_Level's minimum 50 is not below"));
    {
        DialogSteps steps({});
        ASSERT_TRUE(project->saveProject()) << steps.answerer.texts.join('\n').toStdString();
    }
    // Two refused edits must leave nothing behind, neither in the edited tag nor in the one whose
    // limits are crossed on disk.
    EXPECT_TRUE(folderFiles(folder.path()) == onDisk) << "refused edits change nothing";

    // 5 and 40 are in order, so the edit is taken even though the other tag's limits are still
    // crossed: the check looks at the tag being edited, not at the whole list.
    EXPECT_EQ(editLimits(1, 5, 40), QString());
    EXPECT_EQ(f->store.tags().at(1).min, 5);
    EXPECT_EQ(f->store.tags().at(0).min, 10) << "the tag the disk gave stays as read";
    EXPECT_EQ(f->store.tags().at(0).max, 5);

    // Given another id, the tag the disk gave is still the one read.
    table->setCurrentCell(0, 0);
    // Only the id changes. The limits 10 and 5 are still those read from disk, so the OK must not
    // refuse them merely because no tag of the new id existed before.
    DialogSteps renamed({[](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("tagId"))->setText(QStringLiteral("HMI_Renamed"));
        pressOk(dialog);
    }});
    EXPECT_TRUE(pressPageButton(table->parentWidget(), QStringLiteral("Edit")));
    EXPECT_EQ(renamed.answerer.texts.join('\n'), QString());
    // Looked up by the new id, as the rename is part of what is checked; without it the pointer is
    // null and the test stops here.
    const HmiTag *kept = hmiFindTag(f->store.tags(), QStringLiteral("HMI_Renamed"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->min, 10);
    EXPECT_EQ(kept->max, 5);
}
