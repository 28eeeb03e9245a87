#include <foundation/widgets/PendingEntry.h>
#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window of three fields that take their entry only when it ends, and the roads of a command: a
// shortcut, a menu, a tool bar, a button that takes no focus and the window's close. Each command
// notes what the fields had taken when it ran.
class CommandWindow : public QMainWindow
{
public:
    CommandWindow()
    {
        PendingEntry::applyToApplication();
        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        address = new QLineEdit(QStringLiteral("192.168.0.30"), central);
        connect(address, &QLineEdit::editingFinished, this, [this] { taken.address = address->text(); });
        port = new QSpinBox(central);
        port->setRange(1, 65535);
        port->setValue(502);
        port->setKeyboardTracking(false);
        connect(port, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) { taken.port = value; });
        table = new QTableWidget(1, 1, central);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("D100")));
        download = new QPushButton(QStringLiteral("Download"), central);
        download->setFocusPolicy(Qt::NoFocus);
        connect(download, &QPushButton::clicked, this, [this] { note(); });
        for (QWidget *w : {static_cast<QWidget *>(address), static_cast<QWidget *>(port),
                           static_cast<QWidget *>(table), static_cast<QWidget *>(download)})
            layout->addWidget(w);
        setCentralWidget(central);
        file = menuBar()->addMenu(QStringLiteral("File"));
        // As the IDE makes its command actions: the entry ends first when code triggers one.
        save = new QAction(QStringLiteral("Save"), this);
        PendingEntry::endBeforeTrigger(save);
        save->setShortcut(QKeySequence::Save);
        connect(save, &QAction::triggered, this, [this] { note(); });
        file->addAction(save);
        build = addToolBar(QStringLiteral("tools"))->addAction(QStringLiteral("Build"), this, [this] { note(); });
        resize(400, 400);
        show();
        QApplication::setActiveWindow(this);
    }

    struct Taken
    {
        QString address = QStringLiteral("192.168.0.30");
        int port = 502;
    };
    // What the fields had taken at the command.
    struct Seen
    {
        QString address;
        int port = 0;
        QString cell;
        bool ran = false;
    };

    void note() { seen = {taken.address, taken.port, table->item(0, 0)->text(), true}; }

    QLineEdit *address;
    QSpinBox *port;
    QTableWidget *table;
    QPushButton *download;
    QMenu *file;
    QAction *save;
    QAction *build;
    Taken taken;
    Seen seen;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        note();
        event->accept();
    }
};

// The field an entry is typed into, left with the focus in it.
struct Field
{
    const char *name;
    bool keepsFocus; // a cell editor closes with its entry
    std::function<void(CommandWindow &)> type;
    std::function<bool(const CommandWindow::Seen &)> tookEntry;
};

// A command's road, taken with the entry still in its field.
struct Road
{
    const char *name;
    std::function<void(CommandWindow &)> take;
};

void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

void chooseFromMenu(CommandWindow &w, bool byKey)
{
    w.file->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.file));
    if (byKey) {
        w.file->setActiveAction(w.save);
        QTest::keyClick(w.file, Qt::Key_Return);
        return;
    }
    QTest::mouseClick(w.file, Qt::LeftButton, {}, w.file->actionGeometry(w.save).center());
}

TEST(PendingEntry, EveryCommandRoadEndsTheEntryThatHasTheFocus)
{
    const Field fields[] = {
        {"a line edit applied at editingFinished", true,
         [](CommandWindow &w) { typeInto(w.address, QStringLiteral("192.168.0.40")); },
         [](const CommandWindow::Seen &s) { return s.address == QLatin1String("192.168.0.40"); }},
        {"a spin box without keyboard tracking", true, [](CommandWindow &w) { typeInto(w.port, QStringLiteral("1502")); },
         [](const CommandWindow::Seen &s) { return s.port == 1502; }},
        {"a table's cell editor", false,
         [](CommandWindow &w) {
             w.table->setFocus();
             w.table->editItem(w.table->item(0, 0));
             QWidget *editor = QApplication::focusWidget();
             ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
             typeInto(editor, QStringLiteral("D200"));
         },
         [](const CommandWindow::Seen &s) { return s.cell == QLatin1String("D200"); }},
    };
    const Road roads[] = {
        {"Ctrl+S", [](CommandWindow &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); }},
        {"the menu's entry clicked", [](CommandWindow &w) { chooseFromMenu(w, false); }},
        {"the menu's entry chosen by key", [](CommandWindow &w) { chooseFromMenu(w, true); }},
        {"the tool bar's button", [](CommandWindow &w) { QTest::mouseClick(w.findChild<QToolBar *>()->widgetForAction(w.build), Qt::LeftButton); }},
        {"a button that takes no focus", [](CommandWindow &w) { QTest::mouseClick(w.download, Qt::LeftButton); }},
        {"the window's close", [](CommandWindow &w) { w.close(); }},
        {"the action triggered by code", [](CommandWindow &w) { w.save->trigger(); }},
    };
    for (const Field &field : fields) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(field.name) + ", " + road.name);
            CommandWindow window;
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            field.type(window);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_FALSE(window.seen.ran);
            road.take(window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.seen.ran; }, 5000));
            EXPECT_TRUE(field.tookEntry(window.seen)) << window.seen.address.toStdString() << " " << window.seen.port
                                                      << " " << window.seen.cell.toStdString();
            if (field.keepsFocus && window.isVisible()) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }, 5000)) << "the focus stays";
            }
        }
    }
}

// A number row whose text a menu opened over it does not finish, as the IDE's property rows: the File menu opened
// from the menu bar and closed by Escape, the menu bar takes the keyboard, which is no leaving of the row either. Its
// entry waits: the menu bar's Escape gives the row back the keyboard and its entry, a click elsewhere ends it as
// leaving the row does, and a menu's entry chosen from the menu bar by key ends it before the command.
TEST(PendingEntry, TheMenuBarTakingTheKeyboardEndsTheEntryOnlyWhenTheFocusGoesOnOrACommandComes)
{
    enum Then { EscapeAtTheMenuBar, ClickIntoTheTable, SaveChosenByKey };
    const struct
    {
        const char *name;
        Then then;
    } cases[] = {{"Escape at the menu bar", EscapeAtTheMenuBar},
                 {"a click into the table", ClickIntoTheTable},
                 {"Save chosen by key", SaveChosenByKey}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommandWindow window;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *row = new QSpinBox(window.centralWidget());
        row->setRange(0, 9999);
        row->setValue(40);
        window.centralWidget()->layout()->addWidget(row);
        row->show();
        int taken = row->value();
        int finished = 0;
        QObject::connect(row, &QSpinBox::editingFinished, row, [&] {
            if (!QApplication::activePopupWidget() || QApplication::focusWidget() != row) {
                taken = row->value();
                ++finished;
            }
        });
        int seen = 0;
        QObject::connect(window.save, &QAction::triggered, row, [&] { seen = taken; });
        typeInto(row, QStringLiteral("113"));
        QMenuBar *bar = window.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window.file->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.file->isVisible(); }, 5000));
        QTest::keyClick(window.file, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.file->isVisible(); }, 5000));
        ASSERT_EQ(QApplication::focusWidget(), bar) << "the menu bar holds the keyboard";
        EXPECT_EQ(finished, 0) << "the entry ended by the menu bar's taking the keyboard";
        if (c.then == EscapeAtTheMenuBar) {
            QTest::keyClick(bar, Qt::Key_Escape);
            EXPECT_EQ(QApplication::focusWidget(), row);
            EXPECT_EQ(finished, 0);
            EXPECT_EQ(row->text(), QStringLiteral("113")) << "the row still holds the text typed";
            row->clearFocus();
        } else if (c.then == ClickIntoTheTable) {
            QTest::mouseClick(window.table->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            window.table->setFocus(Qt::MouseFocusReason);
        } else {
            QTest::keyClick(bar, Qt::Key_Down);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.file->isVisible(); }, 5000));
            window.file->setActiveAction(window.save);
            QTest::keyClick(window.file, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.seen.ran; }, 5000));
            EXPECT_EQ(seen, 113) << "the command saw the entry";
        }
        EXPECT_EQ(taken, 113) << "the entry ended when the row was left";
    }
}

// A press on the field's own parts, or typing on, ends nothing: the spin box's arrows step from what it
// holds, and keys go on into the entry.
TEST(PendingEntry, ThePressesAndKeysOfTheEntryItselfEndNothing)
{
    CommandWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    typeInto(window.address, QStringLiteral("10.0.0"));
    QTest::mouseClick(window.address, Qt::LeftButton);
    QTest::keyClicks(window.address, QStringLiteral(".7"));
    EXPECT_EQ(window.taken.address, QStringLiteral("192.168.0.30"));
    EXPECT_EQ(window.address->text(), QStringLiteral("10.0.0.7"));
}

} // namespace
