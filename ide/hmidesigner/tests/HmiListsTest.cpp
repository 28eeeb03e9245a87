/*
 * Drives the HMI manager's list pages and their modal dialogs, then checks what reached the
 * project store, the page tables and the message boxes. A test queues one handler per expected
 * dialog in DialogSteps before it calls the frame, since that call returns once its modal dialogs
 * are closed; the handlers run in the order the dialogs appear. Content the dialogs would not
 * produce is written straight into the store through hmiTestContent. Most blocks inside one test
 * share that store and build on entries left by earlier blocks, so their order matters.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QToolButton>
#include <QTreeWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/scriptedit/HmiScriptEdit.h>

#include <gtest/gtest.h>

#include <functional>

namespace K = PLC_TypeKind;

namespace {

using Fields = QList<QPair<QString, QString>>;

// Dialog step for a dialog that an earlier step left open: rejecting it lets the modal call under
// test return without a change.
void cancel(QDialog *dialog)
{
    dialog->reject();
}

} // namespace

// Gives the tests two declared variables: a struct whose member can be named by a path such as
// Motor.Speed, and a plain INT called Level. The alarm test also relies on Pump not being
// declared, as it needs a name that cannot be resolved.
class HmiListsTest : public HmiDesignerFixture
{
protected:
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        // One INT member is enough to form a member path, which the dialogs have to turn into a
        // tag.
        const PLC_DataType motor(QStringLiteral("MotorT"), {{QStringLiteral("Speed"), PLC_DataType(K::Int)}},
                                 K::Struct, false);
        declare("Motor", motor, "D100");
        declare("Level", PLC_DataType(K::Int), "D10");
    }

    // Builds a loose alarm with just id and severity set; the caller fills in the rest and puts it
    // into the store itself.
    HmiAlarmDef alarm(const char *id, const char *severity = "alarm")
    {
        HmiAlarmDef a;
        a.id = QString::fromUtf8(id);
        a.severity = QString::fromUtf8(severity);
        return a;
    }
};

// The blocks share two alarms: row 0 has no variable, row 1 is bound to Motor.Speed. Row 1 must
// survive until the duplicate id check has run, and is deleted after that.
TEST_F(HmiListsTest, AlarmsAreAddedEditedAndDeletedWithTheirChecks)
{
    HmiManagerFrame *f = frame();
    {
        // An empty variable is stored empty; a member path becomes its automatic tag.
        DialogSteps steps({fillAndAccept({}), fillAndAccept({{"alarmVariable", "Motor.Speed"}, {"alarmMode", "hi"}})});
        // The first call consumes the empty field set and the second the Motor.Speed set. Neither
        // fills in an id, so both alarms keep the one the dialog offers.
        f->addAlarmTriggered();
        f->addAlarmTriggered();
        ASSERT_EQ(f->store.alarms().size(), 2);
        EXPECT_EQ(f->store.alarms().at(0).id, QStringLiteral("Alarm"));
        EXPECT_TRUE(f->store.alarms().at(0).var.isEmpty());
        const HmiAlarmDef &second = f->store.alarms().at(1);
        // "Alarm" is already taken by the first alarm, so the offered id gets the suffix _2.
        EXPECT_EQ(second.id, QStringLiteral("Alarm_2"));
        EXPECT_EQ(second.mode, QStringLiteral("hi"));
        const HmiTag *tag = hmiFindTag(f->store.tags(), second.var);
        ASSERT_NE(tag, nullptr) << second.var.toStdString();
        // The alarm stores the id of the created tag and not the path that was typed; the table
        // below translates it back to the path for display.
        EXPECT_NE(second.var, QStringLiteral("Motor.Speed"));
        EXPECT_EQ(f->alarmTable->item(1, 6)->text(), QStringLiteral("Motor.Speed"));
        EXPECT_GE(f->connectionTable->rowCount(), 1);
    }
    {
        // A stored severity outside the offered three opens and saves as "alarm".
        hmiTestContent(f->store).alarms[0].severity = QStringLiteral("critical");
        // The store was changed behind the page's back, so the table is rebuilt before a row is
        // picked for editing.
        f->refreshAlarmsPage();
        f->alarmTable->setCurrentCell(0, 0);
        // No field is touched: accepting the dialog alone replaces "critical" with "alarm".
        DialogSteps steps({fillAndAccept({})});
        f->editAlarmTriggered();
        EXPECT_EQ(f->store.alarms().at(0).severity, QStringLiteral("alarm"));
    }
    // The edits hit alarm 0 one after the other and build on each other. "a b" is refused and
    // leaves Alarm; ALARM differs from the alarm's own id in case alone and is taken; Alarm_2
    // belongs to the other alarm, so ALARM stays. Reordering the rows changes the expected stored
    // ids.
    const struct
    {
        const char *id;
        const char *variable;
        const char *message; // empty: accepted
        const char *storedId;
    } edits[] = {
        {"a b", "", "HMI|Invalid id.", "Alarm"},
        {"ALARM", "", "", "ALARM"},
        {"Alarm_2", "", "HMI|An alarm with this id already exists.", "ALARM"},
    };
    for (const auto &edit : edits) {
        f->alarmTable->setCurrentCell(0, 0);
        DialogSteps steps({fillAndAccept({{"alarmId", edit.id}, {"alarmVariable", edit.variable}})});
        f->editAlarmTriggered();
        // value(0) gives an empty string when no message was shown, which is what the accepted row
        // with its empty message compares against.
        EXPECT_EQ(steps.answerer.texts.value(0), QString::fromUtf8(edit.message)) << edit.id;
        EXPECT_EQ(f->store.alarms().at(0).id, QString::fromUtf8(edit.storedId)) << edit.id;
    }
    {
        // An unresolvable variable keeps the dialog open with the resolver's words.
        f->alarmTable->setCurrentCell(0, 0);
        DialogSteps steps({fillAndAccept({{"alarmVariable", "Pump.run"}}), cancel});
        f->editAlarmTriggered();
        // Two steps ran: the refused accept, then the cancel. The single message below belongs to
        // the first, as cancelling reports nothing.
        EXPECT_EQ(steps.dialogs, 2);
        ASSERT_EQ(steps.answerer.texts.size(), 1);
        EXPECT_TRUE(steps.answerer.texts.at(0).contains(QStringLiteral("Pump"))) << steps.answerer.texts.at(0).toStdString();
        EXPECT_TRUE(f->store.alarms().at(0).var.isEmpty());
    }
    {
        f->alarmTable->setCurrentCell(1, 0);
        f->deleteAlarmTriggered();
        ASSERT_EQ(f->store.alarms().size(), 1);
        // Clears the current cell, so that edit and delete have no alarm to work on and both must
        // ask for a selection.
        f->alarmTable->setCurrentCell(-1, -1);
        ModalAnswerer answerer;
        f->editAlarmTriggered();
        f->deleteAlarmTriggered();
        EXPECT_EQ(answerer.texts, QStringList({"HMI|Select an alarm first.", "HMI|Select an alarm first."}));
    }
}

// The alarm dialog writes through the store's one write of its tables: an alarm that would grow alarms.json past
// what the panel reads of one file is refused, from the page's own Add and Edit buttons alike, and the table
// stays as it was; one that fits is taken.
TEST_F(HmiListsTest, AnAlarmThatWouldGrowItsFilePastThePanelsBoundIsRefused)
{
    HmiManagerFrame *f = frame();
    // Alarms whose file lies about a kilobyte under the bound.
    const qint64 bound = 16 * 1024 * 1024;
    // Measures the file as indented JSON in bytes. The filler is plain ASCII that needs no
    // escaping, so one more character in a message is one more byte here.
    auto fileBytes = [f] {
        return QJsonDocument(f->store.rootFileJson(QStringLiteral("alarms.json"), true)).toJson(QJsonDocument::Indented).size();
    };
    // 550 messages of 30,000 characters make 16,500,000 bytes. The bound is 16,777,216, which
    // leaves 277,216 bytes for the other JSON text and for the padding added next.
    for (int i = 0; i < 550; ++i) {
        HmiAlarmDef filler = alarm(qPrintable(QStringLiteral("Fill%1").arg(i)));
        filler.message = QString(30000, QLatin1Char('m'));
        hmiTestContent(f->store).alarms.append(filler);
    }
    // Pads the last message until the file is 1,000 bytes short of the bound. The count must not
    // be negative, so raising the number or length of the fillers needs a check that they still
    // fit below that mark.
    hmiTestContent(f->store).alarms.last().message += QString(int(bound - 1000 - fileBytes()), QLatin1Char('m'));
    // These two checks guard the setup: with more room the refused cases would fit, and with none
    // the accepted case would fail too.
    ASSERT_LT(fileBytes(), bound);
    ASSERT_GT(fileBytes(), bound - 1100);
    f->refreshAlarmsPage();
    // Clicks the page's real button, found by its text among the widgets around the table, so the
    // button's connection is tested along with the action. It returns false when there is no such
    // button, which fails the caller's assertion instead of letting the case pass unnoticed.
    auto press = [f](const QString &text) {
        for (QPushButton *button : f->alarmTable->parentWidget()->findChildren<QPushButton *>()) {
            if (button->text() == text) {
                button->click();
                return true;
            }
        }
        return false;
    };
    // The first alarm holds 30,000 characters: an edit to 32,000 grows the file by 2,000 bytes, as an added alarm
    // of 2,000 does.
    const QString longMessage(2000, QLatin1Char('x'));
    const QString longerMessage(32000, QLatin1Char('x'));
    // About 1,000 bytes are free. 2,000 more characters overshoot in either refused case, while
    // one alarm with a four letter message still fits. The accepted case comes last because it
    // uses up part of the room.
    const struct
    {
        const char *name;
        const char *button;
        QString message;
        bool taken;
    } cases[] = {
        {"Add of an alarm past the bound", "Add", longMessage, false},
        {"Edit growing an alarm past the bound", "Edit", longerMessage, false},
        {"Add of an alarm that fits", "Add", QStringLiteral("fits"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Held by value, so it still shows the old table after the button has been pressed.
        const QVector<HmiAlarmDef> before = f->store.alarms();
        // Edit works on this row, whose message is 30,000 characters long; Add appends at the end
        // whatever the selection is.
        f->alarmTable->setCurrentCell(0, 0);
        DialogSteps steps({fillAndAccept({{"alarmMessage", c.message}})});
        ASSERT_TRUE(press(QString::fromLatin1(c.button)));
        if (c.taken) {
            EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
            EXPECT_EQ(f->store.alarms().size(), before.size() + 1);
            EXPECT_EQ(f->store.alarms().last().message, c.message);
            continue;
        }
        ASSERT_EQ(steps.answerer.texts.size(), 1);
        EXPECT_TRUE(steps.answerer.texts.first().startsWith(QStringLiteral("HMI|Not changed: alarms.json would hold ")))
            << steps.answerer.texts.first().toStdString();
        // A refusal must leave no trace: neither an extra row nor a message that was changed
        // before the size was checked.
        ASSERT_EQ(f->store.alarms().size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_EQ(f->store.alarms().at(i).message, before.at(i).message) << i;
    }
    EXPECT_LT(fileBytes(), bound);
}

// One store runs through the whole test. The script lib1 created near the top is run by the task
// added after it, and that link is why deleting the script is refused later on.
TEST_F(HmiListsTest, ScriptsTasksAndTrendsAreEditedInTheirDialogs)
{
    HmiManagerFrame *f = frame();
    // These tags go straight into the store because the scripts below write to Speed and the tasks
    // watch Level.
    for (const char *id : {"Speed", "Level"}) {
        HmiTag tag;
        tag.id = QString::fromUtf8(id);
        tag.type = QStringLiteral("INT");
        hmiTestContent(f->store).tags.append(tag);
    }
    {
        ModalAnswerer answerer;
        // Neither the inline marker nor blanks name a library script, so both are turned down with
        // the same request to select one.
        EXPECT_FALSE(f->editScriptById(QStringLiteral("__inline__")));
        EXPECT_FALSE(f->editScriptById(QStringLiteral("  ")));
        EXPECT_EQ(answerer.texts.value(0), QStringLiteral("HMI|Select a script id first, or create a new script."));
        EXPECT_EQ(answerer.texts.value(1), answerer.texts.value(0));
    }
    {
        // The library dialog names the script and opens the source editor,
        // which stays open while its text has errors.
        auto nameAndEdit = [](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("scriptId"))->setText(QStringLiteral("lib1"));
            // The click is posted through a zero timer because Edit opens another modal dialog. A
            // direct click would not return until that dialog had closed, and this step would
            // still be running while the next one is due.
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Edit"))
                    QTimer::singleShot(0, button, &QPushButton::click);
        };
        // Makes a step that types a source and presses OK. The pointer is captured, not the text,
        // so the argument has to outlive the step, as a string literal does.
        auto typeSource = [](const char *source) {
            return [source](QDialog *dialog) {
                auto *editor = dialog->findChild<HmiScriptEdit *>();
                ASSERT_NE(editor, nullptr);
                editor->setSource(QString::fromUtf8(source));
                pressOk(dialog);
            };
        };
        // The order follows the nesting: name the script and open the editor, enter an unclosed
        // call that is refused, enter a valid one in the editor that stayed open, then accept the
        // library dialog underneath.
        DialogSteps steps({nameAndEdit, typeSource("hmi.write(\"Speed\","), typeSource("hmi.write(\"Speed\", 1);"),
                           [](QDialog *dialog) { pressOk(dialog); }});
        EXPECT_EQ(f->createScript(QString()), QStringLiteral("lib1"));
        // Exactly one message: the broken source is reported once, and the corrected one passes
        // silently.
        ASSERT_EQ(steps.answerer.texts.size(), 1);
        EXPECT_TRUE(steps.answerer.texts.at(0).startsWith(QStringLiteral("HMI|This script has errors: ")));
        ASSERT_EQ(f->store.scripts().size(), 1);
        EXPECT_EQ(f->store.scripts().at(0).source, QStringLiteral("hmi.write(\"Speed\", 1);"));
        EXPECT_EQ(f->scriptTable->item(0, 2)->text(), QStringLiteral("hmi.write(\"Speed\", 1);"));
    }
    {
        // An id differing in case edits that entry; ids of letters in any script pass.
        {
            // The code shows on one line.
            hmiTestContent(f->store).scripts[0].source = QStringLiteral("hmi.write(\"Speed\",\n\t  1);\n");
            QString summary;
            // The summary has to be read inside the step, while the dialog exists. typeAndAccept
            // returns a handler, which is called at once on the same dialog.
            DialogSteps steps({[&summary](QDialog *dialog) {
                summary = dialog->findChild<QLineEdit *>(QStringLiteral("scriptSummary"))->text();
                typeAndAccept("scriptId", QStringLiteral("lib1"))(dialog);
            }});
            EXPECT_TRUE(f->editScriptById(QStringLiteral("LIB1")));
            // The line break, the tab and the two spaces inside the call shrink to one space, and
            // the trailing line break is gone.
            EXPECT_EQ(summary, QStringLiteral("hmi.write(\"Speed\", 1);"));
        }
        for (const auto &[id, ok] : {std::pair<QString, bool>{QStringLiteral("脚本"), true}, {QStringLiteral("a-b"), false},
                                     {QStringLiteral("a b"), false}}) {
            // The dialog fills this local definition and not the store. The count of three scripts
            // expected further down depends on that.
            Hmi::ScriptLibDef script;
            script.source = QStringLiteral("hmi.write(\"Speed\", 1);");
            DialogSteps idSteps({typeAndAccept("scriptId", id)});
            EXPECT_EQ(f->execScriptLibDialog(&script), ok) << id.toStdString();
            EXPECT_EQ(idSteps.answerer.texts.isEmpty(), ok) << id.toStdString();
            if (!ok) {
                EXPECT_EQ(idSteps.answerer.texts.value(0), QStringLiteral("HMI|Invalid id."));
            }
        }
    }
    {
        // A task on the change of Level running lib1, listed on its page.
        DialogSteps steps({fillAndAccept({{"taskTags", "Level"}, {"taskScript", "lib1"}})});
        f->addTaskTriggered();
        ASSERT_EQ(f->store.tasks().size(), 1) << steps.answerer.texts.join('\n').toStdString();
        EXPECT_EQ(f->store.tasks().at(0).scriptId, QStringLiteral("lib1"));
        // The event was not filled in, so onTagChange is what a new task starts with.
        EXPECT_EQ(f->taskTable->item(0, 1)->text(), QStringLiteral("onTagChange"));
        EXPECT_EQ(f->taskTable->item(0, 3)->text(), QStringLiteral("Level"));
        EXPECT_EQ(f->taskTable->item(0, 4)->text(), QStringLiteral("lib1"));
    }
    {
        // What the dialog shows when it opens.
        Hmi::TaskDef inlineTask;
        // Two tasks with the same source: the first has no script id and shows as inline, the
        // second names a script the library does not have.
        inlineTask.id = QStringLiteral("T1");
        // The event may be stored in this shorter spelling; the selector must still show it as
        // onTagChange.
        inlineTask.event = QStringLiteral("tagChange");
        inlineTask.source = QStringLiteral("x = 1;");
        Hmi::TaskDef missing = inlineTask;
        // The selector must show the unknown id as it is, instead of falling back to the inline
        // entry although the task has source text.
        missing.scriptId = QStringLiteral("gone");
        QStringList seen;
        auto look = [&seen](QDialog *dialog) {
            seen << dialog->findChild<QComboBox *>(QStringLiteral("taskScript"))->currentText()
                 << dialog->findChild<QComboBox *>(QStringLiteral("taskEvent"))->currentText();
            dialog->reject();
        };
        DialogSteps steps({look, look});
        f->execTaskDialog(&inlineTask);
        f->execTaskDialog(&missing);
        // Two entries per dialog, script first and then event, for the inline task and after it
        // for the one with the unknown script.
        EXPECT_EQ(seen, QStringList({"(inline)", "onTagChange", "gone", "onTagChange"}));
    }
    {
        // Switching to onStart disables the trigger fields and stores none of them.
        Hmi::TaskDef task = f->store.tasks().at(0);
        // Values other than the defaults, so that the reset is visible: 50 must become 0 and
        // edgeRise must become any.
        task.debounceMs = 50;
        task.mode = QStringLiteral("edgeRise");
        QStringList enabled;
        DialogSteps steps({[&enabled](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("taskEvent"))->setCurrentText(QStringLiteral("onStart"));
            // Gathers the names of the fields that are still enabled after the change of event.
            // Collecting them lets a failure name the fields instead of just reporting a wrong
            // state.
            for (const char *name : {"taskTags", "taskMode", "taskDebounce", "taskCycle", "taskTime"})
                if (dialog->findChild<QWidget *>(QString::fromLatin1(name))->isEnabled())
                    enabled << QString::fromLatin1(name);
            pressOk(dialog);
        }});
        ASSERT_TRUE(f->execTaskDialog(&task));
        EXPECT_TRUE(enabled.isEmpty()) << enabled.join(',').toStdString();
        EXPECT_EQ(task.event, QStringLiteral("onStart"));
        EXPECT_TRUE(task.tags.isEmpty());
        EXPECT_EQ(task.mode, QStringLiteral("any"));
        EXPECT_EQ(task.debounceMs, 0);
    }
    // Each row is applied to a fresh copy of the stored task, so rows do not affect each other's
    // task. Tags are different: the row with Motor.Speed adds one to the store for good.
    const struct
    {
        Fields fields;
        bool ok;
        const char *message; // the start of the one message shown, or empty
    } tasks[] = {
        {{{"taskEvent", "onSchedule"}, {"taskTime", "08:30:00"}, {"taskCycle", "1000"}}, true, ""},
        {{{"taskEvent", "onSchedule"}, {"taskTime", ""}, {"taskCycle", "0"}}, false, "HMI|This task has errors: "},
        {{{"taskScript", "(none)"}}, false, "HMI|Select a script for this task."},
        {{{"taskTags", "Level, ,,Motor.Speed"}, {"taskId", "bad id"}}, false, "HMI|Invalid id."},
        {{{"taskId", "TASK"}}, true, ""},
    };
    for (const auto &entry : tasks) {
        Hmi::TaskDef task = f->store.tasks().at(0);
        const int tagsBefore = f->store.tags().size();
        const int connectionsBefore = f->connectionTable->rowCount();
        DialogSteps steps({fillAndAccept(entry.fields)});
        EXPECT_EQ(f->execTaskDialog(&task), entry.ok) << entry.message;
        // Every text starts with an empty string, so the prefix check would prove nothing for
        // accepted rows; they check instead that no message came up.
        if (*entry.message)
            EXPECT_TRUE(steps.answerer.texts.value(0).startsWith(QString::fromUtf8(entry.message)))
                << steps.answerer.texts.value(0).toStdString();
        else
            EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.value(0).toStdString();
        // Rows are recognised by their first field, so taskEvent and taskTags have to stay first
        // in their rows or these extra checks are skipped silently.
        if (entry.fields.value(0).second == QStringLiteral("onSchedule") && entry.ok) {
            EXPECT_EQ(task.atTime, QStringLiteral("08:30:00"));
            // The row also entered a cycle of 1000. A schedule with a time of day drops the cycle,
            // so 0 is stored.
            EXPECT_EQ(task.cycleMs, 0);
        }
        // "Level, ,,Motor.Speed" adds exactly one tag: Level has one already, the blank parts make
        // none, and the member path makes a new one.
        if (entry.fields.value(0).first == QStringLiteral("taskTags")) {
            // The member path made its tag, kept although the id was refused, and the pages show it.
            EXPECT_EQ(f->store.tags().size(), tagsBefore + 1);
            EXPECT_GT(f->connectionTable->rowCount(), connectionsBefore);
        }
    }
    {
        // Empty parts between commas are skipped.
        HmiTag flow;
        // A second tag that exists already, so the list can be checked by plain ids without a tag
        // being created on the way.
        flow.id = QStringLiteral("Flow");
        flow.type = QStringLiteral("INT");
        hmiTestContent(f->store).tags.append(flow);
        Hmi::TaskDef task = f->store.tasks().at(0);
        DialogSteps steps({fillAndAccept({{"taskEvent", "onTagChange"}, {"taskTags", " Level, ,,Flow,"}})});
        ASSERT_TRUE(f->execTaskDialog(&task)) << steps.answerer.texts.join('\n').toStdString();
        // The text splits into " Level", " ", "", "Flow" and "". Trimming and dropping the empty
        // parts leaves two ids in the order they were typed.
        EXPECT_EQ(task.tags, QStringList({"Level", "Flow"}));
    }
    {
        // The checks above ran the dialog on copies. This one goes through the page's own edit
        // action, which writes to the store; the new id TASK shows up again in the refusal message
        // further down.
        f->taskTable->setCurrentCell(0, 0);
        DialogSteps steps({typeAndAccept("taskId", QStringLiteral("TASK"))});
        f->editTaskTriggered();
        EXPECT_EQ(f->store.tasks().at(0).id, QStringLiteral("TASK"));
    }
    {
        // Script summaries on the Scripts page; a script a task runs is not deleted: the save would refuse the
        // task then.
        Hmi::ScriptLibDef longOne;
        longOne.id = QStringLiteral("long");
        longOne.source = QString(100, QLatin1Char('a'));
        Hmi::ScriptLibDef blankFirst;
        blankFirst.id = QStringLiteral("blank");
        blankFirst.source = QStringLiteral("\n\n  first();\nsecond();");
        hmiTestContent(f->store).scripts << longOne << blankFirst;
        f->refreshScriptsPage();
        // The summary is cut after 64 of the 100 characters, and the dots are added on top of
        // those 64.
        EXPECT_EQ(f->scriptTable->item(1, 2)->text(), QString(64, QLatin1Char('a')) + QStringLiteral("..."));
        // The two empty lines are skipped, the indent is trimmed, and the second statement on its
        // own line is left out.
        EXPECT_EQ(f->scriptTable->item(2, 2)->text(), QStringLiteral("first();"));
        f->scriptTable->setCurrentCell(0, 0);
        // No dialog step is queued: the deletion is expected to end in a message and not to open a
        // dialog of its own.
        DialogSteps steps({});
        f->deleteScriptTriggered();
        EXPECT_EQ(steps.answerer.texts, QStringList{QStringLiteral(
                                            "HMI|Not changed: the save would refuse it: task/TASK/lib1 SCR-092 unknown "
                                            "script library id 'lib1' at 1:1")});
        // lib1 and the two scripts appended above are still there, and the task keeps its link to
        // lib1.
        EXPECT_EQ(f->store.scripts().size(), 3);
        EXPECT_EQ(f->store.tasks().at(0).scriptId, QStringLiteral("lib1"));
    }
    {
        // Three added pens take the palette; a text that is no colour shows a
        // dashed swatch and the colour dialog starts at the default blue.
        QString swatchStyle;
        QColor pickerStart;
        auto pens = [&swatchStyle](QDialog *dialog) {
            auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("trendPens"));
            QPushButton *add = nullptr;
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Add"))
                    add = button;
            // A new pen is the last row, so its variable selector sits at rowCount() - 1 in column
            // 0.
            for (const char *var : {"Level", "Speed", "Motor.Speed"}) {
                add->click();
                qobject_cast<QComboBox *>(table->cellWidget(table->rowCount() - 1, 0))->setCurrentText(QString::fromUtf8(var));
            }
            // A fourth pen that gets no variable. It serves the swatch and delete checks and must
            // be missing from the stored trend, which ends up with three pens.
            add->click();
            // "Delete" without a current pen row removes nothing.
            table->setCurrentCell(-1, -1);
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Delete"))
                    button->click();
            ASSERT_EQ(table->rowCount(), 4);
            // Column 1 holds a composite cell with the colour text, the swatch and the button that
            // opens the colour dialog.
            QWidget *cell = table->cellWidget(3, 1);
            cell->findChild<QLineEdit *>(QStringLiteral("penColor"))->setText(QStringLiteral("nocolor"));
            swatchStyle = cell->findChild<QLabel *>(QStringLiteral("penSwatch"))->styleSheet();
            // Posted for the same reason as the script's Edit click: the colour dialog is modal,
            // and this step must return before the next one can handle it.
            QTimer::singleShot(0, cell->findChild<QPushButton *>(), &QPushButton::click);
        };
        // The picker opens on top of the trend dialog. Once it is rejected the trend dialog is in
        // front again and takes the third step.
        DialogSteps steps({pens,
                           [&pickerStart](QDialog *dialog) {
                               auto *picker = qobject_cast<QColorDialog *>(dialog);
                               ASSERT_NE(picker, nullptr);
                               pickerStart = picker->currentColor();
                               picker->reject();
                           },
                           [](QDialog *dialog) { pressOk(dialog); }});
        const QString id = f->createTrend(QString());
        EXPECT_EQ(id, QStringLiteral("Trend"));
        EXPECT_TRUE(swatchStyle.contains(QStringLiteral("dashed")) && swatchStyle.contains(QStringLiteral("transparent")));
        // The text "nocolor" gives the picker nothing to start from, so it must fall back to this
        // colour.
        EXPECT_EQ(pickerStart, QColor(QStringLiteral("#3B82F6")));
        ASSERT_EQ(f->store.trends().size(), 1);
        QStringList colors;
        for (const HmiTrendPen &pen : f->store.trends().at(0).pens)
            colors << pen.color;
        // The palette is handed out in the order the pens were added. Three colours for four rows
        // also shows that the pen without a variable was dropped.
        EXPECT_EQ(colors, QStringList({"#22c55e", "#3b82f6", "#f59e0b"}));
        f->trendTable->setCurrentCell(0, 0);
        f->deleteTrendTriggered();
        EXPECT_TRUE(f->store.trends().isEmpty());
    }
}

// Languages are added first, then one string is created, renamed, stripped of a language and
// deleted. Each block needs the languages or the key the previous ones left behind.
TEST_F(HmiListsTest, LanguagesAndLocaleStrings)
{
    HmiManagerFrame *f = frame();
    // The order counts: JA can only collide because ja was added before it, and the message uses
    // the stored spelling. Both a hyphen and an underscore may join a region. StartUp is refused
    // because "startup", in whatever case, already has its own meaning as a history locale.
    const struct
    {
        const char *code;
        const char *message;
    } codes[] = {
        {"ja", ""}, {"de", ""}, {"zh-CN", ""}, {"pt_BR", ""}, {"1a", "HMI|Invalid language code."},
        {"-a", "HMI|Invalid language code."}, {"StartUp", "HMI|Invalid language code."},
        {"abcdefghijklmnopq", "HMI|Invalid language code."}, {"JA", "HMI|Language ja already exists."},
    };
    for (const auto &code : codes) {
        DialogSteps steps({answerInput(QString::fromUtf8(code.code))});
        f->addLocaleLanguageTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0), QString::fromUtf8(code.message)) << code.code;
    }
    // A fresh project speaks en and zh.
    EXPECT_EQ(f->store.locales().languages, QStringList({"en", "zh", "ja", "de", "zh-CN", "pt_BR"}));
    // One column for the key and six for the languages: the two a project starts with and the four
    // accepted above.
    EXPECT_EQ(f->localeTable->columnCount(), 7);

    {
        // A new string offers the key text and one field per language.
        QStringList offered;
        DialogSteps steps({[&offered](QDialog *dialog) {
            offered << dialog->findChild<QLineEdit *>(QStringLiteral("localeKey"))->text();
            // The prefix with the underscore picks out the language fields and skips localeKey,
            // which was recorded separately in front of them.
            for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
                if (edit->objectName().startsWith(QStringLiteral("locale_")))
                    offered << edit->objectName();
            dialog->findChild<QLineEdit *>(QStringLiteral("localeKey"))->setText(QStringLiteral("Home.title"));
            dialog->findChild<QLineEdit *>(QStringLiteral("locale_en"))->setText(QStringLiteral("Home"));
            dialog->findChild<QLineEdit *>(QStringLiteral("locale_de"))->setText(QStringLiteral("Start"));
            pressOk(dialog);
        }});
        f->addLocaleTriggered();
        EXPECT_EQ(offered, QStringList({"text", "locale_en", "locale_zh", "locale_ja", "locale_de", "locale_zh-CN", "locale_pt_BR"}));
        EXPECT_EQ(f->store.locales().strings.value(QStringLiteral("Home.title")).value(QStringLiteral("de")), QStringLiteral("Start"));
    }
    {
        f->localeTable->setCurrentCell(0, 0);
        // A key of blanks counts as empty. The refused rename must leave the existing string under
        // its old key.
        DialogSteps steps({typeAndAccept("localeKey", QStringLiteral("  "))});
        f->editLocaleTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("HMI|Invalid id."));
        EXPECT_TRUE(f->store.locales().strings.contains(QStringLiteral("Home.title")));
    }
    {
        // Renaming removes the old key, also for a change of case.
        f->localeTable->setCurrentCell(0, 0);
        DialogSteps steps({typeAndAccept("localeKey", QStringLiteral("home.TITLE"))});
        f->editLocaleTriggered();
        // Comparing the whole key list catches a leftover Home.title, which checking for the new
        // key alone would miss.
        EXPECT_EQ(f->store.locales().strings.keys(), QStringList({"home.TITLE"}));
        EXPECT_EQ(f->store.locales().strings.value(QStringLiteral("home.TITLE")).value(QStringLiteral("en")), QStringLiteral("Home"));
    }
    {
        // Removing de: the question names it; the startup language moves, history goes back to "startup".
        hmiTestContent(f->store).runtime.startupLanguage = QStringLiteral("de");
        // Written in capitals to check that the history locale is matched to the removed language
        // without regard to case.
        hmiTestContent(f->store).runtime.historyLocale = QStringLiteral("DE");
        // The step answers the chooser that asks which language to remove; the confirmation that
        // follows is a message box and takes its answer from replies.
        DialogSteps steps({answerInput(QStringLiteral("de"))});
        steps.replies << QStringLiteral("Yes");
        f->removeLocaleLanguageTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("HMI|Remove language de from all locale strings?"));
        EXPECT_EQ(f->store.locales().languages, QStringList({"en", "zh", "ja", "zh-CN", "pt_BR"}));
        EXPECT_FALSE(f->store.locales().strings.value(QStringLiteral("home.TITLE")).contains(QStringLiteral("de")));
        // en is the first of the remaining languages. The history locale does not move along with
        // it but falls back to the word "startup".
        EXPECT_EQ(f->store.runtime().startupLanguage, QStringLiteral("en"));
        EXPECT_EQ(f->store.runtime().historyLocale, QStringLiteral("startup"));
    }
    {
        f->localeTable->setCurrentCell(0, 0);
        ModalAnswerer answerer;
        // Deleting a single string asks nothing, unlike removing a language, so no message may
        // have been recorded.
        f->deleteLocaleTriggered();
        EXPECT_TRUE(answerer.texts.isEmpty());
        EXPECT_TRUE(f->store.locales().strings.isEmpty());
    }
    {
        // One language left: no chooser.
        hmiTestContent(f->store).locales.languages = QStringList{QStringLiteral("en")};
        DialogSteps steps({});
        f->removeLocaleLanguageTriggered();
        // The refusal has to come before the chooser opens, which is why no step is queued and the
        // dialog count must be zero.
        EXPECT_EQ(steps.dialogs, 0);
        EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("HMI|Keep at least one language."));
    }
}

TEST_F(HmiListsTest, ThePropertyTreeCreatesAndEditsTrends)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *editor = editorWith({testElement("tr1", "Trend", 10, 10, 300, 200)});
    editor->canvasView()->selectIds({QStringLiteral("tr1")});
    // Lets pending events run after the selection, so that the property tree has its rows for the
    // element before they are looked up.
    QCoreApplication::processEvents();
    auto *combo = editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("prope_trendId"));
    ASSERT_NE(combo, nullptr);
    // Finds a button beside the selector by its tool tip, as these buttons are told apart that
    // way; returns null when there is none.
    auto button = [](QComboBox *box, const char *tip) {
        for (QToolButton *b : box->parentWidget()->findChildren<QToolButton *>())
            if (b->toolTip() == QLatin1String(tip))
                return b;
        return static_cast<QToolButton *>(nullptr);
    };
    {
        DialogSteps steps({[](QDialog *dialog) { pressOk(dialog); }});
        button(combo, "New")->click();
        ASSERT_EQ(f->store.trends().size(), 1);
        EXPECT_EQ(f->store.trends().at(0).id, QStringLiteral("Trend"));
    }
    QCoreApplication::processEvents();
    // Looked up afresh, because the rows may have been rebuilt when the trend was created and the
    // old pointer could then be dangling.
    combo = editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("prope_trendId"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Trend"));
    {
        DialogSteps steps({typeAndAccept("trendId", QStringLiteral("Trend"))});
        button(combo, "Edit")->click();
        // One dialog and no more: keeping the trend's own id is accepted at the first attempt and
        // not taken for a duplicate.
        EXPECT_EQ(steps.dialogs, 1);
    }
}

// Two editors hold documents with the same elements. An entry created from the first must be
// chosen there and also be listed in the second, without the second being selected again or
// reopened.
TEST_F(HmiListsTest, NewFromThePropertyTreeReachesTheOtherOpenEditors)
{
    HmiManagerFrame *f = frame();
    const QVector<HmiElement> elements{testElement("tr1", "Trend", 10, 10, 300, 200),
                                       testElement("rc1", "RecipePanel", 10, 220, 300, 160)};
    HmiScreenEditor *main = editorWith(elements);
    HmiDocument otherDocument = HmiDocument::makeEmpty(QStringLiteral("Other"), 640, 400);
    // The same element ids in both documents let one selection bring up the same property row in
    // both editors.
    otherDocument.elements = elements;
    HmiScreenEditor *other = f->createScreenEditor(QStringLiteral("Other"), otherDocument, false);
    ASSERT_NE(other, nullptr);

    auto newButton = [](QComboBox *box) {
        for (QToolButton *b : box->parentWidget()->findChildren<QToolButton *>())
            if (b->toolTip() == QLatin1String("New"))
                return b;
        return static_cast<QToolButton *>(nullptr);
    };
    struct Case {
        const char *element; // selected in both editors; empty for the screen's own rows
        const char *row;
        QList<std::function<void(QDialog *)>> steps;
        const char *id;
        bool byData; // script rows carry the id as item data
    };
    const QList<Case> cases{
        {"tr1", "prope_trendId", {[](QDialog *d) { pressOk(d); }}, "Trend", false},
        {"rc1", "prope_recipeId", {fillAndAccept({})}, "Recipe", false},
        {"", "screen_scriptid_onOpen", libraryScriptSteps(QStringLiteral("lib1"), QStringLiteral("var a = 1;")), "lib1",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // An empty selection makes the property tree show the rows of the screen itself, where the
        // onOpen script is found.
        const QStringList selection = *c.element ? QStringList{QString::fromUtf8(c.element)} : QStringList();
        main->canvasView()->selectIds(selection);
        other->canvasView()->selectIds(selection);
        QCoreApplication::processEvents();
        const QString name = QString::fromUtf8(c.row);
        const QString id = QString::fromUtf8(c.id);
        // Script rows are searched by item data and the others by their text. A missing row counts
        // as not listed, so the check before the click also passes without a row; the final check
        // on the other editor would then fail.
        auto lists = [&](QComboBox *box) {
            return box && (c.byData ? box->findData(id) : box->findText(id, Qt::MatchExactly)) >= 0;
        };
        ASSERT_FALSE(lists(other->propertyTree()->findChild<QComboBox *>(name)));
        auto *combo = main->propertyTree()->findChild<QComboBox *>(name);
        ASSERT_NE(combo, nullptr);
        {
            // The steps live in a scope of their own, so their handling of dialogs ends before the
            // editors are refreshed and checked.
            DialogSteps steps(c.steps);
            newButton(combo)->click();
        }
        QCoreApplication::processEvents();
        combo = main->propertyTree()->findChild<QComboBox *>(name);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(c.byData ? combo->currentData().toString() : combo->currentText(), id) << "the new entry is chosen";
        EXPECT_TRUE(lists(other->propertyTree()->findChild<QComboBox *>(name))) << "the other editor lists it";
    }
    // The selectors could show the new entries without storing them, so the document itself is
    // checked: two element properties and the screen's own script.
    EXPECT_EQ(main->currentDocument().elementById(QStringLiteral("tr1"))->propString(QStringLiteral("trendId")),
              QStringLiteral("Trend"));
    EXPECT_EQ(main->currentDocument().elementById(QStringLiteral("rc1"))->propString(QStringLiteral("recipeId")),
              QStringLiteral("Recipe"));
    EXPECT_EQ(main->currentDocument().scriptLibId(QStringLiteral("onOpen")), QStringLiteral("lib1"));
}

// The task dialog's Edit and New buttons beside its script selector.
TEST_F(HmiListsTest, TheTaskDialogEditsAndCreatesItsLibraryScript)
{
    HmiManagerFrame *f = frame();
    HmiTag speed;
    speed.id = QStringLiteral("Speed");
    speed.type = QStringLiteral("INT");
    // Replaces the tag list with the one tag that the new script writes to.
    hmiTestContent(f->store).tags = {speed};
    QString selected;
    QString editedId;
    // The plan follows the focus between dialogs: Edit with no script selected gives a message,
    // New leads through the library steps, and the task dialog then has the new script selected.
    // Edit now opens that script, both dialogs are cancelled, and the task is not saved. The
    // clicks are deferred because they open further modal windows.
    QList<std::function<void(QDialog *)>> plan = {[](QDialog *task) { clickLater(task, QStringLiteral("Edit")); },
                                                   [](QDialog *task) { clickLater(task, QStringLiteral("New")); }};
    plan += libraryScriptSteps(QStringLiteral("Blink"), QStringLiteral("hmi.write(\"Speed\", 1);"));
    plan += {[&selected](QDialog *task) {
                 selected = task->findChild<QComboBox *>(QStringLiteral("taskScript"))->currentData().toString();
                 clickLater(task, QStringLiteral("Edit"));
             },
             [&editedId](QDialog *library) {
                 editedId = library->findChild<QLineEdit *>(QStringLiteral("scriptId"))->text();
                 library->reject();
             },
             [](QDialog *task) { task->reject(); }};
    DialogSteps steps(plan);
    // The whole plan runs inside this single call, so the checks below look at what the steps
    // recorded.
    f->addTaskTriggered();
    // One message in total: it comes from the first Edit, and the second Edit has a script to
    // open.
    EXPECT_EQ(steps.answerer.texts, QStringList({"HMI|Select a script id first, or create a new script."}));
    EXPECT_EQ(selected, QStringLiteral("Blink")) << "the new script is selected";
    EXPECT_EQ(editedId, QStringLiteral("Blink")) << "Edit opens the selected library script";
    ASSERT_EQ(f->store.scripts().size(), 1);
    EXPECT_EQ(f->store.scripts().first().id, QStringLiteral("Blink"));
    // Cancelling the task does not take back the script, which its own dialog had already put into
    // the store.
    EXPECT_TRUE(f->store.tasks().isEmpty());
}
