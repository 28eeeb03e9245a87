// The Copy, Paste and Delete keys on a module selected in the rack of the real main window: the window's
// own actions hold the keys, and they reach the rack.
#include <main/MainWindow.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lists the modules as name@slot, those left of the CPU module before those right of it. The
// comparisons below therefore check order and slot as well as presence.
QStringList slotNames(Module *rack)
{
    QStringList names;
    for (SubModule *sub : rack->leftSubModules() + rack->rightSubModules())
        names << QStringLiteral("%1@%2").arg(sub->name).arg(sub->slotNumber());
    return names;
}

// Sends the platform's first key combination for a standard action to the focused widget, or to
// the active window when nothing has the focus.
void pressKey(QKeySequence::StandardKey standard)
{
    const QKeySequence sequence(standard);
    QWidget *focus = QApplication::focusWidget();
    // The combination is one integer with the modifiers in its high bits. Ctrl+C is 0x04000043,
    // which splits into key 0x43 and modifier 0x04000000.
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
}

TEST(RackKeysRoad, CopyPasteAndDeleteReachTheSelectedModule)
{
    // The frame factories have to be in place before the project gets its PLC, whose
    // Hardwareconfig frame is looked up below.
    installHardwareFrames();
    QTemporaryDir folder;
    MainWindow window;
    window.showMaximized();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(window.createProject(folder.path() + QLatin1Char('/')));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    auto *hardware = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig")));
    ASSERT_NE(hardware, nullptr);
    window.activateFrame(hardware);
    Module *rack = hardware->cpuModule();
    // Pressing the empty slot selects it, and the module added next lands there.
    hardware->pressFrame(rack->frameAtSlot(1), Qt::LeftButton);
    hardware->addSubModule(QStringLiteral("QV-16DI"));
    ASSERT_EQ(slotNames(rack), QStringList{"QV-16DI@1"});
    const auto click = [rack](int slot) {
        ModuleFrame *target = rack->frameAtSlot(slot);
        ASSERT_NE(target, nullptr) << slot;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        QApplication::processEvents();
    };

    click(1);
    pressKey(QKeySequence::Copy);
    click(3);
    pressKey(QKeySequence::Paste);
    EXPECT_EQ(slotNames(rack), QStringList({"QV-16DI@1", "QV-16DI@3"}));
    click(3);
    {
        // Delete asks first. The answerer says Yes and lives just for this block, so the one
        // recorded text belongs to this question.
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        pressKey(QKeySequence::Delete);
        EXPECT_EQ(yes.texts.size(), 1) << yes.texts.join('\n').toStdString();
    }
    EXPECT_EQ(slotNames(rack), QStringList{"QV-16DI@1"});
    window.closeProject(false);
    // The factory is set through a static function and would outlast this test, so it is taken out
    // again.
    PLC_Project::setStandardFrameFactory(QStringLiteral("Hardwareconfig"), nullptr);
}

} // namespace
