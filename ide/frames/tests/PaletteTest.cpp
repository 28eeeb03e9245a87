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
// The main window's part the palette needs: the current frame.
class PaletteWindow : public QMainWindow, public FrameHost
{
public:
    void activateFrame(Framebase *, const QString &) override {}
    void closeFrame(Framebase *) override {}
    void removeFrameToolBar(QToolBar *) override {}
    Framebase *currentFrame() const override { return current; }
    Framebase *current = nullptr;
};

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
    void TearDown() override { clearInstructionDefs(); }
};
} // namespace

TEST_F(Palette, SearchSpansThePagesByNamePrefix)
{
    QObject owner;
    FunTabForm palette(&owner);
    EXPECT_EQ(palette.tabText(0), QStringLiteral("Gernaral"));
    EXPECT_EQ(palette.tabPosition(), QTabWidget::East);
    EXPECT_EQ(treeTexts(palette.generalForm),
              QStringList({"Move -", "  MOV (Move a word)", "  DMOV (Move a double word)", "Math -", "  ADD (Add)",
                           "Move -", "  BMOV (Block move)"}));

    const QStringList matches{"Gernaral +", "  MOV (Move a word)", "FC +", "  MOVE_BLK (Move block)"};
    for (const char *typed : {"mov", "  MoV ", "MOV"}) {
        palette.fbForm->searchField()->setText(QString::fromLatin1(typed));
        for (FunForm *page : {palette.generalForm, palette.fbForm, palette.fcForm}) {
            EXPECT_EQ(treeTexts(page), matches) << typed;
            EXPECT_EQ(page->searchField()->text(), QString::fromLatin1(typed));
        }
    }
    // The comment does not count; an unmatched text leaves empty trees.
    palette.generalForm->setSearchText(QStringLiteral("word"));
    EXPECT_TRUE(treeTexts(palette.fcForm).isEmpty());
    palette.generalForm->setSearchText(QString());
    EXPECT_EQ(treeTexts(palette.fbForm), QStringList({"Timers -", "  TON (On delay)", "  TOF (Off delay)"}));

    // A page used alone only expands its groups.
    FunForm alone;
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
    PaletteWindow window;
    auto *palette = new FunTabForm(&owner);
    window.setCentralWidget(palette);
    window.show();
    ProgramEditorFrame ladder(nullptr, nullptr, 3);
    ladder.setLanguage(0);
    ladder.initializeEditor();
    ProgramEditorFrame st(nullptr, nullptr, 3);
    st.setLanguage(1);
    st.initializeEditor();
    auto *ladderEditor = dynamic_cast<TestProgramEditor *>(ladder.editor());
    ASSERT_NE(ladderEditor, nullptr);

    window.current = &st;
    palette->syncToCurrentEditor();
    EXPECT_EQ(palette->currentIndex(), 1);
    window.current = &ladder;
    palette->syncToCurrentEditor();
    EXPECT_EQ(palette->currentIndex(), 0);
    palette->setCurrentIndex(2);
    palette->syncToCurrentEditor();
    EXPECT_EQ(palette->currentIndex(), 2);

    QTreeWidgetItem *group = palette->generalForm->funTree()->topLevelItem(0);
    QTreeWidgetItem *mov = group->child(0);
    ladder.show();
    emit palette->generalForm->funTree()->itemDoubleClicked(group, 0);
    emit palette->generalForm->funTree()->itemDoubleClicked(mov, 0);
    ASSERT_EQ(ladderEditor->inserted.size(), 1u);
    EXPECT_EQ(ladderEditor->inserted.front()->name(), QStringLiteral("MOV"));
    ladderEditor->readOnly = true;
    emit palette->generalForm->funTree()->itemDoubleClicked(mov, 0);
    ladderEditor->readOnly = false;
    ladder.hide();
    emit palette->generalForm->funTree()->itemDoubleClicked(mov, 0);
    EXPECT_EQ(ladderEditor->inserted.size(), 1u);
}

TEST_F(Palette, EntriesDragTheirNameAndFamily)
{
    PLCFun *tof = findInstruction(QStringLiteral("TOF"), InstructionFamily::FunctionBlock);
    ASSERT_NE(tof, nullptr);
    std::unique_ptr<QMimeData> mime(FunTree::mimeDataFor(tof));
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("darg_funtion_tree")));
    QByteArray bytes = mime->data(QStringLiteral("darg_funtion_tree"));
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
    program->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
    // A click alone changes nothing until the owner answers.
    EXPECT_TRUE(button->expanded);
    EXPECT_NE(QApplication::focusWidget(), button);
    splitter.setPanelExpanded(false);
    EXPECT_FALSE(button->expanded);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Expand variable table"));
    // The button sits in the middle of its handle.
    EXPECT_EQ(button->x(), (handle->width() - 28) / 2);
    splitter.setPanelExpanded(true);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Collapse variable table"));
    screenshot(&splitter, QStringLiteral("variable-panel-splitter"));
}
