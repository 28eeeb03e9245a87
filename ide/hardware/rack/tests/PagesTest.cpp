/*
 * Tests how parameter values are coded to bytes, how pages and dialogs edit them, and how the
 * rack's widgets look and respond. The helpers at the top build parameters, groups and pages in
 * memory, so the coding, page and apply dialog tests need no device list. The tests on the Widgets
 * fixture create modules by name and therefore set the catalogue root first. Where a menu or
 * dialog runs its own event loop, a timer is started beforehand to read it and close it, or the
 * test would hang.
 */
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/rack/ApplyChannelParamsDialog.h>
#include <hardware/rack/General.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/ModHardForm.h>
#include <hardware/rack/ModPropsDlg.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/ShowModuleForm.h>
#include <hardware/rack/SubModule.h>

#include <app/DigestHelpers.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

MenuParameterPtr makeParameter(const QString &name, const QString &type, int channels, int defaultValue = 0)
{
    MenuParameterPtr p(new menuparameter(channels));
    p->name = name;
    p->dataType = type;
    p->defaultValue = defaultValue;
    p->rangeMin = -1000;
    p->rangeMax = 1000;
    // Each channel starts with an explicit value equal to the default, so a test can tell a later
    // change from the starting state.
    for (int c = 0; c < channels; ++c)
        p->setChannelValue(c, defaultValue);
    return p;
}

void addOptions(const MenuParameterPtr &p, const QList<QPair<QString, int>> &options)
{
    // Uses the option's text for both fields of the item and pairs it with the number that is
    // stored when it is chosen.
    for (const auto &option : options)
        p->allowedValues.append({ValueItemPtr(new valueitemtarget{option.first, option.first}), option.second});
}

ModuleDataPtr group(int channels, const QList<MenuParameterPtr> &parameters)
{
    ModuleDataPtr data(new moduledata);
    data->channelCount = channels;
    data->parameters = parameters;
    return data;
}

std::unique_ptr<General> page(const QString &name, const ModuleDataPtr &data)
{
    // The caller owns the page and has to keep it while it uses the parameters' label and widget
    // pointers.
    auto made = std::make_unique<General>();
    made->setGroupName(name);
    made->data = data;
    // Comes last, after the group name and the data it needs are set; these tests attach no store.
    made->attachStore(nullptr);
    return made;
}

template <typename T>
QList<T *> fieldsOf(const QWidget &page)
{
    return page.findChildren<T *>();
}

TEST(Coding, ChannelsFollowEachOtherLittleEndian)
{
    menubase coded;
    coded.data = group(2, {makeParameter("A", "Unsigned8", 2), makeParameter("B", "Integer16", 2),
                           makeParameter("C", "Float", 2)});
    // Values are listed channel by channel: index i belongs to parameter i % 3 and channel i / 3,
    // so 300 at index 4 is B in channel 1. Floats travel as their bit pattern in an int.
    const QList<int> values{200, -2, int(floatBits(1.5)), 7, 300, int(floatBits(-0.25))};
    for (int i = 0; i < values.size(); ++i)
        coded.data->parameters[i % 3]->setChannelValue(i / 3, values[i]);
    const QByteArray bytes = coded.buildBytes();
    // Each channel takes 1 + 2 + 4 = 7 bytes. 200 is c8, -2 is feff and 1.5 is 0000c03f, low byte
    // first; the second literal is channel 1, where 300 (0x012c) becomes 2c01.
    EXPECT_EQ(bytes.toHex(), QByteArray("c8feff0000c03f" "072c01000080be"));

    menubase decoded;
    // Decoding goes into a fresh group that holds only defaults, so matching values can only come
    // from the bytes.
    decoded.data = group(2, {makeParameter("A", "Unsigned8", 2), makeParameter("B", "Integer16", 2),
                             makeParameter("C", "Float", 2)});
    EXPECT_EQ(decoded.parseAllChannels(bytes), 14);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(decoded.data->parameters[i % 3]->channelValue(i / 3), values[i]) << i;
}

TEST(Coding, WidthsSignsAndShortInput)
{
    struct Case
    {
        const char *type;
        int value;
        const char *hex;
        int decoded;
    };
    // The same bytes mean different numbers by type: ff is -1 as signed8 and 255 as Unsigned8.
    // "Text" has no coding, so it gives no bytes and decodes to 0.
    for (const Case &c : {Case{"signed8", -1, "ff", -1}, Case{"Unsigned8", 255, "ff", 255},
                          Case{"Integer16", -2, "feff", -2}, Case{"Unsigned16", 65535, "ffff", 65535},
                          Case{"Integer32", -1, "ffffffff", -1}, Case{"Text", 5, "", 0}}) {
        SCOPED_TRACE(c.type);
        const QByteArray bytes = menuparameter::encodeValue(c.type, c.value);
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex));
        EXPECT_EQ(menuparameter::decodeValue(c.type, bytes, 0), c.decoded);
    }
    menubase shortInput;
    shortInput.data = group(1, {makeParameter("U", "Unsigned32", 1), makeParameter("T", "Text", 1, 9)});
    // Moves the value away from its default of 9, so that the return to 9 below is visible.
    shortInput.data->parameters[1]->setChannelValue(0, 4);
    // Three bytes are given for a four-byte type. The missing high byte counts as 0, which gives
    // 0x00ccbbaa, and the result is the full width of 4, more than was supplied.
    EXPECT_EQ(shortInput.parseAllChannels(QByteArray::fromHex("aabbcc")), 4);
    EXPECT_EQ(shortInput.data->parameters[0]->channelValue(0), 0x00ccbbaa);
    EXPECT_EQ(shortInput.data->parameters[1]->channelValue(0), 9) << "an uncoded type goes back to its default";
    EXPECT_EQ(shortInput.parseAllChannels(QByteArray()), 0);
}

TEST(Coding, ChannelsAtOrBeyondTheCountAnswerTheDefault)
{
    MenuParameterPtr p = makeParameter("P", "Unsigned8", 2, 5);
    p->setChannelValue(1, 9);
    // Channel 2 is the third of two, so this write must be dropped: reading it still gives the
    // default 5, and the map of values keeps only the keys 0 and 1.
    p->setChannelValue(2, 7);
    EXPECT_EQ(p->channelValue(1), 9);
    EXPECT_EQ(p->channelValue(2), 5);
    EXPECT_EQ(p->channelBytes(2).toHex(), QByteArray("05"));
    EXPECT_EQ(p->channelValues.keys(), QList<int>({0, 1}));
}

TEST(GeneralPage, BoxesTitlesAndIcons)
{
    // With one channel the box carries the group's name and has no apply icon, as there is no
    // other channel to copy to.
    auto single = page("General", group(1, {makeParameter("P", "Unsigned8", 1)}));
    ASSERT_EQ(fieldsOf<QGroupBox>(*single).size(), 1);
    EXPECT_EQ(single->findChild<QLabel *>("channelTitleLabel")->text(), QStringLiteral("General"));
    EXPECT_EQ(single->findChild<QLabel *>("channelApplyIcon"), nullptr);

    // With several channels each box is titled by number, counted from 1, and has its own icon.
    auto four = page("General", group(4, {makeParameter("P", "Unsigned8", 4)}));
    QStringList titles;
    for (QLabel *label : four->findChildren<QLabel *>("channelTitleLabel"))
        titles << label->text();
    EXPECT_EQ(titles, QStringList({"Channel 1", "Channel 2", "Channel 3", "Channel 4"}));
    EXPECT_EQ(four->findChildren<QLabel *>("channelApplyIcon").size(), 4);
}

// Under Simplified Chinese the page shows the parameters' names in Chinese; the name the device list gives stays
// the parameter's key, and a name the catalogue does not translate is shown as it is.
TEST(GeneralPage, NamesAreShownInTheUsersLanguageAndKeptAsKeys)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    // The translator has to be installed before the page is built, because the labels get their
    // texts then. It is removed before the checks, so a failing one cannot leave it active for
    // later tests.
    QCoreApplication::installTranslator(&chinese);
    const struct
    {
        const char *name;
        const char *shown;
    } cases[] = {{"Input Filter", "输入滤波"}, {"Stop Output", "停机输出"}, {"Input Type", "输入类型"},
                 {"Filter Level", "滤波等级"}, {"Output Type", "输出类型"},  {"pulse_out", "pulse_out"}};
    QList<MenuParameterPtr> parameters;
    for (const auto &c : cases)
        parameters << makeParameter(QString::fromUtf8(c.name), "Unsigned8", 1);
    auto shown = page("General", group(1, parameters));
    QCoreApplication::removeTranslator(&chinese);
    for (int i = 0; i < parameters.size(); ++i) {
        // Stops the test here if the page made no label, since the next check reads through the
        // pointer.
        ASSERT_TRUE(parameters[i]->label) << cases[i].name;
        EXPECT_EQ(parameters[i]->label->text(), QString::fromUtf8(cases[i].shown));
        EXPECT_EQ(parameters[i]->name, QString::fromUtf8(cases[i].name));
    }
}

TEST(GeneralPage, FieldsFollowEntriesAndMarkChanges)
{
    MenuParameterPtr number = makeParameter("Number", "Unsigned8", 4, 3);
    MenuParameterPtr fixed = makeParameter("Fixed", "Unsigned8", 4, 1);
    fixed->changeable = false;
    MenuParameterPtr list = makeParameter("List", "Unsigned8", 4, 1);
    addOptions(list, {{"one", 1}, {"two", 2}});
    auto shown = page("General", group(4, {number, fixed, list}));

    auto *channel2 = qobject_cast<QSpinBox *>(number->channelValues[2].widget.data());
    ASSERT_NE(channel2, nullptr);
    // Changing the editor must write the value back to the parameter and mark the label with a
    // star.
    channel2->setValue(8);
    EXPECT_EQ(number->channelValue(2), 8);
    EXPECT_EQ(number->label->text(), QStringLiteral("Number*"));
    // Takes the star off by hand, so that the next one can only come from a restore.
    number->label->setText("Number");

    QAction restore(nullptr);
    QObject::connect(&restore, &QAction::triggered, number.data(), &menuparameter::defaultValuetriggered);
    // The action's data names the channel to restore. Channel 1 still has its default of 3, so no
    // star appears; channel 2 goes from 8 back to 3 and gets one.
    restore.setData(1);
    restore.trigger();
    EXPECT_EQ(number->label->text(), QStringLiteral("Number")) << "a field already at its default does not change";
    restore.setData(2);
    restore.trigger();
    EXPECT_EQ(channel2->value(), 3);
    EXPECT_EQ(number->channelValue(2), 3);
    EXPECT_EQ(number->label->text(), QStringLiteral("Number*"));
    EXPECT_EQ(qobject_cast<QSpinBox *>(number->channelValues[1].widget.data())->value(), 3);

    // changeable was cleared before the page was built, and its editor comes out disabled.
    EXPECT_FALSE(fixed->channelValues[0].widget->isEnabled());
    EXPECT_TRUE(number->channelValues[0].widget->isEnabled());

    // 42 matches no option. The box shows "one", yet the stored 42 must survive until another
    // entry is picked; just showing a page must not alter its values.
    list->setChannelValue(3, 42);
    auto *combo = qobject_cast<QComboBox *>(list->channelValues[3].widget.data());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("one"));
    EXPECT_EQ(list->channelValue(3), 42);
    combo->setCurrentText("two");
    EXPECT_EQ(list->channelValue(3), 2);
}

// The context menu runs modally: its actions are read while it is open.
QList<bool> contextMenuActionsEnabled(const MenuParameterPtr &p)
{
    QList<bool> enabled;
    // Queued before the menu opens, because the call below does not return until the menu is
    // closed. The menu's own event loop then runs this callback.
    QTimer::singleShot(0, [&enabled] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                enabled << action->isEnabled();
            menu->close();
        }
    });
    // Raises the signal by name on the first channel's editor, which needs no real mouse event.
    QMetaObject::invokeMethod(p->channelValues[0].widget.data(), "customContextMenuRequested", Q_ARG(QPoint, QPoint()));
    return enabled;
}

TEST(GeneralPage, ApplyToOtherChannelsNeedsAnotherChannel)
{
    MenuParameterPtr one = makeParameter("One", "Unsigned8", 1);
    auto single = page("General", group(1, {one}));
    // The list gives the menu's actions in order; the second one, for applying to other channels,
    // is enabled only if there is another channel.
    EXPECT_EQ(contextMenuActionsEnabled(one), QList<bool>({true, false}));
    MenuParameterPtr two = makeParameter("Two", "Unsigned8", 2);
    auto pair = page("General", group(2, {two}));
    EXPECT_EQ(contextMenuActionsEnabled(two), QList<bool>({true, true}));
}

// A left click on a box's apply icon opens the apply dialog for that box's channel.
TEST(GeneralPage, ApplyIconOpensTheDialogForItsChannel)
{
    MenuParameterPtr number = makeParameter("N", "Unsigned8", 3, 3);
    auto shown = page("General", group(3, {number}));
    // The page has to be shown so that the icons have a place on screen for the clicks below.
    shown->show();
    const QList<QLabel *> icons = shown->findChildren<QLabel *>("channelApplyIcon");
    ASSERT_EQ(icons.size(), 3);
    struct Case
    {
        int box;
        Qt::MouseButton button;
        QString label; // empty: no dialog
    };
    // Boxes count from 0 and the dialog's text from 1, so box 1 speaks of channel 2. The right
    // click is the counter-check and must open nothing.
    const Case cases[] = {
        {1, Qt::LeftButton, "Select channels and parameters to update from channel 2:"},
        {2, Qt::LeftButton, "Select channels and parameters to update from channel 3:"},
        {1, Qt::RightButton, ""},
    };
    for (const Case &c : cases) {
        QString seen;
        QTimer answer; // goes with the case, fired or not
        answer.setSingleShot(true);
        // Runs inside the dialog's own event loop: it notes the heading and rejects the dialog,
        // which lets the click return.
        QObject::connect(&answer, &QTimer::timeout, [&seen] {
            if (auto *dialog = qobject_cast<ApplyChannelParamsDialog *>(QApplication::activeModalWidget())) {
                for (QLabel *label : dialog->findChildren<QLabel *>())
                    if (label->text().startsWith("Select channels"))
                        seen = label->text();
                dialog->reject();
            }
        });
        // Started before the click, since an open dialog would hold up everything after it.
        answer.start(0);
        QLabel *icon = icons.at(c.box);
        const QPoint centre = icon->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, icon->mapToGlobal(centre), c.button, c.button, Qt::NoModifier);
        QApplication::sendEvent(icon, &press);
        // A release lists the button that changed but none as still held, hence NoButton.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, icon->mapToGlobal(centre), c.button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(icon, &release);
        // If no dialog opened, the timer is still waiting; this gives it its turn while seen is
        // alive, and seen stays empty.
        QApplication::processEvents();
        EXPECT_EQ(seen, c.label) << c.box << " " << c.button;
    }
}

QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *channel = tree->topLevelItem(i);
        // The check state is written as a number: 0 for unchecked, 1 for partly checked and 2 for
        // checked. Children get an indent and no state.
        texts << channel->text(0) + QStringLiteral(" %1").arg(channel->checkState(0));
        for (int j = 0; j < channel->childCount(); ++j)
            texts << QStringLiteral("  ") + channel->child(j)->text(0);
    }
    return texts;
}

TEST(ApplyDialog, ListsTargetsAndTogglesThem)
{
    MenuParameterPtr number = makeParameter("N", "Unsigned8", 4, 3);
    MenuParameterPtr list = makeParameter("L", "Unsigned8", 4, 1);
    addOptions(list, {{"one", 1}, {"two", 2}});
    list->editorKind = 1;
    // Has only two channels, so channels 3 and 4 lie beyond it and show its default of 6, as the
    // list below expects.
    MenuParameterPtr few = makeParameter("F", "Unsigned8", 2, 6);
    number->setChannelValue(1, 9);
    // 77 matches no option, so the dialog has to show the bare number.
    list->setChannelValue(3, 77);
    // The source is channel index 1, which is "Channel 2"; that is why it is absent from the
    // targets below.
    ApplyChannelParamsDialog dialog(1, {number.data(), list.data(), few.data()});
    QTreeWidget *tree = dialog.tree();
    // Each line gives the source value, an arrow and the target's present value: N is 9 in the
    // source and 3 in the targets. All targets start out ticked.
    EXPECT_EQ(treeTexts(tree), QStringList({"Channel 1 2", "  N  9\u21923", "  L  one\u2192one", "  F  6\u21926",
                                            "Channel 3 2", "  N  9\u21923", "  L  one\u2192one", "  F  6\u21926",
                                            "Channel 4 2", "  N  9\u21923", "  L  one\u219277", "  F  6\u21926"}));

    QTreeWidgetItem *channel3 = tree->topLevelItem(1);
    // Unticking a channel unticks its parameters, and their lines shrink to the present value, as
    // nothing will replace it.
    channel3->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(channel3->child(0)->text(0), QStringLiteral("N  3"));
    EXPECT_EQ(channel3->child(2)->checkState(0), Qt::Unchecked);
    // One ticked parameter out of three leaves the channel partly checked.
    channel3->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(channel3->checkState(0), Qt::PartiallyChecked);

    dialog.onSelectAll();
    const QStringList all = treeTexts(tree);
    // From everything ticked, one inversion gives nothing ticked and a second must restore the
    // very same texts.
    dialog.onInvertSelection();
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
    dialog.onInvertSelection();
    EXPECT_EQ(treeTexts(tree), all);

    // Goes from everything ticked to nothing ticked, so accepting must leave channel 0 at 3 and
    // not copy the source's 9.
    dialog.onInvertSelection();
    dialog.onAccepted();
    EXPECT_EQ(number->channelValue(0), 3) << "nothing ticked, nothing changed";
}

TEST(ApplyDialog, OkCopiesThroughTheEditors)
{
    MenuParameterPtr number = makeParameter("N", "Unsigned8", 3, 3);
    MenuParameterPtr list = makeParameter("L", "Unsigned8", 3, 1);
    addOptions(list, {{"one", 1}, {"two", 2}});
    MenuParameterPtr real = makeParameter("R", "Float", 3, int(floatBits(0.5)));
    // The page creates the editors and labels that this test relies on; the star on the label
    // shows that the copy went through them.
    auto shown = page("General", group(3, {number, list}));
    // The source values have to be in place before the dialog is built on channel 0.
    number->setChannelValue(0, 11);
    list->setChannelValue(0, 2);

    ApplyChannelParamsDialog dialog(0, {number.data(), list.data()});
    // The source is not listed, so item 1 is the third channel, and its child 1 is the list
    // parameter. Only that one value must keep its old 1.
    dialog.tree()->topLevelItem(1)->child(1)->setCheckState(0, Qt::Unchecked);
    dialog.onAccepted();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(number->channelValue(1), 11);
    EXPECT_EQ(number->channelValue(2), 11);
    EXPECT_EQ(list->channelValue(1), 2);
    EXPECT_EQ(list->channelValue(2), 1) << "unticked";
    EXPECT_EQ(number->label->text(), QStringLiteral("N*"));

    // Not part of the page or the dialog; it only checks that with editorKind 2 the stored float
    // bits are shown as a decimal number.
    real->editorKind = 2;
    EXPECT_EQ(ApplyChannelParamsDialog::paramValueText(real.data(), 1), QStringLiteral("0.5"));
}

class Widgets : public ::testing::Test
{
protected:
    // Modules are created by name and read their data from this directory, so it must be set
    // before the test body runs. The setting is static and would otherwise outlast the test.
    void SetUp() override { HardwareCatalogUtil::setCatalogRoot(QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng")); }
    void TearDown() override { HardwareCatalogUtil::setCatalogRoot(QString()); }
};

TEST_F(Widgets, DiagnosisStatesColourTheNameAndPickTheIcon)
{
    Module module("QV110", "QV100");
    module.setDiagnosisMode(true);
    // Diagnosis starts with the colour of state 0, before a state has been reported.
    EXPECT_EQ(module.nameLabel()->styleSheet(), QStringLiteral("QLabel { background-color: #D4237A; }"));
    struct Case
    {
        int state;
        const char *colour;
        const char *icon;
    };
    for (const Case &c : {Case{2, "#00FFFF", "ok.png"}, Case{1, "#FA8072", "err.png"}, Case{3, "#0000FF", "stop.png"}}) {
        SCOPED_TRACE(c.state);
        module.setState(c.state);
        EXPECT_TRUE(module.nameLabel()->styleSheet().contains(QLatin1String(c.colour)));
        EXPECT_TRUE(ModHardForm::stateIconFile(module.header()->state).endsWith(QLatin1String(c.icon)));
        // Loads the picture itself, since a right file name alone would not show that the resource
        // is registered.
        EXPECT_FALSE(QPixmap(ModHardForm::stateIconFile(c.state)).isNull());
    }
    // State 7 has no colour of its own, so the name keeps the one of state 3, the last in the
    // loop.
    module.setState(7);
    EXPECT_TRUE(module.nameLabel()->styleSheet().contains(QLatin1String("#0000FF")));

    module.setState(1);
    ModHardForm *header = module.header();
    // A fixed width makes the pointer positions below meaningful: at 60 wide, x = 52 is over the
    // icon and x = 5 is not.
    header->resize(60, 20);
    QMouseEvent onIcon(QEvent::MouseMove, QPointF(52, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &onIcon);
    EXPECT_EQ(header->toolTip(), QStringLiteral("PrOp"));
    QMouseEvent elsewhere(QEvent::MouseMove, QPointF(5, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &elsewhere);
    // Leaving the icon has to clear the tip, or it would show over the whole header.
    EXPECT_EQ(header->toolTip(), QString());

    module.setDiagnosisMode(false);
    EXPECT_EQ(module.nameLabel()->styleSheet(), QString());
    EXPECT_FALSE(header->iconShown);
}

TEST_F(Widgets, SelectionLookAndRow)
{
    Module module("QV110", "QV100");
    ShowModuleForm *diagram = module.diagram();
    diagram->resize(1200, 300);
    diagram->show();
    auto *empty = module.frameAtSlot(2);
    ASSERT_NE(empty, nullptr);
    const int emptyHeight = empty->height();
    empty->select();
    EXPECT_EQ(empty->pictureLabel()->styleSheet(), QStringLiteral("QLabel { background-color: darkGray; }"));
    // An empty slot shows its selection by colour alone, while the installed module below grows by
    // the header's 20 pixels and shrinks back.
    EXPECT_EQ(empty->height(), emptyHeight);
    empty->deselect();
    EXPECT_EQ(empty->pictureLabel()->styleSheet(), QString());

    SubModule *di = module.installSubModule("QV-16DI", "QV100", 1);
    di->select();
    EXPECT_EQ(di->height(), di->baseHeight() + 20);
    di->deselect();
    EXPECT_EQ(di->height(), di->baseHeight());

    // A widget that was not added to the row must be refused with -1 and not deleted; the guarded
    // pointer shows that it lives on, and the test deletes it itself.
    auto *stranger = new QWidget;
    QPointer<QWidget> kept = stranger;
    EXPECT_EQ(diagram->removeModuleFrame(stranger), -1);
    EXPECT_FALSE(kept.isNull());
    delete stranger;

    // Lets the layout place the frames; without it the geometries used below would not be settled.
    QApplication::processEvents();
    QWidget *last = diagram->findModuleFrame("moduleFrame_7");
    ASSERT_NE(last, nullptr);
    // Lies 40 pixels to the right of the last frame, over the stretch that ends the row, where no
    // module may be found. Points are mapped to the viewport because moduleFrameAt expects them
    // there.
    const QPoint pastTheRow = diagram->rowWidget()->mapTo(diagram->scrollArea()->viewport(), last->geometry().topRight() + QPoint(40, 10));
    EXPECT_EQ(diagram->moduleFrameAt(pastTheRow), nullptr);
    const QPoint onModule = diagram->rowWidget()->mapTo(diagram->scrollArea()->viewport(), di->geometry().center());
    EXPECT_EQ(diagram->moduleFrameAt(onModule), di);
}

TEST_F(Widgets, PropertiesDialogShowsIdentAndSizes)
{
    Module module("QV110", "QV100");
    // The slots are signed: the analogue module goes to slot 1 and the communication module to -1,
    // on the other side.
    SubModule *ai = module.installSubModule("QV-4AI", "QV100", 1);
    SubModule *com = module.installSubModule("QV-COM", "QV100", -1);
    ModPropsDlg aiDialog(ai);
    EXPECT_EQ(aiDialog.findChild<QLineEdit *>("lineEdit_ID")->text(), QStringLiteral("1B01"));
    EXPECT_EQ(aiDialog.findChild<QLineEdit *>("lineEdit_InSize")->text(), QStringLiteral("Word:1 "));
    EXPECT_EQ(aiDialog.findChild<QLineEdit *>("lineEdit_paramSize")->text(), QStringLiteral("8(Byte)"));
    ModPropsDlg cpuDialog(&module);
    EXPECT_EQ(cpuDialog.findChild<QLineEdit *>("lineEdit_InSize")->text(), QStringLiteral("Bit:4 Word:1 ")) << "blocks without a direction count as bit inputs";
    // The ident is shown in hexadecimal without a prefix, so 26 reads 1A.
    module.identNumber = 26;
    ModPropsDlg ident(&module);
    EXPECT_EQ(ident.findChild<QLineEdit *>("lineEdit_ID")->text(), QStringLiteral("1A"));
    // Without blocks, both size fields must be empty and not show a zero.
    com->ioVariables.clear();
    ModPropsDlg none(com);
    EXPECT_EQ(none.findChild<QLineEdit *>("lineEdit_InSize")->text(), QString());
    EXPECT_EQ(none.findChild<QLineEdit *>("lineEdit_OutSize")->text(), QString());
    EXPECT_EQ(none.windowTitle(), QStringLiteral("Module info"));
}

TEST_F(Widgets, RackWithBothSidesFilledIsDrawn)
{
    Module module("QV110", "QV100");
    module.installSubModule("QV-16DI", "QV100", 1);
    module.installSubModule("QV-4AI", "QV100", 2);
    module.installSubModule("QV-16DO", "QV100", 3);
    module.installSubModule("QV-COM", "QV100", -1);
    module.installSubModule("QV-8DI-B", "QV100", -2);
    // Selects a filled slot, so that the picture also shows the frame in its taller form.
    module.frameAtSlot(2)->select();
    ShowModuleForm *diagram = module.diagram();
    diagram->resize(1100, 320);
    diagram->show();
    // Layout and first paint are events, so they have to run before the picture is taken.
    QApplication::processEvents();
    const QImage image = diagram->grab().toImage();
    EXPECT_FALSE(image.isNull());
    // Saving is optional: the picture is written only if the variable names a folder, and a failed
    // save does not fail the test.
    if (const char *folder = getenv("QUORVANTIS_SCREENSHOTS"))
        image.save(QString::fromLocal8Bit(folder) + "/rack.png");
}

} // namespace
