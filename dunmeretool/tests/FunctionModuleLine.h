#pragma once

#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <memory>

class MainWindow;
class module;

// Keeps the window's event loop turning for ms milliseconds.
void pump(int ms);

template <typename Done> bool pumpUntil(Done done, int timeoutMs = 6000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// One request frame the module took off its line, and when (ms after it started).
struct SentFrame
{
    int ms;
    QByteArray bytes;
    quint8 command() const { return quint8(bytes.at(2)); }
    QByteArray payload() const { return bytes.mid(7, bytes.size() - 9); }
};

// A serial function module on the far end of a pseudo-terminal pair: what it
// received, and what it is told to send back.
class FunctionModuleLine : public ::testing::Test
{
protected:
    void SetUp() override;
    // The fixture's own set-up, once the module side runs.
    virtual void ready() {}

    QList<SentFrame> frames();
    QList<SentFrame> waitForFrames(int count, int timeoutMs = 6000);
    void moduleSends(const QByteArray &bytes);
    // Sends the bytes and lets the window take them in.
    template <typename Done> bool moduleSendsUntil(const QByteArray &bytes, Done done)
    {
        moduleSends(bytes);
        return pumpUntil(done, 3000);
    }
    // Frames the module answers every request of that frame class and command with.
    void answer(quint8 frameClass, quint8 command, const QByteArray &bytes);

    SocatPair pair;
    ModuleSimulator simulator;
    int openingFrames = 0;  // taken off the front of frames()
};

// The same module reached through the tool's window as a user reaches a serial module: added from
// the tree's menu, its port chosen in the connection dialog.
class SerialModuleRoad : public FunctionModuleLine
{
protected:
    void ready() override;
    void TearDown() override;
    module *addByMenu(const QString &type);
    void choosePortByMenu(module *entry);

    ToolFolder folder;
    ModalScript modals;
    std::unique_ptr<MainWindow> window;
};
