#pragma once

#include <QWidget>

class ChartComposerInputShell;
class QListWidget;
class QPlainTextEdit;

// The view of one chat session: the conversation list and the composer in
// which the next request is written with its frame references.
class ChartSessionPane : public QWidget
{
    Q_OBJECT
public:
    ChartSessionPane(const QString &sessionId, const QString &title, QWidget *parent = nullptr);

    QString sessionId() const { return m_sessionId; }
    QString sessionTitle() const { return m_title; }
    void setSessionTitle(const QString &title) { m_title = title; }
    QPlainTextEdit *composer() const { return m_composer; }
    ChartComposerInputShell *inputShell() const { return m_inputShell; }

    // Frame paths handed over by the chat window become reference tokens at the cursor.
    void insertFramePaths(const QStringList &paths);
    void focusComposer();

    bool historyLoading = false;
    bool composerLocked = false;

signals:
    void titleChanged(const QString &title);
    void historyLoadFinished();

private:
    QString m_sessionId;
    QString m_title;
    QListWidget *m_conversation = nullptr;
    ChartComposerInputShell *m_inputShell = nullptr;
    QPlainTextEdit *m_composer = nullptr;
};
