// The adapter's IP Address typed into its field in the IDE's own window through the X server, the
// focus left in the field: Ctrl+S, the tool bar's Build and the window's close each take the address
// typed, as the project file shows.
#include "FerruleInTheIde.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/PendingEntry.h>
#include <project/ProjectMag.h>

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <PrintQt.h>
#include <XvfbDisplay.h>

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

class FerruleAtADesktop : public DesktopFixture<FerruleInTheIde>
{
protected:
    static void SetUpTestSuite()
    {
        DesktopFixture<FerruleInTheIde>::SetUpTestSuite();
        WithLoadedFerrule<IdeFixture>::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        WithLoadedFerrule<IdeFixture>::TearDownTestSuite();
        DesktopFixture<FerruleInTheIde>::TearDownTestSuite();
    }
    void setUpOnDesktop() override
    {
        // As the IDE's application object gives them.
        NumberEntryRule::applyToApplication();
        PendingEntry::applyToApplication();
        mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display());
        ASSERT_TRUE(window.project()->saveProject());
        window.activateFrame(frame);
        ipEdit = frame->configWidget()->findChild<IpAddressEdit *>(QStringLiteral("eipIpEdit"));
        ASSERT_NE(ipEdit, nullptr);
        selectThePump();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ipEdit->isVisible() && ipEdit->getIP() == "192.168.1.20"; }, 10000))
            << ipEdit->getIP().toStdString();
    }
    void TearDown() override
    {
        mouse.reset();
        FerruleInTheIde::TearDown();
    }

    // The topmost left device of the canvas, the pump, selected.
    void selectThePump()
    {
        auto *view = frame->configWidget()->findChild<QGraphicsView *>();
        ASSERT_NE(view, nullptr);
        QGraphicsItem *pump = nullptr;
        for (QGraphicsItem *item : view->scene()->items()) {
            if (!(item->flags() & QGraphicsItem::ItemIsSelectable) || item->parentItem())
                continue;
            const QPointF at = item->scenePos();
            if (!pump || at.y() < pump->scenePos().y() || (at.y() == pump->scenePos().y() && at.x() < pump->scenePos().x()))
                pump = item;
        }
        ASSERT_NE(pump, nullptr);
        // The selection is not what is tried here: the pump is selected as the device pages' tests select.
        pump->setSelected(true);
    }

    // The focus in one of the address's parts.
    bool inAddress() const { return ipEdit->isAncestorOf(QApplication::focusWidget()); }

    // The address typed over its first part through the X server, without Return or Tab.
    void typeAddress(const QString &address)
    {
        QWidget *first = ipEdit->findChild<QLineEdit *>(QStringLiteral("txtIP1"));
        mouse->clickOn(first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && first->hasFocus(); }, 10000));
        QStringList keys{QStringLiteral("ctrl+a")};
        for (const QChar c : address)
            keys << (c == QLatin1Char('.') ? QStringLiteral("period") : QString(c));
        mouse->keys(keys);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && ipEdit->getIP() == address; }, 10000))
            << ipEdit->getIP().toStdString();
        ASSERT_TRUE(inAddress());
    }

    // The bus as the project's folder holds it, also once the project is closed.
    QByteArray savedBus()
    {
        if (busFile.isEmpty())
            busFile = frame->configurationFolder() + QStringLiteral("/Ferrule.xml");
        QFile file(busFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<DesktopMouse> mouse;
    IpAddressEdit *ipEdit = nullptr;
    QString busFile;
};

TEST_F(FerruleAtADesktop, CtrlSTheToolBarsBuildAndTheCloseTakeTheAddressLeftInItsField)
{
    typeAddress(QStringLiteral("192.168.1.40"));
    {
        ModalAnswerer answerer;
        mouse->key(QStringLiteral("ctrl+s"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !window.project()->backgroundSaveRunning()
                                                     && savedBus().contains("ip=\"192.168.1.40\""); }, 20000))
            << savedBus().toStdString();
        EXPECT_TRUE(inAddress()) << "the focus stays in the field";
    }

    typeAddress(QStringLiteral("192.168.1.41"));
    QAction *build = window.findChild<QAction *>(QStringLiteral("actionChangle"));
    ASSERT_NE(build, nullptr);
    QWidget *buildButton = nullptr;
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        if (QWidget *button = bar->widgetForAction(build); button && button->isVisible())
            buildButton = button;
    ASSERT_NE(buildButton, nullptr);
    QByteArray built;
    const QMetaObject::Connection atBuild = QObject::connect(build, &QAction::triggered, [&] { built = busText(); });
    {
        ModalAnswerer answerer;
        mouse->clickOn(buildButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !built.isEmpty(); }, 20000));
    }
    QObject::disconnect(atBuild);
    EXPECT_TRUE(built.contains("ip=\"192.168.1.41\"")) << "the build reads the address typed";

    typeAddress(QStringLiteral("192.168.1.42"));
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    mouse->key(QStringLiteral("alt+F4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !window.project(); }, 20000)) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(answerer.texts, QStringList{"Project Close|Do you need to save the current changes and close project?"});
    EXPECT_TRUE(savedBus().contains("ip=\"192.168.1.42\"")) << savedBus().toStdString();
}

} // namespace
