// The breakpoint panel and the conditional breakpoint dialog as real widgets.
#include <online/debug/BreakpointEventHandler.h>
#include <online/debug/BreakpointManagerForm.h>
#include <online/debug/ConditionalBreakpointDialog.h>

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

// Feeds breakpoint lists into a panel through the shared BreakpointEventHandler instance and reads
// the panel's answers back as signals of that same object. The helpers build an entry, emit a list
// under its path and look up the resulting group. Every check follows its trigger without running
// an event loop, so the panel has to react synchronously. The dialog tests leave the relay alone:
// they set controls, then read the resulting entry or completion list. Entries built here keep the
// id that BreakpointEntry gives itself, and the removal checks need those ids to differ.
BreakpointEntry entry(const QString &plc, const QString &path, int line, bool enabled = true)
{
    BreakpointEntry e;
    e.plcName = plc;
    e.path = path;
    e.line = line;
    e.enabled = enabled;
    return e;
}

// The relay is one instance for the whole process, so any panel alive at this moment can receive
// the list; the key becomes the title of the group.
void publish(const QString &key, const QList<BreakpointEntry> &list)
{
    emit BreakpointEventHandler::instance()->updateBreakpointList(key, list);
}

QTreeWidgetItem *group(BreakpointManagerForm &panel, const QString &key)
{
    for (int i = 0; i < panel.tree()->topLevelItemCount(); ++i) {
        if (panel.tree()->topLevelItem(i)->text(0) == key)
            return panel.tree()->topLevelItem(i);
    }
    // Null means the group is absent, which the tests use as a result in its own right, so check
    // the pointer before dereferencing it.
    return nullptr;
}

} // namespace

// Follows one panel from empty to filled and back; the Remove All button is disabled at the start
// and enabled once rows exist.
TEST(BreakpointPanel, GroupsFollowTheReportedLists)
{
    BreakpointManagerForm panel;
    EXPECT_EQ(panel.windowTitle(), "Breakpoint Manager");
    EXPECT_FALSE(panel.removeAllButton()->isEnabled());
    publish("PLC_0/Empty", {});
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
    BreakpointEntry ignored = entry("PLC_0", "PLC_0/Main", 1);
    // An entry with id -1 gets no row, and a list holding nothing else creates no group either.
    ignored.id = -1;
    publish("PLC_0/Main", {ignored});
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);

    // Differs from its neighbour in every displayed column: unticked, with a condition and a hit
    // count, so a value taken from the wrong entry would show.
    BreakpointEntry conditional = entry("PLC_0", "PLC_0/Main", 3, false);
    conditional.condition = "D100 >= K10";
    conditional.hitCount = 4;
    publish("PLC_0/Main", {entry("PLC_0", "PLC_0/Main", 2), conditional});
    QTreeWidgetItem *main = group(panel, "PLC_0/Main");
    ASSERT_TRUE(main);
    ASSERT_EQ(main->childCount(), 2);
    const QTreeWidgetItem *row = main->child(1);
    EXPECT_EQ(row->text(1), "3");
    EXPECT_EQ(row->text(2), "D100 >= K10");
    EXPECT_EQ(row->text(3), "4");
    // The hit count left at its default appears as an empty cell, not as a number.
    EXPECT_EQ(main->child(0)->text(3), "");
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row->data(0, BreakpointManagerForm::IdRole).toInt(), conditional.id);
    EXPECT_EQ(row->data(0, BreakpointManagerForm::PlcNameRole).toString(), "PLC_0");
    EXPECT_TRUE(panel.removeAllButton()->isEnabled());
    EXPECT_EQ(panel.lastListKey(), "PLC_0/Main");

    panel.resize(760, 220);
    panel.show();
    saveScreenshot(&panel, "debug-screenshots", "breakpoint-panel");

    // A list that comes back empty takes its group away.
    publish("PLC_0/Main", {});
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
}

// The steps build on each other: the rows, selection and spy counts left by one block are the
// starting point of the next, so reordering them changes the expected numbers.
TEST(BreakpointPanel, RequestsNameThePlcThatMustAct)
{
    BreakpointManagerForm panel;
    BreakpointEventHandler *relay = BreakpointEventHandler::instance();
    // The spies are attached before the first list is published, so requests sent merely by
    // filling the tree would be counted too.
    QSignalSpy removals(relay, &BreakpointEventHandler::removeSelectedBreakpoints);
    QSignalSpy changes(relay, &BreakpointEventHandler::changeEnabledSelectedBreakpoints);
    QSignalSpy enableAll(relay, &BreakpointEventHandler::enableAllBreakpoints);
    QSignalSpy disableAll(relay, &BreakpointEventHandler::disableAllBreakpoints);
    QSignalSpy removeAll(relay, &BreakpointEventHandler::removeAllBreakpoints);
    QSignalSpy gotos(relay, &BreakpointEventHandler::gotoBreakpoint);
    QSignalSpy steps(relay, &BreakpointEventHandler::gotoCodeByStep);
    const BreakpointEntry a1 = entry("PLC_A", "PLC_A/Main", 1);
    const BreakpointEntry a2 = entry("PLC_A", "PLC_A/Main", 2);
    const BreakpointEntry b1 = entry("PLC_B", "PLC_B/Main", 5);
    publish("PLC_A/Main", {a1, a2});
    publish("PLC_B/Main", {b1});

    // Group rows alone: nothing is sent, the buttons follow the selection.
    group(panel, "PLC_A/Main")->setSelected(true);
    group(panel, "PLC_B/Main")->setSelected(true);
    // Zero covers both the filling of the rows with their check states and the selection of
    // groups; neither may look like a user's change.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(panel.removeSelectedButton()->isEnabled());
    panel.tree()->clearSelection();
    EXPECT_FALSE(panel.removeSelectedButton()->isEnabled());

    // A click on a row's box reports that row alone.
    group(panel, "PLC_B/Main")->child(0)->setCheckState(0, Qt::Unchecked);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).toString(), "PLC_B");
    EXPECT_EQ(changes.last().at(1).value<std::set<int>>(), std::set<int>{b1.id});
    EXPECT_FALSE(changes.last().at(2).toBool());

    // Remove selected over two PLCs: one request per PLC with its own ids.
    changes.clear();
    group(panel, "PLC_A/Main")->child(1)->setSelected(true);
    group(panel, "PLC_B/Main")->child(0)->setSelected(true);
    panel.removeSelectedButton()->click();
    // The selection spans a2 and b1, giving two requests, and the checks below depend on PLC_A's
    // coming first.
    ASSERT_EQ(removals.count(), 2);
    EXPECT_EQ(removals.at(0).at(0).toString(), "PLC_A");
    EXPECT_EQ(removals.at(0).at(1).value<std::set<int>>(), std::set<int>{a2.id});
    EXPECT_EQ(removals.at(1).at(0).toString(), "PLC_B");
    EXPECT_EQ(removals.at(1).at(1).value<std::set<int>>(), std::set<int>{b1.id});
    // No new list was published, so the panel dropped the rows itself: PLC_A keeps a1, while PLC_B
    // lost its only row and its group with it.
    ASSERT_TRUE(group(panel, "PLC_A/Main"));
    EXPECT_EQ(group(panel, "PLC_A/Main")->childCount(), 1);
    EXPECT_FALSE(group(panel, "PLC_B/Main"));

    // Enable all with no rows still asks every manager.
    publish("PLC_A/Main", {});
    panel.enableAllButton()->click();
    ASSERT_EQ(enableAll.count(), 1);
    EXPECT_EQ(enableAll.last().at(0).toString(), QString());

    // Go to line names the current row's PLC and breakpoint.
    const BreakpointEntry on = entry("PLC_A", "PLC_A/Main", 1);
    const BreakpointEntry off = entry("PLC_A", "PLC_A/Main", 2, false);
    publish("PLC_A/Main", {on, off});
    // Looked up again because publishing the empty list removed the earlier group. The pointer is
    // used until Disable All has been checked, so that button must change the rows in place.
    QTreeWidgetItem *main = group(panel, "PLC_A/Main");
    ASSERT_TRUE(main);
    panel.tree()->clearSelection();
    EXPECT_FALSE(panel.gotoButton()->isEnabled());
    // Making a row current also selects it, which enables the button again; the row chosen is the
    // disabled breakpoint, so going to one does not require it to be enabled.
    panel.tree()->setCurrentItem(main->child(1));
    ASSERT_TRUE(panel.gotoButton()->isEnabled());
    panel.gotoButton()->click();
    ASSERT_EQ(gotos.count(), 1);
    EXPECT_EQ(gotos.last().at(0).toString(), "PLC_A");
    EXPECT_EQ(gotos.last().at(1).toInt(), off.id);

    // Return in the step field asks like the Go to Step button.
    panel.stepEdit()->setText("7");
    QTest::keyClick(panel.stepEdit(), Qt::Key_Return);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.last().at(0).toString(), "PLC_A");
    EXPECT_EQ(steps.last().at(1).toUInt(), 7u);

    // Disable all unticks every row, reports the one that changed, then asks every manager.
    changes.clear();
    panel.disableAllButton()->click();
    EXPECT_EQ(main->child(0)->checkState(0), Qt::Unchecked);
    // The stored role has to follow the tick box, otherwise the row would look disabled while its
    // data still said enabled.
    EXPECT_FALSE(main->child(0)->data(0, BreakpointManagerForm::EnabledRole).toBool());
    EXPECT_EQ(main->child(1)->checkState(0), Qt::Unchecked);
    // Of the two rows only "on" was ticked; "off" was already unticked, so its state does not
    // change and it is not reported.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.last().at(1).value<std::set<int>>(), std::set<int>{on.id});
    ASSERT_EQ(disableAll.count(), 1);
    EXPECT_EQ(disableAll.last().at(0).toString(), QString());

    panel.removeAllButton()->click();
    // The tree empties at once, without waiting for empty lists from the PLCs; "main" must not be
    // used from here on.
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
    ASSERT_EQ(removeAll.count(), 1);
    EXPECT_EQ(removeAll.last().at(0).toString(), QString());
}

// Covers the order of the checks: first the step field, then the PLC, and only then a request.
TEST(BreakpointPanel, GoToStepChecksTheFieldAndNamesThePlcOfTheGroup)
{
    BreakpointManagerForm panel;
    QSignalSpy gotos(BreakpointEventHandler::instance(), &BreakpointEventHandler::gotoCodeByStep);
    // Has to exist before the click, because a modal box blocks inside click() until something
    // answers it. It records each box as title and text joined by a bar.
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Ok));
    panel.gotoStepButton()->click();
    EXPECT_EQ(answerer.texts, QStringList{"Go to Step|Please enter a step number."});
    answerer.texts.clear();
    // Asks again with the field still empty; this message is the first of the two compared after
    // the loop.
    panel.gotoStepButton()->click();

    // The validator keeps letters, signs and too large values out.
    QLineEdit *field = panel.stepEdit();
    // Typed as key presses because setText() would not be held back by the validator. The last
    // value is 2^31, one more than the largest 32-bit signed integer. Part of a text may remain,
    // so only the complete text must be absent.
    for (const char *text : {"abc", "-5", "+5", "2147483648"}) {
        field->clear();
        QTest::keyClicks(field, text);
        EXPECT_NE(field->text(), QString::fromLatin1(text)) << text;
    }
    // A valid number passes the first check, so the refusal now comes from the missing PLC: this
    // new panel has received no list.
    field->setText("120");
    panel.gotoStepButton()->click();
    EXPECT_EQ(answerer.texts, QStringList({"Go to Step|Please enter a step number.", "Go to Step|No PLC is available."}));
    EXPECT_EQ(gotos.count(), 0);

    // The group title is a frame path: the request carries the PLC of that path.
    publish("PLC_A/FB/Motor", {entry("PLC_A", "PLC_A/FB/Motor", 2)});
    panel.tree()->setCurrentItem(group(panel, "PLC_A/FB/Motor"));
    panel.gotoStepButton()->click();
    ASSERT_EQ(gotos.count(), 1);
    EXPECT_EQ(gotos.last().at(0).toString(), "PLC_A");
    EXPECT_EQ(gotos.last().at(1).toUInt(), 120u);
    // Takes away the group and with it the current row, so the next request has to find its PLC
    // another way; the step field still holds 120.
    publish("PLC_A/FB/Motor", {});
    // The first source answers with an empty name and the second offers two PLCs; the request must
    // still name PLC_A.
    panel.setPlcSources([] { return QString(); }, [] { return QStringList{"PLC_A", "PLC_B"}; });
    panel.gotoStepButton()->click();
    ASSERT_EQ(gotos.count(), 2);
    EXPECT_EQ(gotos.last().at(0).toString(), "PLC_A");  // from the last list's path
}

// ---- conditional breakpoint dialog

namespace {

// Creates a variable without an owning project, enough for the dialog, which is given its locals
// as a plain list.
PLC_VAR_PTR variable(const QString &name, const PLC_DataType &type)
{
    return std::make_shared<PLC_Var>(nullptr, name, type);
}

} // namespace

// Checks how the controls combine into an entry, first untouched, then for BOOL, for WORD, and
// after switching back to BOOL.
TEST(ConditionalBreakpoint, EntriesFromTheControls)
{
    ConditionalBreakpointDialog at_once(nullptr, nullptr, {});
    EXPECT_EQ(at_once.windowTitle(), "Conditional Breakpoint");
    // The condition field stays disabled as long as no operator has been chosen in a new dialog.
    EXPECT_FALSE(at_once.conditionEdit()->isEnabled());
    BreakpointEntry e = at_once.breakpointEntry();
    EXPECT_EQ(e.conditionOperator, 0);
    EXPECT_EQ(e.condition, "");
    EXPECT_EQ(e.hitCount, 0);
    EXPECT_EQ(e.dataType, 1);
    EXPECT_NE(e.id, ConditionalBreakpointDialog(nullptr, nullptr, {}).breakpointEntry().id);

    ConditionalBreakpointDialog dialog(nullptr, nullptr, {});
    EXPECT_EQ(dialog.operatorBox()->count(), 2);  // BOOL: the empty item and "=="
    dialog.operatorBox()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.conditionEdit()->isEnabled());
    dialog.conditionEdit()->setText("M5");
    e = dialog.breakpointEntry();
    // For BOOL with "==" the condition is the operand alone; the comparison is carried only by the
    // operator code.
    EXPECT_EQ(e.condition, "M5");
    EXPECT_EQ(e.conditionOperator, 1);

    // WORD with ">=", then BOOL: no notification, the empty operator, fields kept.
    dialog.dataTypeBox()->setCurrentIndex(dialog.dataTypeBox()->findText("WORD"));
    dialog.operatorBox()->setCurrentIndex(dialog.operatorBox()->findText(">="));
    dialog.conditionEdit()->setText("D100");
    dialog.valueEdit()->setText("K10");
    dialog.hitCountBox()->setValue(3);
    e = dialog.breakpointEntry();
    EXPECT_EQ(e.condition, "D100 >= K10");
    // The operator code for ">=" and the type code for WORD both happen to be 5; they are separate
    // numberings.
    EXPECT_EQ(e.conditionOperator, 5);
    EXPECT_EQ(e.dataType, 5);
    EXPECT_EQ(e.hitCount, 3);
    dialog.dataTypeBox()->setCurrentIndex(dialog.dataTypeBox()->findText("BOOL"));
    // BOOL does not offer ">=", so the choice falls back to the empty operator. The condition
    // field nevertheless stays enabled, unlike in a new dialog.
    EXPECT_EQ(dialog.operatorBox()->currentData().toInt(), 0);
    EXPECT_TRUE(dialog.conditionEdit()->isEnabled());
    EXPECT_EQ(dialog.conditionEdit()->text(), "D100");
    EXPECT_EQ(dialog.breakpointEntry().conditionOperator, 0);
    // With the empty operator the entry holds just the operand: "D100" remains and "K10" is left
    // out.
    EXPECT_EQ(dialog.breakpointEntry().condition, "D100");

    dialog.show();
    saveScreenshot(&dialog, "debug-screenshots", "conditional-breakpoint");
}

// Completions depend on the chosen data type for plain variables, and on the text before the dot
// for members.
TEST(ConditionalBreakpoint, CompletionsFollowTheTypeAndMembers)
{
    const PLC_DataType axisType(QStringLiteral("AXIS"),
                                PLC_NamedTypeList{{"pos", PLC_DataType(14)}, {"speed", PLC_DataType(8)},
                                                  {"power", PLC_DataType(1)}},
                                128, false);
    // The types are mixed so that the filter becomes visible: REAL leaves out "flag" and "word1",
    // BOOL keeps only "flag" of the plain variables, and the structure and the array are offered
    // under both.
    const std::vector<PLC_VAR_PTR> locals = {
        variable("flag", PLC_DataType(1)),      variable("level", PLC_DataType(14)),
        variable("count", PLC_DataType(8)),     variable("total", PLC_DataType(10)),
        variable("word1", PLC_DataType(5)),     variable("axis", axisType),
        variable("table", PLC_DataType::arrayOf(PLC_DataType(8), 0, 3)),
    };
    ConditionalBreakpointDialog dialog(nullptr, nullptr, locals);
    dialog.dataTypeBox()->setCurrentIndex(dialog.dataTypeBox()->findText("REAL"));
    dialog.operatorBox()->setCurrentIndex(1);
    // Matching variables come first, in the order of the list, followed by the suggested
    // constants.
    EXPECT_EQ(dialog.valueCompletions(),
              QStringList({"level", "count", "total", "axis", "table", "0.0", "1.0", "10.0", "100.0", "0.5", "-1.0"}));

    struct Case
    {
        const char *text;
        QStringList expected;
    };
    // Members are not filtered by type: "power" is listed although REAL is chosen. Names match
    // regardless of case but keep the spelling typed, and only from their start: "AXIS.p" gives
    // pos and power, not speed. An index on "axis", which is no array, gives nothing.
    const Case cases[] = {
        {"axis.", {"axis.pos", "axis.speed", "axis.power"}},
        {"AXIS.p", {"AXIS.pos", "AXIS.power"}},
        {"axis[1].", {}},
        {"nothing.", {}},
        {"co", {"count"}},
    };
    for (const Case &c : cases) {
        dialog.conditionEdit()->setText(c.text);
        EXPECT_EQ(dialog.conditionCompletions(), c.expected) << c.text;
    }
    dialog.dataTypeBox()->setCurrentIndex(dialog.dataTypeBox()->findText("BOOL"));
    // Clears the "co" left by the last case, which would otherwise still narrow the list; an empty
    // text offers every variable that fits the type.
    dialog.conditionEdit()->setText("");
    EXPECT_EQ(dialog.conditionCompletions(), QStringList({"flag", "axis", "table"}));
}
