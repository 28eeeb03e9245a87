#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QDialog;
class QMenu;
class QTimer;

// Answers what the tool shows modally while this object lives: each message
// box with the next scripted button (its default button when none is left),
// recording "title|text"; popup menus and other dialogs through handlers.
// Scripts may nest (a fixture's helper inside a test's script): every live
// script records each box and menu, and each is answered once, by the newest
// script that has an answer or handler for it.
class ModalScript : public QObject
{
public:
    explicit ModalScript(QList<QMessageBox::StandardButton> answers = {});
    ~ModalScript() override;

    // Answers for the message boxes to come, after those still pending.
    void answerNext(const QList<QMessageBox::StandardButton> &answers) { pending += answers; }

    QStringList boxes;
    QList<QStringList> menus;  // the action texts of each menu seen
    std::function<void(QMenu *)> onMenu;
    std::function<void(QDialog *)> onDialog;

private:
    void poll();

    QList<QMessageBox::StandardButton> pending;
    QTimer *timer;
};

// Handlers: trigger the menu's action with this text (closing the menu when
// there is none); check the named rows of a selection dialog and press a button.
std::function<void(QMenu *)> chooseAction(const QString &text);
std::function<void(QDialog *)> checkRows(const QStringList &names, const QString &button = QStringLiteral("确定"));
// Answers a file dialog titled "选择文件" with the path, or cancels it for an empty path.
std::function<void(QDialog *)> chooseFile(const QString &path);
// Answers any file dialog with the path.
std::function<void(QDialog *)> chooseAnyFile(const QString &path);
// Presses the button while each file may grow to `room` bytes only, as on a full
// disk, answering the file dialog with path and the question whether to replace
// the file there with Yes; the boxes shown.
QStringList boxesOfAFullDiskSave(QAbstractButton *button, const QString &path, qint64 room);
// The start of the warning that a save failed.
QString saveFailurePrefix(const QString &path);
// Presses the button of the dialog that shows this text.
void pressButton(QWidget *dialog, const QString &text);
