/*
 * Presses one given button on the message boxes that open while the object lives. A timer polls
 * for an active modal box, which works because a box's exec() runs its own event loop; texts()
 * then holds the boxes' texts in the order they were met.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

// Answers the message boxes a piece of code opens: each one's text is noted
// and the given button is pressed on the real box.
class ModalAnswer
{
public:
    explicit ModalAnswer(QMessageBox::StandardButton answer) : m_answer(answer) { arm(); }
    ~ModalAnswer() { *m_alive = false; }
    QStringList texts() const { return *m_texts; }

private:
    void arm()
    {
        auto alive = m_alive;
        auto texts = m_texts;
        const QMessageBox::StandardButton answer = m_answer;
        auto poll = std::make_shared<std::function<void(int)>>();
        *poll = [alive, texts, answer, poll](int left) {
            if (!*alive || left <= 0)
                return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                *texts << box->text();
                if (QAbstractButton *button = box->button(answer))
                    QTest::mouseClick(button, Qt::LeftButton);
                else
                    box->reject();
            }
            QTimer::singleShot(10, [poll, left] { (*poll)(left - 1); });
        };
        QTimer::singleShot(10, [poll] { (*poll)(3000); });
    }

    QMessageBox::StandardButton m_answer;
    // Held by shared_ptr because a pending timer shot may run after the object is gone: the
    // destructor sets the flag to false, and the next tick stops.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<QStringList> m_texts = std::make_shared<QStringList>();
};
