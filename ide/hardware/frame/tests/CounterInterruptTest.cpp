/*
 * Exercises the counter form, the diagram view and the interrupt form, mostly against the
 * controller model of the shared fixture. Edits made in widgets are followed into the module's
 * parameter groups, the saved XML, the clipboard, the printed text and, for interrupts, the JSON
 * exchanged with the assistant. Counters and interrupt rows both refer to the controller's
 * interrupt programs, and the forms refresh those references when BroadcastProgramBlocksChanged is
 * sent; the tests emit it themselves after changing the program list. Parameter groups are shared
 * with the module, so tests that alter a group's name, list or channel count put it back.
 */
#include "SpecialFunctionsFixture.h"

#include <app/Global.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseGraphicsView.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ShadowManager.h>
#include <frames/ProgramEditorFrame.h>

#include <PrintQt.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QGridLayout>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QUndoStack>

namespace {

using Counter = SpecialFunctionsFixture;
using Interrupts = SpecialFunctionsFixture;

TEST_F(Counter, PhaseInputsAndInterruptList)
{
    // The program exists before the counter is made, so the list is expected to hold two entries
    // from the start: "Disable" and "IRQC_0".
    addBlock(plc->getInterrupts(), "IRQC_0");
    HSCForm *counter = newCounter();
    ASSERT_NE(counter, nullptr);
    HscConfig *page = counter->page();
    // Phase value and stack index run in opposite directions: phase 0 shows page 1, and phase 1
    // shows page 0.
    choose(page->operating_phase, 0);
    EXPECT_EQ(page->stackedWidget->currentIndex(), 1);
    // pinCombos() has to follow the phase. A pin box belonging to the other input mode must not be
    // reported, although the widget still exists.
    EXPECT_TRUE(counter->pinCombos().contains(page->clock_generator_input));
    EXPECT_FALSE(counter->pinCombos().contains(page->clock_a));
    choose(page->operating_phase, 1);
    EXPECT_EQ(page->stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(counter->pinCombos().contains(page->clock_b));
    EXPECT_FALSE(counter->pinCombos().contains(page->direction_input));
    choose(page->clock_a, 3);
    // The second clock input is tied to the first one as its successor: choosing 3 for clock_a
    // sets clock_b to 4. The box is locked because the user has no say in it.
    EXPECT_EQ(HSPluseBaseForm::comboValue(page->clock_b), 4);
    EXPECT_FALSE(page->clock_b->isEnabled());
    EXPECT_FALSE(page->direction_plarity->isEnabled());
    // With no trigger pin chosen, its polarity has no meaning and the box is disabled.
    choose(page->trigger_input, 0);
    EXPECT_FALSE(page->trigger_plarity->isEnabled());
    choose(page->clock_a, 0);
    page->refreshView();
    EXPECT_EQ(page->graphicsView->signalEntries[8].state, 0);
    EXPECT_EQ(page->graphicsView->signalEntries[9].state, 3);
    EXPECT_EQ(page->graphicsView->signalEntries[7].state, 0);

    EXPECT_EQ(page->inqr_id->count(), 2);
    page->inqr_id->setCurrentText("IRQC_0");
    EXPECT_EQ(page->boundInterruptName(), QStringLiteral("IRQC_0"));
    addBlock(plc->getInterrupts(), "IRQC_1");
    // The list is rebuilt on this broadcast, so it is sent before the new count is checked. The
    // rebuild must keep the chosen program, although the items are filled in again.
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    EXPECT_EQ(page->inqr_id->count(), 3);
    EXPECT_EQ(page->inqr_id->currentText(), QStringLiteral("IRQC_0"));
    // The first block is IRQC_0, the very program that is bound. Once it is gone the choice must
    // fall back to "Disable" and not slide to the remaining IRQC_1.
    plc->getInterrupts()->removeBlock(plc->getInterrupts()->blockList().first());
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    EXPECT_EQ(page->inqr_id->currentText(), QStringLiteral("Disable"));
}

// The interrupt list follows the PLC's interrupt programs by their numbers,
// so a renamed program stays chosen under its new name.
TEST_F(Counter, InterruptListFollowsTheProgramsAndKeepsTheChoice)
{
    HSCForm *counter = newCounter();
    ASSERT_NE(counter, nullptr);
    QComboBox *list = counter->page()->inqr_id;
    // Captures the pointer, so every call reads the list as it is at that moment.
    const auto entries = [list] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    EXPECT_EQ(entries(), QStringList({"Disable"}));
    ProgramEditorFrame *program = addBlock(plc->getInterrupts(), "IRQC_A");
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    EXPECT_EQ(entries(), QStringList({"Disable", "IRQC_A"}));
    list->setCurrentText("IRQC_A");
    // Moving the program within its own container under a new name is a rename. The program keeps
    // its identity, which is what lets the choice survive.
    ASSERT_TRUE(plc->getInterrupts()->moveBlock(program, QString(), "IRQC_B", plc->getInterrupts(), QString()));
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    EXPECT_EQ(entries(), QStringList({"Disable", "IRQC_B"}));
    EXPECT_EQ(list->currentText(), QStringLiteral("IRQC_B"));
    EXPECT_EQ(counter->page()->boundInterruptName(), QStringLiteral("IRQC_B"));

    // The block is the group's values of the counter's channel, each coded by its type, low byte first.
    menubase *group = frame->cpuModule()->findMenu("pulsecount_config");
    // Copying the list keeps shared pointers to the real parameters, so the group can be given two
    // made-up ones and restored at the end.
    const QList<MenuParameterPtr> kept = group->data->parameters;
    MenuParameterPtr word(new menuparameter(2)), real(new menuparameter(2));
    word->dataType = "Unsigned16";
    word->channelValues[0].value = 0x0102;
    real->dataType = "Float";
    real->channelValues[0].value = 0x3fc00000; // 1.5
    group->data->parameters = {word, real};
    // 0x0102 as a 16-bit word gives 02 01, and 0x3fc00000 as a float gives 00 00 c0 3f. There is
    // no padding between them, so the block has six bytes.
    EXPECT_EQ(counter->parameterBlock().toHex(' '), QByteArray("02 01 00 00 c0 3f"));
    group->data->parameters = kept;
}

TEST_F(Counter, UndoClipboardRenameAndBlock)
{
    HSCForm *first = newCounter();
    HSCForm *second = newCounter();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->undoButton()->isEnabled());
    choose(first->page()->type_of_counting, 1);
    EXPECT_EQ(first->stack()->count(), 1);
    // The handler compares with the last recorded state; when called without a change it must not
    // add an entry.
    first->onItemValueChanged();
    EXPECT_EQ(first->stack()->count(), 1);
    first->on_btnHighPulseUndo_clicked();
    EXPECT_EQ(HSPluseBaseForm::comboValue(first->page()->type_of_counting), 0);
    // Undo steps back within the stack and keeps the entry, which the redo that follows needs.
    EXPECT_EQ(first->stack()->count(), 1);
    first->on_btnHighPulseRedo_clicked();
    EXPECT_EQ(HSPluseBaseForm::comboValue(first->page()->type_of_counting), 1);

    first->on_btnCopy_clicked();
    // Becoming active is the moment when the paste button is set from the clipboard. The same call
    // further down, after plain text was copied, must disable it again.
    second->onActive(true);
    EXPECT_TRUE(second->pasteButton()->isEnabled());
    second->on_btnPaste_clicked();
    EXPECT_EQ(second->stack()->count(), 1);
    EXPECT_EQ(HSPluseBaseForm::comboValue(second->page()->type_of_counting), 1);
    // This content is already shown, so the second paste adds no undo step.
    second->on_btnPaste_clicked();
    EXPECT_EQ(second->stack()->count(), 1);
    QApplication::clipboard()->setText("other");
    second->onActive(true);
    EXPECT_FALSE(second->pasteButton()->isEnabled());

    QTreeWidgetItem item(QStringList("1Counter"));
    // A name that starts with a digit is refused and the remark stays empty. "Counter_1" is
    // accepted.
    second->onModyfiyTreeName(&item);
    EXPECT_TRUE(second->remark().isEmpty());
    item.setText(0, "Counter_1");
    second->onModyfiyTreeName(&item);
    EXPECT_EQ(second->remark(), QStringLiteral("Counter_1"));
    // The variable of the second counter has address "2", counted from one like the channel in the
    // printed text, where the first counter is channel 1.
    EXPECT_EQ(plc->lookupVar("Counter_1", findTypeByName("HSC_REF"))->address(), QStringLiteral("2"));

    EXPECT_EQ(first->printTitle(), QStringLiteral("HSC configuration - Hsc1"));
    const QString body = first->printBody();
    EXPECT_TRUE(body.startsWith("<p>Name: Hsc1</p><p>Channel: 1</p>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<h4>Function</h4>"));
    // The block length follows from the types in the group, so adding or retyping a parameter
    // there changes this number.
    EXPECT_EQ(first->parameterBlock().size(), 23);
}

// The bar's four buttons, clicked as the user does.
TEST_F(Counter, BarButtonsRunUndoRedoCopyAndPaste)
{
    HSCForm *first = newCounter();
    HSCForm *second = newCounter();
    ASSERT_TRUE(first && second);
    // Looks buttons up by object name, so renaming one in the form breaks this test even if the
    // button still works.
    auto button = [](HSCForm *form, const char *name) { return form->findChild<QPushButton *>(QLatin1String(name)); };
    // The lookups further down dereference the result without a check, so all four names are
    // verified on the first form beforehand.
    for (const char *name : {"btnHighPulseUndo", "btnHighPulseRedo", "btnCopy", "btnPaste"})
        ASSERT_NE(button(first, name), nullptr) << name;
    choose(first->page()->type_of_counting, 1);
    ASSERT_TRUE(button(first, "btnHighPulseUndo")->isEnabled());
    button(first, "btnHighPulseUndo")->click();
    EXPECT_EQ(HSPluseBaseForm::comboValue(first->page()->type_of_counting), 0);
    // The only step has been undone, so the undo button must go dark as a result of the click
    // itself.
    EXPECT_FALSE(button(first, "btnHighPulseUndo")->isEnabled());
    ASSERT_TRUE(button(first, "btnHighPulseRedo")->isEnabled());
    button(first, "btnHighPulseRedo")->click();
    EXPECT_EQ(HSPluseBaseForm::comboValue(first->page()->type_of_counting), 1);

    // Emptied first, so that the format found below can come only from this click on the copy
    // button.
    QApplication::clipboard()->clear();
    button(first, "btnCopy")->click();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("HSCForm"));
    second->onActive(true);
    ASSERT_TRUE(button(second, "btnPaste")->isEnabled());
    button(second, "btnPaste")->click();
    EXPECT_EQ(HSPluseBaseForm::comboValue(second->page()->type_of_counting), 1);
    EXPECT_TRUE(button(second, "btnHighPulseUndo")->isEnabled()) << "the paste is one undo step";
}

// Without its group a counter frame has no page; nothing it does may reach one.
TEST_F(Counter, WithoutGroupDoesNothingHarmful)
{
    menubase *group = frame->cpuModule()->findMenu("pulsecount_config");
    // The counter finds its group by name during construction. The rename covers just that moment,
    // and the name is restored before the checks.
    group->name = "Other";
    HSCForm counter(plc, "Hsc1", 0);
    group->name = "pulsecount_config";
    EXPECT_EQ(counter.page(), nullptr);
    QDomDocument document;
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    // Saving, opening, the clipboard, activation and both reloads are run in turn; each has to
    // cope with a null page.
    counter.save(&document, &root);
    counter.open(root);
    counter.copy();
    counter.paste();
    counter.onActive(true);
    counter.onItemValueChanged();
    counter.reloadFromModel();
    counter.reloadPage();
    EXPECT_TRUE(root.firstChildElement().isNull());
    EXPECT_TRUE(counter.parameterBlock().isEmpty());
    // Name and channel belong to the form and not to the page, so they are printed even without
    // one.
    EXPECT_EQ(counter.printBody(), QStringLiteral("<p>Name: Hsc1</p><p>Channel: 1</p>"));
}

struct ItemAt
{
    double x;
    double y;
};

// True if some path in the scene has an element within 0.01 of the point. Only stored elements are
// compared, which are the end points of lines and curves and the control points of curves. A line
// that merely runs through the point does not count.
bool pathPasses(const QGraphicsScene *scene, QPointF point)
{
    for (QGraphicsItem *item : scene->items()) {
        if (auto *path = qgraphicsitem_cast<QGraphicsPathItem *>(item)) {
            const QPainterPath p = path->path();
            for (int i = 0; i < p.elementCount(); ++i) {
                if (QLineF(QPointF(p.elementAt(i)), point).length() < 0.01)
                    return true;
            }
        }
    }
    return false;
}

TEST(DiagramView, DrawsEachModeWhereItBelongs)
{
    HSPulseGraphicsView view;
    // Positions are computed from the view's size, so the size is fixed before the coordinates
    // below are compared.
    view.resize(455, 272);
    view.setDisplayMode(HSPulseGraphicsView::NoProfile);
    view.redraw();
    bool timeAxis = false;
    bool title = false;
    for (QGraphicsItem *item : view.scene()->items()) {
        // The flags are collected over the whole scene because the order of items() is not part of
        // what is tested.
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item))
            timeAxis = timeAxis || line->line() == QLineF(60, 20, 420, 20);
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item))
            title = title || (text->toPlainText() == "No Speed Profile" && text->pos().y() == 23);
    }
    EXPECT_TRUE(timeAxis && title);

    view.setDisplayMode(HSPulseGraphicsView::SmoothProfile);
    view.redraw();
    // (110, -17.5) is halfway between the ramp's start (60, 20) and its top (160, -55). The smooth
    // profile must have an element there and must reach the same top as the trapezoid.
    EXPECT_TRUE(pathPasses(view.scene(), {110, -17.5}));
    EXPECT_TRUE(pathPasses(view.scene(), {160, -55}));
    view.setDisplayMode(HSPulseGraphicsView::TrapezoidProfile);
    view.redraw();
    EXPECT_TRUE(pathPasses(view.scene(), {60, 20}) && pathPasses(view.scene(), {160, -55}));

    // The picture is 200 by 100 and must be drawn at 180 by 90, which keeps its 2:1 shape. In a
    // view 272 high its top is at 272 / 2 - 45 = 91, so it is centred vertically.
    QPixmap module(200, 100);
    module.fill(Qt::gray);
    view.modulePicture = module;
    view.signalEntries[0] = {"Pulse:Y0", 2};
    view.signalEntries[1] = {"Direct:Y4", 0};
    view.setDisplayMode(HSPulseGraphicsView::OutputWiring);
    view.redraw();
    int arrows = 0;
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *pixmap = qgraphicsitem_cast<QGraphicsPixmapItem *>(item)) {
            EXPECT_EQ(pixmap->pixmap().size(), QSize(180, 90));
            EXPECT_EQ(pixmap->pos(), QPointF(40, 272 / 2.0 - 45));
        }
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item)) {
            // The picture starts at x = 40 and is 180 wide, so a signal line begins at its right
            // edge, 220.
            EXPECT_EQ(line->line().x1(), 220);
            ++arrows;
        }
    }
    EXPECT_EQ(arrows, 1); // the direction signal of state 0 is left out

    view.resize(500, 150);
    view.setDisplayMode(HSPulseGraphicsView::LimitSwitches);
    view.signalEntries[4] = {"Left:X1", 2};
    view.signalEntries[5] = {"Right:X2", 1};
    view.redraw();
    QList<double> marks;
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(item))
            marks << rect->rect().center().x();
    }
    // items() returns the rectangles in stacking order, so the centres are sorted before they are
    // compared from left to right.
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, QList<double>({117.5, 387.5}));

    // Neither mode draws anything here, but the scene still holds the limit switches from before.
    // The redraw therefore has to clear the old items first and must not simply return early.
    for (int mode : {7, int(HSPulseGraphicsView::Picture)}) {
        view.setDisplayMode(mode);
        view.redraw();
        EXPECT_TRUE(view.scene()->items().isEmpty()) << mode;
    }
}

TEST_F(Interrupts, RowsPairingAndFile)
{
    addBlock(plc->getInterrupts(), "IRQC_0");
    InterruptConfigForm *form = frame->newInterrupt();
    ASSERT_EQ(form->rows().size(), 8);
    // Eight rows share a height of 640, which is 80 per row.
    EXPECT_EQ(form->rowBox()->size(), QSize(650, 640));
    // Channel names count in octal: index 8 is written 010, just as index 7 would be the last one
    // with a single digit.
    EXPECT_EQ(InterruptConfigForm::channelName(8), QStringLiteral("X010"));
    // Eight channels with 48 bytes in total make six bytes per channel.
    EXPECT_EQ(form->parameterBytes().size(), 48);

    InterruptCtrl *row = form->rows().first();
    row->enableBox->setChecked(true);
    // Edge index 2 is both edges, the setting in which the two handlers are paired: run on one
    // edge implies stop on the other, whichever box is changed.
    row->edgeBox->setCurrentIndex(2);
    row->risingBox->setCurrentText("*Do Run");
    EXPECT_EQ(row->fallingBox->currentText(), QStringLiteral("*Do Stop"));
    row->fallingBox->setCurrentText("*Do Run");
    EXPECT_EQ(row->risingBox->currentText(), QStringLiteral("*Do Stop"));
    // The falling handler is cleared first, so the IRQC_0 found there afterwards can come only
    // from the choice in the rising box. A program, unlike the run and stop commands, is copied to
    // the other edge unchanged.
    row->fallingBox->setCurrentIndex(-1);
    row->risingBox->setCurrentText("IRQC_0");
    EXPECT_EQ(row->fallingBox->currentText(), QStringLiteral("IRQC_0"));

    InterruptCtrl *second = form->rows().at(1);
    second->enableBox->setChecked(true);
    // Edge 0 is rising only. The falling box is disabled, but its handler is kept, still goes into
    // the module and is also saved, so switching the edge back does not lose it.
    second->edgeBox->setCurrentIndex(0);
    second->fallingBox->setCurrentText("IRQC_0");
    EXPECT_FALSE(second->fallingBox->isEnabled());
    EXPECT_EQ(second->fallingHandler(), QStringLiteral("IRQC_0"));
    menubase *group = frame->cpuModule()->findMenu("interrupt_config");
    // Reads one value of the group by parameter name. The -100 marks a name that is not found and
    // differs from -1, which means no handler, so a misspelt name cannot pass for an empty one.
    const auto value = [group](const char *name, int channel) {
        for (const MenuParameterPtr &parameter : group->data->parameters) {
            if (parameter->name == name)
                return parameter->channelValue(channel);
        }
        return -100;
    };
    // The handler is stored as a signed 16-bit value, so the program's id is narrowed in the same
    // way before it is compared. An id of 0x8000 or more would otherwise never match.
    const int irq = int(qint16(plc->irqIdOfName("IRQC_0")));
    EXPECT_EQ(value("fundown", 1), irq);
    EXPECT_EQ(value("interrupt_type", 0), 2);
    EXPECT_EQ(value("enable", 0), 1);

    QDomDocument document;
    QDomElement element = document.createElement("interrupte_config");
    form->save(&document, &element);
    const QDomElement first = element.firstChildElement("inqr_ctrl");
    // The edge is saved as its display text and not as an index, so reading a file means
    // recognising the text, in either language.
    EXPECT_EQ(first.attribute("type"), QStringLiteral("Rising/Down Trigger"));
    EXPECT_EQ(first.attribute("srcup"), QStringLiteral("IRQC_0"));
    EXPECT_EQ(element.elementsByTagName("inqr_ctrl").item(1).toElement().attribute("srcdown"), QStringLiteral("IRQC_0"));

    // A file saved under the Chinese interface keeps its edges; missing rows come back unchecked.
    QDomElement chinese = document.createElement("interrupte_config");
    QDomElement only = document.createElement("inqr_ctrl");
    only.setAttribute("enable", "1");
    only.setAttribute("type", QStringLiteral("下降沿触发"));
    only.setAttribute("srcdown", "*Do Stop");
    chinese.appendChild(only);
    // The document has a single row. It sets row 0 to the falling edge, index 1, while the rows it
    // does not mention are reset instead of keeping what they had.
    form->open(chinese);
    EXPECT_EQ(row->edge(), 1);
    EXPECT_EQ(row->fallingBox->currentText(), QStringLiteral("*Do Stop"));
    EXPECT_FALSE(second->enableBox->isChecked());
    EXPECT_EQ(value("fundown", 0), plc->stopId);

    // A stored StopID reads as "*Do Stop" and writes back as StopID.
    for (const MenuParameterPtr &parameter : group->data->parameters) {
        if (parameter->name == "funup")
            parameter->setChannelValue(3, plc->stopId);
    }
    form->loadFromModule();
    EXPECT_EQ(form->rows().at(3)->risingBox->currentText(), QStringLiteral("*Do Stop"));
    // Load and apply are run back to back without an edit. The stored value must survive the
    // detour through the text in the box.
    form->applyToModule();
    EXPECT_EQ(value("funup", 3), plc->stopId);

    // A removed handler program is no handler after the program list changes.
    form->open(element);
    plc->getInterrupts()->removeBlock(plc->getInterrupts()->blockList().first());
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    // The change reaches the module as well as the box: the stored id becomes -1 and does not go
    // on pointing at the removed program.
    EXPECT_EQ(value("fundown", 1), -1);
    EXPECT_EQ(second->fallingBox->currentIndex(), -1);

    const QString body = form->printBody();
    EXPECT_TRUE(body.contains("<tr><th>Channel</th><th>Enable</th><th>Type</th><th>Rising</th><th>Falling</th></tr>"));
    // Row 0 was enabled in the reopened file, so its printed line says "Yes".
    EXPECT_TRUE(body.contains("<tr><td>X000</td><td>Yes</td>"));
}

// Eight inputs fill a column; a ninth opens a second one.
TEST_F(Interrupts, NineInputsTakeTwoColumns)
{
    menubase *group = frame->cpuModule()->findMenu("interrupt_config");
    ASSERT_NE(group, nullptr);
    // Kept because the group outlives the form and has to get its own channel count back.
    const int kept = group->data->channelCount;
    group->data->channelCount = 9;
    // The group and its parameters store the count separately, so both are raised together, and
    // both are reset at the end.
    for (const MenuParameterPtr &parameter : group->data->parameters)
        parameter->channelCount = 9;
    {
        // The form lives in an inner block, so it is destroyed before the channel counts shrink
        // again and never sees nine rows over fewer channels.
        InterruptConfigForm form(plc);
        ASSERT_EQ(form.rows().size(), 9);
        // The second column doubles the width from 650 to 1300, while the height stays at that of
        // eight rows.
        EXPECT_EQ(form.rowBox()->size(), QSize(1300, 640));
        auto *grid = qobject_cast<QGridLayout *>(form.rowBox()->layout());
        ASSERT_NE(grid, nullptr);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        // getItemPosition() reports the row before the column, whereas the points below are
        // written as column and row. Index 8 lands in column 1, row 0; index 7 is the last of the
        // first column, row 7.
        grid->getItemPosition(grid->indexOf(form.rows().at(8)), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(QPoint(column, row), QPoint(1, 0));
        grid->getItemPosition(grid->indexOf(form.rows().at(7)), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(QPoint(column, row), QPoint(0, 7));
        EXPECT_EQ(InterruptConfigForm::channelName(8), QStringLiteral("X010"));
    }
    group->data->channelCount = kept;
    for (const MenuParameterPtr &parameter : group->data->parameters)
        parameter->channelCount = kept;
}

} // namespace

namespace {

// Each frame drawn as the user sees it; QUORVANTIS_SCREENSHOTS keeps the pictures.
TEST_F(Interrupts, FramesAreDrawn)
{
    addBlock(plc->getInterrupts(), "IRQC_0");
    HSPulseForm *axis = frame->addHighPulseConfig("Axis1", "Feed");
    HSCForm *counter = newCounter();
    InterruptConfigForm *interrupts = frame->newInterrupt();
    interrupts->rows().first()->enableBox->setChecked(true);
    // Pairs each frame with its file name, so a further frame needs just one more entry.
    const QList<QPair<QWidget *, const char *>> shots = {{axis, "axis-general.png"}, {counter, "counter.png"},
                                                         {interrupts, "interrupts.png"}};
    for (const auto &shot : shots) {
        shot.first->resize(1100, 780);
        shot.first->show();
        // Showing a widget queues layout and paint events. They are processed first, so the grab
        // sees the finished frame.
        QApplication::processEvents();
        const QImage image = shot.first->grab().toImage();
        // The test checks only that a picture results; its content is not compared with a
        // reference.
        EXPECT_FALSE(image.isNull());
        // getenv() returns null when the variable is not set, and then nothing is written. The
        // folder has to exist, since saving does not create it.
        if (const char *folder = getenv("QUORVANTIS_SCREENSHOTS"))
            image.save(QString::fromLocal8Bit(folder) + "/" + shot.second);
    }
    // The axis was grabbed above on its first tab, so the homing page needs a separate picture.
    axis->axisTabs()->setCurrentIndex(1);
    QApplication::processEvents();
    if (const char *folder = getenv("QUORVANTIS_SCREENSHOTS"))
        axis->grab().save(QString::fromLocal8Bit(folder) + "/axis-home.png");
}

} // namespace

namespace {

TEST_F(Interrupts, AssistantReadsAndWritesTheRows)
{
    addBlock(plc->getInterrupts(), "IRQC_0");
    // A shadow of a global interrupt program is no handler the assistant may name.
    ProgramEditorFrame *global = addBlock(project->globalInterrupts, "IRQ_G");
    ASSERT_NE(plc->ensureShadowManager()->addShadow(global->fullPath(true)), nullptr);
    // The shadow carries the name of the global program. It has to exist before the read, or its
    // absence from the handler list would prove nothing.
    ASSERT_EQ(plc->shadowManager()->shadowNames(), QStringList({"IRQ_G"}));
    InterruptConfigForm *form = frame->newInterrupt();
    const AiFrameReadResult read = form->aiReadContent(1, 1, AiFrameContext());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.contentKind, QStringLiteral("json"));
    // The answer is an envelope: the shape and the write hint stand beside the actual content,
    // which is nested one level deeper.
    const QJsonObject envelope = QJsonDocument::fromJson(read.content.toUtf8()).object();
    EXPECT_EQ(envelope.value("content_shape").toString(), QStringLiteral("json"));
    EXPECT_TRUE(envelope.value("hints").toObject().value("write").toString().startsWith("{\"mode\":\"interrupt_channels\""));
    const QJsonObject content = envelope.value("content").toObject();
    EXPECT_EQ(content.value("channel_count").toInt(), 8);
    const QJsonObject x0 = content.value("channels").toArray().first().toObject();
    EXPECT_EQ(x0.value("channel").toString(), QStringLiteral("X000"));
    EXPECT_EQ(x0.value("edge").toString(), QStringLiteral("rising"));
    // The list holds the controller's own programs followed by the two commands. IRQ_G is missing
    // from it because it is a shadow.
    EXPECT_EQ(content.value("available_handlers").toArray(), QJsonArray({"IRQC_0", "*Do Run", "*Do Stop"}));

    // Read and write only; the other operations keep the frame's refusals.
    Framebase *asFrame = form;
    // Goes through the base class pointer, as a caller would that knows only frames, so the
    // overridden and the inherited operations are both reached by virtual calls.
    const AiFrameCapabilities can = asFrame->aiCapabilities();
    EXPECT_TRUE(can.canRead && can.canWrite && !can.canPatch && !can.canDelete);
    EXPECT_EQ(can.contentShape, QStringLiteral("json"));
    EXPECT_EQ(asFrame->aiApplyContentPatch(QJsonObject(), AiFrameContext()).errorCode, "ai_patch_not_supported");
    EXPECT_EQ(asFrame->aiDeleteFrame(nullptr).errorCode, "ai_delete_not_supported");
    EXPECT_EQ(asFrame->aiCollectDiagnostics(nullptr, true, AiFrameContext()).errorMessage,
              "This frame does not support AI lint");

    // One rejected input with the code and message it must give. The tests compare both exactly,
    // so rewording a message means changing it here too.
    struct Case
    {
        QString content;
        const char *code;
        const char *message;
    };
    // The placeholder takes the entries of the array, so most cases spell out just the part that
    // is at fault.
    const QString bad = R"({"mode":"interrupt_channels","channels":[%1]})";
    // The cases go from the outer structure to the single entry: JSON, mode, array, entry, index,
    // edge, handler. An index given as text is not converted, so "3" is reported as -1. Handler
    // names are trimmed and compared without regard to case before the shadow check, so "irq_g"
    // and " IRQ_G " are both refused as shadows and not as unknown names.
    const Case cases[] = {
        {"not json", "invalid_json", "Interrupt Conig Write expects JSON with mode=interrupt_channels and channels[]"},
        {R"({"mode":"other","channels":[{"index":0}]})", "invalid_mode", "Interrupt Conig Write requires mode=interrupt_channels"},
        {R"({"mode":"interrupt_channels"})", "missing_channels", "Interrupt Conig Write requires channels[]"},
        {bad.arg(""), "missing_channels", "channels[] must contain at least one channel object"},
        {bad.arg("3"), "invalid_channels", "Each channels[] entry must be a JSON object"},
        {bad.arg("{}"), "missing_index", "Each channel object requires index (0-based, X0=0)"},
        {bad.arg(R"({"index":"3"})"), "invalid_channel_index", "Channel index -1 is out of range (0..7)"},
        {bad.arg(R"({"index":8})"), "invalid_channel_index", "Channel index 8 is out of range (0..7)"},
        {bad.arg(R"({"index":0,"edge":"sideways"})"), "invalid_edge", "edge must be rising, falling, or both"},
        {bad.arg(R"({"index":0,"rising_handler":"irq_g"})"), "shadow_handler_forbidden",
         "rising_handler must not be an IRQC_SHANDOW name"},
        {bad.arg(R"({"index":0,"edge":"falling","falling_handler":" IRQ_G "})"), "shadow_handler_forbidden",
         "falling_handler must not be an IRQC_SHANDOW name"},
        {bad.arg(R"({"index":0,"rising_handler":"Missing"})"), "handler_not_found",
         "rising_handler \"Missing\" was not found among IRQC programs"},
        // One good entry before a bad one applies nothing.
        {bad.arg(R"({"index":1,"enable":true},{"index":2,"falling_handler":"nope"})"), "handler_not_found",
         "falling_handler \"nope\" was not found among IRQC programs"},
    };
    for (const Case &c : cases) {
        const AiFrameWriteResult result = form->aiWriteContent(c.content, AiFrameContext());
        EXPECT_FALSE(result.ok) << c.code;
        EXPECT_EQ(result.errorCode, QString(c.code)) << c.content.toStdString();
        EXPECT_EQ(result.message, QString(c.message)) << c.code;
        // Errors in the content come with the write hint, so the caller can correct the input from
        // the answer alone.
        EXPECT_EQ(result.hint, InterruptConfigForm::aiWriteHint());
    }
    // Row 1 was named by the valid entry of the last case. It is still unchecked, so the entries
    // are checked completely before the first one is applied.
    EXPECT_FALSE(form->rows().at(1)->enableBox->isChecked());
    EXPECT_EQ(form->rows().at(0)->risingBox->currentText(), QString());

    // A frame without the CPU's interrupt group has no channel to name.
    InterruptConfigForm bare(nullptr);
    // With no channels the highest index is 0 - 1 = -1, so even index 0 is refused and the message
    // shows the empty range as 0..-1.
    const AiFrameWriteResult none = bare.aiWriteContent(bad.arg(R"({"index":0})"), AiFrameContext());
    EXPECT_EQ(none.errorCode, QStringLiteral("invalid_channel_index"));
    EXPECT_EQ(none.message, QStringLiteral("Channel index 0 is out of range (0..-1)"));

    // Words in any case, wrapped content, a handler in other letter case in the program's spelling.
    const QString good = R"({"content_shape":"json","content":{"mode":" Interrupt_Channels ","channels":[
        {"index":0,"enable":true,"edge":"UP","rising_handler":"irqc_0"},
        {"index":1,"enable":true,"edge":" Rising_Down ","rising_handler":"*Do Run"},
        {"index":2}]}})";
    // The words are trimmed and matched in any letter case: "UP" becomes edge 0 and " Rising_Down
    // " edge 2. The content may be wrapped as in the answer to a read.
    const AiFrameWriteResult written = form->aiWriteContent(good, AiFrameContext());
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    // The third entry has an index and nothing else. It changes no setting but still counts as
    // updated, so the number reflects entries and not differences.
    EXPECT_EQ(written.data.value("channels_updated").toInt(), 3);
    EXPECT_EQ(written.hint, QStringLiteral("Interrupt Conig channels updated. Call ReadLints(build=true) to compile."));
    EXPECT_EQ(form->rows().at(0)->risingBox->currentText(), QStringLiteral("IRQC_0"));
    EXPECT_EQ(form->rows().at(0)->edge(), 0);
    EXPECT_EQ(form->rows().at(1)->edge(), 2);
    // Only the rising handler was given. On both edges the pairing of run and stop applies to
    // written content as well, so the falling one becomes "*Do Stop".
    EXPECT_EQ(form->rows().at(1)->fallingBox->currentText(), QStringLiteral("*Do Stop"));
    EXPECT_FALSE(form->rows().at(2)->enableBox->isChecked());

    frame->setMonitor(true);
    // The same content that was just accepted is now refused, so the refusal comes from monitoring
    // alone. The hint is empty because different content would not help.
    const AiFrameWriteResult locked = form->aiWriteContent(good, AiFrameContext());
    EXPECT_EQ(locked.errorCode, QStringLiteral("runtime_locked"));
    EXPECT_TRUE(locked.hint.isEmpty());
    // Monitoring is switched off again so that the frame is left unlocked.
    frame->setMonitor(false);
}

} // namespace
