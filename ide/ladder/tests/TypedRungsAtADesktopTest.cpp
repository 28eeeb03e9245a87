// Rungs typed through the X server into the editor's real window, on a
// desktop with a window manager (openbox), while every core of the machine is
// busy with other work.
#include "LadderFixture.h"

#include <frames/ProgramEditorFrame.h>
#include <ladder/CmdLineEdit.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>
#include <frames/tests/ModalAnswerer.h>
#include <DesktopFixture.h>
#include <XvfbDisplay.h>

#include <QApplication>
#include <QInputDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// A rung of two lines: a contact in column 0, Return, and the line of its output straight after.
struct TypedRung
{
    const char *contact;
    const char *output;
    const char *instruction;
    const char *operands;
};

const TypedRung kRungs[] = {
    {"ld x1", "out m40", "OUT", "M40"},
    {"ld x2", "add d20 k1 d21", "ADD", "D20 K1 D21"},
    {"ldi x3", "out y14", "OUT", "Y14"},
    {"ld m1", "mov k100 d50", "MOV", "K100 D50"},
    {"ld x5", "mov d52 d53", "MOV", "D52 D53"},
    {"ldi m7", "out m41", "OUT", "M41"},
    {"ld x7", "add d30 d31 d32", "ADD", "D30 D31 D32"},
    {"ld x10", "mov k7 d31", "MOV", "K7 D31"},
};

// The X key names of a typed line and the Return that ends it.
QStringList lineKeys(const char *line)
{
    QStringList names;
    for (const char c : QByteArray(line))
        names << (c == ' ' ? QStringLiteral("space") : QString(QLatin1Char(c)));
    return names << QStringLiteral("Return");
}

// A busy machine: one process spinning on each core while it lives, each
// ending by itself after a bound should the test not stop it.
class BusyCores
{
public:
    BusyCores()
    {
        for (int core = 0; core < QThread::idealThreadCount(); ++core) {
            auto spinner = std::make_unique<QProcess>();
            spinner->start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"), QStringLiteral("import time\n"
                                                                 "end = time.monotonic() + 240\n"
                                                                 "while time.monotonic() < end:\n"
                                                                 "    pass\n")});
            if (spinner->waitForStarted(5000))
                m_spinners.push_back(std::move(spinner));
        }
    }
    ~BusyCores()
    {
        for (const auto &spinner : m_spinners) {
            spinner->kill();
            spinner->waitForFinished(5000);
        }
    }
    int count() const { return int(m_spinners.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> m_spinners;
};

class TypedRungsAtADesktop : public DesktopFixture<LadderFixture>
{
protected:
    void setUpOnDesktop() override
    {
        registerLadderEditor();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.path());
        PLC_Project *plcProject =
            project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        ASSERT_NE(plcProject, nullptr);
        frame = plcProject->mainFrame();
        editor = dynamic_cast<ldeditsForm *>(frame->editor());
        ASSERT_NE(editor, nullptr);
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        project.reset();
        LadderFixture::TearDown();
    }
    LDEditbaseForm *net(int position) const { return editor->networkList().at(position - 1); }
    void startOnEmptyNetworks(int count)
    {
        editor->newProgram();
        while (editor->networkList().size() < count)
            editor->insertNetworkForm(editor->newNetworkWidget(), editor->networkList().size(), false);
        editor->selectNetworkCell(net(1), 0, 0, false);
        QWidget *window = frame->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        editor->currentNetwork()->view()->setFocus();
    }
    // The rung as typed, or what stands in the network instead.
    void expectTypedRung(int position, const TypedRung &rung)
    {
        SCOPED_TRACE(rung.output);
        LDScene *scene = net(position)->ldScene();
        const Element *contact = scene->elementAt(0, 0);
        const Element *output = scene->elementAt(1, 0);
        ASSERT_NE(contact, nullptr) << layout(scene).join(' ').toStdString();
        ASSERT_NE(output, nullptr) << layout(scene).join(' ').toStdString();
        EXPECT_EQ(contact->instruction() + QLatin1Char(' ') + contact->operands().join(QLatin1Char(' ')),
                  QString::fromLatin1(rung.contact).toUpper());
        EXPECT_EQ(output->instruction(), QString::fromLatin1(rung.instruction));
        EXPECT_EQ(output->operands().join(QLatin1Char(' ')), QString::fromLatin1(rung.operands));
        EXPECT_EQ(layout(scene).size(), 2) << layout(scene).join(' ').toStdString();
    }

    static QProcessEnvironment serverEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), OwnDesktop::display()->name());
        return environment;
    }
    // Types the keys through the X server into the window that has the focus, one every interval ms.
    bool typeThroughTheServer(const QStringList &keys, int interval)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(serverEnvironment());
        xdotool.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(interval)}
                          + keys);
        // The keys are taken while xdotool types them.
        const bool typed = QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 120000);
        if (!typed)
            xdotool.kill();
        xdotool.waitForFinished(5000);
        return typed && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
    ProgramEditorFrame *frame = nullptr;
    ldeditsForm *editor = nullptr;
};

// Rung after rung typed at 20, 40 and 80 ms a key beside a busy machine: the
// contact's Return opens the line of the next cell, the output's Return
// places the rung, and Down and Left go on to the next network. Every key
// reaches the line it was typed for, in order, and every rung is placed as typed.
TEST_F(TypedRungsAtADesktop, EveryRungIsPlacedAsTyped)
{
    const BusyCores busy;
    ASSERT_GT(busy.count(), 0);
    for (const int interval : {20, 40, 80}) {
        SCOPED_TRACE(interval);
        startOnEmptyNetworks(int(std::size(kRungs)));
        // Down and Left go on to the first cell of the next network.
        QStringList keys;
        for (const TypedRung &rung : kRungs)
            keys << lineKeys(rung.contact) << lineKeys(rung.output) << QStringLiteral("Down") << QStringLiteral("Left");
        ModalAnswerer answerer;
        ASSERT_TRUE(typeThroughTheServer(keys, interval));
        EXPECT_TRUE(typingEnded(editor));
        EXPECT_EQ(answerer.texts, QStringList());
        for (int i = 0; i < int(std::size(kRungs)); ++i)
            expectTypedRung(i + 1, kRungs[i]);
    }
}

// A new user's first rungs: 24 rungs, about 500 keys at 20 ms a key, into a
// Main of 30 networks beside a busy machine; each line's proposals are shown
// as it is typed. Every rung is placed as typed and the networks after them stay empty.
TEST_F(TypedRungsAtADesktop, TwentyFourRungsIntoAMainOfThirtyNetworks)
{
    const BusyCores busy;
    ASSERT_GT(busy.count(), 0);
    const int rungs = 24;
    startOnEmptyNetworks(30);
    QStringList keys;
    for (int i = 0; i < rungs; ++i) {
        const TypedRung &rung = kRungs[i % int(std::size(kRungs))];
        keys << lineKeys(rung.contact) << lineKeys(rung.output) << QStringLiteral("Down") << QStringLiteral("Left");
    }
    ModalAnswerer answerer;
    ASSERT_TRUE(typeThroughTheServer(keys, 20));
    EXPECT_TRUE(typingEnded(editor));
    EXPECT_EQ(answerer.texts, QStringList());
    for (int i = 0; i < rungs; ++i)
        expectTypedRung(i + 1, kRungs[i % int(std::size(kRungs))]);
    for (int position = rungs + 1; position <= 30; ++position)
        EXPECT_TRUE(net(position)->ldScene()->elementList.isEmpty()) << position;
}

// Ctrl+G answered with a network's number leaves the keys on that network's
// view: the rung typed next is placed there.
TEST_F(TypedRungsAtADesktop, ARungTypedAfterGoToNetworkIsPlacedThere)
{
    startOnEmptyNetworks(6);
    // The question runs in its own event loop inside the key's: it is answered through the server once it has
    // the keyboard.
    QProcess answer;
    QTimer asked;
    QObject::connect(&asked, &QTimer::timeout, [&] {
        auto *question = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!question || !question->isActiveWindow() || answer.state() != QProcess::NotRunning)
            return;
        asked.stop();
        answer.setProcessEnvironment(serverEnvironment());
        answer.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                                 QStringLiteral("20"), QStringLiteral("5"), QStringLiteral("Return")});
    });
    asked.start(20);
    ASSERT_TRUE(typeThroughTheServer({QStringLiteral("ctrl+g")}, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isActive() && !QApplication::activeModalWidget(); }, 20000));
    answer.waitForFinished(5000);
    ASSERT_EQ(editor->currentNetwork(), net(5));
    const TypedRung &rung = kRungs[1];
    ModalAnswerer answerer;
    ASSERT_TRUE(typeThroughTheServer(lineKeys(rung.contact) + lineKeys(rung.output), 40));
    EXPECT_TRUE(typingEnded(editor));
    EXPECT_EQ(answerer.texts, QStringList());
    expectTypedRung(5, rung);
    EXPECT_TRUE(net(1)->ldScene()->elementList.isEmpty());
}

// Raises the editor's window through the server as a Go to Network question
// is about to show, as a window manager may do while a dialog comes up.
class RaiseBeforeTheQuestion : public QObject
{
public:
    RaiseBeforeTheQuestion(const QProcessEnvironment &environment, WId window)
        : m_environment(environment)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QInputDialog *>(watched)) {
            QProcess raise;
            raise.setProcessEnvironment(m_environment);
            raise.start(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(m_window)});
            raise.waitForFinished(10000);
        }
        return false;
    }

private:
    QProcessEnvironment m_environment;
    WId m_window;
};

// A modal dialog of the editor comes up above its window and takes the keys,
// also when the window was raised just before it showed, and goes above it
// again when the window is brought to the front while it is open.
TEST_F(TypedRungsAtADesktop, AModalDialogOfTheEditorStaysAboveItsWindow)
{
    startOnEmptyNetworks(6);
    const WId window = frame->window()->winId();
    const RaiseBeforeTheQuestion raising(serverEnvironment(), window);
    for (const bool broughtBack : {false, true}) {
        SCOPED_TRACE(broughtBack);
        const QString target = broughtBack ? QStringLiteral("4") : QStringLiteral("3");
        QProcess server;
        server.setProcessEnvironment(serverEnvironment());
        bool activatedTheWindow = !broughtBack;
        QTimer asked;
        QObject::connect(&asked, &QTimer::timeout, [&] {
            auto *question = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!question || !question->isActiveWindow() || server.state() != QProcess::NotRunning)
                return;
            if (!activatedTheWindow) {
                // The editor's window to the front, over the open question.
                activatedTheWindow = true;
                server.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window)});
                server.waitForFinished(10000);
                return;
            }
            asked.stop();
            server.start(QStringLiteral("xdotool"),
                         {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), target,
                          QStringLiteral("Return")});
        });
        asked.start(50);
        ASSERT_TRUE(typeThroughTheServer({QStringLiteral("ctrl+g")}, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isActive() && !QApplication::activeModalWidget(); }, 30000));
        server.waitForFinished(5000);
        EXPECT_EQ(editor->currentNetwork(), net(target.toInt()));
    }
}

} // namespace
