#pragma once

#include <QObject>

class QWidget;

// Keeps a modal dialog above the windows it blocks: raised and activated as it
// opens, once more after the window system mapped it, and again whenever a
// window it blocks comes to the front. A modal dialog the window manager left
// behind its window would take the keys unseen while every click on the
// window does nothing.
class ModalDialogsOnTop : public QObject
{
public:
    // Installs the one keeper of the application; later calls change nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ModalDialogsOnTop(QObject *application);
    static void bringUp(QWidget *modal);
};
