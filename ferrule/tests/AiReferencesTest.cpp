/*
 * Turns devices of the editor into text references, hands these to the main window and recognises
 * the AI chat under the mouse. The fixture builds a widget with a frame path and two lanes, and a
 * reference is that path, a # and the device's id. The receiving window is found by the name of
 * its method and the chat by object names, so plain widgets can play both parts. The picture shown
 * while dragging is checked without any editor.
 */
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <memory>

namespace {

// The IDE's main window as the plug-in reaches it: by method name only.
class MainWindowDouble : public QWidget
{
    Q_OBJECT
public:
    QStringList received;
    bool answer = true;
    // Q_INVOKABLE makes the method known to the meta-object system, without which a call by name
    // would not find it. The paths are recorded even when the answer is a refusal.
    Q_INVOKABLE bool insertFramePathsToCurrentAi(const QStringList &paths)
    {
        received += paths;
        return answer;
    }
};

class EipAiReferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<EipConfigWidget>();
        // The blanks around the path are intended: the expected references come out without them.
        widget->setProperty("aiFramePath", "  PLC_0/plugins/EthernetIP_Master ");
        widget->ensureLaneCount(2);
    }
    EipDeviceItem *add(int id, int lane, int slot)
    {
        auto *d = new EipDeviceItem(QStringLiteral("dev%1").arg(id), "10.0.0.1");
        d->uniqueId = id;
        // The scene takes ownership of the item, so the tests never delete it.
        widget->scene->addItem(d);
        widget->attachDeviceItem(d);
        widget->placeDevice(d, lane, slot);
        return d;
    }
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(EipAiReferences, ReferencesGroupsAndTheirDevices)
{
    EipDeviceItem *a = add(3, 1, 2);
    EipDeviceItem *b = add(7, 1, 0);
    EipDeviceItem *pressed = add(12, 0, 5);
    // An id of -1 stands for a device without a number, which has no reference.
    EipDeviceItem *unnumbered = add(-1, 0, 1);
    EXPECT_EQ(widget->deviceRefText(a), "PLC_0/plugins/EthernetIP_Master#device:3");
    EXPECT_EQ(widget->deviceRefText(unnumbered), "");
    EXPECT_EQ(widget->deviceRefText(nullptr), "");

    a->setSelected(true);
    b->setSelected(true);
    unnumbered->setSelected(true);
    // The pressed device joins the group although it is not selected, and the unnumbered one drops
    // out although it is. The result is ordered by lane and then slot, not by the order of
    // selection.
    const QList<EipDeviceItem *> group = widget->selectedDeviceRefItems(pressed);
    QStringList places;
    for (const EipDeviceItem *d : group)
        places.append(QStringLiteral("%1:%2").arg(d->lane).arg(d->slot));
    EXPECT_EQ(places, (QStringList{"0:5", "1:0", "1:2"}));
    // Device a appears twice in this list and still yields one reference.
    const QStringList refs = widget->deviceRefsOf(group + QList<EipDeviceItem *>{a});
    EXPECT_EQ(refs.size(), 3);
    EXPECT_EQ(refs.join("/r/n"), "PLC_0/plugins/EthernetIP_Master#device:12/r/nPLC_0/plugins/EthernetIP_Master#device:7"
                                 "/r/nPLC_0/plugins/EthernetIP_Master#device:3");

    // The number is read as an integer, so 07 finds device 7, but the prefix must match in letter
    // case.
    EXPECT_EQ(widget->deviceFromRef("device:07"), b);
    EXPECT_EQ(widget->deviceFromRef("Device:7"), nullptr);
    EXPECT_EQ(widget->deviceFromRef("device:x"), nullptr);
    b->doReroDadidi = "<a/>x";
    // Each part is preceded by its length and a colon: five characters of text, then an empty
    // second part as "0:". An unknown device gives no bytes at all.
    EXPECT_EQ(widget->deviceDetailBytes("device:7"), QByteArray("5:<a/>x0:"));
    EXPECT_EQ(widget->deviceDetailBytes("device:99"), QByteArray());

    // Without a frame path nothing has a reference.
    widget->setProperty("aiFramePath", QString());
    EXPECT_TRUE(widget->selectedDeviceRefItems(pressed).isEmpty());
    EXPECT_FALSE(widget->sendDeviceRefsToAi({}, pressed, false));
}

TEST_F(EipAiReferences, HandOverToTheMainWindowAndTheChatUnderTheMouse)
{
    // Two windows offer the method, and the refusal of one must not keep the references from the
    // other. Once both refuse, the result is false.
    MainWindowDouble refusing;
    refusing.answer = false;
    MainWindowDouble main;
    EXPECT_TRUE(widget->sendDeviceRefsToAi({"r1", "r2"}, nullptr, false));
    EXPECT_EQ(main.received, (QStringList{"r1", "r2"}));
    main.answer = false;
    EXPECT_FALSE(widget->sendDeviceRefsToAi({"r3"}, nullptr, false));

    // A chat window beside the editor, with its composer input.
    QWidget chat;
    chat.setObjectName("ChartSessionRoot");
    auto *layout = new QVBoxLayout(&chat);
    auto *shell = new QWidget(&chat);
    shell->setObjectName("ChartInputShell");
    auto *input = new QTextEdit(shell);
    (new QVBoxLayout(shell))->addWidget(input);
    // The history lies in the chat window but outside the input shell, which tells the window
    // check from the input check.
    auto *history = new QTextEdit(&chat);
    layout->addWidget(history);
    layout->addWidget(shell);
    chat.setGeometry(400, 100, 300, 300);
    chat.show();
    widget->setGeometry(0, 0, 300, 300);
    widget->show();
    // Layouts give the children their final places when the window is shown, so the points must be
    // taken after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
    const QPoint inInput = input->mapToGlobal(input->rect().center());
    const QPoint inHistory = history->mapToGlobal(history->rect().center());
    EXPECT_TRUE(isOverAiChatWindow(widget.get(), inInput));
    EXPECT_TRUE(isOverAiChatInput(inInput));
    EXPECT_TRUE(isOverAiChatWindow(widget.get(), inHistory));
    EXPECT_FALSE(isOverAiChatInput(inHistory));
    const QPoint inEditor = widget->mapToGlobal(QPoint(150, 150));
    EXPECT_FALSE(isOverAiChatWindow(widget.get(), inEditor));
    EXPECT_FALSE(isOverAiChatInput(inEditor));
}

TEST(EipAiDragPicture, BadgeAndLabel)
{
    EipDeviceItem device("Pump", "10.0.0.5");
    // The badge shows E for one device, otherwise the count up to 99. The label counts the others:
    // 3 devices give +2, and 150 give +149 without a limit.
    const struct
    {
        int count;
        const char *badge;
        const char *label;
    } cases[] = {{1, "E", "Pump  10.0.0.5"}, {2, "2", "Pump  10.0.0.5  +1"}, {3, "3", "Pump  10.0.0.5  +2"},
                 {150, "99", "Pump  10.0.0.5  +149"}};
    for (const auto &c : cases) {
        EXPECT_EQ(aiDragBadgeText(c.count), c.badge);
        EXPECT_EQ(aiDragLabel(&device, c.count), c.label);
    }
    EXPECT_EQ(aiDragLabel(nullptr, 1), "Device");
    EipDeviceItem longName(QString(80, QLatin1Char('W')), "");
    // Eighty wide letters would need far more room, so the width stays at its limit of 240.
    const QPixmap picture = makeAiDragPixmap(&longName, 1, QApplication::font());
    EXPECT_EQ(picture.width(), 240);
    EXPECT_GE(picture.height(), 28);
}

} // namespace

#include "AiReferencesTest.moc"
