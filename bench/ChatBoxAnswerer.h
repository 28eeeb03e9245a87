#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers every message box a chat's road shows while it lives: Yes to a question, OK to a result.
class ChatBoxAnswerer
{
public:
    ChatBoxAnswerer()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAbstractButton *button = box->button(QMessageBox::Yes);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (button) {
                ++answered;
                button->click();
            }
        });
        m_timer.start();
    }
    int answered = 0;

private:
    QTimer m_timer;
};
