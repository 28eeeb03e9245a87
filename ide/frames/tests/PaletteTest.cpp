/*
 * Checks the instruction palette with its three pages, and the splitter above the program text,
 * against a small catalogue that the fixture registers for each test and clears afterwards. Tree
 * contents are compared as text through treeTexts(), which also shows whether a group is expanded.
 * Where the current editor matters, the test sets the current frame of a CurrentFrameWindow and
 * calls syncToCurrentEditor(). The test editor records what is inserted, so a double click can be
 * followed from the tree to the editor.
 */
#include "CurrentFrameWindow.h"
#include "Screenshot.h"
#include "TestProgramEditor.h"

#include <frames/FrameHost.h>
#include <frames/FunForm.h>
#include <frames/FunTabForm.h>
#include <frames/FunTree.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/VarPanelSplitter.h>

#include <plcmodel/PLCFun.h>

#include <QApplication>
#include <QDir>
#include <QDataStream>
#include <QLineEdit>
#include <QMimeData>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Gives one line for each group, ending in " +" when expanded and " -" when collapsed, and below
// it its entries indented by two spaces. Only two levels are read.
QStringList treeTexts(const FunForm *page)
{
    QStringList out;
    const QTreeWidget *tree = reinterpret_cast<const QTreeWidget *>(page->funTree());
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *group = tree->topLevelItem(i);
        out << group->text(0) + (group->isExpanded() ? QStringLiteral(" +") : QStringLiteral(" -"));
        for (int c = 0; c < group->childCount(); ++c)
            out << QStringLiteral("  ") + group->child(c)->text(0);
    }
    return out;
}

// A palette in a shown window whose current frame the test sets.
FunTabForm *showPalette(CurrentFrameWindow &window, QObject &owner)
{
    auto *palette = new FunTabForm(&owner);
    // The main window takes ownership of its central widget, so the palette lives no longer than
    // the window.
    window.setCentralWidget(palette);
    window.show();
    return palette;
}

// A program block frame of the given type in the test editor of a language (0 ladder, 1 ST).
std::unique_ptr<ProgramEditorFrame> testBlock(int programType, int language)
{
    auto frame = std::make_unique<ProgramEditorFrame>(nullptr, nullptr, programType);
    // The language comes before initializeEditor(), because it decides which registered creator
    // supplies the editor.
    frame->setLanguage(language);
    frame->initializeEditor();
    return frame;
}

void screenshot(QWidget *widget, const QString &name) { saveScreenshot(widget, QStringLiteral("frames-screenshots"), name); }

class Palette : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTestEditors();
        const struct
        {
            const char *group;
            const char *name;
            quint32 family;
            // BMOV is apart from the other Move entries on purpose, to show that groups follow the
            // order of registration. The families 1, 2 and 4 fill the general, FB and FC page in
            // turn.
            const char *comment;
        } defs[] = {{"Move", "MOV", 1, "Move a word"},        {"Move", "DMOV", 1, "Move a double word"},
                    {"Math", "ADD", 1, "Add"},                {"Move", "BMOV", 1, "Block move"},
                    {"Timers", "TON", 2, "On delay"},         {"Timers", "TOF", 2, "Off delay"},
                    {"Convert", "MOVE_BLK", 4, "Move block"}, {"Convert", "TO_INT", 4, "Move to int"}};
        for (const auto &d : defs) {
            auto *def = new PLCFun(QString::fromLatin1(d.group), QString::fromLatin1(d.name), 0, 0, d.family, true);
            def->setComment(QString::fromLatin1(d.comment));
            registerInstruction(def, d.family);
        }
    }
    // The catalogue is shared by the process, so without this the next SetUp() would add the same
    // eight instructions again.
    void TearDown() override { clearInstructionDefs(); }
};
} // namespace

TEST_F(Palette, SearchSpansThePagesByNamePrefix)
{
    QObject owner;
    FunTabForm palette(&owner);
    EXPECT_EQ(palette.tabText(0), QStringLiteral("Gernaral"));
    EXPECT_EQ(palette.tabPosition(), QTabWidget::East);
    // A group covers a run of neighbours with the same group name: Move, Math, Move gives three
    // groups, not two. Without a search text they are collapsed.
    EXPECT_EQ(treeTexts(palette.generalForm),
              QStringList({"Move -", "  MOV (Move a word)", "  DMOV (Move a double word)", "Math -", "  ADD (Add)",
                           "Move -", "  BMOV (Block move)"}));

    // Case and surrounding spaces do not count, and a name has to start with the text: MOV and
    // MOVE_BLK match, DMOV and BMOV do not. TO_INT is not found either, although its comment
    // starts with Move. The groups are now named after the pages.
    const QStringList matches{"Gernaral +", "  MOV (Move a word)", "FC +", "  MOVE_BLK (Move block)"};
    for (const char *typed : {"mov", "  MoV ", "MOV"}) {
        // The text is typed on the FB page, which has no match of its own, and still all three
        // pages show the same result. Their search fields repeat the text as typed, spaces
        // included.
        palette.fbForm->searchField()->setText(QString::fromLatin1(typed));
        for (FunForm *page : {palette.generalForm, palette.fbForm, palette.fcForm}) {
            EXPECT_EQ(treeTexts(page), matches) << typed;
            EXPECT_EQ(page->searchField()->text(), QString::fromLatin1(typed));
        }
    }
    // The comment does not count; an unmatched text leaves empty trees.
    palette.generalForm->setSearchText(QStringLiteral("word"));
    EXPECT_TRUE(treeTexts(palette.fcForm).isEmpty());
    // An empty text brings back each page's own list, collapsed.
    palette.generalForm->setSearchText(QString());
    EXPECT_EQ(treeTexts(palette.fbForm), QStringList({"Timers -", "  TON (On delay)", "  TOF (Off delay)"}));

    // A page used alone only expands its groups.
    FunForm alone;
    // Without a palette around it nothing is filtered: TON stays in the list although the text is
    // "tof", and only the group opens.
    alone.entries = instructionList(InstructionFamily::FunctionBlock);
    alone.setSearchText(QStringLiteral("tof"));
    EXPECT_EQ(treeTexts(&alone), QStringList({"Timers +", "  TON (On delay)", "  TOF (Off delay)"}));
    palette.resize(300, 360);
    palette.generalForm->setSearchText(QStringLiteral("mov"));
    screenshot(&palette, QStringLiteral("function-palette"));
}

TEST_F(Palette, DoubleClickInsertsIntoTheCurrentEditorAndThePageFollowsItsKind)
{
    QObject owner;
    CurrentFrameWindow window;
    FunTabForm *palette = showPalette(window, owner);
    const std::unique_ptr<ProgramEditorFrame> ladderBlock = testBlock(3, 0);
    const std::unique_ptr<ProgramEditorFrame> stBlock = testBlock(3, 1);
    ProgramEditorFrame &ladder = *ladderBlock;
    ProgramEditorFrame &st = *stBlock;
    auto *ladderEditor = dynamic_cast<TestProgramEditor *>(ladder.editor());
    ASSERT_NE(ladderEditor, nullptr);

    // An ST editor brings up page 1 and a ladder editor page 0.
    window.current = &st;
    palette->syncToCurrentEditor();
    EXPECT_EQ(palette->currentIndex(), 1);
    window.current = &ladder;
    palette->syncToCurrentEditor();
    EXPECT_EQ(palette->currentIndex(), 0);
    // A page chosen by hand stays as long as the current editor is of the same kind, so this sync
    // does not go back to page 0.
    palette->setCurrentIndex(2);
    palette->syncToCurrentEditor();
    EXPECT_EQ(palette->currentIndex(), 2);

    QTreeWidgetItem *group = palette->generalForm->funTree()->topLevelItem(0);
    QTreeWidgetItem *mov = group->child(0);
    // The editor takes an insertion only while its frame is visible, so the frame is shown before
    // the first double click.
    ladder.show();
    // The signal is emitted directly, so no item has to be on screen. The double click on the
    // group inserts nothing, which is why the count after both is 1.
    emit palette->generalForm->funTree()->itemDoubleClicked(group, 0);
    emit palette->generalForm->funTree()->itemDoubleClicked(mov, 0);
    ASSERT_EQ(ladderEditor->inserted.size(), 1u);
    EXPECT_EQ(ladderEditor->inserted.front()->name(), QStringLiteral("MOV"));
    // Two refusals are tried one at a time: first read-only but visible, then writable but hidden.
    // The count stays at 1 after both.
    ladderEditor->readOnly = true;
    emit palette->generalForm->funTree()->itemDoubleClicked(mov, 0);
    ladderEditor->readOnly = false;
    ladder.hide();
    emit palette->generalForm->funTree()->itemDoubleClicked(mov, 0);
    EXPECT_EQ(ladderEditor->inserted.size(), 1u);
}

// The FB and FC pages list the project's blocks that the current editor may
// call, above the catalogue's groups; a search finds them too, a double click
// calls the block in the editor and a press drags it as the project tree does.
TEST_F(Palette, TheCurrentEditorsBlocksComeFirstOnTheirPages)
{
    QObject owner;
    CurrentFrameWindow window;
    FunTabForm *palette = showPalette(window, owner);
    const std::unique_ptr<ProgramEditorFrame> block = testBlock(1, 0);
    ProgramEditorFrame &ladder = *block;
    auto *editor = dynamic_cast<TestProgramEditor *>(ladder.editor());
    ASSERT_NE(editor, nullptr);
    // The key is the program type, 3 for the FB page and 4 for the FC page. An entry holds the
    // group, the name, the comment and the path by which the block is called.
    editor->callable[3] = {{"PLC_0", "Motor", "drives the belt", "PLC_0/FB/Motor"},
                           {"Global", "Valve", "", "GLOBAL/FB/Valve"}};
    editor->callable[4] = {{"PLC_0", "Scale", "", "PLC_0/FC/Scale"}};
    window.current = &ladder;
    palette->syncToCurrentEditor();
    // Valve has no comment, so its line has no brackets either.
    EXPECT_EQ(treeTexts(palette->fbForm), QStringList({"PLC_0 -", "  Motor (drives the belt)", "Global -", "  Valve",
                                                       "Timers -", "  TON (On delay)", "  TOF (Off delay)"}));
    EXPECT_EQ(treeTexts(palette->fcForm).mid(0, 2), QStringList({"PLC_0 -", "  Scale"}));
    EXPECT_EQ(treeTexts(palette->generalForm).first(), QStringLiteral("Move -")) << "instructions only";

    palette->generalForm->setSearchText(QStringLiteral("mo"));
    // Blocks and instructions are found by the same prefix: "mo" matches MOV, the block Motor and
    // MOVE_BLK, each under the name of its page.
    EXPECT_EQ(treeTexts(palette->generalForm),
              QStringList({"Gernaral +", "  MOV (Move a word)", "FB +", "  Motor (drives the belt)", "FC +",
                           "  MOVE_BLK (Move block)"}));
    palette->generalForm->setSearchText(QString());

    // Blocks the editor no longer offers leave the page when it is current again.
    editor->callable[3].removeLast();
    // Valve was the only block of its group, so the group Global goes with it.
    palette->syncToCurrentEditor();
    EXPECT_EQ(treeTexts(palette->fbForm).mid(0, 3), QStringList({"PLC_0 -", "  Motor (drives the belt)", "Timers -"}));

    // The item is fetched after the last sync, since refilling the tree may replace its items.
    QTreeWidgetItem *motor = palette->fbForm->funTree()->topLevelItem(0)->child(0);
    ladder.show();
    emit palette->fbForm->funTree()->itemDoubleClicked(motor, 0);
    // A block goes to the editor by its path and is recorded apart from the catalogue
    // instructions, so inserted stays empty.
    EXPECT_EQ(editor->insertedBlocks, QStringList({"PLC_0/FB/Motor"}));
    EXPECT_TRUE(editor->inserted.empty());
    std::unique_ptr<QMimeData> mime(FunTree::mimeDataOf(motor));
    ASSERT_TRUE(mime);
    // The format name is spelled the same way where the data is read, so a change on one side
    // alone would break the drag.
    EXPECT_EQ(mime->formats(), QStringList({"darg_project_tree"}));
    EXPECT_EQ(QString::fromUtf8(mime->data(QStringLiteral("darg_project_tree"))), QStringLiteral("PLC_0/FB/Motor"));
    EXPECT_EQ(FunTree::mimeDataOf(palette->fbForm->funTree()->topLevelItem(0)), nullptr) << "a group drags nothing";
    palette->setCurrentIndex(1);
    palette->resize(300, 360);
    screenshot(palette, QStringLiteral("function-palette-user-blocks"));
}

TEST_F(Palette, EntriesDragTheirNameAndFamily)
{
    PLCFun *tof = findInstruction(QStringLiteral("TOF"), InstructionFamily::FunctionBlock);
    ASSERT_NE(tof, nullptr);
    std::unique_ptr<QMimeData> mime(FunTree::mimeDataFor(tof));
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("darg_funtion_tree")));
    QByteArray bytes = mime->data(QStringLiteral("darg_funtion_tree"));
    // The data is the name followed by the family as a 32-bit number. It has to be read in this
    // order and width, and atEnd() shows that nothing else follows.
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString name;
    qint32 family = 0;
    stream >> name >> family;
    EXPECT_EQ(name, QStringLiteral("TOF"));
    EXPECT_EQ(family, 2);
    EXPECT_TRUE(stream.atEnd());
}

TEST_F(Palette, SplitterHandleCarriesTheToggleArrow)
{
    VarPanelSplitter splitter;
    auto *table = new QTextEdit;
    auto *program = new QTextEdit;
    // A splitter handle lies before its own widget, and the one before the first widget is never
    // visible. The first panel therefore gets a plain handle, and the one between the two panels
    // carries the button.
    EXPECT_EQ(splitter.addPanelWidget(table, 0)->metaObject()->className(), QByteArray("QSplitterHandle"));
    QSplitterHandle *handle = splitter.addPanelWidget(program, 1);
    ASSERT_EQ(handle, splitter.toggleHandleWidget());
    VarPanelToggleButton *button = splitter.toggleHandleWidget()->toggleButton;
    EXPECT_EQ(button->toolTip(), QStringLiteral("Collapse variable table"));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->size(), QSize(28, 8));
    QSignalSpy requests(&splitter, &VarPanelSplitter::varPanelToggleRequested);
    splitter.resize(300, 240);
    splitter.show();
    // The program has the focus before the click, and the button must not take it, so that typing
    // can go on after the panel is toggled.
    program->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
    // A click alone changes nothing until the owner answers.
    EXPECT_TRUE(button->expanded);
    EXPECT_NE(QApplication::focusWidget(), button);
    // This is the owner's answer to the request. Only now do the arrow and the tooltip change.
    splitter.setPanelExpanded(false);
    EXPECT_FALSE(button->expanded);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Expand variable table"));
    // The button sits in the middle of its handle.
    EXPECT_EQ(button->x(), (handle->width() - 28) / 2);
    splitter.setPanelExpanded(true);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Collapse variable table"));
    screenshot(&splitter, QStringLiteral("variable-panel-splitter"));
}
