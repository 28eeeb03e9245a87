// Keys typed through the X server while the IDE waits for long work, Save As writing a project with many files
// of the user's or the simulation starting: each reaches the ST editor as typed or not at all, while a box shows
// what runs and the window goes on drawing.
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <main/MainWindow.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Typed with the keys xdotool names; the parentheses and stars are Shift's.
const QString kTyped = QStringLiteral("(* edited during save as *)");

QStringList keyNames(const QString &text)
{
    QStringList keys;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            keys << QStringLiteral("parenleft");
        else if (c == QLatin1Char(')'))
            keys << QStringLiteral("parenright");
        else if (c == QLatin1Char('*'))
            keys << QStringLiteral("asterisk");
        else if (c == QLatin1Char(' '))
            keys << QStringLiteral("space");
        else
            keys << QString(c);
    }
    return keys;
}

// Whether every character of part comes in whole, in order, as it was typed.
bool typedInOrder(const QString &part, const QString &typed)
{
    int at = 0;
    for (const QChar c : part) {
        at = typed.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

QProgressDialog *shownBox(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QProgressDialog *>(widget);
        if (box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

class KeysDuringLongWaitsAtADesktop : public DesktopFixture<IdeFixture>
{
protected:
    void setUpOnDesktop() override
    {
        installBuildParts();
        mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display());
    }
    void TearDown() override
    {
        mouse.reset();
        uninstallBuildParts();
        IdeFixture::TearDown();
    }

    // A new ST block of the PLC in its editor, the keyboard's focus at its end; null when it does not come.
    StEditForm *typingAtTheEndOfANewBlock(PLC_Project *plc)
    {
        ProgramEditorFrame *block = plc->getFBs()->newBlock(QStringLiteral("Motor"), QString(), 1, QString());
        if (!block)
            return nullptr;
        window.activateFrame(block);
        auto *st = dynamic_cast<StEditor *>(block->editor());
        if (!st)
            return nullptr;
        StEditForm *text = st->editForm();
        // The keyboard's focus given without a click: a move of the pointer to where it already is never ends.
        if (!QTest::qWaitFor([text] { return text->isVisible(); }, 5000) || !QTest::qWaitForWindowActive(&window))
            return nullptr;
        text->setFocus(Qt::OtherFocusReason);
        mouse->keys({"ctrl+End"});
        return QTest::qWaitFor([&] { return mouse->idle() && text->hasFocus(); }, 10000) ? text : nullptr;
    }

    MainWindow window;
    std::unique_ptr<DesktopMouse> mouse;
};

class KeysDuringSaveAsAtADesktop : public KeysDuringLongWaitsAtADesktop
{
};

class KeysDuringSimulationStartAtADesktop : public KeysDuringLongWaitsAtADesktop
{
};

} // namespace

// The keys come once the write holds at its swap, before the box shows and again while it does; when the write
// ends the editor holds its text as it was or with the keys as typed. Typed again after the save, they land.
TEST_F(KeysDuringSaveAsAtADesktop, KeysTypedWhileSaveAsWritesLandAsTypedOrNotAtAll)
{
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Typed"));
    ASSERT_TRUE(plc);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString docs = box.filePath(QStringLiteral("Typed/docs"));
    ASSERT_TRUE(QDir().mkpath(docs));
    for (int i = 0; i < 2000; ++i) {
        QFile file(QStringLiteral("%1/note-%2.txt").arg(docs).arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("a user's note\n") > 0);
    }
    StEditForm *text = typingAtTheEndOfANewBlock(plc);
    ASSERT_TRUE(text);
    const QString before = text->toPlainText();

    // The write held at its swap's first step, on its worker, until the keys are in.
    std::atomic<bool> held{false};
    QSemaphore released;
    ProjectSaveSwap::setStepHook([&](int step) {
        if (step == 0 && !held.exchange(true))
            (void)released.tryAcquire(1, 60000);
    });
    ModalAnswerer answerer([this](QWidget *modal) {
        if (auto *dialog = qobject_cast<NewProjcetDialog *>(modal)) {
            dialog->setFolder(box.path());
            dialog->setProjectName(QStringLiteral("Copy"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        }
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    QString whileHeld;
    QString boxText;
    bool boxModal = false;
    int ticksWhileHeld = 0;
    // Driven from a timer: each step waits for the one before without a loop of its own.
    int step = 0;
    QElapsedTimer since;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QProgressDialog *shown = shownBox(QStringLiteral("Save Project"));
        if (step == 0 && held) {
            ticker.start(10);
            mouse->keys(keyNames(kTyped));
            since.start();
            step = 1;
        } else if (step == 1 && mouse->idle() && (shown || since.elapsed() > 20000)) {
            if (shown) {
                boxText = shown->labelText();
                boxModal = shown->isModal() && QApplication::activeModalWidget() == shown;
                saveScreenshot(window, "desktop/save-as-writing.png");
            }
            mouse->keys(keyNames(kTyped));
            step = 2;
        } else if (step == 2 && mouse->idle()) {
            since.start();
            step = 3;
        } else if (step == 3 && since.elapsed() > 300) {
            whileHeld = text->toPlainText();
            ticksWhileHeld = ticks;
            step = 4;
            released.release();
        }
    });
    driver.start(20);
    QAction *saveAs = menuEntry(window, QStringLiteral("File"), QStringLiteral("Save As"));
    ASSERT_TRUE(saveAs);
    saveAs->trigger();
    driver.stop();
    ticker.stop();
    ProjectSaveSwap::setStepHook({});
    EXPECT_EQ(step, 4) << "the write held until the keys were in";
    EXPECT_EQ(window.project()->folder, box.filePath(QStringLiteral("Copy")) + QLatin1Char('/'));
    EXPECT_TRUE(QFile::exists(box.filePath(QStringLiteral("Copy/docs/note-1999.txt"))));
    EXPECT_EQ(answerer.texts, QStringList());
    EXPECT_EQ(whileHeld, before) << "no key lands while the write runs";
    EXPECT_GT(ticksWhileHeld, 0) << "the window's timers run while the write does";
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("Writing the project"))) << boxText.toStdString();
    EXPECT_TRUE(boxModal);
    EXPECT_FALSE(shownBox(QStringLiteral("Save Project"))) << "the box goes with the write";

    // Whatever of the keys comes after the write comes as typed.
    QTest::qWait(500);
    const QString after = text->toPlainText();
    EXPECT_TRUE(after == before || after == before + kTyped || after == before + kTyped + kTyped) << after.toStdString();

    // The editor has the keyboard again, and what is typed now lands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }, 10000));
    mouse->keys(QStringList{"ctrl+End"} + keyNames(kTyped));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && text->toPlainText() == after + kTyped; }, 10000))
        << text->toPlainText().toStdString();
}

// Keys typed again and again while Start simulation builds, starts the simulator, gives its instance time, packs
// the HMI and downloads: none lands while the start runs, and what lands after it is what was typed, whole
// characters in their order. Typed again after the start, they land.
TEST_F(KeysDuringSimulationStartAtADesktop, KeysTypedWhileTheSimulationStartsLandAsTypedOrNotAtAll)
{
    IdeSimulator sim;
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Started"));
    // Its HMI is packed on a worker and sent with the start.
    ASSERT_TRUE(plc && plc->supportsHmi);
    ASSERT_TRUE(writeMoveToD0(plc));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    StEditForm *text = typingAtTheEndOfANewBlock(plc);
    ASSERT_TRUE(text);
    const QString before = text->toPlainText();

    // The start's own box stays as it shows; any other is closed and told below.
    ModalAnswerer answerer([](QWidget *modal) {
        if (modal->windowTitle() != QStringLiteral("Waiting"))
            modal->close();
    });
    constexpr int kSendings = 8;
    int sendings = 0;
    int ticks = 0;
    bool starting = true;
    QString changedWhileStarting;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!starting)
            return;
        ++ticks;
        if (text->toPlainText() != before && changedWhileStarting.isEmpty())
            changedWhileStarting = text->toPlainText();
        if (sendings < kSendings && mouse->idle()) {
            mouse->keys(keyNames(kTyped));
            ++sendings;
        }
    });
    driver.start(20);
    ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
    starting = false;
    driver.stop();
    ASSERT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
    EXPECT_GT(sendings, 0) << "keys were typed while the start ran";
    EXPECT_GT(ticks, 10) << "the window's timers run while the simulation starts";
    EXPECT_EQ(changedWhileStarting, QString()) << "no key lands while the start runs";

    // Whatever of the keys comes after the start comes as typed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
    QTest::qWait(500);
    const QString after = text->toPlainText();
    ASSERT_TRUE(after.startsWith(before)) << after.toStdString();
    EXPECT_TRUE(typedInOrder(after.mid(before.size()), kTyped.repeated(sendings))) << after.toStdString();

    // The editor has the keyboard again, and what is typed now lands.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    text->setFocus(Qt::OtherFocusReason);
    mouse->keys(QStringList{"ctrl+End"} + keyNames(kTyped));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && text->toPlainText() == after + kTyped; }, 10000))
        << text->toPlainText().toStdString();
    plc->onVIRUvuulation(true);
    EXPECT_FALSE(plc->online);
}
