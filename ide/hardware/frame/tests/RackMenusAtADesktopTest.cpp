// The rack's own right-click menus used with the mouse through the X server, on a desktop with a
// window manager (openbox): the press that opens a menu is delivered by the window system, as a
// user's mouse is, and the entry and the question's button are clicked the same way.
#include "SpecialFunctionsFixture.h"

#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/hardwaretree.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>
#include <XvfbDisplay.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

class RackMenusAtADesktop : public SpecialFunctionsFixture
{
protected:
    static void SetUpTestSuite()
    {
        display = XvfbDisplay::ownDesktop(&failure);
    }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
    }
    void SetUp() override
    {
        if (!display)
            QUORVANTIS_MISSING_PEER(failure.toStdString());
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QUORVANTIS_MISSING_PEER("xdotool is not installed (scripts/debian-packages.txt)");
        SpecialFunctionsFixture::SetUp();
        rack = frame->cpuModule();
        frame->resize(1200, 760);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override
    {
        for (const auto &process : m_clicks)
            process->waitForFinished(10000);
        m_clicks.clear();
        SpecialFunctionsFixture::TearDown();
    }

    // Runs xdotool through the server without waiting for it: the events it makes are taken meanwhile.
    void xdotool(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display->name());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral("xdotool"), arguments);
        m_clicks.push_back(std::move(process));
    }
    // Clicks the point of the widget where the window manager placed its window (a frameless
    // window's place on the screen is not always known to Qt).
    void clickOn(QWidget *widget, const QPoint &point, int button = 1)
    {
        const QPoint inWindow = widget->mapTo(widget->window(), point);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(widget->window()->winId()),
                 QStringLiteral("--sync"), QString::number(inWindow.x()), QString::number(inWindow.y()),
                 QStringLiteral("click"), QString::number(button)});
    }
    void clickOn(QWidget *widget, int button = 1) { clickOn(widget, widget->rect().center(), button); }
    bool clicksDone() const
    {
        for (const auto &process : m_clicks) {
            if (process->state() != QProcess::NotRunning)
                return false;
        }
        return true;
    }

    // Answers the dialog that is up: a click on the button of that text, or the Escape key.
    bool answerDialog(const QString &answer)
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() || !clicksDone())
            return false;
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == answer) {
                clickOn(button);
                return true;
            }
        }
        // A key goes to the window that has the keyboard.
        if (!dialog->isActiveWindow())
            return false;
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return true;
    }

    // Right-clicks the frame of a slot, picks `entry` from the menu it opens (Escape when empty) and
    // answers the dialog that follows (see answerDialog). The menu's entries as shown.
    QStringList rightClickAndChoose(int slot, const QString &entry, const QString &answer = QString())
    {
        ModuleFrame *target = rack->frameAtSlot(slot);
        EXPECT_NE(target, nullptr) << slot;
        if (!target)
            return {};
        QStringList entries;
        bool chosen = false;
        bool answered = answer.isEmpty();
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!chosen && menu && menu->isVisible() && clicksDone()) {
                chosen = true;
                for (QAction *action : menu->actions())
                    entries << action->text();
                QAction *pick = nullptr;
                for (QAction *action : menu->actions())
                    pick = action->text() == entry ? action : pick;
                if (pick)
                    clickOn(menu, menu->actionGeometry(pick).center());
                else
                    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                return;
            }
            if (chosen && !answered)
                answered = answerDialog(answer);
        });
        driver.start(20);
        clickOn(target, 3);
        const bool done = QTest::qWaitFor(
            [&] {
                return chosen && answered && clicksDone() && !QApplication::activePopupWidget()
                       && !QApplication::activeModalWidget();
            },
            30000);
        EXPECT_TRUE(done) << "slot " << slot << " entry " << entry.toStdString();
        // What the window system still delivers after the entry ran.
        QTest::qWait(100);
        return entries;
    }

    QStringList slotNames() const
    {
        QStringList names;
        for (SubModule *sub : rack->leftSubModules() + rack->rightSubModules())
            names << QStringLiteral("%1@%2").arg(sub->name).arg(sub->slotNumber());
        return names;
    }
    void install(const QString &name, int slot)
    {
        frame->pressFrame(rack->frameAtSlot(slot), Qt::LeftButton);
        frame->addSubModule(name);
    }

    Module *rack = nullptr;
    std::vector<std::unique_ptr<QProcess>> m_clicks;
    static XvfbDisplay *display;
    static QString failure;
};

XvfbDisplay *RackMenusAtADesktop::display = nullptr;
QString RackMenusAtADesktop::failure;

// Copy, Paste and Del with Yes on a right slot and a left slot, Default configuration on the main
// module and Module Info: each through the rack's own menu, the window staying alive throughout.
TEST_F(RackMenusAtADesktop, EveryEntryOfTheRackMenusWorksOnEverySlotKind)
{
    ASSERT_GT(rack->maxLeftSlots, 0);
    install("QV-16DI", 1);
    install("QV-8DI-B", -1);
    ASSERT_EQ(slotNames(), QStringList({"QV-8DI-B@-1", "QV-16DI@1"}));
    QuorvantisTest::keepScreenshot(frame, "hardware/rack-installed.png");

    const QStringList moduleMenu{"Copy", "Del", "Default configuration", "Module Info"};
    EXPECT_EQ(rightClickAndChoose(1, "Copy"), moduleMenu);
    EXPECT_EQ(rightClickAndChoose(2, "Paste"), QStringList({"Paste"}));
    EXPECT_EQ(slotNames(), QStringList({"QV-8DI-B@-1", "QV-16DI@1", "QV-16DI@2"}));
    EXPECT_EQ(rightClickAndChoose(-1, "Copy"), moduleMenu);
    EXPECT_EQ(rightClickAndChoose(-2, "Paste"), QStringList({"Paste"}));
    EXPECT_EQ(slotNames(), QStringList({"QV-8DI-B@-1", "QV-8DI-B@-2", "QV-16DI@1", "QV-16DI@2"}));

    EXPECT_EQ(rightClickAndChoose(2, "Module Info", "Escape"), moduleMenu);
    EXPECT_EQ(rightClickAndChoose(1, "Default configuration", "Yes"), moduleMenu);
    EXPECT_EQ(rightClickAndChoose(0, "Default configuration", "No"), QStringList({"Default configuration"}));

    for (const int slot : {2, -2, 1, -1})
        EXPECT_EQ(rightClickAndChoose(slot, "Del", "Yes"), moduleMenu) << slot;
    EXPECT_EQ(slotNames(), QStringList());
    EXPECT_EQ(rightClickAndChoose(1, QString()), QStringList({"Paste"}));
    QuorvantisTest::keepScreenshot(frame, "hardware/rack-emptied.png");
}

} // namespace
