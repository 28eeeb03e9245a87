/*
 * Runs the builders and measuring helpers behind the chat bubbles on real Qt widgets and compares
 * order, text, style and pixel heights with fixed expectations. The first tests call plain
 * functions on segments and text; later ones put rows into a list or a whole session pane and read
 * back what the layout made of them. Geometry settles when events are delivered, so the tests that
 * measure a live layout show and resize it, run processEvents and then look. Two small helpers
 * build segments and flatten them for comparison, and one widget reports whatever height a test
 * sets.
 */
#include <agent/chat/ChartBubbleBuilder.h>
#include <agent/chat/ChartBubbleFits.h>
#include <agent/chat/ChartComposerImageStrip.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartReplySegments.h>
#include <agent/chat/ChartRowReservations.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/PlanCardWidget.h>
#include <agent/chat/RuntimeConnectPickWidget.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

ChatReplySegment segment(quint32 kind, const QString &body, const QString &caption = QString())
{
    ChatReplySegment s;
    s.kind = kind;
    s.body = body;
    s.caption = caption;
    return s;
}

// Flattens each segment to "kind:body", so one list comparison checks merging, order and text
// together. A segment of kind 4 with the body R becomes "4:R". Captions are left out of the
// result, so a wrong caption does not show up here.
QStringList bodies(const QVector<ChatReplySegment> &segments)
{
    QStringList out;
    for (const ChatReplySegment &s : segments)
        out << QStringLiteral("%1:%2").arg(s.kind).arg(s.body);
    return out;
}

// A widget that reports the height the test gives it.
class ReportingWidget : public QWidget
{
public:
    // Changing the reported value is a plain assignment that posts no layout request, so the test
    // alone decides when a new height is seen.
    QSize sizeHint() const override { return QSize(100, reported); }
    int reported = 0;
};

} // namespace

TEST(ChatBubbles, ReplayedSegmentsAreMergedAndOrdered)
{
    const QString sentence = QStringLiteral("The pump starts when the level is low.");
    struct Case {
        const char *what;
        QVector<ChatReplySegment> in;
        QStringList out;
    };
    // Segments of one kind end up as one entry. If one text nearly repeats the other or is a mere
    // ellipsis, the fuller text survives alone; otherwise both are kept with a blank line between
    // them. The last case checks order instead: the kinds 42, 10, 6, 4, 1 go in and come out as 1,
    // 4, 6, 10, 42.
    const Case cases[] = {
        {"a sentence and an ellipsis", {segment(0, sentence), segment(0, "…")}, {"0:" + sentence}},
        {"the second holds the first", {segment(0, sentence), segment(0, sentence + " Check")}, {"0:" + sentence + " Check"}},
        {"unrelated ones join", {segment(0, "First part of it."), segment(0, "Second")}, {"0:First part of it.\n\nSecond"}},
        {"usage after reply and cards, before unlisted kinds",
         {segment(42, "other"), segment(10, ""), segment(6, "Q"), segment(4, "R"), segment(1, "code")},
         {"1:code", "4:R", "6:Q", "10:", "42:other"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bodies(orderedReplySegments(c.in)), c.out) << c.what;

    QVector<ChatReplySegment> live{segment(4, sentence), segment(6, "Other question")};
    // The list names the kinds to search. The trailing blanks do not hide the match in kind 4,
    // while a search of kind 6 alone misses it, because the only text there is a different
    // question.
    EXPECT_TRUE(hasNearDuplicateSegment(live, sentence + "  ", {4}));
    EXPECT_FALSE(hasNearDuplicateSegment(live, sentence, {6}));
    // An empty list of kinds does not hold the removal back: the repeated sentence of kind 4 goes,
    // and the unrelated segment of kind 6 stays.
    removeNearDuplicateSegments(live, sentence, {});
    EXPECT_EQ(bodies(live), QStringList{"6:Other question"});
    EXPECT_TRUE(hasSegmentOfKind(live, 6));
}

TEST(ChatBubbles, EverySegmentKindHasItsPlaceAndCaption)
{
    // Kinds in rising and in falling order: kinds of one rank keep their input order, so a kind
    // moved to another rank changes one of the two outputs.
    QVector<ChatReplySegment> rising;
    for (quint32 kind : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 42u})
        rising.append(segment(kind, "b"));
    // Read together, the two outputs give the ranks: 1 first, then 0 with 9, then 2 with 3, then
    // 4, then 6, 7 and 8, then 5, then 10 and last 42. Kinds 0 and 9 swap places between the
    // outputs, which shows that they share a rank; 4 keeps its place in both, so it has one of its
    // own.
    EXPECT_EQ(bodies(orderedReplySegments(rising)),
              (QStringList{"1:b", "0:b", "9:b", "2:b", "3:b", "4:b", "6:b", "7:b", "8:b", "5:b", "10:b", "42:b"}));
    QVector<ChatReplySegment> falling(rising.crbegin(), rising.crend());
    EXPECT_EQ(bodies(orderedReplySegments(falling)),
              (QStringList{"1:b", "9:b", "0:b", "3:b", "2:b", "4:b", "8:b", "7:b", "6:b", "5:b", "10:b", "42:b"}));

    const std::pair<quint32, const char *> captions[] = {
        {1, "color:#005fb8;font-size:12px;font-weight:600;"}, {2, "color:#666;font-size:12px;font-weight:600;"},
        {3, "color:#666;font-size:12px;font-weight:600;"},    {4, "color:#222;font-size:13px;font-weight:600;"},
        {5, "color:#1a1a1a;font-size:13px;font-weight:600;"}, {6, "color:#b45309;font-size:12px;font-weight:600;"},
        {7, "color:#0f766e;font-size:12px;font-weight:600;"}, {8, "color:#3d6b1e;font-size:12px;font-weight:600;"},
        {9, "color:#888;font-size:12px;"},                    {10, "color:#888;font-size:12px;font-weight:400;"},
        {42, "color:#888;font-size:12px;"},
    };
    for (const auto &[kind, style] : captions) {
        SCOPED_TRACE(kind);
        QWidget turn;
        auto *layout = new QVBoxLayout(&turn);
        ChartBubbleBuilder::buildAssistantBubble({segment(kind, "body", "Caption")}, false, &turn, layout, 600);
        const auto *caption = turn.findChild<QLabel *>("ChartAssistantCaption");
        ASSERT_NE(caption, nullptr);
        // Compares the part of the style sheet in front of the first "QLabel#", that is, the bare
        // declarations before any rule with a selector. What follows that selector is not checked
        // here.
        EXPECT_EQ(caption->styleSheet().section("QLabel#", 0, 0), style);
    }
    QWidget plain;
    auto *layout = new QVBoxLayout(&plain);
    ChartBubbleBuilder::buildAssistantBubble({segment(0, "body", "Caption")}, false, &plain, layout, 600);
    EXPECT_EQ(plain.findChild<QLabel *>("ChartAssistantCaption"), nullptr) << "plain text has no caption";
}

TEST(ChatBubbles, PlaceholdersAndFramePathsOfExtras)
{
    // Blanks, dots, an ellipsis character and ideographic full stops count as no answer at all. A
    // real word followed by a full stop does not, as the next check shows.
    for (const QString &text : {QString(), QString("   "), QString("..."), QString("\u2026"), QString("\u3002\u3002")})
        EXPECT_TRUE(isPlaceholderOnlyText(text)) << text.toStdString();
    EXPECT_FALSE(isPlaceholderOnlyText("Done."));
    QJsonObject extras{{"frame_paths", QJsonArray{"A/B", "a/b", "  ", "C"}}};
    // Paths are compared without regard to case and the first spelling wins, so "a/b" falls to
    // "A/B"; the blank entry is dropped as well. A plain string in place of the array gives an
    // empty list, not a list of one.
    EXPECT_EQ(framePathsOfExtras(extras), (QStringList{"A/B", "C"}));
    EXPECT_TRUE(framePathsOfExtras(QJsonObject{{"frame_paths", "A/B"}}).isEmpty());
    // The tag is found in any case and after leading blanks, and the payload is trimmed. It has to
    // open the text, though: in the next check the same tag behind "hello" yields nothing.
    EXPECT_EQ(tagPayload("  [speak] \n\n  hi  ", "Speak"), "hi");
    EXPECT_TRUE(tagPayload("hello [Speak] hi", "Speak").isEmpty());
}

TEST(ChatBubbles, LabelsAndBodiesFitTheirText)
{
    QLabel label(QStringLiteral("Network 2 latches the pump until the high level switch opens."));
    label.setStyleSheet(QStringLiteral("color:#222;font-size:13px;"));
    ChartBubbleFits::fitAssistantLabel(&label, 300);
    // The size set in the style sheet must have reached the label's font by now, because the
    // scratch document below measures with that font and would otherwise wrap differently from the
    // label.
    EXPECT_EQ(label.font().pixelSize(), 13);
    QTextDocument scratch;
    scratch.setDefaultFont(label.font());
    scratch.setPlainText(label.text());
    scratch.setTextWidth(300);
    // The expected height is that of the same text laid out at 300, less 10, plus 16, and never
    // under 20. A document 46 high gives 46 - 10 + 16 = 52. Once the style sheet has a padding the
    // 10 is no longer taken off, and the same text gives 62.
    EXPECT_EQ(label.height(), qMax(int(std::lround(scratch.size().height())) - 10 + 16, 20));
    label.setStyleSheet(QStringLiteral("font-size:13px;padding: 8px;"));
    ChartBubbleFits::fitAssistantLabel(&label, 300);
    EXPECT_EQ(label.height(), int(std::lround(scratch.size().height())) + 16) << "padding keeps its 10 pixels";

    struct Case {
        int viewport;
        int wrapsAt;
    };
    // With a budget of 700, a viewport of 500 is itself taken as the wrapping width, while one of
    // 300 is passed over and the text wraps at the full budget. The two cases do not pin down
    // where between 300 and 500 the choice changes.
    for (const Case &c : {Case{300, 700}, Case{500, 500}}) {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        ChartBubbleBuilder::addAssistantTextPiece(&host, layout, "x", 700, false);
        auto *browser = host.findChild<QTextBrowser *>("ChartAssistantBody");
        ASSERT_TRUE(browser);
        // Taken out of the layout first, since the layout would otherwise set the browser's size
        // again when events run and undo the resize below.
        layout->removeWidget(browser);
        host.show();
        // The frame takes its width on both sides, so it is added twice to leave a viewport of
        // exactly the wanted width. The assertion below confirms this before the fit is judged.
        browser->resize(c.viewport + 2 * browser->frameWidth(), 40);
        QApplication::processEvents();
        ASSERT_EQ(browser->viewport()->width(), c.viewport);
        ChartBubbleFits::fitAssistantBody(browser, 700);
        EXPECT_EQ(browser->document()->textWidth(), c.wrapsAt) << c.viewport;
        EXPECT_GE(browser->height(), 28) << "a rich piece is at least 28 high";
    }

    ChartMeasuredHeights heights;
    ReportingWidget bubble;
    heights.remember(&bubble, 200);
    bubble.reported = 30;
    EXPECT_EQ(heights.bubbleHeight(&bubble), 200) << "a momentary collapse keeps the last height";
    bubble.reported = 60;
    // A report of 60 is accepted although it too is far below the remembered 200. The remembered
    // height thus bridges a collapse but is no lower limit, and a bubble can still shrink.
    EXPECT_EQ(heights.bubbleHeight(&bubble), 60);
}

TEST(ChatBubbles, UserBubblesShowImagesAndPathTags)
{
    // Test mode moves the writable standard locations to separate test folders, so anything the
    // bubble code stores there stays out of the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    // The folder is deleted with this object at the end of the test, so it must outlive the
    // bubbles that load the picture from it. A real file is needed because the strip is built from
    // a path.
    QTemporaryDir dir;
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString png = dir.filePath("shot.png");
    image.save(png);
    QWidget turn;
    auto *layout = new QVBoxLayout(&turn);

    ChatMessageNode onlyImage;
    onlyImage.isUser = true;
    onlyImage.text = "[@file:" + png + "]";
    QFrame *imageShell = ChartBubbleBuilder::buildUserBubble(onlyImage, 0, &turn, layout, 500);
    auto *strip = imageShell->findChild<ChartComposerImageStrip *>("ChartUserBubbleImageStrip");
    ASSERT_TRUE(strip);
    // The token is the mention without its "[@" and "]". As the message holds nothing else, no
    // text is left for the label, whose height is therefore 0, while the chartUserText property
    // still keeps the message as it was typed.
    EXPECT_EQ(strip->tokens(), QStringList{"file:" + png});
    EXPECT_FALSE(strip->isRemovable());
    EXPECT_EQ(imageShell->findChild<QPlainTextEdit *>("ChartUserBubbleLabel")->height(), 0);
    EXPECT_EQ(imageShell->property("chartUserText").toString(), onlyImage.text);

    ChatMessageNode tagged;
    tagged.text = "What does it do?";
    tagged.pathTokens = QStringList{"PLC0/Main"};
    QFrame *taggedShell = ChartBubbleBuilder::buildUserBubble(tagged, 1, &turn, layout, 500);
    auto tags = taggedShell->findChildren<QLabel *>("ChartUserFramePathTag");
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0]->toolTip(), "PLC0/Main");

    // The path tokens set above are still in place; the mention inside the text is what differs.
    // The frame would name the same path twice if it also added a tag. The third argument of the
    // call comes back as msgNodeIndex.
    tagged.text = "What does [@PLC0/Main] do?";
    QFrame *inline_ = ChartBubbleBuilder::buildUserBubble(tagged, 2, &turn, layout, 500);
    EXPECT_TRUE(inline_->findChildren<QLabel *>("ChartUserFramePathTag").isEmpty()) << "tokens in the text: no tags";
    EXPECT_EQ(inline_->property("msgNodeIndex").toInt(), 2);
    EXPECT_TRUE(inline_->property("bubbleCollapsed").toBool());
}

TEST(ChatBubbles, ArchivingFromAMessageGreysItAndWhatFollows)
{
    ChartSessionPane pane(nullptr, QStringLiteral("0e8b6f52-5f8e-4c3f-a7fb-0c6d8e7b1a42"), QStringLiteral("New chat"));
    pane.resize(700, 700);
    pane.show();
    // The pane loads its history after it is shown. Waiting for that keeps the rows appended below
    // from being mixed up with the load, and the assertion ends the test if loading does not
    // finish in time.
    ASSERT_TRUE(QTest::qWaitFor([&pane] { return !pane.historyLoading; }));
    ChartSessionVirtualList *list = pane.conversationList();
    for (int index = 1; index <= 5; ++index) {
        QWidget *turn = ChartBubbleBuilder::newTurnRow();
        // The static cast relies on newTurnRow giving its row a QVBoxLayout; another layout class
        // there would make this cast invalid without any warning.
        auto *layout = static_cast<QVBoxLayout *>(turn->layout());
        ChatMessageNode user;
        user.isUser = true;
        user.text = QStringLiteral("Request %1").arg(index);
        ChartBubbleBuilder::buildUserBubble(user, index, turn, layout, 600);
        // The second answer is several lines long, so the rows differ in height and the picture
        // shows wrapped text as well as single lines.
        const QString answer = QStringLiteral("Answer %1. ").arg(index)
            + (index == 2 ? QStringLiteral("Network 4 opens the pump contactor when the level is high. ").repeated(5)
                          : QString());
        ChartBubbleBuilder::buildAssistantBubble({segment(4, answer, "Reply")}, false, turn, layout, 600);
        list->appendRow(turn, 0);
    }
    QApplication::processEvents();
    // The picture goes to the folder in the environment variable or else to the temporary folder.
    // The result of saving is not checked, so a folder that cannot be written costs the picture
    // and not the test.
    const QString folder = qEnvironmentVariable("QUORVANTIS_SCREENSHOTS", QDir::tempPath());
    pane.grab().save(QDir(folder).filePath("ai-chat-bubbles.png"));

    // The 3 is a message index and not a row position. Messages were numbered from 1, so message 3
    // sits in row 2, and rows 2, 3 and 4 are expected to be archived.
    ChartBubbleBuilder::archiveFromMessage(list, 3);
    const QList<QWidget *> rows = list->rowWidgetsExceptTail();
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        auto *shell = rows[i]->findChild<QFrame *>("ChartUserShell");
        const bool archived = i + 1 >= 3;
        EXPECT_EQ(shell->property("archivedBubble").toBool(), archived) << i;
        EXPECT_EQ(shell->isEnabled(), !archived) << i;
        EXPECT_EQ(rows[i]->findChild<QWidget *>("ChartAssistantArchivedWrap") != nullptr, archived) << i;
        const auto *body = rows[i]->findChild<QTextBrowser *>("ChartAssistantBody");
        EXPECT_EQ(body->property("archivedBubble").toBool(), archived) << i;
    }
    EXPECT_EQ(rows[3]->findChild<QFrame *>("ChartUserShell")->toolTip(), "Archived message (no longer active)");
}

TEST(ChatBubbles, RowHeightsReservationsAndHistorySettle)
{
    ChartSessionPane pane(nullptr, QStringLiteral("5b1f2d7e-3c4a-4e8b-9f60-7a2d1c3e4f50"), QStringLiteral("New chat"));
    pane.resize(600, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitFor([&pane] { return !pane.historyLoading; }));
    ChartSessionVirtualList *list = pane.conversationList();
    // Forty rows of 120 make 4800 pixels in a pane 300 high, so the first row lies far outside the
    // view once the list has followed the bottom.
    for (int i = 0; i < 40; ++i)
        list->appendRow(new QWidget, 120);
    QApplication::processEvents();
    QWidget *parked = list->rowWidgets().first();  // the pane follows the bottom
    ASSERT_FALSE(list->isRowMaterialized(parked));
    // The row is an empty widget, so measuring it now would replace 120 with a meaningless height
    // and shift the rows after it.
    pane.liveTurn()->updateRowHeight(parked);
    EXPECT_EQ(list->rowHeightOf(parked), 120) << "a row out of view keeps its stored height";

    ChartRowReservations reservations;
    QWidget row;
    auto *layout = new QVBoxLayout(&row);
    layout->setContentsMargins(0, 2, 0, 2);
    QWidget card(&row), body(&row);
    EXPECT_TRUE(reservations.reserveChildHeight(&card, &row, 10));
    // The margins and the card give 2 + 10 + 2 = 14, which the row raises to 40. The return value
    // of reserveChildHeight tells whether the reservation changed anything, and a height of 0,
    // tried at the end, is not taken as one.
    EXPECT_EQ(reservations.rowTotal(&row), 40) << "never below 40";
    EXPECT_FALSE(reservations.reserveChildHeight(&card, &row, 10)) << "the same reservation again changes nothing";
    EXPECT_TRUE(reservations.reserveChildHeight(&body, &row, 50));
    // The floor of 40 is the row's: the 10-pixel card counts as 10 once the body joins it.
    EXPECT_EQ(reservations.rowTotal(&row), 2 + 10 + layout->spacing() + 50 + 2);
    EXPECT_FALSE(reservations.reserveChildHeight(&body, &row, 0));

    struct Case {
        QList<int> maxima;
        int lookUps;
    };
    // A maximum that repeats ends the looking at once, as with 300 on the second look. One that
    // keeps changing is followed for four looks at most, so the 50 is never reached. Repeated -1
    // does not count as settled, hence the full four looks there too.
    const Case cases[] = {{{10, 20, 30, 40, 50}, 4}, {{300, 300, 300}, 2}, {{-1, -1, -1, -1}, 4}};
    for (const Case &c : cases) {
        ChartHistorySettle settle;
        int looks = 0;
        for (int maximum : c.maxima) {
            ++looks;
            // A negative result means that no further look is wanted. The counter is raised before
            // this test, so the look that ends the loop is counted too.
            if (settle.observe(maximum) < 0)
                break;
        }
        EXPECT_EQ(looks, c.lookUps);
    }
    ChartHistorySettle first;
    EXPECT_EQ(first.observe(5), 120);
    EXPECT_EQ(first.observe(6), 200);
}

TEST(ChatBubbles, ANarrowerPaneRefitsTheRowsInView)
{
    ChartSessionPane pane(nullptr, QStringLiteral("6a5b4c3d-2e1f-4a0b-9c8d-7e6f5a4b3c2d"), QStringLiteral("New chat"));
    pane.resize(900, 600);
    pane.show();
    QApplication::processEvents();
    ChatMessageNode user;
    user.isUser = true;
    user.text = QStringLiteral("Why does the pump stop?");
    ChartLiveTurnView *live = pane.liveTurn();
    live->setBusyProbe([] { return true; });
    QWidget *turn = live->beginTurn(user, 0);
    // Raising the pane's own signal sends the text through the connections that a real answer
    // would use. The opening tag marks the text as spoken, and the eight repeated sentences
    // guarantee several lines, without which a narrower pane might not change the height.
    emit pane.agentChart()->assistantAppended("[Speak]\n" + QStringLiteral("Network 4 opens the pump contactor when the level is high. ").repeated(8));
    live->finishTurn();
    QApplication::processEvents();
    auto *body = turn->findChild<QTextBrowser *>("ChartAssistantBody");
    ASSERT_TRUE(body);
    const int wideBody = body->height();
    const int wideRow = pane.conversationList()->rowHeightOf(turn);
    // Nothing asks for a new fit here. The resize and the events that follow must lead the pane to
    // refit both the bubble and the height stored for its row.
    pane.resize(420, 600);
    QApplication::processEvents();
    EXPECT_GT(body->height(), wideBody) << "more lines at the narrower width";
    EXPECT_GT(pane.conversationList()->rowHeightOf(turn), wideRow);
    EXPECT_LE(body->document()->textWidth(), pane.conversationList()->usableWidth() - 34);
}

TEST(ChatBubbles, CardRowsAreAsTallAsTheirCards)
{
    ChartSessionVirtualList list;
    list.resize(560, 900);
    list.show();
    const int budget = ChartBubbleFits::widthBudget(&list);
    // Both factories return a plain QWidget pointer, which lets the loop below hold them in one
    // std::function type and treat the two cards alike.
    const auto plan = [](QWidget *host) {
        auto *card = new PlanCardWidget(host);
        card->setPlan(QString::fromUtf8("Execution plan (3 steps)\n\u25cb 1. Add the level variables\n"
                                             "\u25cb 2. Write the pump network\n\u25cb 3. Compile and check"),
                      true);
        return static_cast<QWidget *>(card);
    };
    const auto runtime = [](QWidget *host) {
        auto *card = new RuntimeConnectPickWidget(host);
        card->setChoices(QStringLiteral("How should PLC_1 run while we test the pump network?"), QStringLiteral("PLC_1"),
                         {QStringLiteral("simulation"), QStringLiteral("online"), QStringLiteral("keep_current")}, true);
        return static_cast<QWidget *>(card);
    };
    for (const std::function<QWidget *(QWidget *)> &makeCard : {std::function<QWidget *(QWidget *)>(plan), std::function<QWidget *(QWidget *)>(runtime)}) {
        // The pane's shape: a turn row holding an assistant bubble holding the card.
        QWidget *row = ChartBubbleBuilder::newTurnRow();
        auto *bubble = new QWidget(row);
        auto *bubbleLayout = new QVBoxLayout(bubble);
        bubbleLayout->setContentsMargins(0, 0, 0, 0);
        row->layout()->addWidget(bubble);
        QWidget *card = makeCard(bubble);
        bubbleLayout->addWidget(card);
        if (auto *planCard = qobject_cast<PlanCardWidget *>(card))
            planCard->fitToWidth(budget);
        // The 48 is a provisional height. The row gets its real one from contentHeight after a
        // first round of events has polished and laid out the card.
        list.appendRow(row, 48);
        QApplication::processEvents();
        list.updateRowHeight(row, ChartBubbleFits::contentHeight(row), true);
        QApplication::processEvents();

        // A card whose height depends on its width is asked for the height at its present width,
        // because its size hint may belong to another width. A card without that dependence is
        // judged by the size hint.
        const int ownHeight = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
        EXPECT_GE(card->height(), ownHeight) << card->objectName().toStdString();
        EXPECT_GE(list.rowHeightOf(row), ownHeight) << card->objectName().toStdString();
        const QList<QPushButton *> buttons = card->findChildren<QPushButton *>();
        ASSERT_FALSE(buttons.isEmpty());
        for (QPushButton *button : buttons) {
            const QRect inRow(button->mapTo(row, QPoint(0, 0)), button->size());
            EXPECT_TRUE(row->rect().contains(inRow))
                << card->objectName().toStdString() << " " << button->text().toStdString() << " ends at "
                << inRow.bottom() << " in a row of " << row->height();
            // The visible region is clipped by each ancestor, so this also catches a button that
            // lies within the row's rectangle but is cut off by the bubble or the card between
            // them.
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString();
        }
        if (qobject_cast<PlanCardWidget *>(card))
            row->grab().save(QDir::temp().filePath(QStringLiteral("chat-plan-card-row.png")));
    }
}
