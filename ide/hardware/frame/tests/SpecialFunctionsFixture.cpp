#include "SpecialFunctionsFixture.h"

#include <app/Global.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QMenu>

void SpecialFunctionsFixture::SetUp()
{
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
    if (language)
        language->value = savedLanguage;
    ProjectFixture::TearDown();
    tree.reset();
    PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
}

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
    box->setCurrentIndex(box->findData(value));
}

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
