// The IDE's English catalogue as the program loads it: the texts whose
// sources are misspelt show spelt right in the real menus and frames.
#include <app/SettingDlg.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <frames/FunTabForm.h>
#include <frames/tests/ModalAnswerer.h>
#include <platform/propertybrowser/QtVariantProperty.h>
#include <project/AddsubfunDialog.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

// Declared and defined outside the unnamed namespace because Q_INIT_RESOURCE may not be used
// inside a namespace, while the fixture that calls it lives in one.
void initLanguageResources();

namespace {

// A null menu gives an empty list, so a menu that was not found shows up as a failed expectation
// instead of a crash. Separators are left out because they carry no text to compare.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *entry : menu ? menu->actions() : QList<QAction *>()) {
        if (!entry->isSeparator())
            texts << entry->text();
    }
    return texts;
}

// Takes the first entry whose shown text matches exactly; a null menu or no match gives an empty
// string. Qt answers with the entry's own text when no tool tip was set, so Save As, whose tip
// differs from its text, is the telling case.
QString toolTipOf(const QMenu *menu, const QString &text)
{
    for (const QAction *entry : menu ? menu->actions() : QList<QAction *>()) {
        if (entry->text() == text)
            return entry->toolTip();
    }
    return QString();
}

// findChildren searches the whole widget tree, so labels nested in group boxes or pages are
// included.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The catalogue installed for the life of the test, as the program installs it at start.
class EnglishCatalogue : public IdeFixture
{
protected:
    // The translator goes in before the test body builds a window, since a text fetched with tr()
    // while a widget is constructed keeps the language of that moment. TearDown undoes the steps
    // in reverse.
    void SetUp() override
    {
        IdeFixture::SetUp();
        initLanguageResources();
        // The resource has to be registered first or this path does not exist. A failed load ends
        // SetUp and gtest skips the test body, so no text is compared without its catalogue.
        ASSERT_TRUE(english.load(QStringLiteral(":/ambrel/res/language/") + ideCatalogueTag(0) + QStringLiteral(".qm")));
        QCoreApplication::installTranslator(&english);
        installVariableFrames();
    }
    void TearDown() override
    {
        uninstallVariableFrames();
        QCoreApplication::removeTranslator(&english);
        IdeFixture::TearDown();
    }

    // installTranslator keeps a pointer and takes no ownership, so the translator is a member that
    // lives as long as the fixture and is removed in TearDown.
    QTranslator english;
};

} // namespace

void initLanguageResources() { Q_INIT_RESOURCE(ide_language); }

// One project is walked through from the menus to the frames and dialogs, because the PLC frames
// further down need the window, its project and a PLC to exist.
TEST_F(EnglishCatalogue, MisspeltSourcesShowSpeltRight)
{
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    const QString path = box.filePath(QStringLiteral("English")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(window.createProject(path));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc);

    QMenuBar *bar = window.menuBar();
    QStringList titles;
    for (const QAction *entry : bar->actions())
        titles << entry->text();
    // Compares the whole list, so a missing, extra or reordered menu title fails as well as a
    // misspelt one.
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Project", "Online", "Tool", "Window", "Help"}));
    QMenu *file = menuTitled(window, QStringLiteral("File"));
    EXPECT_TRUE(entryTexts(file).contains(QStringLiteral("Open Project"))) << entryTexts(file).join('|').toStdString();
    EXPECT_EQ(toolTipOf(file, QStringLiteral("Open Project")), QStringLiteral("Open Project"));
    EXPECT_EQ(toolTipOf(file, QStringLiteral("Save Project")), QStringLiteral("Save Project"));
    EXPECT_EQ(toolTipOf(file, QStringLiteral("Save As")), QStringLiteral("Save As Project"));
    QMenu *windows = menuTitled(window, QStringLiteral("Window"));
    EXPECT_TRUE(entryTexts(windows).contains(QStringLiteral("Project Frame")));
    EXPECT_TRUE(entryTexts(windows).contains(QStringLiteral("Break Manager")))
        << entryTexts(windows).join('|').toStdString();
    // The helpers above accept a null menu, so the pointers are first asserted here, before
    // popup() would dereference them. popup() returns at once, unlike exec(), which lets the loop
    // take its picture and hide the menu again.
    for (QMenu *menu : {file, menuTitled(window, QStringLiteral("Project")), windows}) {
        ASSERT_TRUE(menu);
        menu->popup(window.mapToGlobal(QPoint(0, 0)));
        saveScreenshot(*menu, QStringLiteral("english-menu-%1.png").arg(menu->objectName()));
        menu->hide();
    }
    saveScreenshot(window, QStringLiteral("english-main-window.png"));

    FunTabForm *palette = FunTabForm::forProject(window.project());
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->tabText(0), QStringLiteral("General"));

    // The caller owns the returned menu; the unique_ptr deletes it when the test ends.
    std::unique_ptr<QMenu> mainMenu(plc->createMainNodeMenu());
    EXPECT_TRUE(entryTexts(mainMenu.get()).contains(QStringLiteral("Delete")))
        << entryTexts(mainMenu.get()).join('|').toStdString();

    // The cast gives null both when there is no such frame and when it is of another type, so one
    // assertion covers the two.
    auto *users = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_TRUE(users);
    QStringList headers;
    const QAbstractItemModel *table = users->getCurrentVarTreeView()->model();
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Description"))) << headers.join('|').toStdString();

    Framebase *monitor = plc->findSimpleFrame(QStringLiteral("Var monitor"));
    ASSERT_TRUE(monitor);
    // Looked up by object name, which is not translated, so the search does not depend on the text
    // under test.
    auto *write = monitor->findChild<QPushButton *>(QStringLiteral("pushButton_write"));
    ASSERT_TRUE(write);
    EXPECT_EQ(write->toolTip(), QStringLiteral("Modify"));
    FBVarMonitorForm *instances = plc->fbMonitorFrame(QStringLiteral("Instance monitor"));
    ASSERT_TRUE(instances);
    auto *fbWrite = instances->findChild<QPushButton *>(QStringLiteral("btnWrite"));
    ASSERT_TRUE(fbWrite);
    EXPECT_EQ(fbWrite->toolTip(), QStringLiteral("Modify"));

    // The dialog is built but not shown; its labels and title can be read straight after
    // construction.
    AddsubfunDialog function(window.project(), 4, nullptr, plc->getFCs()->pathPrefix(), 0, QStringLiteral("FC1"),
                             QString(), false);
    EXPECT_TRUE(labelTexts(function).contains(QStringLiteral("Return"))) << labelTexts(function).join('|').toStdString();
    EXPECT_EQ(function.windowTitle(), QStringLiteral("Create new function"));

    // The settings dialog as the Setting entry opens it.
    QStringList tabs, names;
    // The handler runs while trigger() below is still waiting on the modal dialog. It fills the
    // two lists by reference, so they are declared before it and outlive it.
    ModalAnswerer answerer([&tabs, &names](QWidget *modal) {
        if (auto *dialog = qobject_cast<SettingDlg *>(modal)) {
            for (int i = 0; i < dialog->tabWidget()->count(); ++i)
                tabs << dialog->tabWidget()->tabText(i);
            // The keys are spelt as the settings store them, so they must not be corrected here;
            // the shown names are what is checked. A key without a property adds an empty name,
            // which fails the comparison at its place in the list.
            for (const char *key : {"Rect_WIGHT", "Rect_HIGH", "MIDDLE_WIGHT", "MIDDLE_HIGH", "BORDER_WIGHT", "FB_RECT_HIGH"})
                names << (dialog->propertyOf(QLatin1String(key)) ? dialog->propertyOf(QLatin1String(key))->propertyName()
                                                                 : QString());
            dialog->tabWidget()->setCurrentIndex(1);
            saveScreenshot(*dialog, QStringLiteral("english-settings-graphic.png"));
        }
        // Closes whatever modal window came up, a settings dialog or not, since trigger() would
        // otherwise not return.
        modal->close();
    });
    QAction *setting = window.findChild<QAction *>(QStringLiteral("actionSetting"));
    ASSERT_TRUE(setting);
    setting->trigger();
    // value(0) gives an empty string when the dialog never opened, so this fails cleanly instead
    // of reading past the end of the list.
    EXPECT_EQ(tabs.value(0), QStringLiteral("General")) << tabs.join('|').toStdString();
    EXPECT_EQ(names, QStringList({"Rect width (need reset)", "Rect height (need reset)", "Middle width (need reset)",
                                  "Middle height (need reset)", "Border width (need reset)",
                                  "FB Rect height (need reset)"}));

    // Asks the catalogue directly, without a ladder scene. The source has to match letter for
    // letter, "funciton" included, because translate() returns the source itself when it finds no
    // entry, and the comparison would then fail.
    EXPECT_EQ(QCoreApplication::translate("LDScene", "The first column cannot be inserted funciton instruction"),
              QStringLiteral("A function instruction cannot be inserted in the first column"));
    EXPECT_EQ(QCoreApplication::translate("LDScene", "Network is not NULL are you sure delete it?"),
              QStringLiteral("The network is not empty. Are you sure you want to delete it?"));
    EXPECT_TRUE(window.closeProject(false));
}
