// The editors of a project's blocks out of view: made at their first use, not as
// the project opens, styled and laid out only once the user opens one (their
// variable tables sized then), and what was set in one meanwhile is shown and saved.
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <plcmodel/TypeTable.h>
#include <frames/FunForm.h>
#include <frames/FunTabForm.h>
#include <frames/ProgramEditorFrame.h>
#include <project/AddsubfunDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeView.h>

#include "IdeFixture.h"

#include <online/debug/tests/LadderNetworks.h>
#include <project/tests/OnlineTestSupport.h>
#include <search/FindDockWidget.h>
#include <search/FindInputForms.h>
#include <search/VarDetailsMainwnd.h>
#include <variables/frames/ProgramVarForm.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <map>
#include <optional>
#include <random>

namespace {

constexpr int kBlocks = 4;

QString blockText(int block, const QString &body)
{
    return QStringLiteral("FUNCTION_BLOCK Block%1\nVAR\n    run : BOOL;\n    count : INT;\nEND_VAR\n%2\nEND_FUNCTION_BLOCK")
        .arg(block)
        .arg(body);
}

const QString kFirstBody = QStringLiteral("count := count + 1;");
const QString kWrittenBody = QStringLiteral("IF run THEN\n    count := count + 7;\nEND_IF;");

// The style polish each widget was given while it was installed.
class PolishCount : public QObject
{
public:
    PolishCount() { qApp->installEventFilter(this); }
    ~PolishCount() override { qApp->removeEventFilter(this); }
    int of(const QObject *widget) const
    {
        const auto found = m_counts.find(widget);
        return found == m_counts.end() ? 0 : found->second;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            ++m_counts[watched];
        return false;
    }

private:
    std::map<const QObject *, int> m_counts;
};

// The IDE's style sheet and font while the test runs.
class IdeLook
{
public:
    IdeLook() : m_sheet(qApp->styleSheet()), m_font(QApplication::font()) { applyIdeLook(*qApp); }
    ~IdeLook()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setFont(m_font);
    }

private:
    QString m_sheet;
    QFont m_font;
};

class BlockEditorsOutOfView : public IdeFixture
{
protected:
    // The first four blocks hold the same body, the others one of their own.
    static QString bodyOf(int block)
    {
        return block < kBlocks ? kFirstBody : QStringLiteral("count := count + %1;").arg(block);
    }
    // The bytes of every file below folder, by relative path.
    static std::map<QString, QByteArray> filesBelow(const QString &folder)
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            files[QDir(folder).relativeFilePath(file.fileName())] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        return files;
    }
    static QStringList unbuiltBlocks(MainWindow &window, int blocks)
    {
        QStringList unbuilt;
        for (int number = 0; number < blocks; ++number) {
            if (block(window, number) && !block(window, number)->editorBuilt())
                unbuilt << QStringLiteral("Block%1").arg(number);
        }
        return unbuilt;
    }
    // A saved project of PLC_0 with ST blocks Block0 … ; its folder.
    QString writeProject(int blocks = kBlocks)
    {
        QStringList texts;
        for (int block = 0; block < blocks; ++block)
            texts << blockText(block, bodyOf(block));
        return writeBlocks(QStringLiteral("blocks"), texts);
    }
    // A saved project of PLC_0 with ST blocks Block0 … of the texts given, each block's variable panel on the
    // page given (the editor's own when none is); its folder.
    QString writeBlocks(const QString &name, const QStringList &texts, const QList<int> &panelPages = {})
    {
        const QString folder = box.filePath(name) + QLatin1Char('/');
        MainWindow writer;
        EXPECT_TRUE(QDir().mkpath(folder) && writer.createProject(folder));
        PLC_Project *plc =
            writer.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        SubsManager *fbs = plc->getFBs();
        for (int block = 0; block < texts.size(); ++block) {
            ProgramEditorFrame *frame = fbs->newBlock(QStringLiteral("Block%1").arg(block), fbs->pathPrefix(), 1, QString());
            EXPECT_TRUE(frame);
            if (!frame)
                continue;
            frame->setProgramLines(texts.at(block).split(QLatin1Char('\n')));
            if (block < panelPages.size())
                frame->editor()->setVarPanelIndex(panelPages.at(block));
        }
        EXPECT_TRUE(writer.project()->saveProject());
        EXPECT_TRUE(writer.closeProject(false));
        return folder;
    }
    // A saved project of PLC_0 with ST function blocks Block0 … that call one another through instances, each but
    // the first the block before it, the first the function Twice : INT; the ladder Main calls the last, which
    // reaches every block; the lines more gives a block follow its first. Its folder.
    QString writeCallingProject(const QString &name, int blocks, const std::function<QString(int)> &more = {})
    {
        const QString folder = box.filePath(name) + QLatin1Char('/');
        MainWindow writer;
        EXPECT_TRUE(QDir().mkpath(folder) && writer.createProject(folder));
        PLC_Project *plc =
            writer.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        SubsManager *fbs = plc->getFBs();
        SubsManager *fcs = plc->getFCs();
        ProgramEditorFrame *twice = fcs->newBlock(QStringLiteral("Twice"), fcs->pathPrefix(), 1, QString());
        EXPECT_TRUE(twice);
        if (!twice)
            return folder;
        twice->setFcReturnType(findTypeByName(QStringLiteral("INT")).kind());
        twice->setProgramLines(
            QStringLiteral("FUNCTION Twice : INT\nVAR_INPUT\n    x : INT;\nEND_VAR\nTwice := x * 2;\nEND_FUNCTION").split(QLatin1Char('\n')));
        ProgramEditorFrame *frame = nullptr;
        for (int number = 0; number < blocks; ++number) {
            const bool calls = number > 0;
            const QString text =
                QStringLiteral("FUNCTION_BLOCK Block%1\nVAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\n"
                               "END_VAR\nVAR\n    count : INT;\n%2END_VAR\ncount := count + %1;\n%4%3\nEND_FUNCTION_BLOCK")
                    .arg(number)
                    .arg(calls ? QStringLiteral("    inner : Block%1;\n").arg(number - 1) : QString())
                    .arg(calls ? QStringLiteral("inner(a := a);\nb := inner.b + count;") : QStringLiteral("b := Twice(x := a) + count;"))
                    .arg(more ? more(number) : QString());
            frame = fbs->newBlock(QStringLiteral("Block%1").arg(number), fbs->pathPrefix(), 1, QString());
            EXPECT_TRUE(frame);
            if (!frame)
                return folder;
            frame->setProgramLines(text.split(QLatin1Char('\n')));
        }
        EXPECT_TRUE(callFromMain(frame, plc->mainFrame(), 0));
        EXPECT_TRUE(writer.project()->saveProject());
        EXPECT_TRUE(writer.closeProject(false));
        return folder;
    }
    static ProgramEditorFrame *block(MainWindow &window, int number)
    {
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        return fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Block%1").arg(number));
    }
    static StEditor *stEditor(ProgramEditorFrame *frame) { return frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr; }
    static QList<int> columnWidths(const QTreeView *table)
    {
        QList<int> widths;
        for (int column = 0; column < table->header()->count(); ++column)
            widths << table->columnWidth(column);
        return widths;
    }
    // The entry of widget's context menu chosen with the keys, as the user opens it with the menu key there.
    static void chooseFromContextMenu(QAbstractScrollArea *widget, const QString &entry, std::optional<QPoint> where = {})
    {
        bool chosen = false;
        QTimer::singleShot(0, widget, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (action->text() == entry) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    chosen = true;
                    return;
                }
            }
            menu->close();
        });
        const QPoint at = where.value_or(widget->viewport()->rect().center());
        QContextMenuEvent ask(QContextMenuEvent::Keyboard, at, widget->viewport()->mapToGlobal(at));
        QApplication::sendEvent(widget->viewport(), &ask);
        EXPECT_TRUE(chosen) << qPrintable(entry);
    }
    // The texts of the table's cells, row by row.
    static QStringList cellTexts(const QTreeView *table, const QModelIndex &parent = QModelIndex())
    {
        QStringList texts;
        const QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex cell = model->index(row, column, parent);
                texts << cell.data().toString();
            }
            texts << cellTexts(table, model->index(row, 0, parent));
        }
        return texts;
    }
    // What roads give in a window of its own that opened folder, every block's editor built first.
    template <typename Roads>
    static auto takenWithEditorsBuilt(const QString &folder, const Roads &roads)
    {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        EXPECT_TRUE(window.openProject(folder));
        for (ProgramEditorFrame *frame : window.project()->programFrames())
            EXPECT_TRUE(frame->editor());
        const auto taken = roads(window);
        EXPECT_TRUE(window.closeProject(false));
        return taken;
    }
    // The block's row of the project tree double-clicked as the window system delivers it.
    static void openFromTree(MainWindow &window, ProgramEditorFrame *frame)
    {
        ProjectTree *tree = window.projectTreeOfProject();
        QTreeWidgetItem *row = ProjectTree::findItemOfFrame(tree, frame);
        ASSERT_TRUE(row);
        for (QTreeWidgetItem *up = row->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree->scrollToItem(row);
        const QPoint at = tree->visualItemRect(row).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &twice);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The project's blocks the palette's function block page offers, as it shows them.
    static QStringList offeredBlocks(MainWindow &window)
    {
        QStringList offered;
        const auto *tree = reinterpret_cast<const QTreeWidget *>(FunTabForm::forProject(window.project())->fbForm->funTree());
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *group = tree->topLevelItem(i);
            for (int c = 0; c < group->childCount(); ++c) {
                if (group->child(c)->text(0).contains(QRegularExpression(QStringLiteral("^Block\\d"))))
                    offered << group->child(c)->text(0).section(QLatin1Char(' '), 0, 0);
            }
        }
        offered.sort();
        return offered;
    }
};

} // namespace

// A block opened from the tree offers in the palette the blocks it may call: not itself nor a block whose
// text calls it, as each text says at that moment, also one changed after the project opened; the window's
// timer ticks while the block opens.
TEST_F(BlockEditorsOutOfView, AnOpenedBlockOffersTheBlocksItMayCallAsTheirTextsSay)
{
    installBuildParts();
    const QString folder = writeProject();
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.openProject(folder));
    const QString callsBlock1 = QStringLiteral(
        "FUNCTION_BLOCK Block%1\nVAR\n    inner : Block1;\nEND_VAR\ninner();\nEND_FUNCTION_BLOCK");
    block(window, 0)->setProgramLines(callsBlock1.arg(0).split(QLatin1Char('\n')));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    openFromTree(window, block(window, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(window, 1)->isVisible(); }, 10000));
    EXPECT_EQ(offeredBlocks(window), QStringList({"Block2", "Block3"}));
    QTest::qWait(20);
    EXPECT_GT(ticks, 0);

    block(window, 3)->setProgramLines(callsBlock1.arg(3).split(QLatin1Char('\n')));
    openFromTree(window, block(window, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(window, 2)->isVisible(); }, 10000));
    EXPECT_EQ(offeredBlocks(window), QStringList({"Block0", "Block1", "Block3"}));
    openFromTree(window, block(window, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentFrame() == block(window, 1); }, 10000));
    EXPECT_EQ(offeredBlocks(window), QStringList({"Block2"}));
    EXPECT_TRUE(window.closeProject(false));
    uninstallBuildParts();
}

// A block's editor made after the project opened; one out of view is not styled until it is opened from
// the tree. The assistant's write of its text meanwhile is there once it is opened, with its colours and the
// IDE's look, and Ctrl+S saves it for the next opening.
TEST_F(BlockEditorsOutOfView, AreStyledWhenOpenedAndShowAndSaveWhatWasWrittenMeanwhile)
{
    installBuildParts();
    IdeLook look;
    const QString folder = writeProject();
    {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        PolishCount polished;
        ASSERT_TRUE(window.openProject(folder));
        QTest::qWait(200);
        ProgramEditorFrame *written = block(window, 2);
        StEditor *editor = stEditor(written);
        ASSERT_TRUE(editor && editor->editForm() && !editor->toolBars().isEmpty());
        StEditForm *body = editor->editForm();
        QWidget *toolBar = editor->toolBars().first();
        ASSERT_FALSE(written->isVisible());
        EXPECT_EQ(polished.of(body), 0) << "an editor out of view is not styled";
        EXPECT_EQ(polished.of(toolBar), 0);

        written->setProgramLines(blockText(2, kWrittenBody).split(QLatin1Char('\n')));
        QTest::qWait(50);
        openFromTree(window, written);
        ASSERT_TRUE(QTest::qWaitFor([&] { return written->isVisible() && body->isVisible(); }, 10000));
        EXPECT_EQ(window.currentFrame(), written);
        EXPECT_EQ(polished.of(body), 1);
        EXPECT_EQ(polished.of(toolBar), 1);
        // The IDE's style sheet paints the tool bar #F5F5F5.
        EXPECT_EQ(toolBar->grab().toImage().pixelColor(1, 1), QColor(0xF5, 0xF5, 0xF5));
        EXPECT_EQ(body->toPlainText(), kWrittenBody);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !body->pairTokens().isEmpty(); }, 10000))
            << "IF and END_IF are coloured as a pair";
        // Its declarations turned into the table through their menu: the table, laid out only now, shows them
        // with its header and columns sized to their contents under the IDE's look.
        FBVarTreeView *table = editor->varEditForm()->tableView();
        ASSERT_FALSE(table->isVisible());
        chooseFromContextMenu(editor->varEditForm()->textForm(), QStringLiteral("Table Mode"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return table->isVisible(); }, 10000));
        QTest::qWait(50);
        EXPECT_TRUE(table->visualRect(table->model()->index(0, 0)).isValid()) << "its sections laid out";
        const QStringList texts = cellTexts(table);
        EXPECT_TRUE(texts.contains(QStringLiteral("run")) && texts.contains(QStringLiteral("count"))) << qPrintable(texts.join(QLatin1Char('|')));
        EXPECT_EQ(table->header()->geometry().height(), table->header()->sizeHint().height());
        EXPECT_EQ(table->viewport()->geometry().top(), table->header()->geometry().bottom() + 1);
        const QList<int> shownWidths = columnWidths(table);
        table->fitColumns();
        EXPECT_EQ(shownWidths, columnWidths(table)) << "sized as a table fitted in view";

        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        ASSERT_TRUE(window.closeProject(false));
    }
    MainWindow again;
    again.show();
    ASSERT_TRUE(again.openProject(folder));
    StEditor *reopened = stEditor(block(again, 2));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->editForm()->toPlainText(), kWrittenBody);
    EXPECT_EQ(stEditor(block(again, 1))->editForm()->toPlainText(), kFirstBody);
    EXPECT_TRUE(again.closeProject(false));
    uninstallBuildParts();
}

// A project of many blocks opens without making any block's editor; the build, a write of one block's text and
// Ctrl+S make none of them, the save writing the other block files back byte for byte, and a block opened from the tree of the project
// opened again shows its own text, the one edited before the save its edit.
TEST_F(BlockEditorsOutOfView, AreMadeAtTheirFirstUseAndWriteTheirFilesBackAsTheyWere)
{
    constexpr int kMany = 40;
    installBuildParts();
    const QString folder = writeProject(kMany);
    const QString blockFolder = folder + QStringLiteral("PLC_0/FB");
    const std::map<QString, QByteArray> written = filesBelow(blockFolder);
    ASSERT_GE(written.size(), std::size_t(kMany) * 2);
    QStringList all;
    for (int number = 0; number < kMany; ++number)
        all << QStringLiteral("Block%1").arg(number);
    {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.openProject(folder));
        EXPECT_EQ(unbuiltBlocks(window, kMany).join(QLatin1Char(' ')), all.join(QLatin1Char(' ')));

        QAction *compile = menuEntry(window, QStringLiteral("Projcet"), QStringLiteral("Compile"));
        ASSERT_TRUE(compile && compile->isEnabled());
        compile->trigger();
        EXPECT_EQ(unbuiltBlocks(window, kMany).join(QLatin1Char(' ')), all.join(QLatin1Char(' ')))
            << "the build compiles every block's text without its editor";
        block(window, 7)->setProgramLines(blockText(7, kWrittenBody).split(QLatin1Char('\n')));
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        EXPECT_EQ(unbuiltBlocks(window, kMany).join(QLatin1Char(' ')), all.join(QLatin1Char(' ')))
            << "a write of a block's text and Ctrl+S make no editor";
        std::map<QString, QByteArray> expected = written;
        const std::map<QString, QByteArray> saved = filesBelow(blockFolder);
        ASSERT_TRUE(saved.count(QStringLiteral("Block7.st")));
        expected[QStringLiteral("Block7.st")] = saved.at(QStringLiteral("Block7.st"));
        EXPECT_TRUE(saved.at(QStringLiteral("Block7.st")).contains(kWrittenBody.toUtf8()));
        EXPECT_TRUE(saved == expected) << "every other block file as the first save wrote it";
        ASSERT_TRUE(window.closeProject(false));
    }
    MainWindow again;
    again.resize(1280, 800);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    ASSERT_TRUE(again.openProject(folder));
    ProgramEditorFrame *opened = block(again, 12);
    ASSERT_TRUE(opened && !opened->editorBuilt());
    openFromTree(again, opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.currentFrame() == opened && opened->isVisible(); }, 10000));
    StEditor *editor = stEditor(opened);
    ASSERT_TRUE(editor && editor->editForm());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->editForm()->isVisible(); }, 10000));
    EXPECT_EQ(editor->editForm()->toPlainText(), bodyOf(12));
    ASSERT_FALSE(editor->toolBars().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->toolBars().first()->isVisible(); }, 10000))
        << "the window shows the block's tool bar";
    EXPECT_EQ(stEditor(block(again, 7))->editForm()->toPlainText(), kWrittenBody);
    EXPECT_TRUE(again.closeProject(false));
    uninstallBuildParts();
}

// Blocks that call one another through instances, read after the open without their editors by the first build,
// the palette of the block opened from the tree and Ctrl+S: the build's program is the one it gives with every
// editor built, the palette offers the blocks each text allows, and only the opened block's editor is made.
TEST_F(BlockEditorsOutOfView, TheFirstBuildPaletteAndSaveReadTheTextsAsTheEditorsWould)
{
    constexpr int kCalling = 6;
    installBuildParts();
    const QString folder = writeCallingProject(QStringLiteral("calling"), kCalling);
    // The files of the function blocks and of the function.
    const auto blockFiles = [&] {
        std::map<QString, QByteArray> files = filesBelow(folder + QStringLiteral("PLC_0/FB"));
        const std::map<QString, QByteArray> functions = filesBelow(folder + QStringLiteral("PLC_0/FC"));
        files.insert(functions.begin(), functions.end());
        return files;
    };
    const std::map<QString, QByteArray> written = blockFiles();
    ASSERT_TRUE(written.count(QStringLiteral("Twice.st")) && written.count(QStringLiteral("Block5.st")));
    const auto twiceBuilt = [](MainWindow &window) {
        SubsManager *fcs = window.project()->plcs.front()->getFCs();
        return fcs->findBlockByPath(fcs->pathPrefix() + QStringLiteral("/Twice"))->editorBuilt();
    };
    QStringList all;
    for (int number = 0; number < kCalling; ++number)
        all << QStringLiteral("Block%1").arg(number);

    QString builtWithEditors;
    {
        MainWindow window;
        window.show();
        ASSERT_TRUE(window.openProject(folder));
        for (int number = 0; number < kCalling; ++number)
            ASSERT_TRUE(block(window, number)->editor());
        SubsManager *fcs = window.project()->plcs.front()->getFCs();
        ASSERT_TRUE(fcs->findBlockByPath(fcs->pathPrefix() + QStringLiteral("/Twice"))->editor());
        PLC_Project *plc = window.project()->plcs.front();
        ASSERT_EQ(plc->convert(), QString());
        builtWithEditors = plc->ilText;
        ASSERT_TRUE(window.closeProject(false));
    }

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.openProject(folder));
    QAction *compile = menuEntry(window, QStringLiteral("Projcet"), QStringLiteral("Compile"));
    ASSERT_TRUE(compile && compile->isEnabled());
    compile->trigger();
    EXPECT_EQ(unbuiltBlocks(window, kCalling), all);
    EXPECT_TRUE(builtWithEditors.contains(QStringLiteral("Block0")) && builtWithEditors.contains(QStringLiteral("Twice")))
        << builtWithEditors.toStdString();
    EXPECT_EQ(window.project()->plcs.front()->ilText, builtWithEditors) << "the build's program as with every editor built";
    EXPECT_FALSE(twiceBuilt(window));
    EXPECT_EQ(unbuiltBlocks(window, kCalling), all);

    openFromTree(window, block(window, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(window, 2)->isVisible(); }, 10000));
    EXPECT_EQ(offeredBlocks(window), QStringList({"Block0", "Block1"}));
    all.removeOne(QStringLiteral("Block2"));
    EXPECT_EQ(unbuiltBlocks(window, kCalling), all) << "the palette asks the other blocks without their editors";

    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(blockFiles() == written) << "every block file as it was";
    EXPECT_FALSE(twiceBuilt(window));
    EXPECT_EQ(unbuiltBlocks(window, kCalling), all);
    EXPECT_TRUE(window.closeProject(false));
    uninstallBuildParts();
}


namespace {

// What the assistant, the tree's rename, Project Settings and the simulation's start gave in a window.
struct RoadsTaken
{
    QStringList answers;                   // the assistant's tool calls and their answers
    QString built;                         // the program the simulation's start built
    QString rebuilt;                       // Project > Compile's program after the renames
    std::map<QString, QByteArray> files;   // the block files of the moved project
    QString openedText;                    // the text of the written block, opened from the tree
    QStringList editorsBuilt;              // the ST blocks whose editors a road built, by road
};

// The ST blocks of the window's project whose editors are built, by path.
QStringList builtStEditors(MainWindow &window)
{
    QStringList built;
    for (ProgramEditorFrame *frame : window.project()->programFrames()) {
        if (frame->language() == 1 && frame->editorBuilt())
            built << frame->fullPath(true);
    }
    built.sort();
    return built;
}

const char *const kWrittenBlock4 = "FUNCTION_BLOCK Block4\nVAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\n"
                                   "END_VAR\nVAR\n    inner : Block3;\n    extra : INT;\nEND_VAR\nextra := extra + 4;\n"
                                   "inner(a := a + extra);\nb := inner.b;\nEND_FUNCTION_BLOCK";
const char *const kWrittenTwice = "FUNCTION Twice : INT\nVAR_INPUT\n    x : INT;\nEND_VAR\nVAR\n    y : INT;\nEND_VAR\n"
                                  "y := x;\nTwice := x + y;\nEND_FUNCTION";

} // namespace

// After an open of blocks that call one another, the assistant's read of every block, its writes and text
// replacement, its build lint, the simulation's start with its monitoring, a rename from the tree's Edit entry
// (a function's with a new return type) and by the assistant, and Project Settings' move: none builds a block's editor, and each answers, builds and
// writes what it does with every editor built. A block written meanwhile shows the written text once opened
// from the tree, with nothing before it to undo.
TEST_F(BlockEditorsOutOfView, TheAssistantRenamesMoveAndMonitoringReadAndWriteTheTextsAsTheEditorsWould)
{
    constexpr int kCalling = 6;
    installBuildParts();
    IdeSimulator simulator;
    ASSERT_TRUE(simulator.simulator.installed);
    const auto takeRoads = [&](const QString &name, bool buildAll) {
        RoadsTaken taken;
        const QString folder = writeCallingProject(name, kCalling);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(window.openProject(folder));
        if (buildAll) {
            for (ProgramEditorFrame *frame : window.project()->programFrames())
                EXPECT_TRUE(frame->editor()) << frame->fullPath(true).toStdString();
        }
        const auto built = [&](const QString &road) { taken.editorsBuilt << road + ": " + builtStEditors(window).join(' '); };
        ToolExecutor assistant;
        assistant.toolContext()->setProjectMag(window.project());
        const auto ask = [&](const QString &tool, const QJsonObject &arguments) {
            const QString call = tool + ' ' + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
            taken.answers << call + " -> " + assistant.executeTool(tool, QString::fromUtf8(QJsonDocument(arguments).toJson()));
        };
        const auto readAll = [&] {
            for (ProgramEditorFrame *frame : window.project()->programFrames()) {
                if (frame->language() == 1)
                    ask(QStringLiteral("Read"), {{"path", frame->fullPath(true)}});
            }
        };
        built(QStringLiteral("open"));
        readAll();
        built(QStringLiteral("read"));
        ask(QStringLiteral("Write"), {{"path", "PLC_0/FB/Block4"}, {"content", kWrittenBlock4}});
        ask(QStringLiteral("Write"), {{"path", "PLC_0/FC/Twice"}, {"content", kWrittenTwice}});
        ask(QStringLiteral("StrReplace"), {{"path", "PLC_0/FB/Block2"}, {"old_string", "count + 2;"}, {"new_string", "count + 22;"}});
        // A new input: its callers are named.
        ask(QStringLiteral("StrReplace"), {{"path", "PLC_0/FB/Block3"}, {"old_string", "    a : INT;"}, {"new_string", "    a : INT;\n    c : INT;"}});
        ask(QStringLiteral("ReadLints"), {{"path", "PLC_0/FB/Block4"}});
        ask(QStringLiteral("ReadLints"), {{"path", "PLC_0/FB/Block1"}});
        readAll();
        built(QStringLiteral("write"));

        PLC_Project *plc = window.project()->plcs.front();
        {
            ModalAnswerer answerer;
            QString error;
            EXPECT_TRUE(plc->startVirUvuulation(&error)) << error.toStdString();
            EXPECT_TRUE(plc->online);
            // A few rounds of the monitor's refresh.
            QTest::qWait(600);
            taken.built = plc->ilText;
            plc->closeconnect();
        }
        built(QStringLiteral("monitoring"));

        // The Edit entry of a block's node menu, its dialog given a name and, for a function, a return type.
        const auto editFromTree = [&](ProgramEditorFrame *frame, const QString &newName, const QString &returnType) {
            ProjectTree *tree = window.projectTreeOfProject();
            QTreeWidgetItem *node = ProjectTree::findItemOfFrame(tree, frame);
            ASSERT_TRUE(node);
            for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
                up->setExpanded(true);
            tree->scrollToItem(node);
            const QPoint at = tree->visualItemRect(node).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            ModalAnswerer answerer([&](QWidget *modal) {
                auto *dialog = qobject_cast<AddsubfunDialog *>(modal);
                if (!dialog) {
                    modal->close();
                    return;
                }
                dialog->lineEdit_name->setText(newName);
                if (!returnType.isEmpty())
                    dialog->comboBox_retrunType->setCurrentIndex(
                        dialog->comboBox_retrunType->findData(findTypeByName(returnType).kind()));
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            });
            chooseFromContextMenu(tree, QStringLiteral("Edit"), at);
            EXPECT_EQ(answerer.texts, QStringList());
        };
        // Block5, which Main calls.
        editFromTree(block(window, 5), QStringLiteral("Drive5"), QString());
        ask(QStringLiteral("Rename"), {{"path", "PLC_0/FB/Drive5"}, {"new_name", "Motor5"}});
        readAll();
        EXPECT_EQ(plc->convert(), QString());
        taken.rebuilt = plc->ilText;
        SubsManager *fcs = plc->getFCs();
        editFromTree(fcs->findBlockByPath(fcs->pathPrefix() + QStringLiteral("/Twice")), QStringLiteral("Double"),
                     QStringLiteral("DINT"));
        ask(QStringLiteral("Read"), {{"path", "PLC_0/FC/Double"}});
        built(QStringLiteral("rename"));

        const QString moved = box.filePath(name + QStringLiteral("-moved"));
        {
            ModalAnswerer answerer(projectDialogAnswer(moved, QString()));
            window.findChild<QAction *>(QStringLiteral("actionProject_Settings"))->trigger();
            EXPECT_EQ(answerer.texts, QStringList());
        }
        EXPECT_EQ(window.project()->folder, moved + QLatin1Char('/'));
        built(QStringLiteral("move"));
        for (const char *blocks : {"PLC_0/FB", "PLC_0/FC"}) {
            for (const auto &[path, bytes] : filesBelow(moved + QLatin1Char('/') + QLatin1String(blocks)))
                taken.files[QLatin1String(blocks) + QLatin1Char('/') + path] = bytes;
        }

        ProgramEditorFrame *written = block(window, 4);
        openFromTree(window, written);
        EXPECT_TRUE(QTest::qWaitFor([&] { return written->isVisible(); }, 10000));
        StEditor *editor = stEditor(written);
        EXPECT_TRUE(editor && editor->editForm());
        if (editor && editor->editForm()) {
            taken.openedText = editor->fullSourceText();
            if (!buildAll) {
                QTest::keyClick(editor->editForm(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(editor->fullSourceText(), taken.openedText) << "nothing before the write to undo";
            }
        }
        EXPECT_TRUE(window.closeProject(false));
        return taken;
    };
    const RoadsTaken withEditors = takeRoads(QStringLiteral("with-editors"), true);
    const RoadsTaken putOff = takeRoads(QStringLiteral("put-off"), false);

    EXPECT_EQ(putOff.editorsBuilt.join('\n').toStdString(), "open: \nread: \nwrite: \nmonitoring: \nrename: \nmove: ");
    ASSERT_EQ(putOff.answers.size(), withEditors.answers.size());
    for (int i = 0; i < putOff.answers.size(); ++i)
        EXPECT_EQ(putOff.answers.at(i).toStdString(), withEditors.answers.at(i).toStdString());
    EXPECT_TRUE(putOff.answers.join('\n').contains(QStringLiteral("interface_changed"))) << "the new input is told";
    EXPECT_TRUE(withEditors.built.contains(QStringLiteral("Block4")) && withEditors.rebuilt.contains(QStringLiteral("Motor5")))
        << withEditors.rebuilt.toStdString();
    EXPECT_EQ(putOff.built, withEditors.built) << "the simulation's program";
    EXPECT_EQ(putOff.rebuilt, withEditors.rebuilt) << "the program after the renames";
    ASSERT_TRUE(putOff.files.count(QStringLiteral("PLC_0/FB/Motor5.st")) && putOff.files.count(QStringLiteral("PLC_0/FC/Double.st")));
    EXPECT_TRUE(putOff.files.at(QStringLiteral("PLC_0/FC/Double.st")).startsWith("FUNCTION Double : DINT"))
        << putOff.files.at(QStringLiteral("PLC_0/FC/Double.st")).toStdString();
    EXPECT_TRUE(putOff.files == withEditors.files) << "the moved project's block files";
    EXPECT_TRUE(putOff.openedText.contains(QStringLiteral("extra := extra + 4;"))) << putOff.openedText.toStdString();
    EXPECT_EQ(putOff.openedText, withEditors.openedText);
    uninstallBuildParts();
}

namespace {

// The rows of the reference dock, each its texts joined.
QStringList referenceRows(const QTreeWidget *tree)
{
    QStringList rows;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        QStringList texts;
        for (int column = 0; column < (*it)->columnCount(); ++column)
            texts << (*it)->text(column);
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

// Lines of a block that use D0, which the ladder Main uses too, at places of its own: a block's number of lines before them, and its name in
// either case, in a comment too.
QString linesUsingD0(int block)
{
    return QStringLiteral("count := count + 1;\n").repeated(block % 3)
           + QStringLiteral("D0 := D0 + count; (* d0 of Block%1 *)\nIF count > 0 THEN\n    d0 := %1;\nEND_IF;\n").arg(block);
}

} // namespace

// After an open, Find usages of a variable lists its uses in every block as it does with every editor built, and
// builds no editor; a double-click on one use builds that block's editor alone and selects the use there.
TEST_F(BlockEditorsOutOfView, FindUsagesListsTheUsesAsWithTheEditorsBuilt)
{
    constexpr int kUsing = 6;
    installBuildParts();
    const QString folder = writeCallingProject(QStringLiteral("using"), kUsing, linesUsingD0);
    const auto usages = [&](MainWindow &window) {
        QAction *compile = menuEntry(window, QStringLiteral("Projcet"), QStringLiteral("Compile"));
        EXPECT_TRUE(compile && compile->isEnabled());
        if (compile)
            compile->trigger();
        PLC_Project *plc = window.project()->plcs.front();
        auto *variables = qobject_cast<ProgramVarForm *>(plc->findSimpleFrame(QStringLiteral("Program variable")));
        EXPECT_TRUE(variables);
        if (!variables)
            return QStringList();
        variables->refreshTables();
        int row = -1;
        for (int r = 0; r < variables->usingModel()->rowCount(); ++r) {
            if (variables->usingModel()->variableOfRow(r) && variables->usingModel()->variableOfRow(r)->address() == QLatin1String("D0"))
                row = r;
        }
        EXPECT_GE(row, 0) << "D0 among the used variables";
        if (row < 0)
            return QStringList();
        variables->usingView()->setCurrentIndex(variables->usingModel()->index(row, 0));
        std::unique_ptr<QMenu> menu(variables->usingView()->createContextMenu());
        EXPECT_TRUE(menu);
        if (!menu)
            return QStringList();
        QAction *find = nullptr;
        for (QAction *entry : menu->actions())
            find = entry->text() == QLatin1String("Find usages") ? entry : find;
        EXPECT_TRUE(find);
        if (find)
            find->trigger();
        auto *dock = window.findChild<VarDetailsMainwnd *>();
        EXPECT_TRUE(dock && dock->isVisible());
        return dock ? referenceRows(dock->tree()) : QStringList();
    };

    const QStringList withEditors = takenWithEditorsBuilt(folder, usages);
    // Four uses in each block's body, its comment among them, and the ladder Main's.
    ASSERT_EQ(withEditors.filter(QStringLiteral("St code line")).size(), 4 * kUsing) << withEditors.join('\n').toStdString();
    ASSERT_EQ(withEditors.filter(QStringLiteral("Main")).size(), 1) << withEditors.join('\n').toStdString();

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.openProject(folder));
    QStringList all;
    for (int number = 0; number < kUsing; ++number)
        all << QStringLiteral("Block%1").arg(number);
    EXPECT_EQ(usages(window), withEditors);
    EXPECT_EQ(builtStEditors(window), QStringList()) << "the function Twice's neither";

    // The use on Block4's fifth line of its body, double-clicked where the dock shows it.
    auto *dock = window.findChild<VarDetailsMainwnd *>();
    ASSERT_TRUE(dock);
    QTreeWidgetItem *use = nullptr;
    for (QTreeWidgetItemIterator it(dock->tree()); *it; ++it) {
        if ((*it)->text(1).endsWith(QLatin1String("Block4")) && (*it)->text(2).contains(QLatin1String("line: 5 pos: 5")))
            use = *it;
    }
    ASSERT_TRUE(use) << withEditors.join('\n').toStdString();
    dock->tree()->scrollToItem(use);
    const QPoint at = dock->tree()->visualItemRect(use).center();
    QTest::mouseClick(dock->tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(dock->tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    all.removeOne(QStringLiteral("Block4"));
    EXPECT_EQ(unbuiltBlocks(window, kUsing), all) << "only the block of the use opened";
    StEditor *opened = stEditor(block(window, 4));
    ASSERT_TRUE(opened && opened->editForm());
    const QTextCursor selected = opened->editForm()->textCursor();
    EXPECT_EQ(selected.selectedText(), QStringLiteral("d0"));
    EXPECT_EQ(selected.block().blockNumber(), 4);
    EXPECT_TRUE(window.closeProject(false));
    uninstallBuildParts();
}

namespace {

// The rows of the find dock's table, each its texts joined.
QStringList findRows(FindDockWidget *dock)
{
    QStringList rows;
    for (int r = 0; r < dock->table()->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < dock->table()->columnCount(); ++c)
            texts << (dock->table()->item(r, c) ? dock->table()->item(r, c)->text() : QString());
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

// The line's text typed in the dock's form and Return pressed there, or the form's button pressed.
void findWithTheForm(FindFormBase *form, const QString &text, QPushButton *button = nullptr)
{
    form->ui->lineEditSearch->clear();
    QTest::keyClicks(form->ui->lineEditSearch, text);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QTest::keyClick(form->ui->lineEditSearch, Qt::Key_Return);
}

// What the find dock's roads gave in a window.
struct FindRoads
{
    QStringList counted;     // the rows of a find of "count" over the project
    QStringList inner;       // the rows of a whole word find of "inner"
    QString opened;          // the hit double-clicked: its block, the selection's line and text
    QStringList next;        // the rows Find Next of "int" selected, one press after another
    QStringList replaced;    // the rows after Replace All of "count" by "tally", then every block's text
    QStringList built;       // the ST blocks built after each road
};

} // namespace

// After an open, the find dock's search over the project (ST bodies, variable tables and declaration texts)
// lists the hits with their lines and columns as it does with every editor built, and builds no editor; a
// double-click on a hit builds that block's editor alone and selects the hit there; Replace All writes what it
// writes with every editor built.
TEST_F(BlockEditorsOutOfView, TheProjectSearchFindsInTheTextsAsTheEditorsWouldShowThem)
{
    constexpr int kSearched = 6;
    installBuildParts();
    const QString folder = writeCallingProject(QStringLiteral("searched"), kSearched, [](int block) {
        return QStringLiteral("(* count of Block%1 *)\n").repeated(block % 3 + 1);
    });
    {
        // Block2's variable panel shows its table, the others their declaration texts.
        MainWindow writer;
        ASSERT_TRUE(writer.openProject(folder));
        block(writer, 2)->editor()->setVarPanelIndex(0);
        ASSERT_TRUE(writer.project()->saveProject());
        ASSERT_TRUE(writer.closeProject(false));
    }
    const auto roads = [&](MainWindow &window) {
        FindRoads taken;
        auto *open = window.findChild<QAction *>(QStringLiteral("actionFindMenu"));
        EXPECT_TRUE(open);
        if (!open)
            return taken;
        open->trigger();
        auto *dock = window.findChild<FindDockWidget *>();
        EXPECT_TRUE(dock && dock->isVisible());
        if (!dock)
            return taken;
        dock->modeCombo()->setCurrentIndex(0);
        dock->rangeCombo()->setCurrentIndex(2);
        findWithTheForm(dock->findTextForm(), QStringLiteral("count"));
        taken.counted = findRows(dock);
        taken.built << builtStEditors(window).join(QLatin1Char(','));
        QTest::mouseClick(dock->findTextForm()->ui->checkBoxWhole, Qt::LeftButton);
        findWithTheForm(dock->findTextForm(), QStringLiteral("inner"), dock->findTextForm()->ui->btnSearchAll);
        QTest::mouseClick(dock->findTextForm()->ui->checkBoxWhole, Qt::LeftButton);
        taken.inner = findRows(dock);
        taken.built << builtStEditors(window).join(QLatin1Char(','));

        // The last use of inner in Block3, its call, double-clicked.
        int row = -1;
        for (int r = 0; r < dock->table()->rowCount(); ++r) {
            if (dock->table()->item(r, 1)->text().endsWith(QLatin1String("Block3"))
                && dock->table()->item(r, 2)->text().startsWith(QLatin1String("St code line")))
                row = r;
        }
        EXPECT_GE(row, 0);
        if (row >= 0) {
            const QRect cell = dock->table()->visualItemRect(dock->table()->item(row, 0));
            QTest::mouseClick(dock->table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(dock->table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            StEditor *editor = block(window, 3)->editorBuilt() ? stEditor(block(window, 3)) : nullptr;
            const QTextCursor selected = editor && editor->editForm() ? editor->editForm()->textCursor() : QTextCursor();
            taken.opened = QStringLiteral("%1 %2 %3")
                               .arg(block(window, 3)->isVisible())
                               .arg(selected.block().blockNumber())
                               .arg(selected.selectedText());
        }
        taken.built << builtStEditors(window).join(QLatin1Char(','));

        // Find Next of "int" (the types) from the first hit on, each press selecting the hit after the one before,
        // through Block2's table.
        dock->findTextForm()->ui->lineEditSearch->clear();
        QTest::keyClicks(dock->findTextForm()->ui->lineEditSearch, QStringLiteral("int"));
        for (int press = 0; press < 10; ++press) {
            QTest::mouseClick(dock->findTextForm()->ui->btnSearchNext, Qt::LeftButton);
            const QList<QTableWidgetItem *> selected = dock->table()->selectedItems();
            taken.next << (selected.isEmpty() ? QStringLiteral("none")
                                              : QStringLiteral("%1 %2").arg(selected.first()->row()).arg(selected.at(2)->text()));
        }
        taken.built << builtStEditors(window).join(QLatin1Char(','));

        dock->modeCombo()->setCurrentIndex(1);
        ReplaceStTextForm *replace = dock->replaceTextForm();
        replace->ui->lineEditReplace->setText(QStringLiteral("tally"));
        findWithTheForm(replace, QStringLiteral("count"), replace->ui->btnRepalceAll);
        taken.replaced = findRows(dock);
        for (ProgramEditorFrame *frame : window.project()->programFrames())
            taken.replaced << frame->sourceText();
        taken.built << builtStEditors(window).join(QLatin1Char(','));
        return taken;
    };

    const FindRoads withEditors = takenWithEditorsBuilt(folder, roads);
    // The hits in the bodies, in the declaration texts and in Block2's variable table.
    const QString all = withEditors.counted.join('\n');
    EXPECT_EQ(withEditors.counted.filter(QStringLiteral("St code line")).size(), 6 * 3 + (1 + 2 + 3) * 2) << qPrintable(all);
    EXPECT_EQ(withEditors.counted.filter(QStringLiteral("St var code line")).size(), 5) << qPrintable(all);
    EXPECT_EQ(withEditors.counted.filter(QStringLiteral("Variable table row")).size(), 1) << qPrintable(all);
    EXPECT_EQ(withEditors.inner.size(), 5 * 2 + 5) << qPrintable(withEditors.inner.join('\n'));
    EXPECT_EQ(withEditors.opened, QStringLiteral("1 3 inner")) << "its body's fourth line";

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.openProject(folder));
    const FindRoads putOff = roads(window);
    EXPECT_EQ(putOff.counted, withEditors.counted);
    EXPECT_EQ(putOff.inner, withEditors.inner);
    EXPECT_EQ(putOff.opened, withEditors.opened);
    ASSERT_EQ(withEditors.next.size(), 10);
    EXPECT_TRUE(withEditors.next.first().startsWith(QLatin1String("0 St var code line")) && withEditors.next.last().startsWith(QLatin1String("9 ")))
        << qPrintable(withEditors.next.join('\n'));
    EXPECT_EQ(withEditors.next.filter(QStringLiteral("Variable table row")).size(), 3) << qPrintable(withEditors.next.join('\n'));
    EXPECT_EQ(putOff.next, withEditors.next);
    EXPECT_EQ(putOff.replaced, withEditors.replaced);
    ASSERT_EQ(putOff.built.size(), 5);
    EXPECT_EQ(putOff.built.at(0), QString()) << "the find builds no editor";
    EXPECT_EQ(putOff.built.at(1), QString());
    EXPECT_TRUE(putOff.built.at(2).endsWith(QLatin1String("/Block3")) && !putOff.built.at(2).contains(QLatin1Char(',')))
        << qPrintable(putOff.built.at(2)) << " the hit's block alone";
    EXPECT_TRUE(window.closeProject(false));
    uninstallBuildParts();
}

namespace {

const QStringList kFindWords = {QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                                QStringLiteral("gamma_1"), QStringLiteral("d0"), QStringLiteral("ALPHAbeta"),
                                QStringLiteral("delta")};

QString drawn(std::mt19937 &random, const QStringList &from)
{
    return from.at(std::uniform_int_distribution<int>(0, from.size() - 1)(random));
}

bool chance(std::mt19937 &random, double p)
{
    return std::bernoulli_distribution(p)(random);
}

// A function block of random sections, variables with comments or without, and a body of assignments, comments
// (a tab or a no-break space in some) and IF statements over its variables.
QString drawnBlockText(std::mt19937 &random, int block)
{
    QStringList lines{QStringLiteral("FUNCTION_BLOCK Block%1").arg(block)};
    QStringList names;
    for (const char *section : {"VAR_INPUT", "VAR_OUTPUT", "VAR"}) {
        if (!chance(random, 0.7))
            continue;
        lines << QString::fromLatin1(section);
        for (int v = std::uniform_int_distribution<int>(1, 3)(random); v > 0; --v) {
            const QString name = drawn(random, kFindWords) + QString::number(names.size());
            names << name;
            QString line = QStringLiteral("    %1 : %2;").arg(name, drawn(random, {"INT", "BOOL", "REAL", "DINT"}));
            if (chance(random, 0.5))
                line += QStringLiteral(" (* %1 %2 *)").arg(drawn(random, kFindWords), drawn(random, kFindWords));
            lines << line;
        }
        lines << QStringLiteral("END_VAR");
    }
    if (names.isEmpty())
        names << QStringLiteral("d0");
    for (int l = std::uniform_int_distribution<int>(1, 6)(random); l > 0; --l) {
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            lines << QStringLiteral("%1 := %2 + 1;").arg(drawn(random, names), drawn(random, names));
            break;
        case 1:
            lines << QStringLiteral("(* %1%2%3 *)")
                         .arg(drawn(random, kFindWords), chance(random, 0.5) ? QStringLiteral("\t") : QString(QChar::Nbsp),
                              drawn(random, kFindWords));
            break;
        default:
            lines << QStringLiteral("IF %1 THEN").arg(drawn(random, names))
                  << QStringLiteral("    %1 := %2;").arg(drawn(random, names), drawn(random, names))
                  << QStringLiteral("END_IF;");
        }
    }
    lines << QStringLiteral("END_FUNCTION_BLOCK");
    return lines.join(QLatin1Char('\n'));
}

// A pattern of the dock's: a word in a case of its own, a letter left to '?' or a '*' after it at times, with
// the match case and whole word boxes as drawn.
struct DrawnFind
{
    QString text;
    bool matchCase = false;
    bool wholeWord = false;
};

DrawnFind drawnFind(std::mt19937 &random)
{
    DrawnFind find;
    find.text = drawn(random, kFindWords);
    if (chance(random, 0.3))
        find.text = chance(random, 0.5) ? find.text.toUpper() : find.text.toLower();
    if (chance(random, 0.3))
        find.text[std::uniform_int_distribution<int>(0, find.text.size() - 1)(random)] = QLatin1Char('?');
    if (chance(random, 0.2))
        find.text += QLatin1Char('*');
    find.matchCase = chance(random, 0.4);
    find.wholeWord = chance(random, 0.4);
    return find;
}

void setBox(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton);
}

// The seeds of the drawn projects: QUORVANTIS_FIND_SEED alone, or the suite's own.
QList<uint> findSeeds()
{
    bool given = false;
    const uint seed = qEnvironmentVariable("QUORVANTIS_FIND_SEED").toUInt(&given);
    return given ? QList<uint>{seed} : QList<uint>{195u, 196u, 197u};
}

} // namespace

// Drawn projects and finds: every find over the project after an open lists what it lists with every editor
// built and builds no editor; Replace All of a drawn word then writes what it writes with every editor built.
TEST_F(BlockEditorsOutOfView, DrawnFindsListWhatTheyListWithTheEditorsBuilt)
{
    installBuildParts();
    int tableHits = 0;
    for (const uint seed : findSeeds()) {
        SCOPED_TRACE(seed);
        std::mt19937 random{seed};
        QStringList texts;
        QList<int> pages;
        for (int block = 0; block < 4; ++block) {
            texts << drawnBlockText(random, block);
            pages << std::uniform_int_distribution<int>(0, 1)(random);
        }
        const QString folder = writeBlocks(QStringLiteral("drawn%1").arg(seed), texts, pages);
        QList<DrawnFind> finds;
        for (int f = 0; f < 8; ++f)
            finds << drawnFind(random);
        const QString replaced = drawn(random, kFindWords);
        QStringList builtByFinds;
        const auto roads = [&](MainWindow &window) {
            QStringList taken;
            auto *open = window.findChild<QAction *>(QStringLiteral("actionFindMenu"));
            auto *dock = window.findChild<FindDockWidget *>();
            EXPECT_TRUE(open && dock);
            if (!open || !dock)
                return taken;
            open->trigger();
            dock->rangeCombo()->setCurrentIndex(2);
            dock->modeCombo()->setCurrentIndex(0);
            for (const DrawnFind &find : finds) {
                setBox(dock->findTextForm()->ui->checkBoxCase, find.matchCase);
                setBox(dock->findTextForm()->ui->checkBoxWhole, find.wholeWord);
                findWithTheForm(dock->findTextForm(), find.text);
                taken << QStringLiteral("find %1 %2 %3").arg(find.text).arg(find.matchCase).arg(find.wholeWord)
                      << findRows(dock);
            }
            builtByFinds = builtStEditors(window);
            dock->modeCombo()->setCurrentIndex(1);
            ReplaceStTextForm *replace = dock->replaceTextForm();
            setBox(replace->ui->checkBoxCase, false);
            setBox(replace->ui->checkBoxWhole, false);
            replace->ui->lineEditReplace->setText(QStringLiteral("omega"));
            findWithTheForm(replace, replaced, replace->ui->btnRepalceAll);
            taken << QStringLiteral("replace ") + replaced << findRows(dock);
            for (ProgramEditorFrame *frame : window.project()->programFrames())
                taken << frame->sourceText();
            return taken;
        };
        const QStringList withEditors = takenWithEditorsBuilt(folder, roads);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(window.openProject(folder));
        const QStringList putOff = roads(window);
        EXPECT_EQ(putOff.join(QLatin1Char('\n')).toStdString(), withEditors.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(builtByFinds, QStringList()) << "the finds build no editor";
        tableHits += withEditors.filter(QStringLiteral("|Variable table row")).size();
        EXPECT_TRUE(window.closeProject(false));
    }
    if (findSeeds().size() > 1) {
        EXPECT_GT(tableHits, 0) << "the suite's seeds find in variable tables too";
    }
    uninstallBuildParts();
}
