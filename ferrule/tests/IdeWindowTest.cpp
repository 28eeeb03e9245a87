// The plug-in in the IDE's own window: the built library loaded by the IDE's
// loader from a plug-in folder, a PLC of a project in the main window with an
// EtherNet/IP master, driven through the window's Edit menu, the editor's keys
// and Project > Compile; the bus is reached only through the interface.
#include "FerruleInTheIde.h"

#include <app/BuildDockWidget.h>
#include <app/buildMainwnd.h>

#include <QGraphicsView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

// Edit > Delete on the bus asks first; No keeps it, Yes empties it as one step
// that Ctrl+Z in the editor takes back whole.
TEST_F(FerruleInTheIde, EditDeleteAsksAndCtrlZBringsTheWholeBusBack)
{
    window.activateFrame(frame);
    ASSERT_EQ(window.currentFrame(), frame);
    QAction *remove = menuEntry(window, QStringLiteral("Edit"), QStringLiteral("Delete"));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    const QByteArray before = busText();
    const QString question = QStringLiteral("Delete Configuration|Delete the whole EtherNet/IP configuration of this PLC?");
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::No));
        remove->trigger();
        EXPECT_EQ(answerer.texts, QStringList{question});
    }
    EXPECT_EQ(busText(), before);
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        remove->trigger();
        EXPECT_EQ(answerer.texts, QStringList{question});
    }
    EXPECT_FALSE(busText().contains("<Device ")) << busText().toStdString();
    EXPECT_EQ(frame->plugin()->downloadData(frame->configWidget()), "<EC/>");

    auto *view = frame->configWidget()->findChild<QGraphicsView *>();
    ASSERT_NE(view, nullptr);
    // The message boxes took the window's activation along when they closed.
    QApplication::setActiveWindow(&window);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(busText(), before);
    // The load before was no step of the history: nothing more to undo.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(busText(), before);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(busText().contains("<Device "));
}

// Project > Compile runs the bus's own check: the mis-sized connection is in
// the build output, a warning that leaves the build whole.
TEST_F(FerruleInTheIde, TheBuildShowsTheBussOwnCheck)
{
    QAction *compile = menuEntry(window, QStringLiteral("Projcet"), QStringLiteral("Compile"));
    ASSERT_TRUE(compile && compile->isEnabled());
    compile->trigger();
    QStringList texts;
    QTreeWidget *tree = window.findChild<BuildDockWidget *>(QStringLiteral("dockWidgetBuild"))->mainWnd()->treeWidget();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            texts << tree->topLevelItem(i)->child(j)->text(2);
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Warning:EtherNet/IP device Pump (192.168.1.20), connection \"Exclusive Owner\": the scanner lays out 3 bytes "
        "of O->T data, the connection carries 4; members behind a BOOL or 8-bit member arrive shifted.")))
        << texts.join('\n').toStdString();
    EXPECT_FALSE(plc->codeWords.isEmpty()) << texts.join('\n').toStdString();
}
