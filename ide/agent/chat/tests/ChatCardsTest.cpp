/*
 * Sets up the decision cards of the chat, clicks and types in them as a user would and checks
 * which signals come out, how often and with what values. The tests find buttons through object
 * names that contain the choice, and count signals with QSignalSpy, so a locked card shows itself
 * by a count that no longer rises. Most cards end with the first decision; the creation button is
 * the exception and waits for lock(). Pictures are kept along the way for viewing. The plan card
 * has its own fixture, since its list, notes and buttons are used together.
 */
#include <agent/chat/ChartBubbleBuilder.h>
#include <agent/chat/HmiSimulatePickWidget.h>
#include <agent/chat/HmiValidationFixWidget.h>
#include <agent/chat/PlanCardWidget.h>
#include <agent/chat/PlcTargetPickWidget.h>
#include <agent/chat/RequirementReviewOfferWidget.h>
#include <agent/chat/RuntimeConnectPickWidget.h>

#include <PrintQt.h>
#include <TestScreenshots.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

// Tests isHidden and not isVisible, because some cards are examined without being shown. In such a
// card no button is visible, but only those the card has put away are hidden.
QList<QPushButton *> liveButtons(const ChartPickCard &card)
{
    QList<QPushButton *> buttons;
    for (QPushButton *button : card.buttonRow()->findChildren<QPushButton *>()) {
        if (!button->isHidden())
            buttons << button;
    }
    return buttons;
}

QStringList buttonTexts(const ChartPickCard &card)
{
    QStringList texts;
    for (QPushButton *button : liveButtons(card))
        texts << button->text();
    return texts;
}

// Returns null when no button of that name is on offer, so a caller that uses the result directly
// must be sure that the choice exists; click() checks for it.
QPushButton *button(const QWidget &card, const QString &value)
{
    for (QPushButton *b : card.findChildren<QPushButton *>(QStringLiteral("ChartCardButton_") + value)) {
        if (!b->isHidden())
            return b;
    }
    return nullptr;
}

// The assertion leaves this helper and not the calling test, so after a missing button the test
// records the failure and goes on. A click on a disabled button is delivered but triggers nothing,
// which is how the tests probe a locked card.
void click(QPushButton *b)
{
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Looks at the buttons that are not hidden, and also returns true if there are none of them.
bool allDisabled(const ChartPickCard &card)
{
    for (QPushButton *b : liveButtons(card)) {
        if (b->isEnabled())
            return false;
    }
    return true;
}

// The width comes first and the height second: a wrapped text needs its width before the size hint
// can give a fitting height, so the card is shown at a height of 10 and then resized.
template <typename Card> void showCard(Card &card, int width = 520)
{
    card.resize(width, 10);
    card.show();
    card.resize(width, card.sizeHint().height());
    QApplication::processEvents();
}

TEST(ChatCards, TheRuntimeCardOffersTheFixedActionsInTheirOrder)
{
    const struct
    {
        const char *name;
        QStringList modes;
        QStringList buttons;
    } cases[] = {
        {"repeated and blank", {"Online", "online", "  "}, {"Connect online", "Keep current"}},
        {"none", {}, {"Start simulation", "Connect online", "Keep current"}},
        {"fixed order", {"keep_current", "go_offline", "simulation"}, {"Start simulation", "Go offline", "Keep current"}},
        {"unknown word", {"start", "reboot"}, {"Keep current"}},
        {"stop", {" STOP_SIMULATION "}, {"Stop simulation", "Keep current"}},
    };
    // The card sorts the known actions into its own order, drops repeats and blanks and closes
    // with "Keep current". An empty request brings the three defaults, but a request made up of
    // unknown words does not: it leaves "Keep current" alone.
    for (const auto &c : cases) {
        RuntimeConnectPickWidget card;
        card.setChoices("How should PLC_1 run?", " PLC_1 ", c.modes, true);
        EXPECT_EQ(buttonTexts(card), c.buttons) << c.name;
    }
}

TEST(ChatCards, ARuntimeChoiceIsReportedOnceAndLocksTheCard)
{
    RuntimeConnectPickWidget card;
    card.setChoices("The PLC is offline. How should it run?", " PLC_1 ", {}, true);
    showCard(card);
    QuorvantisTest::keepScreenshot(&card, "chat/runtime-card.png");
    EXPECT_EQ(card.findChild<QLabel *>("ChartCardTargetLine")->text(), "Target PLC: PLC_1");
    QSignalSpy chosen(&card, &RuntimeConnectPickWidget::runtimeActionSelected);
    click(button(card, "simulation"));
    // The second click must add nothing, since the pane would otherwise run a further action for a
    // question already answered.
    click(button(card, "keep_current"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0), (QVariantList{"PLC_1", "simulation"}));
    EXPECT_TRUE(card.isFinished());
    EXPECT_TRUE(allDisabled(card));

    // A blank PLC name leaves nothing to act on: the click reports no action, the buttons are
    // disabled and the target line is not shown. The card has to be shown for that last check to
    // mean anything.
    RuntimeConnectPickWidget unnamed;
    unnamed.setChoices("Which PLC?", "  ", {}, true);
    showCard(unnamed);
    QSignalSpy none(&unnamed, &RuntimeConnectPickWidget::runtimeActionSelected);
    click(button(unnamed, "simulation"));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(allDisabled(unnamed));
    EXPECT_FALSE(unnamed.findChild<QLabel *>("ChartCardTargetLine")->isVisible());

    RuntimeConnectPickWidget earlier;
    // The last argument says whether the card is still open. An earlier card keeps its buttons for
    // reading, but they are disabled and have the ordinary arrow cursor, so they do not look
    // clickable.
    earlier.setChoices("old", "PLC_1", {}, false);
    showCard(earlier);
    QSignalSpy nothing(&earlier, &RuntimeConnectPickWidget::runtimeActionSelected);
    click(button(earlier, "online"));
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_TRUE(allDisabled(earlier));
    EXPECT_EQ(button(earlier, "online")->cursor().shape(), Qt::ArrowCursor);
}

TEST(ChatCards, TheTargetCardAsksForAMentionedTargetToBeConfirmed)
{
    PlcTargetPickWidget card;
    // The mention "  plc_1 " matches the candidate " PLC_1 " after trimming and without regard to
    // case, and the empty candidate gets no button. The match is marked by its text and colours
    // but not chosen for the user.
    card.setChoices("Which PLC should I change?", {"PLC_0", " PLC_1 ", ""}, {"  plc_1 "}, false, true, "plc");
    showCard(card);
    QuorvantisTest::keepScreenshot(&card, "chat/target-card.png");
    EXPECT_EQ(card.findChild<QLabel *>("ChartCardTitle")->text(), "Select target PLC");
    EXPECT_EQ(buttonTexts(card), (QStringList{"PLC_0", QString::fromUtf8("PLC_1 (mentioned \u2014 please confirm)")}));
    EXPECT_TRUE(button(card, "PLC_1")->styleSheet().contains("background:#fff8e8;color:#8a5a00"));
    EXPECT_TRUE(button(card, "PLC_0")->styleSheet().contains("background:#fff;color:#005fb8"));
    QSignalSpy selected(&card, &PlcTargetPickWidget::plcSelected);
    click(button(card, "PLC_1"));
    click(button(card, "PLC_0"));
    EXPECT_EQ(selected.size(), 1);
    // The signal carries the trimmed candidate, not the spelling of the mention and not the longer
    // button text.
    EXPECT_EQ(selected.at(0).at(0).toString(), "PLC_1");
    EXPECT_TRUE(allDisabled(card));
}

TEST(ChatCards, CreatingATargetLeavesTheCardOpenUntilThePaneLocksIt)
{
    const struct
    {
        QStringList candidates;
        bool allowCreate;
        QString kind;
        QString title;
        QStringList buttons;
    } cases[] = {
        {{}, false, "plc", "Select target PLC", {}},
        {{}, false, "HMI", "Select target HMI", {}},
        {{}, true, "plc", "No PLC in this project", {"Create PLC"}},
        {{}, true, "Hmi", "No HMI device in this project", {"Create HMI"}},
        {{"PLC_0"}, true, "", "Select target PLC", {"PLC_0", "Create PLC"}},
    };
    // The title turns to "No PLC" or "No HMI device" when there are no candidates and creation is
    // offered; otherwise it asks for a selection. The kind is read without case, and an empty kind
    // is treated as plc, as the last case shows.
    for (const auto &c : cases) {
        PlcTargetPickWidget card;
        card.setChoices("m", c.candidates, {}, c.allowCreate, true, c.kind);
        EXPECT_EQ(card.findChild<QLabel *>("ChartCardTitle")->text(), c.title);
        EXPECT_EQ(buttonTexts(card), c.buttons);
    }
    PlcTargetPickWidget card;
    card.setChoices("The project has no PLC yet.", {}, {}, true, true, "plc");
    showCard(card);
    QuorvantisTest::keepScreenshot(&card, "chat/create-plc-card.png");
    QSignalSpy create(&card, &PlcTargetPickWidget::createPlcRequested);
    click(button(card, "create"));
    click(button(card, "create"));
    // Both clicks are reported, because a creation can still be cancelled and the user must be
    // able to try again. After lock() the same click no longer raises the count.
    EXPECT_EQ(create.size(), 2);
    EXPECT_FALSE(card.isFinished());
    card.lock();
    click(button(card, "create"));
    EXPECT_EQ(create.size(), 2);
}

TEST(ChatCards, TheHmiSimulationCardReportsItsRoot)
{
    HmiSimulatePickWidget card;
    card.setChoices("Start the HMI simulation to check the screen?", " PLC_1/HMI ", true);
    showCard(card);
    QuorvantisTest::keepScreenshot(&card, "chat/hmi-simulate-card.png");
    EXPECT_EQ(buttonTexts(card), (QStringList{"Start HMI simulation", "Keep current"}));
    QSignalSpy chosen(&card, &HmiSimulatePickWidget::hmiSimulateSelected);
    click(button(card, "simulate"));
    click(button(card, "keep_current"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0), (QVariantList{"PLC_1/HMI", "simulate"}));
}

// Repeats the measurement expected of the card. The box is 100000 high so that the width alone
// decides the wrapping, and long names may break inside a word. Four pixels are added to the text
// height, and an empty text still gets one line.
int expectedDetailsHeight(const QLabel *details, int textWidth)
{
    const QFontMetrics metrics(details->font());
    const QRect box = metrics.boundingRect(QRect(0, 0, textWidth, 100000),
                                           Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop,
                                           details->text());
    return qMax(metrics.lineSpacing(), box.height() + 4);
}

TEST(ChatCards, TheValidationFixCardSizesItsDetailsToTheConversation)
{
    const QString errors = QString::fromUtf8(
        "Home\uff1aButton_3 writes the tag Motor_Run that no connection defines.\n"
        "Home\uff1aLamp_1 reads PLC_1.Q0.9, which is outside the output area of the PLC.");
    HmiValidationFixWidget card;
    card.resize(300, 100);
    card.setDetails("  " + errors + "  ", true);
    const QLabel *details = card.detailsLabel();
    EXPECT_EQ(details->text(), errors);
    // Before the first fitToWidth the text is measured at 324, not at the 264 that the card's
    // present width of 300 would leave after the 36 pixels taken off below.
    EXPECT_EQ(details->maximumHeight(), expectedDetailsHeight(details, 324));
    EXPECT_EQ(details->minimumHeight(), details->maximumHeight());
    card.fitToWidth(250);
    // The text gets the given width less 36, so 250 leaves 214. For 120 that would be 84, which is
    // raised to the least width of 160.
    EXPECT_EQ(details->maximumHeight(), expectedDetailsHeight(details, 214));
    card.fitToWidth(120);
    EXPECT_EQ(details->maximumHeight(), expectedDetailsHeight(details, 160));
    // Makes sure that the test text really wraps differently at the two widths. Otherwise the
    // comparisons above could pass with a card that ignores its width.
    EXPECT_GT(expectedDetailsHeight(details, 160), expectedDetailsHeight(details, 324));
    card.fitToWidth(480);
    EXPECT_EQ(card.buttonRow()->height(), 44);
    showCard(card, 480);
    QuorvantisTest::keepScreenshot(&card, "chat/validation-fix-card.png");

    QSignalSpy decided(&card, &HmiValidationFixWidget::decisionMade);
    click(button(card, "modify"));
    click(button(card, "keep"));
    ASSERT_EQ(decided.size(), 1);
    // True stands for modify. The click on keep that followed is not reported, so the other answer
    // needs a fresh card, which is made at the end of the test.
    EXPECT_TRUE(decided.at(0).at(0).toBool());

    QWidget row;
    auto *inRow = new HmiValidationFixWidget(&row);
    inRow->setDetails(errors, true);
    // The call gets the row and has to find the card inside it. This is the path a change of the
    // conversation's width takes, so a card it passed over would keep the old wrapping and cut its
    // text off.
    ChartBubbleBuilder::relayoutBubbleTree(&row, 250);
    EXPECT_EQ(inRow->detailsLabel()->maximumHeight(), expectedDetailsHeight(inRow->detailsLabel(), 214))
        << "a narrower conversation wraps the details again";

    HmiValidationFixWidget keep;
    keep.setDetails(errors, true);
    QSignalSpy kept(&keep, &HmiValidationFixWidget::decisionMade);
    click(button(keep, "keep"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(kept.at(0).at(0).toBool());
}

TEST(ChatCards, TheReviewOfferAnswersOneClick)
{
    const struct
    {
        QString primary;
        QString secondary;
        QStringList texts;
    } labels[] = {
        {"   ", "", {"Review coverage", "Not now"}},
        {" Check it ", "Later", {" Check it ", "Later"}},
    };
    // A blank label falls back to the default wording, while any other label is shown exactly as
    // given, including its outer blanks.
    for (const auto &l : labels) {
        RequirementReviewOfferWidget card;
        card.setOffer("q", l.primary, l.secondary, true);
        EXPECT_EQ(buttonTexts(card), l.texts);
    }
    RequirementReviewOfferWidget card;
    card.setOffer("Shall I check how well the project covers your requirements?", "", "", true);
    showCard(card);
    QuorvantisTest::keepScreenshot(&card, "chat/review-card.png");
    QSignalSpy review(&card, &RequirementReviewOfferWidget::reviewRequested);
    QSignalSpy skip(&card, &RequirementReviewOfferWidget::skipRequested);
    click(button(card, "review"));
    click(button(card, "review"));
    EXPECT_EQ(review.size(), 1);
    EXPECT_TRUE(skip.isEmpty());

    RequirementReviewOfferWidget second;
    second.setOffer("q", "", "", true);
    QSignalSpy secondReview(&second, &RequirementReviewOfferWidget::reviewRequested);
    QSignalSpy secondSkip(&second, &RequirementReviewOfferWidget::skipRequested);
    click(button(second, "skip"));
    EXPECT_EQ(secondSkip.size(), 1);
    // Either answer closes both buttons, so a skipped offer cannot be taken up afterwards.
    EXPECT_FALSE(button(second, "review")->isEnabled());
    click(button(second, "review"));
    EXPECT_TRUE(secondReview.isEmpty());

    RequirementReviewOfferWidget inactive;
    inactive.setOffer("q", "", "", false);
    QSignalSpy inactiveReview(&inactive, &RequirementReviewOfferWidget::reviewRequested);
    click(button(inactive, "review"));
    click(button(inactive, "skip"));
    EXPECT_TRUE(inactiveReview.isEmpty());
    EXPECT_TRUE(allDisabled(inactive));
}

// ---- The plan card ----

const QString kPlan = QString::fromUtf8(
    "Execution plan (3 steps)\n\u25cb 1. Configure the Hardware rack\n\u25cb 2. Write Main and compile\n"
    "\u23f8 9. paused note\n\u25cb 3. Fill the \u53d8\u91cf\u8868\nReply Start to run, or Cancel.");

// Clicks in the middle of the check box, whose place is asked of the style because it differs
// between platforms. A click elsewhere on the row need not change the check mark. The item must be
// laid out and in view, since its rectangle is read in the coordinates of the viewport.
void toggleStep(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    // Without this feature flag the style is not told that the item has a check box and need not
    // return a usable rectangle for it.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, indicator.center());
}

struct PlanCardFixture
{
    // The card is shown before it gets its plan and then resized to its size hint, so the steps
    // are in view and can be clicked. The child widgets are looked up after setPlan and belong to
    // the card, so the pointers hold for the life of the fixture.
    PlanCardFixture(const QString &text = kPlan, int width = 560)
    {
        card.resize(width, 300);
        card.show();
        card.setPlan(text, true);
        card.resize(width, card.sizeHint().height());
        QApplication::processEvents();
        list = card.findChild<QListWidget *>("ChartPlanStepList");
        notes = card.findChild<QPlainTextEdit *>("ChartPlanRevisionNotes");
        start = card.findChild<QPushButton *>("ChartPlanStartButton");
        cancel = card.findChild<QPushButton *>("ChartPlanCancelButton");
        revise = card.findChild<QPushButton *>("ChartPlanReviseButton");
    }
    PlanCardWidget card;
    QListWidget *list = nullptr;
    QPlainTextEdit *notes = nullptr;
    QPushButton *start = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *revise = nullptr;
};

TEST(ChatPlanCard, StartSendsThePositionsOfTheCheckedSteps)
{
    PlanCardFixture f;
    ASSERT_NE(f.list, nullptr);
    // The plan text has six lines, and the three that open with an empty circle become steps. The
    // line with the pause sign is numbered too but is not a step, and neither is the closing
    // instruction.
    ASSERT_EQ(f.list->count(), 3);
    QuorvantisTest::keepScreenshot(&f.card, "chat/plan-card.png");
    EXPECT_EQ(f.card.findChild<QLabel *>("ChartPlanTitle")->text(), "Execution plan (3 steps)");
    EXPECT_EQ(f.list->item(1)->text(), "\u25cb 2. Write Main and compile");
    const QStringList tips{f.list->item(0)->toolTip(), f.list->item(1)->toolTip(), f.list->item(2)->toolTip()};
    EXPECT_EQ(tips, (QStringList{"Skipping may prevent correct address assignment for IO variables",
                                 "Skipping will not generate/modify the corresponding program logic",
                                 "Skipping may leave program steps without a variable list"}));
    QSignalSpy confirmed(&f.card, &PlanCardWidget::confirmed);
    QSignalSpy cancelled(&f.card, &PlanCardWidget::cancelled);
    // The steps start out checked, so one click takes the second one out of the run.
    toggleStep(f.list, 1);
    EXPECT_EQ(f.list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.start->isEnabled());
    QTest::mouseClick(f.start, Qt::LeftButton);
    QTest::mouseClick(f.cancel, Qt::LeftButton);
    ASSERT_EQ(confirmed.size(), 1);
    // These are positions in the list counted from 0, not the printed numbers: with the second
    // step unchecked, steps 1 and 3 are sent as 0 and 2. The click on Cancel came after the card
    // had locked itself and is therefore not reported.
    EXPECT_EQ(confirmed.at(0).at(0).value<QVector<int>>(), (QVector<int>{0, 2}));
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_TRUE(f.card.isFinished());
    for (QWidget *w : {static_cast<QWidget *>(f.start), static_cast<QWidget *>(f.cancel),
                       static_cast<QWidget *>(f.revise), static_cast<QWidget *>(f.notes), static_cast<QWidget *>(f.list)})
        EXPECT_FALSE(w->isEnabled());
    QuorvantisTest::keepScreenshot(&f.card, "chat/plan-card-locked.png");
}

TEST(ChatPlanCard, StartNeedsACheckedStepAndReviseANote)
{
    PlanCardFixture f;
    // One click on each step empties the selection, and Start goes with it. Checking a single step
    // again is enough to bring it back.
    for (int row = 0; row < 3; ++row)
        toggleStep(f.list, row);
    EXPECT_FALSE(f.start->isEnabled());
    toggleStep(f.list, 2);
    EXPECT_TRUE(f.start->isEnabled());
    EXPECT_FALSE(f.revise->isEnabled());
    // Blanks are not a note, so Revise stays disabled until there is something to send. The note
    // is trimmed when it goes out, which removes these three blanks and the one typed after
    // "timer".
    QTest::keyClicks(f.notes, "   ");
    EXPECT_FALSE(f.revise->isEnabled());
    QTest::keyClicks(f.notes, "add a timer ");
    EXPECT_TRUE(f.revise->isEnabled());
    QSignalSpy revised(&f.card, &PlanCardWidget::reviseRequested);
    QTest::mouseClick(f.revise, Qt::LeftButton);
    ASSERT_EQ(revised.size(), 1);
    EXPECT_EQ(revised.at(0).at(0).toString(), "add a timer");
}

TEST(ChatPlanCard, APlanWithoutStepsCanStillBeCancelledOrRevised)
{
    PlanCardFixture f("A plan that lost its steps");
    // The text has no line that can serve as the title, so a general one is used. An empty list
    // shrinks to nothing, and Start stays disabled because no step can be checked.
    EXPECT_EQ(f.card.findChild<QLabel *>("ChartPlanTitle")->text(), "Execution plan (confirm to run step by step)");
    EXPECT_EQ(f.list->count(), 0);
    EXPECT_EQ(f.list->height(), 0);
    EXPECT_FALSE(f.start->isEnabled());
    QSignalSpy cancelled(&f.card, &PlanCardWidget::cancelled);
    QTest::mouseClick(f.cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.size(), 1);

    // A second card is needed, as the cancelled one takes no more input. Revising must work
    // without steps, since it is the user's way to ask for a usable plan.
    PlanCardFixture g("Execution plan");
    QTest::keyClicks(g.notes, "split it");
    QSignalSpy revised(&g.card, &PlanCardWidget::reviseRequested);
    QTest::mouseClick(g.revise, Qt::LeftButton);
    EXPECT_EQ(revised.size(), 1);
}

TEST(ChatPlanCard, TheStepListGrowsAsTheCardNarrows)
{
    const QString longStep = QString::fromUtf8("Execution plan\n\u25cb 1. ") +
                             QString("Write the motor start and stop logic with interlocks ").repeated(3);
    PlanCardFixture wide(longStep, 700);
    // The least height of one step is the line height of the list's font at 14 pixels plus 6. The
    // wide card must reach at least that, and the narrow one must exceed the wide one.
    const int lineHeight = [&] {
        QFont font = wide.list->font();
        font.setPixelSize(14);
        return QFontMetrics(font).height() + 6;
    }();
    EXPECT_GE(wide.list->height(), lineHeight);
    const int wideHeight = wide.list->height();
    wide.card.fitToWidth(400);
    EXPECT_GT(wide.list->height(), wideHeight);
    // The card limits itself to 8 pixels less than the width it is given, here 400 - 8 = 392.
    EXPECT_EQ(wide.card.maximumWidth(), 392);

    // The word compile alone does not decide the tip: in the plan used above, "Write Main and
    // compile" gets the tip about program logic, and here a step without the writing gets the one
    // about compiling.
    const QString compileOnly = QString::fromUtf8("Execution plan\n\u25cb 1. main compile");
    PlanCardFixture compile(compileOnly);
    EXPECT_EQ(compile.list->item(0)->toolTip(), "Skipping will not run full-project compile verification");
}

TEST(ChatPlanCard, AFinishedCardShowsThePlanReadOnly)
{
    PlanCardWidget card;
    card.resize(520, 200);
    // With false as the last argument the card is a record and not a question. The steps become
    // labels, without list or buttons, and the closing line is still shown.
    card.setPlan(QString::fromUtf8("Execution plan\n\u2713 1. Hardware\n\u25cf 2. Main\nReply Start to run"), false);
    card.show();
    EXPECT_EQ(card.findChild<QListWidget *>(), nullptr);
    EXPECT_EQ(card.findChildren<QPushButton *>().size(), 0);
    QStringList texts;
    for (QLabel *label : card.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Reply Start to run"));
    // The step is rich text with the mark and the number in separate spans, so the finished mark
    // can be green and bold while the step's own words keep the colour of the label.
    EXPECT_TRUE(texts.contains(QString::fromUtf8("<span style=\"color:#16a34a;font-weight:bold;\">\u2713</span> "
                                                 "<span style=\"color:#555;\">1.</span> Hardware")));
    QuorvantisTest::keepScreenshot(&card, "chat/plan-card-read-only.png");
}

} // namespace
