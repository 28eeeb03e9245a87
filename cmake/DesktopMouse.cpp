#include "DesktopMouse.h"

#include "XvfbDisplay.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

DesktopMouse::DesktopMouse(const XvfbDisplay &display) : m_display(display) {}

DesktopMouse::~DesktopMouse()
{
    // What was asked for still reaches the X server, in its order.
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (i == m_started)
            m_runs.at(m_started++)->start();
        m_runs.at(i)->waitForFinished(10000);
    }
}

void DesktopMouse::run(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProgram(QStringLiteral("xdotool"));
    process->setArguments(arguments);
    QObject::connect(process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), [this] { startNext(); });
    QObject::connect(process.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            startNext();
    });
    m_runs.push_back(std::move(process));
    startNext();
}

void DesktopMouse::startNext()
{
    // Each run talks to the X server on a connection of its own, and the server keeps no order between connections:
    // a key asked for after a click could reach the window first. So a run starts only once the one before it ended.
    if (m_started < m_runs.size() && (m_started == 0 || m_runs.at(m_started - 1)->state() == QProcess::NotRunning))
        m_runs.at(m_started++)->start();
}

void DesktopMouse::clickOn(QWidget *widget, const QPoint &point, int button)
{
    const QPoint inWindow = widget->mapTo(widget->window(), point);
    run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(widget->window()->winId()),
         QStringLiteral("--sync"), QString::number(inWindow.x()), QString::number(inWindow.y()), QStringLiteral("click"),
         QString::number(button)});
}

void DesktopMouse::clickOn(QWidget *widget, int button)
{
    clickOn(widget, widget->rect().center(), button);
}

void DesktopMouse::dragOn(QWidget *widget, const QPoint &from, const QPoint &to)
{
    const QString window = QString::number(widget->window()->winId());
    QStringList arguments;
    // Not waited for (--sync): a move to where the pointer already is would be waited for until xdotool gives up
    // (some 15 s).
    const auto moveTo = [&](const QPoint &point) {
        const QPoint inWindow = widget->mapTo(widget->window(), point);
        arguments << QStringLiteral("mousemove") << QStringLiteral("--window") << window << QString::number(inWindow.x())
                  << QString::number(inWindow.y()) << QStringLiteral("sleep") << QStringLiteral("0.05");
    };
    moveTo(from);
    arguments << QStringLiteral("mousedown") << QStringLiteral("1");
    // Past the drag distance in small steps, as a hand does, then a rest over the drop point.
    for (int step = 1; step <= 4; ++step)
        moveTo(from + (to - from) * step / 4);
    arguments << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    run(arguments);
}

void DesktopMouse::key(const QString &name)
{
    run({QStringLiteral("key"), name});
}

void DesktopMouse::keys(const QStringList &names)
{
    run(QStringList{QStringLiteral("key")} + names);
}

bool DesktopMouse::idle() const
{
    return m_started == m_runs.size() && (m_runs.empty() || m_runs.back()->state() == QProcess::NotRunning);
}

bool DesktopMouse::answerDialog(const QString &answer)
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() || !idle())
        return false;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == answer) {
            clickOn(button);
            return true;
        }
    }
    // A key goes to the window that has the keyboard.
    if (!dialog->isActiveWindow())
        return false;
    key(QStringLiteral("Escape"));
    return true;
}

QStringList DesktopMouse::rightClickAndChoose(QWidget *widget, const QPoint &point, const QString &entry,
                                              const QString &answer, bool *done)
{
    QStringList entries;
    bool chosen = false;
    bool answered = answer.isEmpty();
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!chosen && menu && menu->isVisible() && idle()) {
            chosen = true;
            QAction *pick = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                entries << action->text();
                pick = action->text() == entry && action->isEnabled() ? action : pick;
            }
            if (pick)
                clickOn(menu, menu->actionGeometry(pick).center());
            else
                key(QStringLiteral("Escape"));
            return;
        }
        if (chosen && !answered)
            answered = answerDialog(answer);
    });
    driver.start(20);
    clickOn(widget, point, 3);
    *done = QTest::qWaitFor(
        [&] {
            return chosen && answered && idle() && !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
        },
        30000);
    // What the window system still delivers after the entry ran.
    QTest::qWait(100);
    return entries;
}
