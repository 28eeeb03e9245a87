/*
 * Puts a simulated serial module on end b of a pseudo-terminal pair and leaves end a to the tool.
 * SetUp starts the pair before the simulator, which needs pair.b, and calls ready() last, so a
 * fixture's own set-up finds both running. Tests then talk to the simulator in text commands, each
 * passing pump(1) as its waiting step so that the window's event loop keeps turning.
 */
#include "FunctionModuleLine.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/MainWindow.h>

#include <MissingPeer.h>

#include <QComboBox>
#include <QDialog>

void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

void FunctionModuleLine::SetUp()
{
    if (!pair.start())
        QUORVANTIS_MISSING_PEER("socat");
    if (!simulator.startSerial(pair.b))
        QUORVANTIS_MISSING_PEER("the module simulator (python3-serial): " << qPrintable(simulator.startFailure()));
    ready();
}

// The reply is a list of ms:hex items parted by spaces. With openingFrames at 1, three items give
// the last two.
QList<SentFrame> FunctionModuleLine::frames()
{
    QList<SentFrame> list;
    const QString text = QString::fromUtf8(simulator.command("frames", 3000, [] { pump(1); }));
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        list.append({parts.at(0).toInt(), QByteArray::fromHex(parts.at(1).toLatin1())});
    }
    return list.mid(openingFrames);
}

// Returns on a timeout too, with what has arrived, and may return more than count, so callers
// check the size.
QList<SentFrame> FunctionModuleLine::waitForFrames(int count, int timeoutMs)
{
    QList<SentFrame> list;
    pumpUntil([&] { return (list = frames()).size() >= count; }, timeoutMs);
    return list;
}

void FunctionModuleLine::moduleSends(const QByteArray &bytes)
{
    simulator.command("send " + bytes.toHex(), 3000, [] { pump(1); });
}

// Class 0x15 and command 0x04 give the key answer_1504. Empty bytes go as "-", which keeps the
// command's last word from vanishing.
void FunctionModuleLine::answer(quint8 frameClass, quint8 command, const QByteArray &bytes)
{
    const QByteArray key = QByteArray("answer_") + QByteArray(1, char(frameClass)).toHex() + QByteArray(1, char(command)).toHex();
    simulator.command("set " + key + " " + (bytes.isEmpty() ? QByteArray("-") : bytes.toHex()), 3000, [] { pump(1); });
}

void SerialModuleRoad::ready()
{
    window = std::make_unique<MainWindow>();
    window->setLanguage(0);
    window->show();
}

void SerialModuleRoad::TearDown() { window.reset(); }

module *SerialModuleRoad::addByMenu(const QString &type)
{
    // Both answers must be in place before the menu opens, since the entry is looked up as soon as
    // openTreeMenu returns.
    modals.onMenu = chooseAction(QStringLiteral("添加主模块"));
    modals.onDialog = checkRows({type});
    openTreeMenu(window.get(), nullptr);
    for (module *entry : window->couplerList())
        if (entry->name == type)
            return entry;
    return nullptr;
}

void SerialModuleRoad::choosePortByMenu(module *entry)
{
    const QString port = pair.a;
    modals.onMenu = chooseAction(QStringLiteral("连接设置"));
    // The port is captured by value because the handler is stored in modals and outlives this
    // call.
    modals.onDialog = [port](QDialog *dialog) {
        pressButton(dialog, QStringLiteral("COM"));
        auto *ports = dialog->findChild<QComboBox *>();
        // A pseudo-terminal is no port the system lists: it stands in for the one the user picks.
        ports->addItem(port);
        ports->setCurrentIndex(ports->count() - 1);
        pressButton(dialog, QStringLiteral("确定"));
    };
    openTreeMenu(window.get(), entry);
}
