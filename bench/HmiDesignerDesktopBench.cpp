// The HMI designer's Undo and Redo of a large paste in the IDE's real window, keys typed through the X server
// (xdotool) on a desktop with a window manager: a page of 5,000 elements selected, copied and pasted (10,000),
// then Ctrl+Z and Ctrl+Y in turn. Each figure is the window's pause for the key: from the key's arrival in the
// window's thread to the first moment that thread is idle again, the canvas painted and sent to the X server.
// Run on a display of its own: scripts/run-on-own-xvfb.sh build/bin/ide_hmidesigner_desktop_bench
#include "IdeBenchStart.h"
#include "LargeHmiScreen.h"
#include "QtBenchMain.h"

#include <OwnDesktop.h>
#include <XvfbDisplay.h>

#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <main/MainWindow.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The time from the window's thread's taking a press of the key to the end of the canvas's first paint after it,
// the painted window handed to the X server; and to the end of the key's own handling, before that paint. The
// processor time of the window's thread from the key's arrival is read too.
class KeyPause : public QObject
{
public:
    KeyPause(int key, const QWidget *canvas) : m_key(key), m_canvas(canvas) { qApp->installEventFilter(this); }
    ~KeyPause() override { qApp->removeEventFilter(this); }
    // Negative until the key's pause has ended.
    double ms() const { return m_ms; }
    double handledMs() const { return m_handledMs; }
    // The window's thread's processor time since the key's arrival.
    double cpuMs() const { return threadCpuMs() - m_cpuAtKey; }
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key that is a shortcut reaches the window as the override asked of the focus widget first.
        const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        if (key && !m_since.isValid() && static_cast<QKeyEvent *>(event)->key() == m_key
            && static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier) {
            m_since.start();
            m_cpuAtKey = threadCpuMs();
            // Queued now, it runs once the key's handling is done.
            QMetaObject::invokeMethod(
                this, [this] { m_handledMs = m_since.nsecsElapsed() / 1e6; }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Paint && watched == m_canvas && m_since.isValid() && !m_painted) {
            m_painted = true;
            // Queued: it runs once the paint and the window's flush to the X server are done.
            QMetaObject::invokeMethod(
                this, [this] { m_ms = m_since.nsecsElapsed() / 1e6; }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const int m_key;
    const QWidget *m_canvas;
    bool m_painted = false;
    double m_ms = -1;
    double m_handledMs = -1;
    double m_cpuAtKey = 0;
    QElapsedTimer m_since;
};

// Types keys through the X server from a shell started once: a program that forks (QProcess) marks every page of
// its memory copy-on-write, so that the window's thread would pay a page fault for each page it then writes, at
// each key, which a key from the keyboard does not cost.
class KeyTypist
{
public:
    explicit KeyTypist(const XvfbDisplay &display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        m_shell.setProcessEnvironment(environment);
        m_shell.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("while read -r key; do xdotool key \"$key\"; echo typed; done")});
        m_shell.waitForStarted(10000);
    }
    ~KeyTypist()
    {
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(10000))
            m_shell.kill();
    }
    void type(const QString &key)
    {
        m_shell.write(key.toLatin1() + '\n');
        ++m_pending;
    }
    // Whether every key written was typed.
    bool idle()
    {
        while (m_pending > 0 && m_shell.canReadLine()) {
            m_shell.readLine();
            --m_pending;
        }
        return m_pending == 0;
    }

private:
    QProcess m_shell;
    int m_pending = 0;
};

struct DesktopPaste
{
    DesktopPaste()
    {
        startIdeParts(box);
        installHmiDesigner();
        OwnDesktop::start();
        missing = OwnDesktop::missing();
        if (!missing.isEmpty())
            return;
        typist = std::make_unique<KeyTypist>(*OwnDesktop::display());
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        const QString folder = box.filePath(QStringLiteral("Paste")) + QLatin1Char('/');
        if (!QTest::qWaitForWindowExposed(window.get()) || !QDir().mkpath(folder) || !window->createProject(folder)) {
            missing = QStringLiteral("the window or its project did not come up");
            return;
        }
        PLC_Project *plc = window->project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"),
                                                    QStringLiteral("QV110"), 0x110);
        auto *frame = plc ? qobject_cast<HmiManagerFrame *>(plc->hmiFrame()) : nullptr;
        bool created = false;
        editor = frame ? qobject_cast<HmiScreenEditor *>(
                             frame->ensureScreenEditorObject(QStringLiteral("Main"), &created, QStringLiteral("page")))
                       : nullptr;
        if (!editor) {
            missing = QStringLiteral("no screen editor");
            return;
        }
        editor->editDocument(QStringLiteral("Add"),
                             [](HmiDocument &document) { document.elements = largeHmiScreen(5000).elements; });
        window->activateFrame(editor);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get(), 5000)
            || !QTest::qWaitFor([this] { return editor->canvasView()->isVisible(); }, 5000)) {
            missing = QStringLiteral("the editor was not shown in the active window");
            return;
        }
        editor->canvasView()->setFocus(Qt::OtherFocusReason);
        if (!type(QStringLiteral("ctrl+a")) || !type(QStringLiteral("ctrl+c")) || !type(QStringLiteral("ctrl+v"))
            || !QTest::qWaitFor([this] { return elements() == 10000; }, 60000))
            missing = QStringLiteral("the paste did not give 10,000 elements");
    }
    ~DesktopPaste()
    {
        if (window)
            window->closeProject(false);
        window.reset();
        typist.reset();
        OwnDesktop::stop();
    }
    bool type(const QString &key)
    {
        typist->type(key);
        const bool typed = QTest::qWaitFor([this] { return typist->idle(); }, 20000);
        QTest::qWait(200);
        return typed;
    }
    int elements() const { return editor->currentDocument().elements.size(); }
    // The pause of one Ctrl+key typed, once the document holds `after` elements; negative when it never did.
    // What follows the key within a second (the outline's rows laid out a batch at a turn) counts in *cpu.
    double pauseOf(const char *key, int qtKey, int after, double *handled = nullptr, double *cpu = nullptr)
    {
        KeyPause pause(qtKey, editor->canvasView()->viewport());
        typist->type(QString::fromLatin1(key));
        if (!QTest::qWaitFor([&] { return pause.ms() >= 0 && typist->idle(); }, 20000) || elements() != after)
            return -1;
        QTest::qWait(1000);
        if (handled)
            *handled = pause.handledMs();
        if (cpu)
            *cpu = pause.cpuMs();
        return pause.ms();
    }

    QTemporaryDir box;
    std::unique_ptr<KeyTypist> typist;
    std::unique_ptr<MainWindow> window;
    HmiScreenEditor *editor = nullptr;
    QString missing;
};

DesktopPaste &desktopPaste()
{
    return madeInsideTheApplication<DesktopPaste>();
}

void timeKeys(benchmark::State &state, bool redo)
{
    DesktopPaste &paste = desktopPaste();
    if (!paste.missing.isEmpty()) {
        state.SkipWithError(paste.missing.toUtf8().constData());
        return;
    }
    double handled = 0;
    double longestHandled = 0;
    double cpu = 0;
    for (auto _ : state) {
        // The other key out of the timing, so that each timed key finds what it takes back.
        if (redo && paste.pauseOf("ctrl+z", Qt::Key_Z, 5000) < 0) {
            state.SkipWithError("Ctrl+Z did not take the paste back");
            return;
        }
        double keyHandled = 0;
        double keyCpu = 0;
        const double ms = redo ? paste.pauseOf("ctrl+y", Qt::Key_Y, 10000, &keyHandled, &keyCpu)
                               : paste.pauseOf("ctrl+z", Qt::Key_Z, 5000, &keyHandled, &keyCpu);
        if (ms < 0) {
            state.SkipWithError("the key did not do its turn");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        handled += keyHandled;
        cpu += keyCpu;
        longestHandled = std::max(longestHandled, keyHandled);
        if (!redo && paste.pauseOf("ctrl+y", Qt::Key_Y, 10000) < 0) {
            state.SkipWithError("Ctrl+Y did not put the paste back");
            return;
        }
    }
    state.counters["handled_ms"] = benchmark::Counter(handled, benchmark::Counter::kAvgIterations);
    state.counters["handled_ms_max"] = longestHandled;
    state.counters["thread_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void undoingAPasteOf5000ByCtrlZ(benchmark::State &state)
{
    timeKeys(state, false);
}
BENCHMARK(undoingAPasteOf5000ByCtrlZ)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void redoingAPasteOf5000ByCtrlY(benchmark::State &state)
{
    timeKeys(state, true);
}
BENCHMARK(redoingAPasteOf5000ByCtrlY)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // The window is shown on the X server of the display the program runs on.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: run this program under scripts/run-on-own-xvfb.sh\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return runIdeWindowBenchmarks<>(argc, argv, "hmidesktop");
}
