// The Return key of the dialogs a new user meets, pressed through the X server on a desktop with a
// window manager (openbox), after the steps that once left an application-wide filter or a focus
// behind to take it: user variables typed into their table, a first simulation, an online write.
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/UserFunc_VarEdit.h>
#include <ladder/ldeditsForm.h>
#include <main/MainWindow.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <online/debug/tests/LadderNetworks.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/frames/Var_formForm.h>
#include <variables/tables/VarTreeOps.h>
#include <st/widget/StEditForm.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <PrintQt.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// What became of a dialog that Return was pressed in.
struct ReturnOutcome
{
    QString title;
    QString defaultButton;  // the text of the button drawn as the default when Return was pressed
    bool pressed = false;   // the dialog had the keyboard and Return went to it
    bool closed = false;    // Return closed it
    int result = -1;        // its result, when it closed
};

class ReturnKeyAtADesktop : public DesktopFixture<IdeFixture>
{
protected:
    void setUpOnDesktop() override
    {
        installBuildParts();
        installHmiDesigner();
        mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display());
    }
    void TearDown() override
    {
        mouse.reset();
        uninstallBuildParts();
        IdeFixture::TearDown();
    }

    // Runs `open`, which shows a dialog, and presses Return through the X server once the dialog is up
    // and has the keyboard; a dialog that Return does not close is closed after a bound, so that the
    // test goes on and says so.
    ReturnOutcome pressReturnIn(const std::function<void()> &open)
    {
        ReturnOutcome outcome;
        QPointer<QDialog> dialog;
        QElapsedTimer sincePress;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!outcome.pressed) {
                if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed() || !modal->isActiveWindow()
                    || !mouse->idle())
                    return;
                dialog = modal;
                outcome.title = modal->windowTitle();
                for (QPushButton *button : modal->findChildren<QPushButton *>()) {
                    if (button->isDefault() && button->isVisible())
                        outcome.defaultButton = button->text().remove(QLatin1Char('&'));
                }
                QObject::connect(modal, &QDialog::finished, modal, [&outcome](int result) {
                    outcome.closed = true;
                    outcome.result = result;
                });
                outcome.pressed = true;
                sincePress.start();
                mouse->key(QStringLiteral("Return"));
                return;
            }
            if (dialog && !outcome.closed && sincePress.elapsed() > 10000)
                dialog->reject();
        });
        driver.start(20);
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.pressed && (outcome.closed || !dialog) && mouse->idle(); }, 60000))
            << outcome.title.toStdString();
        if (!outcome.closed && dialog)
            dialog->reject();
        return outcome;
    }

    UserVarTreeView *userView() const { return users->getCurrentVarTreeView(); }
    UserVarTreeModel *userModel() const { return qobject_cast<UserVarTreeModel *>(userView()->model()); }
    // Types the text and Return into the cell's editor through the X server (the table shows names in capitals).
    void typeIntoUserCell(int row, const QString &title, const QString &text)
    {
        const QModelIndex cell = cellIndexByHeader(userModel(), userModel()->index(row, 0), title);
        userView()->setCurrentIndex(cell);
        userView()->edit(cell);
        QStringList keys;
        for (const QChar c : text)
            keys << QString(c);
        mouse->keys(keys << QStringLiteral("Return"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && cell.data().toString().compare(text, Qt::CaseInsensitive) == 0; }, 10000))
            << title.toStdString() << ": " << cell.data().toString().toStdString();
    }
    // The "New screen" button of the HMI frame's screens page.
    QPushButton *newScreenButton(HmiManagerFrame *hmi) const
    {
        for (QPushButton *button : hmi->pageTabs()->widget(0)->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("New screen"))
                return button;
        }
        return nullptr;
    }
    void open(Framebase *frame)
    {
        window.activateFrame(frame);
        QCoreApplication::processEvents();
    }

    MainWindow window;
    std::unique_ptr<DesktopMouse> mouse;
    Var_formForm *users = nullptr;
};

} // namespace

// User variables typed into their table, a call box's pin editor left open, a first simulation, an online write from the ladder's popup,
// New screen twice and File > Close Project: Return in each dialog gives its default button.
TEST_F(ReturnKeyAtADesktop, ReturnGivesTheDrawnDefaultButtonAfterVariableEditsAndAFirstSimulation)
{
    IdeSimulator sim;
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Road"));
    ASSERT_TRUE(plc && plc->supportsHmi);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Two user variables typed into the PLC's table.
    users = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_TRUE(users);
    open(users);
    ASSERT_TRUE(QTest::qWaitFor([this] { return userView()->isVisible(); }, 5000));
    const struct
    {
        const char *name;
        const char *address;
    } typed[] = {{"Speed", "D100"}, {"Level", "D102"}};
    for (const auto &variable : typed) {
        userView()->appendRow();
        const int row = userModel()->rowCount() - 1;
        typeIntoUserCell(row, userModel()->nameColumnTitle(), QString::fromLatin1(variable.name));
        typeIntoUserCell(row, userModel()->keyColumnTitle(), QString::fromLatin1(variable.address));
    }

    // Main: X0 to the coil Y0, and a call of the ST block Scale whose pins are double-clicked one after the
    // other and the last pin's editor left open; the first simulation.
    ldeditsForm *ladder = ladderOf(plc->mainFrame());
    ASSERT_TRUE(ladder);
    auto *x0 = cell<LdCell>({"X0"}, nullptr, 0);
    ASSERT_TRUE(rung(ladder, 0, {x0, cell<CoilCell>({"Y0"}, nullptr, 1)}));
    ASSERT_TRUE(rung(ladder, 1, {}));
    ProgramEditorFrame *scale = plc->getFBs()->newBlock(QStringLiteral("Scale"), QString(), 1, QString());
    ASSERT_TRUE(scale);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(scale, plc->mainFrame(), 1));
    open(plc->mainFrame());
    {
        LDEditbaseForm *calls = ladder->networkList().at(1);
        auto *box = dynamic_cast<CallBoxCell *>(calls->ldScene()->elementsOfType(USERFB_TYPE).value(0));
        ASSERT_TRUE(box);
        QGraphicsView *view = calls->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
        ladder->ensureNetworkVisible(calls);
        for (const PortPtr &pin : box->allPortItems()) {
            auto *drawn = static_cast<UserFunc_Element *>(drawingInNetwork(box));
            // The operands' places are known once the box is painted.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn->operandRectOf(pin).isEmpty(); }, 5000));
            const QPointF operand = drawn->mapToScene(drawn->operandRectOf(pin).center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(operand));
            ASSERT_TRUE(drawn->pinEditor()) << pin->name.toStdString();
        }
    }
    {
        ModalAnswerer answerer;
        ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
        ASSERT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
    }

    // The online write popup of X0, opened by a double click on the contact.
    open(plc->mainFrame());
    QGraphicsView *network = ladder->networkList().at(0)->view();
    ASSERT_TRUE(QTest::qWaitFor([network] { return network->isVisible(); }, 5000));
    const QPoint at = network->mapFromScene(drawingInNetwork(x0)->sceneBoundingRect().center());
    const ReturnOutcome write = pressReturnIn([&] {
        QTest::mouseClick(network->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(network->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    });
    EXPECT_TRUE(write.pressed);
    EXPECT_FALSE(write.defaultButton.isEmpty()) << write.title.toStdString();
    EXPECT_TRUE(write.closed) << write.title.toStdString();
    EXPECT_EQ(write.result, int(QDialog::Accepted)) << write.title.toStdString();

    // New screen twice: each dialog's OK makes a screen.
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    open(hmi);
    QPushButton *newScreen = newScreenButton(hmi);
    ASSERT_TRUE(newScreen);
    for (int screens = 1; screens <= 2; ++screens) {
        SCOPED_TRACE(screens);
        const ReturnOutcome made = pressReturnIn([newScreen] { QTest::mouseClick(newScreen, Qt::LeftButton); });
        EXPECT_TRUE(made.pressed);
        EXPECT_FALSE(made.defaultButton.isEmpty()) << made.title.toStdString();
        EXPECT_TRUE(made.closed) << made.title.toStdString();
        EXPECT_EQ(made.result, int(QDialog::Accepted)) << made.title.toStdString();
        EXPECT_EQ(hmi->openEditors().size(), screens);
    }

    // File > Close Project: Return saves and closes, the simulation ending with it.
    QAction *close = menuEntry(window, QStringLiteral("File"), QStringLiteral("Close Project"));
    ASSERT_TRUE(close);
    const ReturnOutcome closing = pressReturnIn([close] { close->trigger(); });
    EXPECT_EQ(closing.title, QStringLiteral("Project Close"));
    EXPECT_EQ(closing.defaultButton, QStringLiteral("Yes"));
    EXPECT_TRUE(closing.closed);
    EXPECT_FALSE(window.project());
}

// A call box's pin editor left open in Main with a name typed into it, then the ST block's editor: the lines and the
// Return typed there are the ST editor's own (a new line), and the pin editor ended when its focus left, keeping
// what was typed into it.
TEST_F(ReturnKeyAtADesktop, APinEditorLeftOpenTakesNoKeyOfAnotherEditor)
{
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Pins"));
    ASSERT_TRUE(plc);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ldeditsForm *ladder = ladderOf(plc->mainFrame());
    ASSERT_TRUE(ladder);
    ProgramEditorFrame *scale = plc->getFBs()->newBlock(QStringLiteral("Scale"), QString(), 1, QString());
    ASSERT_TRUE(scale);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(scale, plc->mainFrame(), 0, QStringLiteral("b := a * 2 + 1;")));
    open(plc->mainFrame());
    LDEditbaseForm *calls = ladder->networkList().at(0);
    auto *box = dynamic_cast<CallBoxCell *>(calls->ldScene()->elementsOfType(USERFB_TYPE).value(0));
    ASSERT_TRUE(box);
    QGraphicsView *view = calls->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
    ladder->ensureNetworkVisible(calls);
    auto *drawn = static_cast<UserFunc_Element *>(drawingInNetwork(box));
    const PortPtr pin = box->inputPins.at(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn->operandRectOf(pin).isEmpty(); }, 5000));
    const QPoint operand = view->mapFromScene(drawn->mapToScene(drawn->operandRectOf(pin).center()));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, operand);
    ASSERT_TRUE(drawn->pinEditor());
    QPointer<UserFunc_VarEdit> pinEditor = drawn->pinEditor();
    mouse->keys({"ctrl+a", "D", "7"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && pinEditor && pinEditor->lineEdit()->text() == "D7"; }, 10000));
    saveScreenshot(window, "desktop/pin-editor-left-open.png");

    open(scale);
    auto *st = dynamic_cast<StEditor *>(scale->editor());
    ASSERT_TRUE(st);
    StEditForm *text = st->editForm();
    ASSERT_TRUE(QTest::qWaitFor([text] { return text->isVisible(); }, 5000));
    mouse->clickOn(text->viewport(), QPoint(text->viewport()->width() / 2, text->viewport()->height() - 10));
    // The keys' xdotool run would otherwise race the click's: typed before it, they go to the pin editor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && text->hasFocus(); }, 10000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    mouse->keys({"ctrl+End", "Return", "C", "N", "T", "colon", "equal", "C", "N", "T", "semicolon"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && text->toPlainText().endsWith("CNT:=CNT;"); }, 10000))
        << text->toPlainText().toStdString();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("b := a * 2 + 1;\nCNT:=CNT;"));
    EXPECT_FALSE(pinEditor) << "the pin editor ends when its focus leaves";
    EXPECT_EQ(static_cast<CallBoxCell *>(calls->ldScene()->elementsOfType(USERFB_TYPE).value(0))->inputPins.at(0)->Refvar,
              QStringLiteral("D7"));
    saveScreenshot(window, "desktop/st-editor-after-pin-editor.png");

    // Back in Main, the Return typed into a pin editor is its own: it commits the pin.
    open(plc->mainFrame());
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
    box = dynamic_cast<CallBoxCell *>(calls->ldScene()->elementsOfType(USERFB_TYPE).value(0));
    drawn = static_cast<UserFunc_Element *>(drawingInNetwork(box));
    const PortPtr output = box->outputPins.at(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn->operandRectOf(output).isEmpty(); }, 5000));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view->mapFromScene(drawn->mapToScene(drawn->operandRectOf(output).center())));
    pinEditor = drawn->pinEditor();
    ASSERT_TRUE(pinEditor);
    mouse->keys({"ctrl+a", "D", "9", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !pinEditor; }, 10000));
    EXPECT_EQ(static_cast<CallBoxCell *>(calls->ldScene()->elementsOfType(USERFB_TYPE).value(0))->outputPins.at(0)->Refvar,
              QStringLiteral("D9"));

    // Closed while the build parts the palettes list are still installed.
    QAction *close = menuEntry(window, QStringLiteral("File"), QStringLiteral("Close Project"));
    ASSERT_TRUE(close);
    EXPECT_TRUE(pressReturnIn([close] { close->trigger(); }).closed);
    EXPECT_FALSE(window.project());
}
