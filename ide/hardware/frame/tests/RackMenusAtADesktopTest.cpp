// The rack's own right-click menus used with the mouse through the X server, on a desktop with a
// window manager (openbox): the press that opens a menu is delivered by the window system, as a
// user's mouse is, and the entry and the question's button are clicked the same way.
#include "SpecialFunctionsFixture.h"

#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/hardwaretree.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>
#include <TestScreenshots.h>
#include <DesktopMouse.h>
#include <DesktopFixture.h>
#include <XvfbDisplay.h>

#include <QApplication>
#include <QClipboard>
#include <QSpinBox>
#include <QComboBox>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

namespace {

class RackMenusAtADesktop : public DesktopFixture<SpecialFunctionsFixture>
{
protected:
    void setUpOnDesktop() override
    {
        mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display());
        rack = frame->cpuModule();
        frame->resize(1200, 760);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    // Right-clicks the frame of a slot and picks `entry` from the rack's menu (see DesktopMouse).
    QStringList rightClickAndChoose(int slot, const QString &entry, const QString &answer = QString())
    {
        ModuleFrame *target = rack->frameAtSlot(slot);
        EXPECT_NE(target, nullptr) << slot;
        return target ? rightClickAndChoose(target, target->rect().center(), entry, answer) : QStringList();
    }
    QStringList rightClickAndChoose(QWidget *widget, const QPoint &point, const QString &entry,
                                    const QString &answer = QString())
    {
        bool done = false;
        const QStringList entries = mouse->rightClickAndChoose(widget, point, entry, answer, &done);
        EXPECT_TRUE(done) << widget->objectName().toStdString() << " entry " << entry.toStdString();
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

    void TearDown() override
    {
        mouse.reset();
        SpecialFunctionsFixture::TearDown();
    }

    Module *rack = nullptr;
    std::unique_ptr<DesktopMouse> mouse;
};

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

// The I/O map's menu and a module page's field menu, through the server: Auto allocate gives the row its
// addresses again, Restore default values puts the field back and Apply to other channels opens its dialog.
TEST_F(RackMenusAtADesktop, TheIoMapAndModulePageMenusWork)
{
    install("QV-16DI", 1);
    frame->pressFrame(rack->frameAtSlot(1), Qt::LeftButton);
    QComboBox *filter = nullptr;
    for (QComboBox *combo : frame->pageTabs()->findChildren<QComboBox *>())
        filter = filter || !combo->isVisible() ? filter : combo;
    ASSERT_NE(filter, nullptr);
    filter->setCurrentIndex(filter->count() - 1);
    const QString chosen = filter->currentText();
    EXPECT_EQ(rightClickAndChoose(filter, filter->rect().center(), "Restore default values"),
              QStringList({"Restore default values", "Apply to other channels"}));
    EXPECT_NE(filter->currentText(), chosen) << "the catalogue's default is back";
    EXPECT_EQ(rightClickAndChoose(filter, filter->rect().center(), "Apply to other channels", "Escape"),
              QStringList({"Restore default values", "Apply to other channels"}));

    hardwaretree *palette = frame->hardwareTree();
    palette->resize(420, 600);
    palette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    palette->setCurrentTab(1);
    QTreeWidget *map = palette->ioMapTree();
    QTreeWidgetItem *row = palette->slotRow(1)->child(0);
    ASSERT_NE(row, nullptr);
    const QString mapping = row->text(2);
    map->scrollToItem(row);
    EXPECT_EQ(rightClickAndChoose(map->viewport(), map->visualItemRect(row).center(), "Auto allocate"),
              QStringList({"Auto allocate"}));
    EXPECT_EQ(row->text(2), mapping);
    QuorvantisTest::keepScreenshot(palette, "hardware/io-map-after-menu.png");
}

namespace {

// The keys of an entry as xdotool names them: select all, each character, then the key that ends it.
QStringList entryKeys(const QString &entry, const QString &end = QStringLiteral("Return"))
{
    QStringList names{QStringLiteral("ctrl+a")};
    for (const QChar c : entry)
        names << (c == QLatin1Char('-') ? QStringLiteral("minus") : QString(c));
    if (!end.isEmpty())
        names << end;
    return names;
}

} // namespace

// Axis1's Curve Time through the X server's keys: 200, then 300 confirmed with Return while the focus
// stays, then 99999999 and a pasted 70000: both are refused with the tip, the field and the project
// file keep 300.
TEST_F(RackMenusAtADesktop, ARefusedEntryPutsBackTheValueTheFieldTookLast)
{
    HSPulseForm *axis = frame->addHighPulseConfig("Axis1", "Feed");
    ASSERT_NE(axis, nullptr);
    QWidget window;
    window.resize(1100, 800);
    axis->setParent(&window);
    window.show();
    axis->show();
    axis->onActive(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSpinBox *curve = axis->hardwarePage()->curve_time;
    curve->setFocus();
    auto typed = [&](const QStringList &names) {
        curve->setProperty("refusal", QVariant());
        mouse->keys(names);
        return QTest::qWaitFor([&] { return mouse->idle(); }, 20000);
    };
    ASSERT_TRUE(typed(entryKeys("200") + entryKeys("300")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve->value() == 300; }, 20000)) << curve->text().toStdString();
    EXPECT_TRUE(curve->hasFocus());
    ASSERT_TRUE(typed(entryKeys("99999")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !curve->property("refusal").toString().isEmpty(); }, 20000));
    EXPECT_EQ(curve->property("refusal").toString(),
              QStringLiteral("\"99999\" is refused: enter a number from 0 to 60000. The field keeps 300."));
    EXPECT_EQ(QToolTip::text(), curve->property("refusal").toString());
    EXPECT_EQ(curve->text(), "300");
    QuorvantisTest::keepScreenshot(&window, "hardware/curve-time-refused.png");

    QGuiApplication::clipboard()->setText("70000");
    ASSERT_TRUE(typed({"ctrl+a", "ctrl+v"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !curve->property("refusal").toString().isEmpty(); }, 20000));
    EXPECT_EQ(curve->property("refusal").toString(),
              QStringLiteral("\"70000\" is refused: enter a number from 0 to 60000. The field keeps 300."));
    EXPECT_EQ(curve->value(), 300);

    axis->setParent(nullptr);
    ASSERT_TRUE(project->saveProject());
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    auto *hardware = qobject_cast<Hardwareconfig *>(project->findPlc("PLC_0")->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware, nullptr);
    HSPulseForm *back = hardware->axisFrames().value(0);
    ASSERT_NE(back, nullptr);
    back->show();
    back->onActive(true);
    EXPECT_EQ(back->hardwarePage()->curve_time->value(), 300);
    back->hide();
}

} // namespace
