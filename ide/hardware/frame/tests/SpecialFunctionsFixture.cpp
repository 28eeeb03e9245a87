/*
 * Sets up a project with one PLC and its hardware frame attached to a node of a bare tree, and
 * gives tests short ways to read menus and create axes, counters and a full sample configuration.
 * The order in SetUp matters: the PLC must exist before its frame can be looked up, and the node
 * is handed over last. The creation helpers call the frame's own handlers and find the result by
 * comparing its lists before and after. TearDown restores the language value it shares with the
 * rest of the process.
 */
#include "SpecialFunctionsFixture.h"

#include <app/Global.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>

void SpecialFunctionsFixture::SetUp()
{
    // As the IDE's application gives it.
    NumberEntryRule::applyToApplication();
    installHardwareFrames();
    ProjectFixture::SetUp();
    language = Global::instance()->params.item("LANGUAGE");
    ASSERT_NE(language, nullptr);
    savedLanguage = language->value;
    language->value = 0;
    plc = addPlc(*project, "PLC_0");
    frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(frame, nullptr);
    tree = std::make_unique<QTreeWidget>();
    node = new QTreeWidgetItem(tree.get(), QStringList(frame->title()));
    frame->attachTreeItem(node);
}

void SpecialFunctionsFixture::TearDown()
{
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so language may still be null
    // here.
    if (language)
        language->value = savedLanguage;
    ProjectFixture::TearDown();
    // The tree owns the node that the frame was given, so it goes after the base class has torn
    // down.
    tree.reset();
    PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
}

// Takes ownership: the menu is deleted once read, so pass a freshly created one and do not use it
// afterwards.
QStringList SpecialFunctionsFixture::texts(QMenu *menu)
{
    QStringList list;
    if (!menu)
        return list;
    for (QAction *action : menu->actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    delete menu;
    return list;
}

QStringList SpecialFunctionsFixture::childTexts(QTreeWidgetItem *item) const
{
    QStringList list;
    for (int i = 0; item && i < item->childCount(); ++i)
        list << item->child(i)->text(0);
    return list;
}

QComboBox *SpecialFunctionsFixture::combo(QWidget *page, const char *name)
{
    return page ? page->findChild<QComboBox *>(QLatin1String(name)) : nullptr;
}

void SpecialFunctionsFixture::choose(QComboBox *box, int value)
{
    // A value the box does not list gives index -1, which clears the selection instead of failing.
    box->setCurrentIndex(box->findData(value));
}

// Compares the lists because a new axis need not be last in them. Null means that none was added.
HSPulseForm *SpecialFunctionsFixture::newAxis()
{
    const QList<HSPulseForm *> before = frame->axisFrames();
    frame->newHighPulseConfigTriggered(false);
    for (HSPulseForm *axis : frame->axisFrames()) {
        if (!before.contains(axis))
            return axis;
    }
    return nullptr;
}

HSCForm *SpecialFunctionsFixture::newCounter()
{
    const QList<HSCForm *> before = frame->counterFrames();
    frame->newHscConfigTriggered(false);
    for (HSCForm *counter : frame->counterFrames()) {
        if (!before.contains(counter))
            return counter;
    }
    return nullptr;
}

bool SpecialFunctionsFixture::buildSampleConfiguration()
{
    // The first of the PLC's interrupt numbers, as the program's dialog gives it.
    addBlock(plc->getInterrupts(), "IRQC_0")->irqId = 16;
    frame->resize(1100, 600);
    frame->show();
    for (int slot : {1, 2}) {
        // The slot is pressed before each add: slot 1 is meant for the QV-16DI, slot 2 for the
        // QV-4AI.
        frame->pressFrame(frame->cpuModule()->frameAtSlot(slot), Qt::LeftButton);
        frame->addSubModule(slot == 1 ? "QV-16DI" : "QV-4AI");
    }
    if (frame->cpuModule()->rightSubModules().size() != 2)
        return false;
    HSPulseForm *axis = frame->addHighPulseConfig("Axis1", "Feed");
    axis->unitBox()->setCurrentText("mm");
    choose(axis->hardwarePage()->pulse_out, 2);
    choose(axis->homingPage()->home_switch, 3);
    axis->homingPage()->home_speed->setValue(321.5);
    axis->commitChange(false);
    HSCForm *counter = frame->addHSConfig("Hsc1", "");
    choose(counter->page()->operating_phase, 1);
    counter->page()->inqr_id->setCurrentText("IRQC_0");
    InterruptConfigForm *interrupts = frame->newInterrupt();
    InterruptCtrl *x0 = interrupts->rows().at(0);
    x0->enableBox->setChecked(true);
    x0->risingBox->setCurrentText("IRQC_0");
    InterruptCtrl *x1 = interrupts->rows().at(1);
    x1->enableBox->setChecked(true);
    x1->edgeBox->setCurrentIndex(2);
    x1->risingBox->setCurrentText("*Do Run");
    return true;
}
