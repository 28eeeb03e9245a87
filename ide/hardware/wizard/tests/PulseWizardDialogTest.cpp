/*
 * Drives the wizard dialog from a JSON proposal to the result it hands back, on a PLC whose axes
 * and counters are configured first. The dialog makes one page per requested channel, marks those
 * beyond capacity, and shares the ports in use among the selectors of its pages, so a choice on
 * one page changes what the others offer. Previews of automatic ports and the banner text follow
 * from the same state. acceptedResult then gives the ports along with the proposal stripped of its
 * pulse requirements, and runPulseWizardHeadless must give the same without a dialog. Helpers at
 * the top build proposals and read tabs, combo items and pixels.
 */
#include <hardware/wizard/PulseWizardDialog.h>
#include <hardware/wizard/PulseWizardOps.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/frame/tests/SpecialFunctionsFixture.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using AxisPage = PulseWizardDialog::AxisPage;
using CounterPage = PulseWizardDialog::CounterPage;

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The JSON for hsp is put in by the last arg call, so a percent sign in it would not be taken for
// a placeholder.
QString axes(int points, const char *hsp = "[]")
{
    return QStringLiteral(R"({"requirements": [{"io_kind": "do_pulse", "points": %1, "hsp": %2}]})")
        .arg(points)
        .arg(QLatin1String(hsp));
}

// A null tab widget reads as no tabs, which is what a group with a single page or none gives.
QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; tabs && i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Needs a QStandardItemModel, since the enabled state is read from its items. A text that is not
// in the list gives false as well.
bool itemEnabled(const QComboBox *combo, const QString &text)
{
    const auto *model = qobject_cast<const QStandardItemModel *>(combo->model());
    const int index = combo->findText(text);
    return model && index >= 0 && model->item(index)->isEnabled();
}

// Whether some pixels have the "cannot allocate" red of a tab text.
bool hasRedText(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // #B91C1C is 185, 28, 28 and passes; the normal tab colour #374151 is 55, 65, 81 and
            // fails on red. The limits leave some room for the blended edges of smoothed letters.
            if (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90)
                return true;
        }
    }
    return false;
}

void chooseText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    // Ends the helper before an index of -1 could clear the selection.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

// A QV110: four axes on Y0..Y3, two counters, companion signals on Y0..Y7 and X0..X7.
class PulseWizard : public SpecialFunctionsFixture
{
protected:
    std::unique_ptr<PulseWizardDialog> open(const QString &proposal, bool withHardware = true)
    {
        return std::make_unique<PulseWizardDialog>(json(proposal.toUtf8().constData()), withHardware ? frame : nullptr);
    }
    // Adds to the axes already there: a call with 3 and a later one with 1 make 4.
    void configureAxes(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_NE(newAxis(), nullptr);
    }
    // Runs the dialog modally; the action ends it once the loop runs.
    static int run(PulseWizardDialog *dialog, const std::function<void()> &action)
    {
        // Queued before exec, so it fires once the modal loop runs. The action must end the
        // dialog, or exec does not return. With the dialog as context, the call is dropped if the
        // dialog is gone first.
        QTimer::singleShot(0, dialog, action);
        return dialog->exec();
    }
    static QPushButton *button(PulseWizardDialog *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    static QString label(PulseWizardDialog *dialog, const char *name)
    {
        const QLabel *found = dialog->findChild<QLabel *>(QLatin1String(name));
        // isHidden looks at the explicit state, so the text can be read although the dialog was
        // not shown; isVisible would be false for the labels then. A missing label reads the same
        // as a hidden one.
        return found && !found->isHidden() ? found->text() : QStringLiteral("(hidden)");
    }
};

TEST_F(PulseWizard, PagesAndTabsFollowTheRequest)
{
    struct Case
    {
        QString proposal;
        QStringList outer;
        QStringList axisTabs;
        QStringList counterTabs;
        // Null where no page header is expected, which is the case when the pages have tabs.
        const char *header;
    } cases[] = {
        {axes(2), {"High-Speed Pulse Output (2)"}, {"Axis1", "Axis2"}, {}, nullptr},
        {R"({"requirements": [{"io_kind": "di_hsc"}]})", {"High-Speed Pulse Input"}, {}, {}, "HSC Input 1"},
        {R"({"slots": [{"require": {"io_kind": "di_encoder", "points": 2}}]})", {"High-Speed Pulse Input (2)"}, {},
         {"HSC1", "HSC2"}, nullptr},
        {R"({"requirements": [{"io_kind": "di_hsc"}, {"io_kind": "do_pwm"}]})",
         {"High-Speed Pulse Output", "High-Speed Pulse Input"}, {}, {}, "Output Axis 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proposal.toStdString());
        auto dialog = open(c.proposal);
        EXPECT_EQ(tabTexts(dialog->outerTabWidget()), c.outer);
        EXPECT_EQ(tabTexts(dialog->axisTabWidget()), c.axisTabs);
        EXPECT_EQ(tabTexts(dialog->counterTabWidget()), c.counterTabs);
        if (dialog->axisTabWidget()) {
            EXPECT_EQ(dialog->axisTabWidget()->tabPosition(), QTabWidget::West);
        }
        // With both groups present the axis page is the one looked at, hence "Output Axis 1" in
        // the last row.
        const QLabel *header = dialog->axisPageList().isEmpty() ? dialog->counterPageList().at(0)->headerLabel
                                                                : dialog->axisPageList().at(0)->headerLabel;
        EXPECT_EQ(header ? header->text() : QString(), QString(c.header));
        if (header) {
            EXPECT_EQ(header->objectName(), QStringLiteral("pulseWizardAxisHeader"));
        }
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("High-Speed Pulse Wizard"));
        // Names and messages may come from the assistant: no label reads rich text.
        for (const QLabel *shown : dialog->findChildren<QLabel *>())
            EXPECT_EQ(shown->textFormat(), Qt::PlainText) << shown->text().toStdString();
    }
    // Without pulse requirements the dialog has no pages at all, and the banner, the issue line
    // and the button's tooltip have nothing to say.
    auto empty = open(R"({"requirements": [{"io_kind": "di", "points": 4}]})");
    EXPECT_EQ(empty->outerTabWidget(), nullptr);
    EXPECT_TRUE(empty->findChild<QFrame *>("pulseWizardResourceBanner")->isHidden());
    EXPECT_EQ(label(empty.get(), "pulseWizardResourceIssue"), QStringLiteral("(hidden)"));
    EXPECT_TRUE(button(empty.get(), "pulseWizardOkButton")->toolTip().isEmpty());
    EXPECT_FALSE(empty->resourceIssues());
}

TEST_F(PulseWizard, PagesBeyondCapacityAreMarkedDisabledAndLeftOut)
{
    // Three of the four channels are gone, so of the three pages asked for just the first can be
    // allocated.
    configureAxes(3);
    auto dialog = open(axes(3, R"([{}, {"home_switch": "X5"}, {"home_switch": "X5"}])"));
    const QList<AxisPage *> &pages = dialog->axisPageList();
    ASSERT_EQ(pages.size(), 3);
    QTabWidget *tabs = dialog->axisTabWidget();
    for (int i = 0; i < 3; ++i) {
        const bool allocatable = i == 0;
        EXPECT_EQ(pages.at(i)->nameEdit->isEnabled(), allocatable) << i;
        EXPECT_EQ(pages.at(i)->pulseOutCombo->isEnabled(), allocatable) << i;
        EXPECT_EQ(pages.at(i)->homeGroup->isEnabled(), allocatable) << i;
        EXPECT_EQ(tabs->tabToolTip(i), allocatable ? QString() : QStringLiteral("cannot allocate")) << i;
        EXPECT_EQ(tabs->tabBar()->tabTextColor(i), QColor(allocatable ? "#374151" : "#B91C1C")) << i;
    }
    // The red shows on screen too: the dialog's style sheet leaves the tab text colour to the tabs.
    dialog->show();
    // Each tab is grabbed by its own rectangle, so the red of one cannot count for its neighbour.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hasRedText(tabs->tabBar()->grab(tabs->tabBar()->tabRect(i)).toImage()), i > 0) << i;
    // The configured axes hold Y0, Y1 and Y2; the one free page starts on Y3, the others keep the parameter's default.
    EXPECT_EQ(pages.at(0)->pulseOutCombo->currentText(), QStringLiteral("Y3"));
    EXPECT_EQ(pages.at(1)->pulseOutCombo->currentText(), QStringLiteral("Y0"));
    // Both disabled pages wish X5 and clash in nothing: their selectors are no port choice.
    pages.at(0)->homeGroup->setChecked(true);
    EXPECT_TRUE(itemEnabled(pages.at(0)->homeCombo, "X5"));
    EXPECT_FALSE(dialog->takenPorts().contains("X5"));
    EXPECT_EQ(label(dialog.get(), "pulseWizardCapacity"),
              QStringLiteral("This coupler supports 4 high-speed pulse output axes (3 already configured, 1 remaining). "
                             "This request has 3 axes."));

    configureAxes(1);
    auto full = open(axes(1));
    // A single page has no tab to colour, so the header carries the mark, in its text and in its
    // object name.
    const QLabel *header = full->axisPageList().at(0)->headerLabel;
    EXPECT_EQ(header->text(), QStringLiteral("Output Axis 1 \u2014 cannot allocate"));
    EXPECT_EQ(header->objectName(), QStringLiteral("pulseWizardAxisOverflow"));
    EXPECT_FALSE(full->axisPageList().at(0)->dirGroup->isEnabled());
}

TEST_F(PulseWizard, BannerLinesReadWithTheirNumbers)
{
    configureAxes(2);
    // Four channels less 2 configured leave 2, so 1 of the 3 axes cannot be created.
    auto dialog = open(axes(3));
    EXPECT_EQ(label(dialog.get(), "pulseWizardCapacity"),
              QStringLiteral("This coupler supports 4 high-speed pulse output axes (2 already configured, 2 remaining). "
                             "This request has 3 axes."));
    EXPECT_EQ(label(dialog.get(), "pulseWizardResourceIssue"),
              QStringLiteral("Cannot create 1 of 3 requested pulse axes. Extra axes cannot use extension modules or soft "
                             "variables.\nYou can still Confirm and Assign IO; unresolved axes/ports may be skipped or left "
                             "incomplete."));
    QPushButton *ok = button(dialog.get(), "pulseWizardOkButton");
    // A shortage warns but does not block: the button stays usable and explains itself in the
    // tooltip.
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(ok->text(), QStringLiteral("Confirm and Assign IO"));
    EXPECT_EQ(ok->toolTip(),
              QStringLiteral("Resource shortage warning. Confirm continues anyway; or use Continue Refining to revise."));

}

TEST_F(PulseWizard, NoFreePortLineEndsInNone)
{
    configureAxes(1);
    auto dialog = open(axes(3, R"([{"dir_out": true, "output_Enable": true}, {"dir_out": true}, {"dir_out": true}])"));
    const QStringList lines = label(dialog.get(), "pulseWizardResourceIssue").split('\n');
    // One line for the port that is missing, one hint on companion signals and the closing advice.
    ASSERT_EQ(lines.size(), 3);
    // The configured axis holds Y0 and Y4, the pages Y1..Y3; the automatic companions take Y5, Y6 and Y7 in
    // request order and leave nothing for axis 3's direction.
    EXPECT_EQ(lines.at(0), QStringLiteral("Axis 3 Direction Control: no free onboard coupler port (available: (none))."));
    EXPECT_TRUE(lines.at(1).startsWith("Limit, home, and other pulse companion signals"));
    // Item 0 is the automatic choice and previews the port it would get. Without one, as for axis
    // 3's direction, the bare text remains.
    EXPECT_EQ(dialog->axisPageList().at(0)->dirCombo->itemText(0), QStringLiteral("Auto (default) \u2192 Y5"));
    EXPECT_EQ(dialog->axisPageList().at(0)->enableCombo->itemText(0), QStringLiteral("Auto (default) \u2192 Y6"));
    EXPECT_EQ(dialog->axisPageList().at(2)->dirCombo->itemText(0), QStringLiteral("Auto (default)"));
    // A preview that gives every automatic item its port again leaves the selectors alone.
    QSignalSpy changes(dialog->axisPageList().at(0)->dirCombo, &QComboBox::currentTextChanged);
    // A refresh that took the port out of the text and put it back would emit currentTextChanged
    // twice, even with the same end result.
    dialog->refreshResources();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(dialog->resourceIssues());

    auto clash = open(axes(2, R"([{"dir_out": "Y6"}, {"dir_out": " y6 "}])"));
    const QStringList clashLines = label(clash.get(), "pulseWizardResourceIssue").split('\n');
    ASSERT_EQ(clashLines.size(), 3);
    // The configured axis holds Y0 and Y4, the pages Y1 and Y2, and axis 1's direction Y6, which
    // leaves Y3, Y5 and Y7. The spelling " y6 " means the same port.
    EXPECT_EQ(clashLines.at(0), QStringLiteral("Axis 2 Direction Control: no free onboard coupler port (available: Y3, Y5, Y7)."));
    EXPECT_TRUE(clashLines.at(1).startsWith("Limit, home, and other pulse companion signals"));
    EXPECT_TRUE(clashLines.at(2).startsWith("You can still Confirm and Assign IO"));
}

TEST_F(PulseWizard, DefaultPulseOutputsSkipConfiguredPorts)
{
    HSPulseForm *configured = newAxis();
    ASSERT_NE(configured, nullptr);
    // The configured axis has to hold Y0, or the Y1 and Y2 expected below would have no reason.
    ASSERT_TRUE(pulsePortsInUse(frame).contains("Y0"));
    auto dialog = open(axes(2));
    EXPECT_EQ(dialog->axisPageList().at(0)->pulseOutCombo->currentText(), QStringLiteral("Y1"));
    EXPECT_EQ(dialog->axisPageList().at(1)->pulseOutCombo->currentText(), QStringLiteral("Y2"));
    // Ports of the configured axis are disabled wherever they are not the current choice.
    EXPECT_FALSE(itemEnabled(dialog->axisPageList().at(0)->pulseOutCombo, "Y0"));
    // Y1 is closed here because the first page has it, whereas Y3 is nobody's choice.
    EXPECT_FALSE(itemEnabled(dialog->axisPageList().at(1)->pulseOutCombo, "Y1"));
    EXPECT_TRUE(itemEnabled(dialog->axisPageList().at(1)->pulseOutCombo, "Y3"));
}

TEST_F(PulseWizard, ChosenPortsAreDisabledInEveryOtherSelector)
{
    ASSERT_NE(newCounter(), nullptr); // holds X0 and X1 on its channel
    auto dialog = open(R"({"requirements": [{"io_kind": "do_pulse", "points": 2,
                            "hsp": [{"home_switch": true}, {"home_switch": true, "hw_left_limit": "X0"}]},
                           {"io_kind": "di_hsc", "hsc": {"clock_generator_input": "X3"}}]})");
    AxisPage *first = dialog->axisPageList().at(0);
    AxisPage *second = dialog->axisPageList().at(1);
    CounterPage *counter = dialog->counterPageList().at(0);
    // A port of the configured counter stays enabled only where it is already the choice.
    EXPECT_FALSE(itemEnabled(first->homeCombo, "X0"));
    EXPECT_TRUE(itemEnabled(second->leftLimitCombo, "X0"));
    EXPECT_EQ(second->leftLimitCombo->currentText(), QStringLiteral("X0"));
    // X3 is the clock of the counter page, so a choice there also counts for the axis pages.
    EXPECT_FALSE(itemEnabled(first->homeCombo, "X3"));

    chooseText(first->homeCombo, "X5");
    EXPECT_FALSE(itemEnabled(second->homeCombo, "X5"));
    EXPECT_FALSE(itemEnabled(counter->clockCombo, "X5"));
    // Item 0 stands for the automatic choice and names no fixed port, so it stays selectable;
    // going back to it frees X5 again.
    EXPECT_TRUE(itemEnabled(second->homeCombo, second->homeCombo->itemText(0)));
    first->homeCombo->setCurrentIndex(0);
    EXPECT_TRUE(itemEnabled(second->homeCombo, "X5"));

    // "A / B" uses the phases; the clock's X3 is free again.
    counter->wireModeCombo->setCurrentIndex(counter->wireModeCombo->findData("ab"));
    // The mode enables the two phases and disables clock and direction; a disabled selector holds
    // no port.
    EXPECT_FALSE(counter->clockCombo->isEnabled());
    EXPECT_TRUE(counter->phaseACombo->isEnabled());
    EXPECT_TRUE(counter->phaseBCombo->isEnabled());
    EXPECT_FALSE(counter->directionCombo->isEnabled());
    EXPECT_TRUE(itemEnabled(first->homeCombo, "X3"));
}

TEST_F(PulseWizard, PrefillChecksGroupsAndNamesRenameTabs)
{
    // The first page wishes an automatic direction, so its group is checked and stands on item 0.
    // A false leaves the second page's group unchecked, and "x6" finds X6 despite its case.
    auto dialog = open(axes(2, R"([{"dir_out": true, "name": " Feed "}, {"dir_out": false, "home_switch": "x6"}])"));
    AxisPage *first = dialog->axisPageList().at(0);
    AxisPage *second = dialog->axisPageList().at(1);
    EXPECT_TRUE(first->dirGroup->isChecked());
    EXPECT_EQ(first->dirCombo->currentIndex(), 0);
    EXPECT_FALSE(second->dirGroup->isChecked());
    EXPECT_TRUE(second->homeGroup->isChecked());
    EXPECT_EQ(second->homeCombo->currentText(), QStringLiteral("X6"));
    EXPECT_EQ(tabTexts(dialog->axisTabWidget()), QStringList({"Feed", "Axis2"}));
    second->nameEdit->setText("Lift");
    first->nameEdit->clear();
    // A cleared name falls back to "Axis 1" with a space, unlike the "Axis1" that an unnamed page
    // starts with.
    EXPECT_EQ(tabTexts(dialog->axisTabWidget()), QStringList({"Axis 1", "Lift"}));

    auto counters = open(R"({"requirements": [{"io_kind": "di_hsc", "points": 2, "hsc": [{"wire_mode": " ABZ "}]}]})");
    EXPECT_EQ(counters->counterPageList().at(0)->wireModeCombo->currentData().toString(), QStringLiteral("abz"));
    counters->counterPageList().at(1)->nameEdit->setText("Wheel");
    // Blanks count as no name, so this tab falls back too, while the untouched first tab keeps its
    // text.
    counters->counterPageList().at(1)->nameEdit->setText("  ");
    EXPECT_EQ(tabTexts(counters->counterTabWidget()), QStringList({"HSC1", "HSC 2"}));
}

TEST_F(PulseWizard, OutcomesOfTheButtonsAndEscape)
{
    auto dialog = open(axes(1));
    // exec returns 2 for refining, 0 for Escape and 1 for confirming. One dialog is run three
    // times, and the feedback entered after the first run is still there at the end, trimmed when
    // it is read.
    EXPECT_EQ(run(dialog.get(), [&] { button(dialog.get(), "pulseWizardRefineButton")->click(); }), 2);
    EXPECT_TRUE(dialog->feedbackText().isEmpty());
    dialog->findChild<QPlainTextEdit *>("pulseWizardFeedback")->setPlainText("  left limit should be X7 \n");
    EXPECT_EQ(run(dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); }), 0);
    EXPECT_EQ(run(dialog.get(), [&] { button(dialog.get(), "pulseWizardOkButton")->click(); }), 1);
    EXPECT_EQ(dialog->feedbackText(), QStringLiteral("left limit should be X7"));
}

TEST_F(PulseWizard, ResultReplacesThePulseRequirements)
{
    configureAxes(1);
    // Four axes are asked for, three pulse and one pwm, while three channels are left.
    auto dialog = open(R"({"slots": [], "note": "kept",
        "requirements": [{"require": {"io_kind": "DO_PULSE", "points": 3},
                          "hsp": [{"dir_out": true, "output_Enable": "Y5"}, {"dir_out": "auto", "output_Enable": "Y6"}]},
                         {"io_kind": "di_hsc", "hsc": {"wire_mode": "ab", "clock_b": "X4"}},
                         {"io_kind": "do_pwm", "varName": ["Spindle"]}, {"io_kind": "di", "points": 2}],
        "user-variables": ["SPINDLE", "Start"], "io_role_bindings": []})");
    // The configured axis holds Y0 and Y4, the pages Y1..Y3 (the pwm axis is beyond capacity), the
    // enables Y5 and Y6: the last free direction port Y7 goes to the first page.
    const QJsonObject result = dialog->acceptedResult();
    const QJsonArray outputs = result.value("pulse_wizard").toObject().value("hsp_outputs").toArray();
    // The fourth axis stays in the output although no channel is left for it.
    ASSERT_EQ(outputs.size(), 4);
    // pulse_out carries no "enabled", as an axis cannot be without it, while the optional roles
    // say so even when they are off. Port values are the label's number plus one, Y7 giving 8.
    EXPECT_EQ(outputs.at(0).toObject(), json(R"({"name": "Axis1", "channel": 1, "accepted": true,
        "pulse_out": {"port_label": "Y1", "port_value": 2},
        "dir_out": {"enabled": true, "port_label": "Y7", "port_value": 8},
        "output_Enable": {"enabled": true, "port_label": "Y5", "port_value": 6},
        "state_Input": {"enabled": false}, "hw_left_limit": {"enabled": false}, "hw_right_limit": {"enabled": false},
        "home_switch": {"enabled": false}})"));
    // Wanted but without a port: enabled stays true, and the label and value are left out.
    EXPECT_EQ(outputs.at(1).toObject().value("dir_out").toObject(), json(R"({"enabled": true})"));
    EXPECT_EQ(outputs.at(3).toObject().value("name").toString(), QStringLiteral("Spindle"));
    const QJsonArray inputs = result.value("pulse_wizard").toObject().value("hsc_inputs").toArray();
    ASSERT_EQ(inputs.size(), 1);
    // In mode ab the entry has the two phases and the trigger, without keys for clock and
    // direction. The automatic clock_a takes X0, the named clock_b keeps X4.
    EXPECT_EQ(inputs.at(0).toObject(), json(R"({"name": "HSC1", "channel": 1, "wire_mode": "ab", "accepted": true,
        "clock_a": {"enabled": true, "port_label": "X0", "port_value": 1},
        "clock_b": {"enabled": true, "port_label": "X4", "port_value": 5},
        "trigger_input": {"enabled": false}})"));
    EXPECT_EQ(result.value("slots").toArray(), QJsonArray());
    EXPECT_EQ(result.value("requirements").toArray(), QJsonArray({json(R"({"io_kind": "di", "points": 2})")}));
    // SPINDLE goes because it names the removed pwm axis, in another case.
    EXPECT_EQ(result.value("user-variables").toArray(), QJsonArray({"Start"}));
    EXPECT_FALSE(result.contains("io_role_bindings"));
    EXPECT_EQ(result.value("note").toString(), QStringLiteral("kept"));
}

TEST_F(PulseWizard, EntryPointsForTheAssistant)
{
    struct Case
    {
        // An object with content in "pulse_wizard" counts as done; the string, the number and the
        // empty object do not. An empty kind in "require" gives way to the entry's own, and points
        // of 0 still make a request.
        const char *proposal;
        bool needed;
    } cases[] = {
        {R"({"pulse_wizard": {"x": 1}, "requirements": [{"io_kind": "do_pulse"}]})", false},
        {R"({"pulse_wizard": "done", "requirements": [{"io_kind": "do_pulse"}]})", true},
        {R"({"pulse_wizard": 3, "requirements": [{"io_kind": "do_pulse"}]})", true},
        {R"({"pulse_wizard": {}, "requirements": [{"io_kind": "do_pulse"}]})", true},
        {R"({"io_requirements": [{"require": {"io_kind": ""}, "io_kind": "DI_HSC "}]})", true},
        {R"({"slots": [{"io_kind": "di"}], "requirements": [{"io_kind": "di_frequency", "points": 0}]})", true},
        {R"({"slots": [{"io_kind": "di"}], "requirements": [{"io_kind": "ai_420ma"}]})", false},
        {R"({})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proposalNeedsPulseWizard(json(c.proposal)), c.needed) << c.proposal;

    const QString proposal = axes(2, R"([{"pulse_out": "Y3", "home_switch": true}])");
    auto dialog = open(proposal);
    ASSERT_EQ(run(dialog.get(), [&] { button(dialog.get(), "pulseWizardOkButton")->click(); }), 1);
    const QJsonObject confirmed = dialog->acceptedResult();
    // Confirming an unchanged dialog and running headless must agree in every key, so a change to
    // the allocation has to reach both paths.
    EXPECT_EQ(runPulseWizardHeadless(json(proposal.toUtf8().constData()), frame), confirmed);
    EXPECT_EQ(confirmed.value("pulse_wizard").toObject().value("hsp_outputs").toArray().at(0).toObject().value("pulse_out"),
              QJsonValue(json(R"({"port_label": "Y3", "port_value": 4})")));

    insertAuditBypassWarning(dialog.get(), "   ");
    EXPECT_EQ(dialog->findChildren<QLabel *>("hwAuditBypassWarning").size(), 0);
    insertAuditBypassWarning(dialog.get(), " audit skipped <b>now</b> ");
    // Warnings go in at index 1, so the second pushes the first down to 2 and the resource banner
    // to 3.
    insertAuditBypassWarning(dialog.get(), "second");
    auto *layout = qobject_cast<QVBoxLayout *>(dialog->layout());
    const auto *upper = qobject_cast<QLabel *>(layout->itemAt(1)->widget());
    const auto *lower = qobject_cast<QLabel *>(layout->itemAt(2)->widget());
    // A different widget at either index would make its cast null, so this comes before the
    // pointers are used.
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->text(), QStringLiteral("second"));
    // The outer blanks are trimmed and the tags stay as characters, which the plain text format
    // then shows literally.
    EXPECT_EQ(lower->text(), QStringLiteral("audit skipped <b>now</b>"));
    EXPECT_EQ(lower->textFormat(), Qt::PlainText);
    EXPECT_EQ(layout->itemAt(3)->widget()->objectName(), QStringLiteral("pulseWizardResourceBanner"));
}

// What the wizard paints: the audit banner with its text above the tabs, and each tab's own page.
TEST_F(PulseWizard, EachTabIsPaintedBelowTheAuditBanner)
{
    configureAxes(2);
    auto dialog = open(R"({"requirements": [{"io_kind": "do_pulse", "points": 3,
        "hsp": [{"name": "Feed", "dir_out": true, "home_switch": "X2"}, {"name": "Lift"}]},
        {"io_kind": "di_hsc", "points": 2}]})");
    insertAuditBypassWarning(dialog.get(), "The engine audit was skipped for this proposal.");
    dialog->show();
    // Lets the layout settle, since the rectangles read below depend on it.
    QApplication::processEvents();
    auto *banner = dialog->findChild<QLabel *>(QStringLiteral("hwAuditBypassWarning"));
    QTabWidget *tabs = dialog->outerTabWidget();
    ASSERT_NE(banner, nullptr);
    // The loop visits tabs 0 and 1, which takes both an axis group and a counter group.
    ASSERT_GE(tabs->count(), 2);
    // Moves a widget's rectangle into dialog coordinates, so that positions can be compared and
    // the picture of the dialog cropped.
    const auto inDialog = [&dialog](const QWidget *w) { return QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size()); };
    QList<QImage> pages;
    for (int i = 0; i < 2; ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        // One fixed pixel format keeps the comparison of the two crops to what was painted.
        const QImage shot = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QuorvantisTest::keepScreenshot(shot, QStringLiteral("pulse-wizard-tab%1.png").arg(i));
        EXPECT_LE(inDialog(banner).bottom(), inDialog(tabs).top()) << i;
        // Two colours are the least that text on a background gives; a page with its fields is
        // expected to show three.
        EXPECT_GE(QuorvantisTest::distinctColours(shot, inDialog(banner)), 2) << "the banner's text is painted";
        EXPECT_GE(QuorvantisTest::distinctColours(shot, inDialog(tabs->currentWidget())), 3) << "tab " << i;
        pages.append(shot.copy(inDialog(tabs->currentWidget())));
    }
    EXPECT_NE(pages[0], pages[1]) << "each tab paints a page of its own";
}

} // namespace
