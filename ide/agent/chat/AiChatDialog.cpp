#include "AiChatDialog.h"

#include "ChartSessionChat.h"
#include "ChartSessionPane.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

AiChatDialog::AiChatDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("chat"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/iconsAi.png")));
    resize(920, 780);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new ChartSessionChat(this);
    layout->addWidget(m_content);
}

void AiChatDialog::closeEvent(QCloseEvent *event)
{
    // No agent turn runs in the background yet, so closing never needs to ask.
    m_content->setSkipCloseConfirm(false);
    QDialog::closeEvent(event);
}

AiChatDialog *createAiChatWindow(QWidget *parent)
{
    auto *window = new AiChatDialog(parent);
    window->show();
    QPointer<AiChatDialog> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (!guard)
            return;
        if (ChartSessionPane *pane = guard->content()->currentPane())
            pane->focusComposer();
    });
    return window;
}

ChartSessionChat *findSessionChat(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *chat = qobject_cast<ChartSessionChat *>(window))
        return chat;
    return window->findChild<ChartSessionChat *>(QStringLiteral("ChartSessionRoot"));
}
