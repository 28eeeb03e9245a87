/*
 * Answers menus, message boxes and dialogs from inside the event loops they run, while the test
 * itself is blocked in the call that opened them. A 10 ms timer finds the active one, a file-wide
 * list makes sure it is handled once, and the reply is posted as a zero timer. The functions
 * further down build closures for onMenu and onDialog, or combine a script with a button press.
 */
#include "ModalScript.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <foundation/files/tests/FileFaults.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Oldest first; only the newest polls, so a box is never seen by two scripts at once.
QList<ModalScript *> liveScripts;
// A QPointer turns null when its widget is deleted, so a new widget at the same address is not
// taken for one already handled.
QList<QPointer<QWidget>> handledWidgets;

// Without this mark, a box that stays open for longer than 10 ms would be recorded and answered
// again at each poll.
bool firstTime(QWidget *widget)
{
    for (const QPointer<QWidget> &seen : qAsConst(handledWidgets))
        if (seen == widget)
            return false;
    handledWidgets.append(widget);
    return true;
}

// Searches from the newest script to the oldest, so an inner script without an answer leaves the
// box to the one around it.
template<typename Has>
ModalScript *newestWith(Has has)
{
    for (auto it = liveScripts.crbegin(); it != liveScripts.crend(); ++it)
        if (has(**it))
            return *it;
    return nullptr;
}

} // namespace

// The timer fires only while an event loop runs, so a test can still set onMenu and onDialog after
// construction.
ModalScript::ModalScript(QList<QMessageBox::StandardButton> answers) : pending(answers), timer(new QTimer(this))
{
    liveScripts.append(this);
    connect(timer, &QTimer::timeout, this, &ModalScript::poll);
    timer->start(10);
}

ModalScript::~ModalScript()
{
    // The marks stay until the last script is gone: an outer script may still be polling while a
    // widget handled by an inner one is open.
    liveScripts.removeOne(this);
    if (liveScripts.isEmpty())
        handledWidgets.clear();
}

// The answers run after poll has returned: what they open runs its own event
// loop, in which this timer must keep firing.
void ModalScript::poll()
{
    if (liveScripts.isEmpty() || liveScripts.last() != this)
        return;
    // Menus come first, because a popup can be open above a modal dialog.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        if (!firstTime(menu))
            return;
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->text());
        for (ModalScript *script : qAsConst(liveScripts))
            script->menus.append(texts);
        ModalScript *handler = newestWith([](const ModalScript &s) { return bool(s.onMenu); });
        // The handler is copied, since the script it came from may be gone by the time the posted
        // call runs.
        const auto onMenu = handler ? handler->onMenu : std::function<void(QMenu *)>();
        const QPointer<QMenu> shown = menu;
        QTimer::singleShot(0, this, [shown, onMenu] {
            if (!shown)
                return;
            if (onMenu)
                onMenu(shown);
            else
                shown->close();
        });
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (!firstTime(box))
            return;
        for (ModalScript *script : qAsConst(liveScripts))
            script->boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
        ModalScript *answering = newestWith([](const ModalScript &s) { return !s.pending.isEmpty(); });
        // The answer is used up even when the box has no such button. The escape button is then
        // tried, and without one the box is closed.
        QAbstractButton *button = answering ? box->button(answering->pending.takeFirst())
                                            : static_cast<QAbstractButton *>(box->defaultButton());
        if (!button)
            button = box->escapeButton();
        const QPointer<QMessageBox> shown = box;
        QTimer::singleShot(0, this, [shown, button] {
            if (shown && button)
                QTest::mouseClick(button, Qt::LeftButton);
            else if (shown)
                shown->close();
        });
        return;
    }
    // A QMessageBox is a QDialog too, so this test has to come after the one for boxes. Dialogs
    // are not recorded.
    if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        if (!firstTime(dialog))
            return;
        ModalScript *handler = newestWith([](const ModalScript &s) { return bool(s.onDialog); });
        const auto onDialog = handler ? handler->onDialog : std::function<void(QDialog *)>();
        const QPointer<QDialog> shown = dialog;
        QTimer::singleShot(0, this, [shown, onDialog] {
            if (!shown)
                return;
            if (onDialog)
                onDialog(shown);
            else
                shown->reject();
        });
    }
}

void pressButton(QWidget *dialog, const QString &text)
{
    // Hidden buttons are passed over. Without a match nothing is pressed and the dialog stays
    // open.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
}

std::function<void(QMenu *)> chooseAction(const QString &text)
{
    return [text](QMenu *menu) {
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                // A click, unlike QAction::trigger, also closes the menu and so ends its event
                // loop.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    };
}

std::function<void(QDialog *)> checkRows(const QStringList &names, const QString &button)
{
    // A click toggles, so a named row that is already checked would be cleared. Without a table
    // only the button is pressed.
    return [names, button](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        for (int row = 0; table && row < table->rowCount(); ++row)
            if (names.contains(table->item(row, 1)->text()))
                QTest::mouseClick(table->cellWidget(row, 0)->findChild<QCheckBox *>(), Qt::LeftButton);
        pressButton(dialog, button);
    };
}

namespace {

// An empty title accepts any file dialog. A wrong title, an empty path or a dialog of another kind
// is rejected, so the test cannot hang.
std::function<void(QDialog *)> answerFileDialog(const QString &path, const QString &title)
{
    return [path, title](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        auto *name = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || (!title.isEmpty() && files->windowTitle() != title) || path.isEmpty()) {
            dialog->reject();
            return;
        }
        name->clear();
        QTest::keyClicks(name, path);
        // accept is protected in QFileDialog and is therefore called by name, as a slot.
        QMetaObject::invokeMethod(files, "accept");
    };
}

} // namespace

std::function<void(QDialog *)> chooseFile(const QString &path)
{
    return answerFileDialog(path, QStringLiteral("选择文件"));
}

std::function<void(QDialog *)> chooseAnyFile(const QString &path) { return answerFileDialog(path, QString()); }

QStringList boxesOfAFullDiskSave(QAbstractButton *button, const QString &path, qint64 room)
{
    ModalScript script({QMessageBox::Yes, QMessageBox::Ok});
    script.onDialog = chooseAnyFile(path);
    // Declared last, so the limit is lifted before the script ends. Yes is meant for the replace
    // question and Ok for the box after it, and both boxes are in the returned list.
    const FileSizeLimit full{rlim_t(room)};
    QTest::mouseClick(button, Qt::LeftButton);
    return script.boxes;
}

QString saveFailurePrefix(const QString &path) { return QStringLiteral("错误|文件\"%1\"保存失败：").arg(path); }
