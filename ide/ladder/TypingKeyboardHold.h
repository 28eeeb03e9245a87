#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// While the keys of a typed rung change windows (a letter opens an instruction
// dialog, Return closes it and opens the next), the editor's window holds the
// keyboard: the window system sends it every key, whatever window the window
// manager focuses meanwhile, so that none is lost to a window on the way (its
// frame, the root window) or passes another. Qt still hands each key to the
// window it holds to have the focus. The hold ends when the typing pauses, the
// mouse is pressed or a modal box comes up. The pause is counted only while the
// event loop turns: keys that wait in the queue behind a busy spell are no pause.
class TypingKeyboardHold : public QObject
{
public:
    explicit TypingKeyboardHold(QObject *parent = nullptr);
    ~TypingKeyboardHold() override;

    // Holds the keyboard for the window, or goes on holding it.
    void hold(QWidget *window);
    void release();
    bool isHeld() const { return m_window != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void grab();
    void restartPause();
    void countQuietTime();

    QPointer<QWidget> m_window;
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_quietMs = 0;
};
