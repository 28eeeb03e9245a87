// The HMI frame's menu and the screen menu: their entries and when they are
// enabled, and the order of screens among their own kind.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

class HmiMenusTest : public HmiDesignerFixture
{
protected:
    // A, T, B, D and C in this index order: pages A, B and C, template T, dialog D.
    void addMixedScreens()
    {
        for (const auto &screen : {std::make_pair("A", "page"), std::make_pair("T", "template"), std::make_pair("B", "page"),
                                   std::make_pair("D", "popup"), std::make_pair("C", "page")})
            ASSERT_EQ(addScreen(QLatin1String(screen.first), QLatin1String(screen.second)), QLatin1String(screen.first));
    }
    QStringList order() const
    {
        QStringList ids;
        for (const HmiScreenRef &ref : frame()->store.index().screens)
            ids.append(ref.screenId);
        return ids;
    }
};

TEST_F(HmiMenusTest, TheFrameMenuListsItsEntriesInOrderAndUploadOnlyForADownloadablePlcPanel)
{
    const QStringList plcEntries{"Open", "-", "Download", "Simulation", "Communication settings", "Upload HMI", "-",
                                 "New screen", "New template", "New dialog", "Import screen", "-", "Set startup screen",
                                 "Export pack", "Validate", "Open folder in File Explorer", "Reload runtime", "-",
                                 "Send to AI"};
    std::unique_ptr<QMenu> menu(frame()->buildTreeMenu());
    EXPECT_EQ(entryTexts(menu.get()), plcEntries);

    // Without the download flag, and on a panel device's own frame, there is nothing to upload from.
    QStringList withoutUpload = plcEntries;
    withoutUpload.removeAll(QStringLiteral("Upload HMI"));
    frame()->setDownloadable(false);
    menu.reset(frame()->buildTreeMenu());
    EXPECT_EQ(entryTexts(menu.get()), withoutUpload);
    auto *device = new HmiDevice(project.get(), QStringLiteral("HMI_1"), QStringLiteral("QH700"), QStringLiteral("QH707"), 0x707);
    project->appendHmiDevice(device);
    auto *panel = qobject_cast<HmiManagerFrame *>(device->frame);
    ASSERT_NE(panel, nullptr);
    menu.reset(panel->buildTreeMenu());
    EXPECT_EQ(entryTexts(menu.get()), withoutUpload);
}

// The tree's Move, startup and default template entries and the navigation page's title edit are each one step
// of the project's history through the store's screen commands: the frame's Undo gives back the bytes a save
// wrote before it, its Redo those after it.
TEST_F(HmiMenusTest, TheTreesEntriesAndTheNavigationPageAreStepsTheFramesUndoAndRedoGiveBackToTheByte)
{
    addMixedScreens();
    HmiManagerFrame *f = frame();
    f->resize(1000, 700);
    f->show();
    ASSERT_TRUE(f->pagesAreBuilt());
    const struct
    {
        const char *name;
        std::function<void()> run;
        const char *label;
        std::function<bool()> made;
    } cases[] = {
        {"Move later", [f] { treeMenu(f, QStringLiteral("A"), QStringLiteral("Move later")); }, "Edit index.json",
         [this] { return order() == QStringList({"B", "T", "A", "D", "C"}); }},
        {"Move earlier", [f] { treeMenu(f, QStringLiteral("C"), QStringLiteral("Move earlier")); }, "Edit index.json",
         [this] { return order() == QStringList({"B", "T", "C", "D", "A"}); }},
        {"Set as startup screen", [f] { treeMenu(f, QStringLiteral("C"), QStringLiteral("Set as startup screen")); },
         "Edit index.json", [f] { return f->store.index().startupScreenId == QLatin1String("C"); }},
        {"Set as default", [f] { treeMenu(f, QStringLiteral("T"), QStringLiteral("Set as default")); }, "Edit runtime.json",
         [f] { return f->store.runtime().templateScreenId == QLatin1String("T"); }},
        {"a page checked into the navigation", [f] { f->navTable.built()->item(0, 0)->setCheckState(Qt::Checked); },
         "Edit nav.json", [f] { return f->store.nav().items.size() == 1; }},
        {"a navigation item's title", [f] { f->navTable.built()->item(0, 2)->setText(QStringLiteral("Start")); },
         "Edit nav.json", [f] {
             return f->store.nav().items.size() == 1 && f->store.nav().items.at(0).label == QLatin1String("Start");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectOneStepTheFramesUndoAndRedoTakeToTheByte(f, QLatin1String(c.label), c.run, c.made);
    }
}

TEST_F(HmiMenusTest, TheStartupMenuListsPagesOnly)
{
    // Templates and dialogs alone: nothing to choose.
    addScreen(QStringLiteral("T"), QStringLiteral("template"));
    addScreen(QStringLiteral("D"), QStringLiteral("popup"));
    QMenu empty;
    frame()->fillStartupMenu(&empty);
    EXPECT_TRUE(empty.actions().isEmpty());
    EXPECT_FALSE(empty.isEnabled());

    addScreen(QStringLiteral("A"));
    addScreen(QStringLiteral("B"));
    ASSERT_TRUE(frame()->setStartupScreen(QStringLiteral("B")));
    QMenu pages;
    frame()->fillStartupMenu(&pages);
    ASSERT_EQ(entryTexts(&pages), QStringList({"A", "B"}));
    EXPECT_TRUE(pages.isEnabled());
    EXPECT_FALSE(pages.actions().at(0)->isChecked());
    EXPECT_TRUE(pages.actions().at(1)->isChecked());
    pages.actions().at(0)->trigger();
    EXPECT_EQ(frame()->store.index().startupScreenId, "A");
}

TEST_F(HmiMenusTest, ScreenMenuEntriesFollowTheKindAndThePlaceAmongItsKind)
{
    addMixedScreens();
    const struct
    {
        const char *screen;
        bool earlier;
        bool later;
        bool startup;
        bool saveAsTemplate;
        bool setAsDefault; // the entry exists
    } cases[] = {
        {"A", false, true, true, true, false},       // first page
        {"B", true, true, true, true, false},
        {"C", true, false, true, true, false},       // last page
        {"T", false, false, false, false, true},     // the only template
        {"D", false, false, false, false, false},    // the only dialog
        {"Nowhere", false, false, true, true, false}, // neither open nor stored: a page missing from the index
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        std::unique_ptr<QMenu> menu(frame()->buildScreenMenu(QLatin1String(c.screen)));
        ASSERT_NE(entry(menu.get(), "Move earlier"), nullptr);
        EXPECT_EQ(entry(menu.get(), "Move earlier")->isEnabled(), c.earlier);
        EXPECT_EQ(entry(menu.get(), "Move later")->isEnabled(), c.later);
        EXPECT_EQ(entry(menu.get(), "Set as startup screen")->isEnabled(), c.startup);
        EXPECT_EQ(entry(menu.get(), "Save as template")->isEnabled(), c.saveAsTemplate);
        EXPECT_EQ(entry(menu.get(), "Set as default") != nullptr, c.setAsDefault);
    }

    // "Move later" on A keeps the other kinds in their places.
    std::unique_ptr<QMenu> menu(frame()->buildScreenMenu(QStringLiteral("A")));
    entry(menu.get(), "Move later")->trigger();
    EXPECT_EQ(order(), QStringList({"B", "T", "A", "D", "C"}));
    menu.reset(frame()->buildScreenMenu(QStringLiteral("A")));
    entry(menu.get(), "Move earlier")->trigger();
    EXPECT_EQ(order(), QStringList({"A", "T", "B", "D", "C"}));

    // A page that is in no index cannot become the startup screen, and says so.
    ModalAnswerer answerer;
    menu.reset(frame()->buildScreenMenu(QStringLiteral("Nowhere")));
    entry(menu.get(), "Set as startup screen")->trigger();
    EXPECT_EQ(answerer.texts, QStringList{"HMI|Cannot set Nowhere as startup screen."});
}

TEST_F(HmiMenusTest, MovingAScreenIsBoundedToItsKind)
{
    addMixedScreens();
    const struct
    {
        const char *screen;
        int to;
        QStringList expected;
    } cases[] = {
        {"A", 99, {"B", "T", "C", "D", "A"}}, // past the end: the last page
        {"A", -5, {"A", "T", "B", "D", "C"}}, // back to the front
        {"C", -5, {"C", "T", "A", "D", "B"}},
        {"T", 3, {"C", "T", "A", "D", "B"}},  // the only template stays
        {"Nowhere", 0, {"C", "T", "A", "D", "B"}},
    };
    for (const auto &c : cases) {
        frame()->moveScreen(QLatin1String(c.screen), c.to);
        EXPECT_EQ(order(), c.expected) << c.screen << " to " << c.to;
    }
}

// A right-click on a screen group of the project tree offers what that group
// can take; the entries run the frame's own commands.
TEST_F(HmiMenusTest, TheScreenGroupsOfTheProjectTreeOfferTheirNewItems)
{
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree);
    frame()->attachTreeItem(root);
    ASSERT_GE(root->childCount(), 3);
    const struct
    {
        int child;
        const char *group;
        QStringList entries;
        const char *choose; // its dialog has the same title
    } cases[] = {
        {0, "Screens", {"New screen", "Import screen"}, "Import screen"},
        {0, "Screens", {"New screen", "Import screen"}, "New screen"},
        {1, "Templates", {"New template"}, "New template"},
        {2, "Dialogs", {"New dialog"}, "New dialog"},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *group = root->child(c.child);
        EXPECT_EQ(group->text(0), QLatin1String(c.group));
        const treeItemData *data = ProjectTree::itemData(group);
        ASSERT_TRUE(data && data->action) << c.group;
        QStringList titles;
        ModalAnswerer answerer([&titles](QWidget *modal) {
            titles.append(modal->windowTitle());
            modal->close();
        });
        EXPECT_EQ(runPopupMenu(data->action, QLatin1String(c.choose)), c.entries) << c.group;
        EXPECT_EQ(titles.value(0), QLatin1String(c.choose));
    }
    // Nothing was created by a right-click alone or by a cancelled dialog.
    EXPECT_TRUE(frame()->screenIds().isEmpty());
}
