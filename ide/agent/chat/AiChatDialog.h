#pragma once

#include <QDialog>

class ChartSessionChat;

// The AI chat window of a main window: created on first use, hidden by
// closing, destroyed when the project closes.
class AiChatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AiChatDialog(QWidget *parent = nullptr);
    ChartSessionChat *content() const { return m_content; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ChartSessionChat *m_content = nullptr;
};

// Creates and shows the window under the main window.
AiChatDialog *createAiChatWindow(QWidget *parent);
// The window's content: the widget itself or its child "ChartSessionRoot".
ChartSessionChat *findSessionChat(QWidget *window);
