// The plug-in in the IDE's own window: the built library loaded by the IDE's
// loader from a plug-in folder, a PLC of a project in the main window with an
// EtherNet/IP master, driven through the window's Edit menu, the editor's keys
// and Project > Compile; the bus is reached only through the interface.
#include "LoadedFerrule.h"

#include <app/BuildDockWidget.h>
#include <app/buildMainwnd.h>
#include <main/MainWindow.h>
#include <main/tests/IdeFixture.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

class FerruleInTheIde : public WithLoadedFerrule<IdeFixture>
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        installBuildParts();
        plc = showWithNewPlc(window, QStringLiteral("Bus"));
        ASSERT_TRUE(plc && plc->mainFrame());
        QString error;
        frame = plc->createPluginFrame(QStringLiteral("EthernetIP_Master"), &error);
        ASSERT_NE(frame, nullptr) << error.toStdString();
        // The golden bus: its pump's O->T members take 3 bytes in the scanner, its connection carries 4.
        ASSERT_TRUE(QDir().mkpath(frame->configurationFolder()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FERRULE_FIXTURES "/golden/Ferrule.xml"),
                                frame->configurationFolder() + QStringLiteral("/Ferrule.xml")));
        QDomElement none;
        frame->open(none);
        ASSERT_TRUE(busText().contains("<Device ")) << busText().toStdString();
    }
    void TearDown() override
    {
        EXPECT_TRUE(window.closeProject(false));
        uninstallBuildParts();
        IdeFixture::TearDown();
    }

    // The bus as the plug-in saves it.
    QByteArray busText()
    {
        QTemporaryDir folder;
        frame->plugin()->save(frame->configWidget(), nullptr, nullptr, folder.path());
        QFile file(folder.filePath(QStringLiteral("Ferrule.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MainWindow window;
    PLC_Project *plc = nullptr;
    PluginFramebase *frame = nullptr;
};

} // namespace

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
