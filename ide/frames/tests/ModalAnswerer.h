#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QFileDialog;
class QTimer;
class QWidget;

// Answers the modal dialogs a test provokes: while it lives, every modal
// widget that appears is handed to the handler (by default it is closed),
// and the texts of message boxes are recorded. Answerers may nest (a helper's
// inside a test's): the newest alone answers and records.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> handler = {});
    ~ModalAnswerer() override;

    QStringList texts;  // "title|text" of each message box seen
    int dialogs = 0;

protected:
    // A handled dialog that hides and shows again, as a progress box does when
    // its code hides it and calls exec(), is a new one, wherever it shows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    std::function<void(QWidget *)> m_handler;
    QTimer *m_timer;
    QPointer<QWidget> m_last;  // cleared when that dialog goes, even if the next one reuses its address
    QPointer<QWidget> m_handled;  // the modal handled last, kept when it goes
    int m_handledLevel = 0;       // the event loop level at which it was handled
    QList<QPair<QPointer<QWidget>, int>> m_seen; // each modal with the level at which it was first seen
};

// Handlers for an answerer: click the dialog's standard button, or the
// button with the given text (mnemonic ampersands ignored); without such a
// button the dialog is closed.
std::function<void(QWidget *)> answerWith(QDialogButtonBox::StandardButton button);
std::function<void(QWidget *)> clickButton(const QString &text);

// Chooses the file in a file dialog and accepts it. The file name field is
// written directly: selectFile() leaves the field alone while it has the
// focus, and an open dialog with an empty field accepts nothing.
void acceptFile(QFileDialog *dialog, const QString &path);
// A handler for a save: chooses the file, confirms the replacement of the
// one already there, and closes every other dialog.
std::function<void(QWidget *)> saveAs(const QString &path);
