/*
 * Polls every 10 ms for the active modal widget and passes a newly shown one to the handler, so
 * that code waiting in a nested exec() can go on without a user. The timer needs a running event
 * loop, which the dialog itself supplies. poll() tells a new dialog from one already handled by
 * the widgets it remembers and the event loop level at which it met them, and eventFilter() drops
 * a widget from that memory when it hides. The free functions at the end build the usual handlers.
 */
#include "ModalAnswerer.h"

#include <algorithm>

#include <foundation/widgets/ModernMessageBox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

namespace {

// Oldest first: two answerers polling at once would each answer the same dialog.
QList<ModalAnswerer *> liveAnswerers;

} // namespace

ModalAnswerer::ModalAnswerer(std::function<void(QWidget *)> handler)
    : m_handler(std::move(handler)), m_timer(new QTimer(this))
{
    // Being last in the list makes this answerer the active one. The destructor takes it out
    // again, and the one before it resumes with its next poll.
    liveAnswerers.append(this);
    connect(m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer->start(10);
}

ModalAnswerer::~ModalAnswerer() { liveAnswerers.removeOne(this); }

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        if (watched == m_last)
            m_last = nullptr;
        // With its entry gone, the widget gets a new level when it shows again. The event itself
        // is only observed and passed on.
        m_seen.erase(std::remove_if(m_seen.begin(), m_seen.end(),
                                    [watched](const auto &entry) { return entry.first == watched; }),
                     m_seen.end());
    }
    return QObject::eventFilter(watched, event);
}

void ModalAnswerer::poll()
{
    if (liveAnswerers.isEmpty() || liveAnswerers.last() != this)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        m_last = nullptr;
        return;
    }
    // A dialog that just closed still runs its own event loop until the
    // current batch of events is done: the modal under it is not back yet,
    // since its code after the nested exec() has not run.
    const int level = QThread::currentThread()->loopLevel();
    // The pointer of a destroyed widget turns null, and its entry is dropped here.
    m_seen.erase(std::remove_if(m_seen.begin(), m_seen.end(), [](const auto &entry) { return !entry.first; }),
                 m_seen.end());
    const auto seen = std::find_if(m_seen.cbegin(), m_seen.cend(), [modal](const auto &entry) { return entry.first == modal; });
    const bool handledIsGone = !m_handled || !m_handled->isVisible();
    // Say a dialog first seen at level 2 opens a box that is handled at level 3. Once the box has
    // closed, the dialog is the active modal again, but while the level is still 3 this poll does
    // nothing. At level 2 the dialog is handled, and counted, a second time.
    if (seen != m_seen.cend() && modal != m_handled && handledIsGone && m_handledLevel > seen->second
        && level >= m_handledLevel)
        return;
    // A dialog that stays open after its handler ran is not handled at every tick.
    if (modal == m_last)
        return;
    if (seen == m_seen.cend())
        m_seen.append({modal, level});
    // All of this is noted before the handler runs, because a click may open another dialog whose
    // event loop calls poll() again from inside the handler.
    m_handled = modal;
    m_handledLevel = level;
    m_last = modal;
    // Installing the same filter again on a widget does not make it run twice.
    modal->installEventFilter(this);
    ++dialogs;
    if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
        QString text;
        if (auto *browser = box->findChild<QTextBrowser *>())
            text = browser->toPlainText();
        texts.append(box->windowTitle() + QLatin1Char('|') + text);
    }
    if (m_handler)
        m_handler(modal);
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

std::function<void(QWidget *)> answerWith(QDialogButtonBox::StandardButton button)
{
    return [button](QWidget *modal) {
        if (auto *buttons = modal->findChild<QDialogButtonBox *>()) {
            if (QAbstractButton *b = buttons->button(button)) {
                b->click();
                return;
            }
        }
        modal->close();
    };
}

std::function<void(QWidget *)> clickButton(const QString &text)
{
    return [text](QWidget *modal) {
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            // text() returns a copy, so removing the ampersands leaves the button's label as it
            // is.
            if (button->text().remove(QLatin1Char('&')) == text) {
                button->click();
                return;
            }
        }
        modal->close();
    };
}

void acceptFile(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        field->setText(path);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast.
    static_cast<QDialog *>(dialog)->accept();
}

std::function<void(QWidget *)> saveAs(const QString &path)
{
    // The file dialog is the context of the timer, so the call is dropped if the dialog is
    // destroyed first.
    return [path](QWidget *modal) {
        // Accepted once the answerer is back: the question it may ask is answered by the next poll.
        if (auto *files = qobject_cast<QFileDialog *>(modal))
            return QTimer::singleShot(0, files, [files, path] { acceptFile(files, path); });
        auto *question = qobject_cast<QMessageBox *>(modal);
        QAbstractButton *replace = question ? question->button(QMessageBox::Yes) : nullptr;
        // Yes is clicked only in a box whose parent is a file dialog, which marks it as the
        // question about replacing the file. Other questions are closed.
        if (replace && qobject_cast<QFileDialog *>(question->parentWidget()))
            return replace->click();
        modal->close();
    };
}
