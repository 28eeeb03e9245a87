#include "ModalAnswerer.h"

#include <app/ModernMessageBox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

ModalAnswerer::ModalAnswerer(std::function<void(QWidget *)> handler)
    : m_handler(std::move(handler)), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer->start(10);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        m_last = nullptr;
        return;
    }
    if (modal == m_last)
        return;
    m_last = modal;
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
    static_cast<QDialog *>(dialog)->accept();
}
