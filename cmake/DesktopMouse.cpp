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
    for (const auto &process : m_runs)
        process->waitForFinished(10000);
}

void DesktopMouse::run(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral("xdotool"), arguments);
    m_runs.push_back(std::move(process));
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
    // Not waited for (--sync): a move to where the pointer already is would be waited for without end.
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
    for (const auto &process : m_runs) {
        if (process->state() != QProcess::NotRunning)
            return false;
    }
    return true;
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
