#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <iostream>
#include <memory>

namespace {

// A window of one field of each kind, shown, with the rule given by the application as the IDE gives it.
struct Fields
{
    Fields()
    {
        NumberEntryRule::applyToApplication();
        auto *layout = new QVBoxLayout(&window);
        port = spin(1, 65535, 502);
        curve = spin(0, 60000, 200);
        pcp = spin(0, 7, 3);
        period = spin(0, 1000, 150);
        period->setSuffix(QStringLiteral(" ms"));
        publish = spin(0, 1000, 0);
        publish->setSuffix(QStringLiteral(" ms"));
        publish->setSpecialValueText(QStringLiteral("Adaptive"));
        velocity = new QDoubleSpinBox;
        velocity->setRange(0, 100000);
        key = new QLineEdit(QStringLiteral("7"));
        key->setValidator(new QIntValidator(0, 65535, key));
        ip = new QLineEdit(QStringLiteral("192.168.0.20"));
        const QString octet = QStringLiteral("(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)");
        auto *address = new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet)), ip);
        address->setProperty("acceptedText", QStringLiteral("an IPv4 address"));
        ip->setValidator(address);
        other = new QPushButton(QStringLiteral("elsewhere"));
        for (QWidget *w : {static_cast<QWidget *>(port), static_cast<QWidget *>(curve), static_cast<QWidget *>(pcp),
                           static_cast<QWidget *>(period), static_cast<QWidget *>(publish), static_cast<QWidget *>(velocity),
                           static_cast<QWidget *>(key), static_cast<QWidget *>(ip), static_cast<QWidget *>(other)})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        // The activation's events come first: a tip shown before them would go with them.
        (void)QTest::qWaitForWindowActive(&window);
    }

    QSpinBox *spin(int low, int high, int value)
    {
        auto *box = new QSpinBox;
        box->setRange(low, high);
        box->setValue(value);
        return box;
    }

    QWidget window;
    QSpinBox *port, *curve, *pcp, *period, *publish;
    QDoubleSpinBox *velocity;
    QLineEdit *key, *ip;
    QPushButton *other;
};

QString textOf(QWidget *field)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        return spin->text();
    return static_cast<QLineEdit *>(field)->text();
}

// Steps with a space between: "=300" selects all and types 300, "=" alone empties the field, "ret"
// presses Return, "tab" Tab, "up" the up arrow, "out" moves the focus away, "paste=70000" selects all and pastes.
void drive(Fields &f, QWidget *field, const QString &steps)
{
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1Char('=')) || step.startsWith(QLatin1String("paste="))) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            const QString text = step.mid(step.indexOf(QLatin1Char('=')) + 1);
            if (step.startsWith(QLatin1String("paste="))) {
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else if (text.isEmpty()) {
                QTest::keyClick(field, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(field, text);
            }
        } else if (step == QLatin1String("ret")) {
            QTest::keyClick(field, Qt::Key_Return);
        } else if (step == QLatin1String("tab")) {
            QTest::keyClick(field, Qt::Key_Tab);
        } else if (step == QLatin1String("up")) {
            QTest::keyClick(field, Qt::Key_Up);
        } else if (step == QLatin1String("out")) {
            f.other->setFocus();
        } else {
            ADD_FAILURE() << "no such step: " << step.toStdString();
        }
    }
}

struct EntryCase
{
    const char *name;
    QWidget *(*field)(Fields &);
    const char *steps;
    const char *shown;
    const char *refusal; // the whole tip; empty when nothing is refused
};

QWidget *port(Fields &f) { return f.port; }
QWidget *curve(Fields &f) { return f.curve; }
QWidget *pcp(Fields &f) { return f.pcp; }
QWidget *period(Fields &f) { return f.period; }
QWidget *publish(Fields &f) { return f.publish; }
QWidget *velocity(Fields &f) { return f.velocity; }
QWidget *key(Fields &f) { return f.key; }
QWidget *ip(Fields &f) { return f.ip; }

void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumberEntry : public ::testing::TestWithParam<EntryCase> {};

// Each entry is taken whole or refused whole: a refusal puts back the value the field took last
// (after Return, an arrow or the focus leaving), and its tip names the entry as typed.
TEST_P(NumberEntry, TakesOrRefusesTheWholeEntry)
{
    const EntryCase &c = GetParam();
    Fields f;
    QWidget *field = c.field(f);
    drive(f, field, QString::fromLatin1(c.steps));
    EXPECT_EQ(textOf(field), QString::fromLatin1(c.shown));
    const QString refusal = field->property("refusal").toString();
    EXPECT_EQ(refusal, QString::fromLatin1(c.refusal));
    if (*c.refusal) {
        // A tip told at the entry's end shows once the focus has settled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text() == refusal; }, 2000)) << QToolTip::text().toStdString();
    }
}

#define PORT_REFUSED(entry) "\"" entry "\" " "is refused: enter a number from 1 to 65535. The field keeps 502."

INSTANTIATE_TEST_SUITE_P(Rule, NumberEntry, ::testing::Values(
    EntryCase{"after_return", curve, "=300 ret =99999 ret", "300",
              "\"99999\" is refused: enter a number from 0 to 60000. The field keeps 300."},
    EntryCase{"after_arrow", curve, "=300 ret up =99999 ret", "301",
              "\"99999\" is refused: enter a number from 0 to 60000. The field keeps 301."},
    EntryCase{"keys_after_a_refusal_are_a_new_entry", curve, "=300 ret =99999999 ret", "999",
              "\"99999\" is refused: enter a number from 0 to 60000. The field keeps 300."},
    EntryCase{"after_focus_left", curve, "=300 out =70000 ret", "300",
              "\"70000\" is refused: enter a number from 0 to 60000. The field keeps 300."},
    EntryCase{"two_refusals", curve, "=70000 ret =80000 ret", "200",
              "\"80000\" is refused: enter a number from 0 to 60000. The field keeps 200."},
    EntryCase{"below_minimum", port, "=0 ret", "502", PORT_REFUSED("0")},
    EntryCase{"below_minimum_at_tab", port, "=0 tab", "502", PORT_REFUSED("0")},
    EntryCase{"special_value_kept", publish, "=10009 ret", "Adaptive",
              "\"10009\" is refused: enter a number from 0 to 1000. The field keeps Adaptive."},
    EntryCase{"below_minimum_at_focus_out", port, "=0 out", "502", PORT_REFUSED("0")},
    EntryCase{"minus_names_the_entry", port, "=-1 ret", "1", PORT_REFUSED("-")},
    EntryCase{"plus_alone", port, "=+ out", "502", PORT_REFUSED("+")},
    EntryCase{"emptied_spin_box", port, "= out", "502",
              "An empty entry is refused: enter a number from 1 to 65535. The field keeps 502."},
    EntryCase{"pasted_past_the_top", port, "paste=70000", "502", PORT_REFUSED("70000")},
    EntryCase{"pasted_in_range", port, "paste=1502 ret", "1502", ""},
    EntryCase{"last_key_refused", pcp, "=60 ret", "3",
              "\"60\" is refused: enter a number from 0 to 7. The field keeps 3."},
    EntryCase{"suffix_left_out", period, "=60 ret =1500 ret", "60 ms",
              "\"1500\" is refused: enter a number from 0 to 1000. The field keeps 60 ms."},
    EntryCase{"decimal_past_the_top", velocity, "=100001 ret", "0.00",
              "\"100001\" is refused: enter a number from 0 to 100000. The field keeps 0.00."},
    EntryCase{"line_past_the_top", key, "=42 ret =70000 ret", "42",
              "\"70000\" is refused: enter a number from 0 to 65535. The field keeps 42."},
    EntryCase{"group_separator", key, "=6,553 ret", "553",
              "\"6,\" is refused: enter a number from 0 to 65535. The field keeps 7."},
    EntryCase{"letters", key, "=abc ret", "7",
              "\"c\" is refused: enter a number from 0 to 65535. The field keeps 7."},
    EntryCase{"line_pasted", key, "paste=70000 ret", "7",
              "\"70000\" is refused: enter a number from 0 to 65535. The field keeps 7."},
    EntryCase{"line_emptied_left_to_page", key, "= ret", "", ""},
    EntryCase{"address_after_return", ip, "=192.168.0.30 ret =192.168.0.256 ret", "192.168.0.30",
              "\"192.168.0.256\" is refused: enter an IPv4 address. The field keeps 192.168.0.30."},
    EntryCase{"address_unfinished", ip, "=192.168 ret", "192.168.0.20",
              "\"192.168\" is refused: enter an IPv4 address. The field keeps 192.168.0.20."},
    EntryCase{"address_taken", ip, "=10.0.0.1 out", "10.0.0.1", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A refusal made as the focus leaves the field, by Tab or a click elsewhere, keeps its tip on screen: the
// focus change does not take it away.
TEST(NumberEntryTip, ARefusalAtTheFocusLeavingStaysOnScreen)
{
    for (const char *steps : {"=0 tab", "=0 out"}) {
        SCOPED_TRACE(steps);
        Fields f;
        QToolTip::hideText();
        drive(f, f.port, QString::fromLatin1(steps));
        EXPECT_FALSE(f.port->hasFocus());
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible() && QToolTip::text() == PORT_REFUSED("0"); }, 5000))
            << QToolTip::isVisible() << " " << QToolTip::text().toStdString();
    }
}

// Every text a line edit shows from its making on.
struct ShownTexts
{
    explicit ShownTexts(QLineEdit *edit)
    {
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString &text) { shown << text; });
    }
    QStringList shown;
};

// Text that comes with no key is held to the rule as typed text is: an input method's commit, a drop, the line
// edit's own menu's Paste and a key's paste, each refused at once, the field never showing it: a number past the top
// of as many digits as the top (70000 for 65535, 500 for 400), which the validator itself would wait on, as one of
// more digits.
TEST(NumberEntryRoads, TextWithoutAKeyIsHeldToTheRule)
{
    const struct {
        const char *road;
        bool before; // the text goes in before the field's own
        void (*enter)(QLineEdit *, const QString &);
    } roads[] = {
        {"an input method's commit", false,
         [](QLineEdit *edit, const QString &text) {
             QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
             QInputMethodEvent commit;
             commit.setCommitString(text);
             QCoreApplication::sendEvent(edit, &commit);
         }},
        {"a drop", true,
         [](QLineEdit *edit, const QString &text) {
             QMimeData dragged;
             dragged.setText(text);
             const QPoint at(1, edit->height() / 2);
             QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(edit, &enter);
             QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(edit, &move);
             QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(edit, &drop);
         }},
        {"the menu's Paste", false,
         [](QLineEdit *edit, const QString &text) {
             edit->selectAll();
             QGuiApplication::clipboard()->setText(text);
             QContextMenuEvent opened(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
             QCoreApplication::sendEvent(edit, &opened);
             ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, 5000));
             // What the menu's showing posted has run before the user's click comes.
             QCoreApplication::processEvents();
             auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
             for (QAction *action : menu->actions())
                 if (action->text().startsWith(QStringLiteral("&Paste")))
                     action->trigger();
             menu->close();
         }},
        {"Ctrl+V", false,
         [](QLineEdit *edit, const QString &text) {
             QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
             QGuiApplication::clipboard()->setText(text);
             QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
         }},
    };
    // The entry as each road makes it of the field's 7: a drop puts it before the 7, the others over it.
    const struct {
        int top;
        const char *entry;
        const char *dropped;
    } entries[] = {{65535, "70000", "700007"}, {400, "500", "5007"}, {65535, "700000", "7000007"}};
    for (const auto &road : roads) {
        for (const auto &entry : entries) {
            SCOPED_TRACE(std::string(road.road) + ": " + entry.entry);
            Fields f;
            f.key->setValidator(new QIntValidator(0, entry.top, f.key));
            drive(f, f.key, QStringLiteral("=7 ret"));
            const ShownTexts texts(f.key);
            road.enter(f.key, QString::fromLatin1(entry.entry));
            const QString made = QString::fromLatin1(road.before ? entry.dropped : entry.entry);
            EXPECT_EQ(f.key->text(), "7") << "refused at once";
            EXPECT_EQ(f.key->property("refusal").toString(),
                      QStringLiteral("\"%1\" is refused: enter a number from 0 to %2. The field keeps 7.").arg(made).arg(entry.top));
            EXPECT_FALSE(texts.shown.contains(made)) << texts.shown.join(QLatin1Char(' ')).toStdString();
            QTest::keyClick(f.key, Qt::Key_Return);
            EXPECT_EQ(f.key->text(), "7");
        }
    }
}

// A refused key leaves no trace in what comes after it: the keys typed right after it, in the same run, are a
// new entry over the value the field kept, in a spin box as in a line edit.
TEST(NumberEntryRoads, KeysAfterARefusedKeyAreANewEntry)
{
    Fields f;
    drive(f, f.port, QStringLiteral("=70000400 ret"));
    EXPECT_EQ(f.port->value(), 400);
    EXPECT_EQ(f.port->property("refusal").toString(), PORT_REFUSED("70000")) << "no refusal of 400";
    drive(f, f.key, QStringLiteral("=65536400 ret"));
    EXPECT_EQ(f.key->text(), "400") << "the line takes the keys after the refused 65536";
    EXPECT_EQ(f.key->property("refusal").toString(),
              QStringLiteral("\"65536\" is refused: enter a number from 0 to 65535. The field keeps 7."));
}

// The roads into a spin box without a key, each refusing 70000 with its tip as a typed key is refused: the menu's
// Paste, a drop on its line and an input method's composition and commit; and the menu's Paste of a number it
// takes.
TEST(NumberEntryRoads, ASpinBoxSaysWhyOnEveryRoad)
{
    const QString refused = PORT_REFUSED("70000");
    // The spin box's own menu, its Paste clicked; the menu runs until it is answered.
    auto pasteByMenu = [](QSpinBox *box, const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        bool pasted = false;
        // Clicked once the menu is up, as a user clicks it.
        QTimer::singleShot(100, [&pasted] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction *action : menu->actions()) {
                if (action->text().startsWith(QStringLiteral("&Paste"))) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    pasted = true;
                }
            }
            if (!pasted)
                menu->close();
        });
        QContextMenuEvent opened(QContextMenuEvent::Mouse, QPoint(4, 4), box->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(box->findChild<QLineEdit *>(), &opened);
        return pasted;
    };
    {
        Fields f;
        QToolTip::hideText();
        ASSERT_TRUE(pasteByMenu(f.port, QStringLiteral("70000")));
        EXPECT_EQ(f.port->value(), 502);
        EXPECT_EQ(f.port->property("refusal").toString(), refused) << "the menu's Paste";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == refused; }, 2000));
        ASSERT_TRUE(pasteByMenu(f.port, QStringLiteral("1502")));
        QTest::keyClick(f.port, Qt::Key_Return);
        EXPECT_EQ(f.port->value(), 1502) << "a number it takes is pasted";
    }
    {
        Fields f;
        QToolTip::hideText();
        f.port->setFocus();
        // Dragged over the spin box's line, which passes the drag to the spin box, and dropped before the 502.
        auto dropOn = [&f](const QString &dropped) {
            QMimeData text;
            text.setText(dropped);
            QLineEdit *line = f.port->findChild<QLineEdit *>();
            const QPoint at(1, line->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &move);
            if (!move.isAccepted())
                return false;
            QDropEvent drop(line->mapTo(f.port, at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.port, &drop);
            return true;
        };
        ASSERT_TRUE(dropOn(QStringLiteral("70000")));
        EXPECT_EQ(f.port->value(), 502);
        EXPECT_EQ(f.port->text(), "502");
        EXPECT_EQ(f.port->property("refusal").toString(), PORT_REFUSED("70000502")) << "a drop";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == PORT_REFUSED("70000502"); }, 2000));
        ASSERT_TRUE(dropOn(QStringLiteral("1")));
        QTest::keyClick(f.port, Qt::Key_Return);
        EXPECT_EQ(f.port->value(), 1502) << "a number it takes is dropped";
    }
    {
        Fields f;
        QToolTip::hideText();
        f.port->setFocus();
        QTest::keyClick(f.port, Qt::Key_A, Qt::ControlModifier);
        QInputMethodEvent composing(QStringLiteral("70000"), {});
        QApplication::sendEvent(f.port, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("70000"));
        QApplication::sendEvent(f.port, &commit);
        EXPECT_EQ(f.port->value(), 502);
        EXPECT_EQ(f.port->property("refusal").toString(), refused) << "an input method's commit";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == refused; }, 2000));
        EXPECT_TRUE(f.port->findChild<QLineEdit *>()->inputMethodQuery(Qt::ImSurroundingText).toString() == "502");
        QTest::keyClick(f.port, Qt::Key_Return);
        EXPECT_EQ(f.port->value(), 502);
        EXPECT_EQ(f.port->text(), "502") << "no composed text is left";
    }
}

// The application's rule reaches the number fields of a window made later, whichever tab they lie
// on, and leaves other fields alone: plain text, names, dates.
TEST(NumberEntryApplication, ReachesEveryNumberFieldWhenShown)
{
    NumberEntryRule::applyToApplication();
    NumberEntryRule::applyToApplication();
    QTabWidget window;
    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    auto *spin = new QSpinBox;
    spin->setObjectName(QStringLiteral("timeout"));
    spin->setRange(0, 5000);
    auto *plain = new QLineEdit;
    auto *name = new QLineEdit;
    name->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z_]+")), name));
    auto *date = new QDateTimeEdit;
    firstLayout->addWidget(spin);
    firstLayout->addWidget(plain);
    firstLayout->addWidget(name);
    firstLayout->addWidget(date);
    auto *second = new QWidget;
    auto *secondLayout = new QVBoxLayout(second);
    auto *edit = new QLineEdit(QStringLiteral("5"));
    edit->setObjectName(QStringLiteral("quantity"));
    edit->setValidator(new QIntValidator(1, 800, edit));
    secondLayout->addWidget(edit);
    window.addTab(first, QStringLiteral("first"));
    window.addTab(second, QStringLiteral("second"));
    window.show();
    QApplication::setActiveWindow(&window);

    const RuledFieldWalk walk = walkRuledFields(&window);
    EXPECT_EQ(QSet<QString>(walk.walked.begin(), walk.walked.end()), QSet<QString>({"timeout", "quantity"}));
    EXPECT_EQ(walk.faults, QStringList());
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(edit->text(), "5");
    auto rules = [](QObject *o) { return o->findChildren<NumberEntryRule *>(QString(), Qt::FindDirectChildrenOnly).size(); };
    EXPECT_EQ(rules(spin), 1);
    EXPECT_EQ(rules(edit), 1);
    EXPECT_EQ(rules(spin->findChild<QLineEdit *>()), 0) << "the spin box's own line is ruled through it";
    EXPECT_EQ(rules(plain), 0);
    EXPECT_EQ(rules(name), 0) << "a name is no number";
    EXPECT_EQ(rules(date), 0);
}

enum class Ruled { SpinBox, LineEdit };

// How a field of that range judges a text as it is typed: a number in the range is taken, a number a further key
// could bring into it waits, any other text is refused. A spin box, as Qt's QSpinBox documents it, refuses a
// number past its top at once; in a line edit a minus sign typed before such a number brings it in where the bottom
// lies below its negative.
QValidator::State typedState(const QString &text, int low, int high, Ruled field)
{
    if (text.isEmpty() || (text == QLatin1String("-") && low < 0))
        return QValidator::Intermediate;
    bool number = false;
    const qint64 value = text.toLongLong(&number);
    if (!number)
        return QValidator::Invalid;
    if (value >= low && value <= high)
        return QValidator::Acceptable;
    const bool pastTheTop = value > high && (field == Ruled::SpinBox || -value < low);
    if ((field == Ruled::SpinBox && low == high) || (value >= 0 && pastTheTop) || (value < 0 && value < low))
        return QValidator::Invalid;
    return QValidator::Intermediate;
}

// Random entries typed with keys and random ends into spin boxes and integer line edits of random ranges. The oracle
// types the keys itself: a key that makes a text the field refuses is refused and the text goes back to the value the
// field last took, selected, so that the next key begins a new entry over it; at the end an entry the field does not
// take is refused. It says which value the field holds and which entry the last refusal names.
TEST(NumberEntryGenerated, RefusedEntriesPutBackTheLastTakenValue)
{
    // QUORVANTIS_ENTRY_SEED runs another seed by hand.
    const quint32 seed = qEnvironmentVariableIsSet("QUORVANTIS_ENTRY_SEED") ? quint32(qEnvironmentVariableIntValue("QUORVANTIS_ENTRY_SEED")) : 170017;
    QRandomGenerator random(seed);
    int steps = 0;
    for (int round = 0; round < 24; ++round) {
        Fields f;
        const Ruled kind = round % 2 ? Ruled::LineEdit : Ruled::SpinBox;
        const int low = random.bounded(-100, 101);
        const int high = low + random.bounded(0, 70000);
        QWidget *field = f.curve;
        if (kind == Ruled::SpinBox) {
            f.curve->setRange(low, high);
            f.curve->setValue(low);
        } else {
            f.key->setValidator(new QIntValidator(low, high, f.key));
            f.key->setText(QString::number(low));
            field = f.key;
        }
        int taken = low;
        QString takenText = QString::number(low); // as the field shows it: a line edit keeps "007" as typed
        for (int step = 0; step < 25; ++step, ++steps) {
            const qint64 number = random.bounded(4) == 0 ? qint64(random.bounded(-99999, 99999)) * 1000
                                                        : qint64(random.bounded(low - 500, high + 500));
            const QString entry = QString::number(number);
            // A line edit's entry ends at Return or as the focus leaves; a spin box's at its arrows too.
            const char *ends[] = {"ret", "out", "up"};
            const int end = random.bounded(kind == Ruled::SpinBox ? 3 : 2);
            SCOPED_TRACE(QStringLiteral("%1 %2..%3: %4 %5, taken %6")
                             .arg(kind == Ruled::SpinBox ? "spin box" : "line edit")
                             .arg(low)
                             .arg(high)
                             .arg(entry, ends[end])
                             .arg(takenText)
                             .toStdString());
            QString text = takenText;
            bool selected = true;
            QString refused;
            bool anyRefusal = false;
            for (const QChar key : entry) {
                const QString next = selected ? QString(key) : text + key;
                if (typedState(next, low, high, kind) == QValidator::Invalid) {
                    refused = next;
                    anyRefusal = true;
                    text = takenText;
                    selected = true;
                } else {
                    text = next;
                    selected = false;
                }
            }
            if (typedState(text, low, high, kind) == QValidator::Acceptable) {
                taken = text.toInt();
                takenText = kind == Ruled::SpinBox ? QString::number(taken) : text;
            } else if (text != takenText) {
                refused = text;
                anyRefusal = true;
            }
            if (end == 2) {
                taken = std::min(taken + 1, high);
                takenText = QString::number(taken);
            }
            field->setProperty("refusal", QVariant());
            drive(f, field, QStringLiteral("=%1 %2").arg(entry, QLatin1String(ends[end])));
            const QString refusal = field->property("refusal").toString();
            EXPECT_EQ(textOf(field), takenText);
            if (!anyRefusal) {
                EXPECT_EQ(refusal, QString());
            } else {
                EXPECT_TRUE(refusal.startsWith(QStringLiteral("\"%1\" is refused").arg(refused))) << refusal.toStdString();
            }
        }
    }
    std::cout << "[ cases    ] " << steps << " entries typed" << std::endl;
}

} // namespace
