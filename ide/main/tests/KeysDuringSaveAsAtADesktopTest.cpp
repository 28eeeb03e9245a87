// Keys typed through the X server while the IDE waits for long work, Save As writing a project with many files
// of the user's or the simulation starting: each reaches the ST editor as typed or not at all, while a box shows
// what runs and the window goes on drawing.
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/UrlRecorder.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <online/link/SimProcessManager.h>
#include <main/MainWindow.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include "HmiRuntimeBesideTheIde.h"
#include "IdeFixture.h"
#include "Screenshot.h"

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <random>

namespace {

// Typed with the keys xdotool names; the parentheses and stars are Shift's.
const QString kTyped = QStringLiteral("(* edited during save as *)");

QStringList keyNames(const QString &text)
{
    static const QHash<QChar, QString> named{{QLatin1Char('('), QStringLiteral("parenleft")},
                                             {QLatin1Char(')'), QStringLiteral("parenright")},
                                             {QLatin1Char('*'), QStringLiteral("asterisk")},
                                             {QLatin1Char(' '), QStringLiteral("space")},
                                             {QLatin1Char(':'), QStringLiteral("colon")},
                                             {QLatin1Char('_'), QStringLiteral("underscore")},
                                             {QLatin1Char('!'), QStringLiteral("exclam")}};
    QStringList keys;
    for (const QChar c : text)
        keys << named.value(c, QString(c));
    return keys;
}

// A text typed through a road, drawn from the generator: Shift's characters beside plain ones, none of them what
// another becomes without its Shift (9 for '(', a for 'A'), so that a changed key cannot pass for one typed.
QString typedText(std::mt19937 &random)
{
    static const QString shifted = QStringLiteral("()*:_!ABCDEFGHIJKLM");
    static const QString plain = QStringLiteral("nopqrstuvwxyz ");
    QString text;
    for (int left = std::uniform_int_distribution<int>(8, 24)(random); left > 0; --left) {
        const QString &from = std::bernoulli_distribution(0.5)(random) ? shifted : plain;
        text += from.at(std::uniform_int_distribution<int>(0, from.size() - 1)(random));
    }
    return text;
}

// The seed of the typed texts: QUORVANTIS_TYPED_SEED, or the suite's own.
std::mt19937::result_type typedSeed()
{
    bool given = false;
    const uint seed = qEnvironmentVariable("QUORVANTIS_TYPED_SEED").toUInt(&given);
    return given ? seed : 195u;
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
        installHmiDesigner();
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

    // Runs a road with the keys typed again and again meanwhile, the window's timers counted; the editor's text
    // when it first changed while the road ran.
    struct TypedThrough
    {
        QString typed;  // every text typed, one after the other
        int sendings = 0;
        int ticks = 0;
        QString changedWhileRunning;
    };
    TypedThrough typeThrough(StEditForm *text, const std::function<void()> &road)
    {
        constexpr int kSendings = 8;
        TypedThrough typed;
        const QString before = text->toPlainText();
        bool running = true;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!running)
                return;
            ++typed.ticks;
            if (text->toPlainText() != before && typed.changedWhileRunning.isEmpty())
                typed.changedWhileRunning = text->toPlainText();
            if (typed.sendings < kSendings && mouse->idle()) {
                const QString next = typedText(random);
                mouse->keys(keyNames(next));
                typed.typed += next;
                ++typed.sendings;
            }
        });
        driver.start(20);
        road();
        running = false;
        return typed;
    }

    // What came of the keys after the road: the editor's text once they are all in, as typed or not at all.
    ::testing::AssertionResult landedAsTypedOrNotAtAll(StEditForm *text, const QString &before, const QString &typed)
    {
        if (!QTest::qWaitFor([&] { return mouse->idle(); }, 20000))
            return ::testing::AssertionFailure() << "the keys are still being typed";
        QTest::qWait(500);
        const QString after = text->toPlainText();
        if (!after.startsWith(before) || !typedInOrder(after.mid(before.size()), typed))
            return ::testing::AssertionFailure() << "typed " << typed.toStdString() << ", landed after the road "
                                                 << after.mid(before.size()).toStdString();
        return ::testing::AssertionSuccess();
    }

    // The editor takes the keys again once the window has the keyboard.
    ::testing::AssertionResult typingLands(StEditForm *text)
    {
        // The editor's completions, shown for the letters typed, go first.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (!QTest::qWaitForWindowActive(&window))
            return ::testing::AssertionFailure() << "the window is not active";
        text->setFocus(Qt::OtherFocusReason);
        const QString now = text->toPlainText();
        mouse->keys(QStringList{"ctrl+End"} + keyNames(kTyped));
        if (!QTest::qWaitFor([&] { return mouse->idle() && text->toPlainText() == now + kTyped; }, 10000))
            return ::testing::AssertionFailure() << text->toPlainText().toStdString();
        return ::testing::AssertionSuccess();
    }

    MainWindow window;
    std::unique_ptr<DesktopMouse> mouse;
    std::mt19937 random{typedSeed()};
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
// the HMI and downloads, and while Open HMI screen checks the HMI's screens, packs it and waits for its runtime:
// none lands while a road runs, and what lands after it is what was typed, whole characters in their order. The
// texts are drawn from a seed (QUORVANTIS_TYPED_SEED runs another).
// Typed again after each road, they land.
TEST_F(KeysDuringSimulationStartAtADesktop, KeysTypedWhileTheSimulationAndItsHmiStartLandAsTypedOrNotAtAll)
{
    IdeSimulator sim;
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Started"));
    ASSERT_TRUE(plc && plc->supportsHmi);
    ASSERT_TRUE(writeMoveToD0(plc));
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    ASSERT_TRUE(hmi->createScreenEditor(QStringLiteral("Home"), HmiDocument::makeEmpty(QStringLiteral("Home"), 800, 480), false));
    ASSERT_TRUE(hmi->setStartupScreen(QStringLiteral("Home")));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    StEditForm *text = typingAtTheEndOfANewBlock(plc);
    ASSERT_TRUE(text);

    // The start's own box stays as it shows; any other is closed and told below.
    ModalAnswerer answerer([](QWidget *modal) {
        if (modal->windowTitle() != QStringLiteral("Waiting"))
            modal->close();
    });
    QString before = text->toPlainText();
    const TypedThrough start = typeThrough(text, [&] { ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation"))); });
    ASSERT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
    EXPECT_GT(start.sendings, 0) << "keys were typed while the start ran";
    EXPECT_GT(start.ticks, 10) << "the window's timers run while the simulation starts";
    EXPECT_EQ(start.changedWhileRunning, QString()) << "no key lands while the start runs";
    EXPECT_TRUE(landedAsTypedOrNotAtAll(text, before, start.typed));
    ASSERT_TRUE(typingLands(text));

    // The page the runtime serves is not opened in a browser.
    std::optional<HmiRuntimeBesideTheIde> runtime(std::in_place, box.path());
    ASSERT_TRUE(runtime->made);
    // A picture of bytes that do not compress: the pack takes its time.
    addIncompressiblePicture(hmi->store, 16 * 1024 * 1024, 99u);
    UrlRecorder opened(QStringLiteral("http"));
    before = text->toPlainText();
    const TypedThrough screen = typeThrough(text, [&] { ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Open HMI screen"))); });
    runtime.reset();
    EXPECT_TRUE(plc->isHmiSimulationRunning()) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_GT(screen.sendings, 0) << "keys were typed while the HMI started";
    EXPECT_EQ(screen.changedWhileRunning, QString()) << "no key lands while the HMI starts";
    EXPECT_TRUE(landedAsTypedOrNotAtAll(text, before, screen.typed));
    EXPECT_TRUE(typingLands(text));

    plc->onVIRUvuulation(true);
    EXPECT_FALSE(plc->online);
}
