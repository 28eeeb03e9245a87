#pragma once

#include "IdeFixture.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <project/ProjectSaveSwap.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

// Another IDE on a project folder: this test program run again as a child in a PID namespace of its own (each such
// IDE is process 1 there, so no process id tells two of them apart), which opens the folder through File > Open and
// then does what it is told, one command a line: "block|<name>" adds a function block to PLC_0, "generation|<n>"
// gives every function block of PLC_0 a program of that generation, "save|<button>[|<location>|<name>]" presses
// Ctrl+S and the named button of the question a save asks about another program's save ("-": none expected; Save
// As's dialog is answered with location and name), "quit" closes the project without a word and ends the IDE. Each
// answer: "@@ <key> <value>" lines, "@@ END" last.
namespace CommandedIdes {

inline const char *projectVariable() { return "QUORVANTIS_TEST_COMMANDED_PROJECT"; }
// A folder of files at which the child's saves are held (holdSavesAtBarrier), and the child's name in them.
inline const char *barrierVariable() { return "QUORVANTIS_TEST_SAVE_BARRIER"; }
inline const char *nameVariable() { return "QUORVANTIS_TEST_COMMANDED_NAME"; }

// The barrier file "<name>-<what>-<n>" of the child's n-th save, or "<what>-<n>" of the parent's, in barrier.
inline QString barrierFile(const QString &barrier, const QString &name, const QString &what, int save)
{
    return QStringLiteral("%1/%2%3-%4").arg(barrier, name.isEmpty() ? QString() : name + QLatin1Char('-'), what).arg(save);
}

// Each save of this IDE is held where it has staged its files, before its check ("<name>-staged-<n>" made, until
// "go-<n>" is), and where it holds its turn and found the folder as it left it, before it writes ("<name>-checked-<n>",
// until "written-<n>"); "<name>-waiting-<n>" is made while it finds another save holding the turn. Bounded: a
// parent that is gone lets it go on after two minutes.
inline void holdSavesAtBarrier(const QString &barrier, const QString &name)
{
    const auto saves = std::make_shared<std::atomic<int>>(0);
    ProjectSaveSwap::setStepHook([barrier, name, saves](int step) {
        const auto made = [&](const QString &what) { QFile(barrierFile(barrier, name, what, *saves)).open(QIODevice::WriteOnly); };
        const auto waitFor = [&](const QString &what) {
            QElapsedTimer waited;
            waited.start();
            while (!QFile::exists(barrierFile(barrier, QString(), what, *saves)) && waited.elapsed() < 120000)
                QThread::msleep(2);
        };
        if (step == -1) {
            ++*saves;
            made(QStringLiteral("staged"));
            waitFor(QStringLiteral("go"));
        } else if (step == -7) {
            made(QStringLiteral("checked"));
            waitFor(QStringLiteral("written"));
        } else if (step == -8) {
            made(QStringLiteral("waiting"));
        }
    });
}
inline const char *childTest() { return "TwoIdesOnOneFolder.DISABLED_ChildIdeDoesWhatItIsTold"; }

// The program of a function block of that generation, which a test reads back from its file.
inline QStringList generationLines(const QString &block, int generation)
{
    return {QStringLiteral("FUNCTION_BLOCK %1").arg(block), QStringLiteral("    generation := %1;").arg(generation),
            QStringLiteral("END_FUNCTION_BLOCK")};
}
inline QByteArray generationMarker(int generation)
{
    return QStringLiteral("generation := %1;").arg(generation).toUtf8();
}

inline void answer(const QString &key, const QString &value)
{
    std::printf("@@ %s %s\n", qPrintable(key), qPrintable(QString(value).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    std::fflush(stdout);
}

// The function blocks of the window's project, sorted, comma-separated.
inline QString blocksOf(MainWindow &window)
{
    QStringList names;
    if (window.project() && !window.project()->plcs.empty()) {
        for (ProgramEditorFrame *block : window.project()->plcs.front()->getFBs()->blockList())
            names.append(block->name());
    }
    names.sort();
    return names.join(QLatin1Char(','));
}

// Ctrl+S with the question about another program's save answered by pressing the button of that text ("-": the
// question is closed unanswered, which the caller sees in its texts); Save As's dialog answered with location and
// name; every other box closed. The texts of the boxes shown, once the save and an open that followed it ended.
inline QStringList ctrlSAnswering(MainWindow &window, const QString &button, const QString &location, const QString &name)
{
    const std::function<void(QWidget *)> projectDialog = projectDialogAnswer(location, name);
    ModalAnswerer answerer([&](QWidget *modal) {
        if (qobject_cast<NewProjcetDialog *>(modal)) {
            projectDialog(modal);
            return;
        }
        const QList<QPushButton *> buttons = qobject_cast<ModernMessageBox *>(modal) ? modal->findChildren<QPushButton *>() : QList<QPushButton *>();
        if (std::any_of(buttons.cbegin(), buttons.cend(), [&button](const QPushButton *candidate) { return candidate->text() == button; }))
            clickButton(button)(modal);
        else
            modal->close();
    });
    const QPointer<ProjectMag> before = window.project();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(waitForBackgroundSave(window));
    // Keeping the other's save opens the project again once the save has ended.
    if (before && before->othersSaveKept()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.project() && window.project() != before.data(); }, 60000));
    }
    return answerer.texts;
}

// The child's side: File > Open of the folder named to it, then its commands until "quit".
inline void doWhatIsTold()
{
    const QString folder = qEnvironmentVariable(projectVariable());
    ASSERT_FALSE(folder.isEmpty());
    if (qEnvironmentVariableIsSet(barrierVariable()))
        holdSavesAtBarrier(qEnvironmentVariable(barrierVariable()), qEnvironmentVariable(nameVariable()));
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    const QStringList opened = openThroughMenu(window, folder);
    answer(QStringLiteral("OPENED"), window.project() ? QStringLiteral("1 ") + opened.join(QStringLiteral(" | ")) : QStringLiteral("0 ") + opened.join(QStringLiteral(" | ")));
    answer(QStringLiteral("END"), QString());
    std::string line;
    while (window.project() && std::getline(std::cin, line)) {
        const QStringList command = QString::fromStdString(line).split(QLatin1Char('|'));
        const QString verb = command.value(0);
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        if (verb == QLatin1String("block")) {
            answer(QStringLiteral("MADE"), fbs->newBlock(command.value(1), fbs->pathPrefix(), 1, QString()) ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (verb == QLatin1String("generation")) {
            for (ProgramEditorFrame *block : fbs->blockList())
                block->setProgramLines(generationLines(block->name(), command.value(1).toInt()));
        } else if (verb == QLatin1String("save")) {
            answer(QStringLiteral("TOLD"), ctrlSAnswering(window, command.value(1), command.value(2), command.value(3)).join(QStringLiteral(" | ")));
        } else if (verb == QLatin1String("quit")) {
            break;
        }
        answer(QStringLiteral("BLOCKS"), blocksOf(window));
        answer(QStringLiteral("FOLDER"), window.project() ? window.project()->folder : QString());
        answer(QStringLiteral("END"), QString());
    }
    if (window.project()) {
        EXPECT_TRUE(window.closeProject(false));
    }
}

// The parent's side: one such IDE, ended (killed where it does not end) when this goes.
class CommandedIde
{
public:
    // Whether IDEs can be started so here (root, util-linux's unshare); empty when they can.
    static QString missing()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            return QStringLiteral("unshare --pid (util-linux) as root");
        return QString();
    }

    // variables: more of the child's environment.
    explicit CommandedIde(const QString &folder, const QHash<QString, QString> &variables = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(projectVariable()), folder);
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            env.insert(it.key(), it.value());
        m_child.setProcessEnvironment(env);
        m_child.start(QStringLiteral("unshare"),
                      {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QCoreApplication::applicationFilePath(),
                       QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=%1").arg(QLatin1String(childTest()))});
        m_opened = answers();
    }
    ~CommandedIde()
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.write("quit\n");
            if (!m_child.waitForFinished(60000)) {
                m_child.kill();
                m_child.waitForFinished(10000);
            }
        }
    }
    CommandedIde(const CommandedIde &) = delete;
    CommandedIde &operator=(const CommandedIde &) = delete;

    // Whether it opened the project, and what its open told.
    bool opened() const { return m_opened.value(QStringLiteral("OPENED")).startsWith(QLatin1Char('1')); }
    QString openTold() const { return m_opened.value(QStringLiteral("OPENED")).mid(2); }
    // One command and the IDE's answers by their keys (TOLD, BLOCKS, FOLDER, MADE); what it printed beside them in
    // "output" where it ended instead.
    QHash<QString, QString> tell(const QString &command)
    {
        send(command);
        return answers();
    }
    // A command whose answers are read later, while another IDE is told too.
    void send(const QString &command)
    {
        m_child.write(command.toUtf8() + '\n');
        m_child.waitForBytesWritten(10000);
    }
    QHash<QString, QString> answers()
    {
        QHash<QString, QString> got;
        const QDeadlineTimer deadline(300000);
        for (;;) {
            while (!m_child.canReadLine() && m_child.state() != QProcess::NotRunning && !deadline.hasExpired())
                m_child.waitForReadyRead(100);
            if (!m_child.canReadLine()) {
                got.insert(QStringLiteral("output"), m_skipped + QString::fromLocal8Bit(m_child.readAll() + m_child.readAllStandardError()));
                return got;
            }
            const QString line = QString::fromLocal8Bit(m_child.readLine()).chopped(1);
            if (!line.startsWith(QLatin1String("@@ "))) {
                m_skipped += line + QLatin1Char('\n');
                continue;
            }
            const QString key = line.mid(3).section(QLatin1Char(' '), 0, 0);
            if (key == QLatin1String("END"))
                return got;
            got.insert(key, line.mid(3).section(QLatin1Char(' '), 1));
        }
    }

private:
    QProcess m_child;
    QHash<QString, QString> m_opened;
    QString m_skipped;
};

} // namespace CommandedIdes
