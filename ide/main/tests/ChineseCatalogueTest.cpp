// The IDE in Simplified Chinese as the program loads it: the welcome page, the
// File menu and the project tree's node menus speak Chinese.
#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <app/BuildDockWidget.h>
#include <app/Global.h>
#include <app/buildMainwnd.h>
#include <app/HorizontalTabWidget.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <main/WelcomeForm.h>
#include <hmidesigner/HmiDesigner.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/ldeditsForm.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLCFun.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <st/forms/StEditFindReplaceBar.h>
#include <variables/frames/VarMonitor.h>
#include <variables/frames/VariableFrames.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTranslator>

// Declared at global scope on purpose: inside the unnamed namespace below it would name another
// function, local to this source, and the link would fail.
void initLanguageResources();

namespace {

// One ideograph from U+4E00 to U+9FFF is enough, so a mixed text such as "添加 Modbus 主站" counts as
// Chinese. An empty text, plain Latin letters or full-width punctuation alone do not.
bool isChinese(const QString &text)
{
    static const QRegularExpression ideograph(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    return ideograph.match(text).hasMatch();
}

// The entry texts of a menu; "-" for a separator.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    // A null menu gives an empty list, so callers that need entries have to check for that
    // themselves.
    for (const QAction *entry : menu ? menu->actions() : QList<QAction *>())
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    return texts;
}

// Returns the offending texts, not a bool, so that comparing with an empty list prints them on
// failure: {"-", "文件", "Open"} gives {"Open"}. An entry in allowed must equal the whole text, and
// an empty text is reported as well.
QStringList notChinese(const QStringList &texts, const QStringList &allowed = {})
{
    QStringList found;
    for (const QString &text : texts) {
        if (text != QLatin1String("-") && !isChinese(text) && !allowed.contains(text))
            found << text;
    }
    return found;
}

// A right click on the tree row as the window system delivers it: the press
// makes the row current, the context menu event opens the row's menu. The
// texts of the menu it runs are read, a screenshot taken, and it is closed unchosen.
QStringList rowMenuTexts(QTreeWidget *tree, QTreeWidgetItem *item, const QString &shot)
{
    QStringList texts;
    QTimer look;
    look.setSingleShot(true);
    // Runs while the menu is open, inside the event loop the menu spins during sendEvent below.
    // Closing the menu ends that loop and lets sendEvent return, so texts is filled before the
    // function hands it back. If no menu is open, texts stays empty.
    QObject::connect(&look, &QTimer::timeout, [&texts, &shot] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            texts = entryTexts(menu);
            saveScreenshot(*menu, shot);
            menu->close();
        }
    });
    // The row has to be in view before its rectangle is taken, because the click goes to a point
    // in viewport coordinates.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // Started after the click and before the context menu event. Any earlier and it could fire
    // before the menu exists; any later and nothing would close the menu, so sendEvent would not
    // return.
    look.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    return texts;
}

// Searches the tree at every depth for a row whose first column is exactly this text, and takes
// the first hit if several rows share it. Without a hit the result is nullptr, which callers
// check.
QTreeWidgetItem *rowNamed(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Puts the program into Chinese around each test by installing the catalogue as a translator and
// setting the LANGUAGE parameter. Both reach beyond a single test, so TearDown takes them back.
class ChineseCatalogue : public IdeFixture
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        // Comes before load(), which reads the catalogue from a resource path.
        initLanguageResources();
        ASSERT_TRUE(chinese.load(QStringLiteral(":/ambrel/res/language/") + ideCatalogueTag(1) + QStringLiteral(".qm")));
        // Installed before any frame or window is made: a text is translated when tr() runs, so a
        // widget built earlier would keep its English texts.
        QCoreApplication::installTranslator(&chinese);
        installVariableFrames();
        installHmiDesigner();
        registerLadderEditor();
        // The parameters belong to a shared instance, so the previous value is kept here for
        // TearDown to put back.
        oldLanguage = Global::instance()->params.value(QStringLiteral("LANGUAGE"));
        (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 1);
    }
    // The translator is removed while it still exists as a member, after the variable frames are
    // uninstalled and before the base fixture cleans up.
    void TearDown() override
    {
        (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), oldLanguage);
        uninstallVariableFrames();
        QCoreApplication::removeTranslator(&chinese);
        IdeFixture::TearDown();
    }

    // installTranslator() does not take ownership, so the translator has to live as long as it is
    // installed; as a member it does.
    QTranslator chinese;
    QVariant oldLanguage;
};

} // namespace

// A build message reads as its English source does: the same severity and diagnostic code for
// the build output and the assistant, and the edit-line marker that leads to the line spelt
// alike by every writer, so the editor finds it.
TEST_F(ChineseCatalogue, DiagnosticsKeepTheirClassAndEditLineMarker)
{
    // Each pair is a catalogue key: the context is the class name and the source the English text.
    // Both must match the catalogue exactly, since translate() hands back the English source when
    // it finds no entry, and isChinese() then fails.
    const struct
    {
        const char *context;
        const char *source;
    } messages[] = {
        {"Hardwareconfig", "Warning:Hardware module %1: %2"},
        {"Hardwareconfig", "Warning:Hardware module %1 could not be installed and was left out."},
        {"StBuildPath", "Error: %1: %2"},
        {"LdSafeStParser", "SET/RST requires one operand"},
        {"LdSafeStParser", "Invalid comparison operands for %1"},
        {"PlcTimeDlg", "no link"},
        {"StEditor", "Function block not found: %1"},
        {"Element", "The subroutine cannot be called. It's possible that the number of pointer P has reached the "
                    "upper limit. %1"},
    };
    for (const auto &m : messages) {
        // This local hides the fixture's translator of the same name; translate() uses the
        // installed translator, so nothing is lost. The placeholders stay unfilled, so both
        // languages are classified from the bare message.
        const QString chinese = QCoreApplication::translate(m.context, m.source);
        EXPECT_TRUE(isChinese(chinese)) << m.context << ": " << m.source;
        BuildMessage english;
        // setText() is what sets the severity, code and fix disposition from the wording, so the
        // same message is passed through it in both languages and the results are compared.
        english.setText(QString::fromUtf8(m.source));
        BuildMessage translated;
        translated.setText(chinese);
        EXPECT_EQ(translated.severity, english.severity) << chinese.toStdString();
        EXPECT_EQ(translated.code, english.code) << chinese.toStdString();
        EXPECT_EQ(translated.fixDisposition, english.fixDisposition) << chinese.toStdString();
    }

    // The leading space is part of the key; without it the lookup would miss.
    for (const char *marker : {" Program Edit line:", " Variable Edit line:"}) {
        const QString editor = QCoreApplication::translate("StEditor", marker);
        EXPECT_TRUE(isChinese(editor)) << marker;
        // The StEditor wording serves as the reference, and each writer's own context has to give
        // exactly the same string.
        for (const char *writer : {"ILCodeGenerator", "STErrorListener", "StEditMainForm"})
            EXPECT_EQ(QCoreApplication::translate(writer, marker), editor) << writer << marker;
    }
}

// Classes without a meta-object of their own translate under their own name, where the catalogue
// holds their texts, not under their base class's.
TEST_F(ChineseCatalogue, ClassesWithoutMetaObjectReadTheirOwnTexts)
{
    // Each text is looked up in the way its class does it. A lookup under the wrong context would
    // return the English text, which the loop below catches.
    const QString texts[] = {
        ProjectMag::tr("These struct or enum:\r\n"),
        BaseVarModifyDialog::tr("Accept"),
        StEditFindReplaceBar::tr("Toggle Replace (Ctrl+H)"),
        QCoreApplication::translate(
            "LdSafeStParser", "Unsupported statement type in logic_st (only assignment / IF / CASE / function call allowed)"),
    };
    for (const QString &text : texts)
        EXPECT_TRUE(isChinese(text)) << text.toStdString();
}

TEST_F(ChineseCatalogue, WelcomePageFileMenuAndTreeMenusAreChinese)
{
    // The window is local to the test, not a fixture member, because a member would be constructed
    // before SetUp installs the translator.
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);

    WelcomeForm *welcome = window.welcomePage();
    ASSERT_TRUE(welcome);
    // The installation's welcome page in Chinese.
    EXPECT_TRUE(welcome->requestedUrl().toString().endsWith(QStringLiteral("/welcome/index_zh_CN.html")))
        << welcome->requestedUrl().toString().toStdString();
    // Checks the mapping by itself, from the default address to its Chinese counterpart, whichever
    // page the window has loaded.
    EXPECT_EQ(WelcomeForm::chineseEdition(QUrl(WelcomeForm::defaultWelcomeUrl())),
              QUrl(QStringLiteral("qrc:/ambrel/welcome/index_zh_CN.html")));
    // The page may be a file on disk or a bundled resource. QFile needs a path, not a URL, so a
    // local URL is converted and otherwise the resource is read directly.
    QFile page(welcome->requestedUrl().isLocalFile() ? welcome->requestedUrl().toLocalFile()
                                                     : QStringLiteral(":/ambrel/welcome/index_zh_CN.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QStringLiteral("欢迎使用 Quorvantis")));
    QStringList welcomeTexts{welcome->windowTitle()};
    for (int i = 0; i < welcome->basicList()->count(); ++i)
        welcomeTexts << welcome->basicList()->item(i)->text();
    EXPECT_EQ(notChinese(welcomeTexts), QStringList()) << welcomeTexts.join('|').toStdString();
    saveScreenshot(window, QStringLiteral("chinese-welcome.png"));

    const QString path = box.filePath(QStringLiteral("Chinese")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(window.createProject(path));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc);

    // The File menu as the menu bar opens it.
    QAction *fileTitle = window.menuBar()->actions().value(0);
    ASSERT_TRUE(fileTitle && fileTitle->menu());
    EXPECT_EQ(fileTitle->text(), QStringLiteral("文件"));
    QMenu *file = fileTitle->menu();
    // Opened this way the menu does not block, unlike the tree's menus in rowMenuTexts, so its
    // entries can be read in line after a short wait for it to be drawn.
    window.menuBar()->setActiveAction(fileTitle);
    QTest::qWait(50);
    saveScreenshot(*file, QStringLiteral("chinese-file-menu.png"));
    const QStringList fileTexts = entryTexts(file);
    file->close();
    // These two names make sure that the expected entries are there at all; the notChinese check
    // after them would also pass for an empty menu.
    EXPECT_TRUE(fileTexts.contains(QStringLiteral("新建项目"))) << fileTexts.join('|').toStdString();
    EXPECT_TRUE(fileTexts.contains(QStringLiteral("导出项目包"))) << fileTexts.join('|').toStdString();
    EXPECT_EQ(notChinese(fileTexts), QStringList()) << fileTexts.join('|').toStdString();

    ProjectTree *tree = window.projectTreeOfProject();
    ASSERT_TRUE(tree);
    tree->rebuild();  // as the Add Device dialog does once it has added the PLC
    // A row under a collapsed parent has no rectangle, and rowMenuTexts needs one to click on.
    tree->expandAll();
    saveScreenshot(window, QStringLiteral("chinese-project-tree.png"));
    QStringList rows;
    // The iterator walks the whole tree, nested rows included, so new node types are checked
    // without changing the test.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        rows << (*it)->text(0);
    // Names stay as given: the project's, its PLC's, the main program's and the language's.
    EXPECT_EQ(notChinese(rows, {window.project()->projectName(), QStringLiteral("PLC_0"), QStringLiteral("Main"),
                                QStringLiteral("IL"), QStringLiteral("HMI"), QStringLiteral("DTU")}),
              QStringList())
        << rows.join('|').toStdString();

    QTreeWidgetItem *plcRow = rowNamed(tree, QStringLiteral("PLC_0"));
    ASSERT_TRUE(plcRow);
    const QStringList plcMenu = rowMenuTexts(tree, plcRow, QStringLiteral("chinese-plc-menu.png"));
    // Two checks work together here: the list proves that these entries exist with this exact
    // wording, and notChinese finds any further entry left in English.
    for (const char *entry : {"编译", "下载到设备", "从设备上传", "连接", "清除设备", "启动仿真", "通讯设置",
                              "设备信息", "访问保护", "更改设备类型", "删除", "显示标签", "添加 Modbus 主站",
                              "添加 Modbus 从站"})
        EXPECT_TRUE(plcMenu.contains(QString::fromUtf8(entry))) << entry << ": " << plcMenu.join('|').toStdString();
    EXPECT_EQ(notChinese(plcMenu), QStringList()) << plcMenu.join('|').toStdString();

    QTreeWidgetItem *hmiRow = rowNamed(tree, QStringLiteral("HMI"));
    ASSERT_TRUE(hmiRow);
    const QStringList hmiMenu = rowMenuTexts(tree, hmiRow, QStringLiteral("chinese-hmi-menu.png"));
    // An empty list would pass the notChinese check, and it is also what rowMenuTexts returns when
    // no menu opened, so it is ruled out first.
    EXPECT_FALSE(hmiMenu.isEmpty());
    EXPECT_EQ(notChinese(hmiMenu), QStringList()) << hmiMenu.join('|').toStdString();

    QTreeWidgetItem *projectRow = tree->topLevelItem(0);
    ASSERT_TRUE(projectRow);
    const QStringList projectMenu = rowMenuTexts(tree, projectRow, QStringLiteral("chinese-project-menu.png"));
    EXPECT_FALSE(projectMenu.isEmpty());
    EXPECT_EQ(notChinese(projectMenu), QStringList()) << projectMenu.join('|').toStdString();

    // The ladder editor of the main program: its tool bars and the network's menu entries.
    window.activateFrame(plc->mainFrame());
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    ASSERT_TRUE(ladder);
    QStringList ladderTexts;
    // Tool bar actions are judged by their tool tips. Those without one, such as separators, are
    // skipped because notChinese reports an empty text. Check boxes are widgets placed in the bar,
    // so their labels are collected separately.
    for (QWidget *bar : ladder->toolBars()) {
        for (const QAction *action : bar->actions())
            if (!action->toolTip().isEmpty())
                ladderTexts << action->toolTip();
        for (const QCheckBox *box : bar->findChildren<QCheckBox *>())
            ladderTexts << box->text();
    }
    EXPECT_TRUE(ladderTexts.contains(QStringLiteral("显示注释"))) << ladderTexts.join('|').toStdString();
    EXPECT_EQ(notChinese(ladderTexts), QStringList()) << ladderTexts.join('|').toStdString();
    saveScreenshot(window, QStringLiteral("chinese-ladder.png"));

    // Compile: the build output's last line is Chinese too.
    QAction *compile = window.findChild<QAction *>(QStringLiteral("actionChangle"));
    // Found by object name, since the visible menu texts are translated here and an English title
    // would not match.
    ASSERT_TRUE(compile && compile->isEnabled());
    compile->trigger();
    QTreeWidget *output = window.findChild<BuildDockWidget *>(QStringLiteral("dockWidgetBuild"))->mainWnd()->treeWidget();
    ASSERT_GT(output->topLevelItemCount(), 0);
    // The last group is taken as the PLC's, and its last line as the summary of the build.
    QTreeWidgetItem *plcLines = output->topLevelItem(output->topLevelItemCount() - 1);
    ASSERT_GT(plcLines->childCount(), 0);
    EXPECT_EQ(plcLines->child(plcLines->childCount() - 1)->text(2), QStringLiteral("编译成功，没有错误！"));
    // The build's lead words are shown in Chinese.
    QStringList lines;
    for (int i = 0; i < plcLines->childCount(); ++i)
        lines << plcLines->child(i)->text(2);
    // One check needs at least one line with the Chinese lead word, the other allows no line that
    // still starts with an English one: "信息: x" passes and "Info: x" fails. The patterns are
    // anchored, so these words may still occur later in a line.
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^信息:"))).isEmpty()) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^(Info|Warning|Error):"))), QStringList())
        << lines.join('|').toStdString();

    // Closed while the window is still alive and before TearDown uninstalls the frames.
    EXPECT_TRUE(window.closeProject(false));
}

// The Monitor Variables frame's tab and curve choices, and the group names of
// the instruction palettes, come in Chinese.
TEST_F(ChineseCatalogue, MonitorVariablesAndPaletteGroupsAreChinese)
{
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    const QString path = box.filePath(QStringLiteral("Monitor")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(window.createProject(path));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc);
    // The frame is looked up by its English name even in Chinese: this string is a key, not a
    // shown text.
    auto *monitor = dynamic_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor")));
    ASSERT_TRUE(monitor);
    QStringList texts{monitor->tabWidget()->tabBar()->tabText(0)};
    for (int i = 0; i < monitor->curveSelector()->count(); ++i)
        texts << monitor->curveSelector()->itemText(i);
    EXPECT_EQ(notChinese(texts), QStringList()) << texts.join('|').toStdString();
    monitor->resize(900, 300);
    saveScreenshot(*monitor, QStringLiteral("chinese-monitor-variables.png"));

    QStringList groups;
    // A throwaway function is made for each group only to ask for the group's title; the group
    // name is the one argument that changes.
    for (const char *group : {"Bit logic", "Timer", "Counter", "Data move", "Compare contact", "Program flow"})
        groups << PLCFun(QString::fromLatin1(group), QStringLiteral("X"), 0, 0, 0, true).groupTitle();
    EXPECT_EQ(notChinese(groups), QStringList()) << groups.join('|').toStdString();
    // A group name that is not a built-in one comes back unchanged, so names given by users are
    // not lost.
    EXPECT_EQ(PLCFun(QStringLiteral("My own"), QStringLiteral("X"), 0, 0, 0, true).groupTitle(), QStringLiteral("My own"));

    // The chat's modes, in the chat the AI action opens.
    QAction *ai = window.findChild<QAction *>(QStringLiteral("actionAITool"));
    // Looked up by object name for the same reason as the compile action: the visible text depends
    // on the language.
    ASSERT_TRUE(ai && ai->isEnabled());
    ai->trigger();
    ChartSessionChat *chat = listedAiChat(window);
    ASSERT_TRUE(chat && chat->currentPane());
    auto *modes = chat->currentPane()->findChild<QComboBox *>(QStringLiteral("ChartSessionModeCombo"));
    ASSERT_TRUE(modes);
    QStringList modeTexts;
    for (int i = 0; i < modes->count(); ++i)
        modeTexts << modes->itemText(i);
    EXPECT_EQ(notChinese(modeTexts), QStringList()) << modeTexts.join('|').toStdString();
    EXPECT_TRUE(window.closeProject(false));
}

// The HMI designer's find bar counts its matches, and a typed line of an
// instruction the PLC does not know is answered, in Chinese.
TEST_F(ChineseCatalogue, TheFindBarsCountAndAnUnknownInstructionAreChinese)
{
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    const QString path = box.filePath(QStringLiteral("Find")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(window.createProject(path));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc && plc->hmiFrame());
    // The find bars of the HMI frame as the window shows it.
    window.activateFrame(plc->hmiFrame());
    const QList<QLabel *> counts = plc->hmiFrame()->findChildren<QLabel *>(QStringLiteral("stSearchCount"));
    // Without this check the loop below would pass when no label was found.
    ASSERT_FALSE(counts.isEmpty());
    for (const QLabel *count : counts)
        EXPECT_EQ(count->text(), QStringLiteral("0 / 0"));

    QStringList messages;
    // FOO is not an instruction the PLC knows, so the line has to be refused; the reasons come
    // back through messages.
    EXPECT_FALSE(plc->checkInstruction(QStringLiteral("FOO D0"), messages, {}, {}));
    EXPECT_EQ(notChinese(messages), QStringList()) << messages.join('|').toStdString();
    EXPECT_TRUE(window.closeProject(false));
}
