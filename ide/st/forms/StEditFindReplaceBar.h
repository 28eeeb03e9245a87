#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QEvent;
class QFrame;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRegularExpression;
class QToolButton;
class QWidget;

// Replaces every match by the replacement as typed, or with the letter case
// of the text it replaces.
QString preserveCaseOf(const QString &replacement, const QString &matched);
QString replaceMatchesLiteral(const QString &text, const QRegularExpression &expression, const QString &replacement);
QString replaceMatchesPreservingCase(const QString &text, const QRegularExpression &expression,
                                     const QString &replacement);

// The inline find and replace strip of the ST editor: floats at the top right
// of the upper visible text editor and treats the declaration text and the
// body as one sequence with wrap-around.
class StEditFindReplaceBar : public QObject
{
    // Its texts under its own name, not under QObject's.
    Q_DECLARE_TR_FUNCTIONS(StEditFindReplaceBar)

public:
    using EditorProvider = std::function<QPlainTextEdit *()>;

    StEditFindReplaceBar(QWidget *host, QObject *parent);
    ~StEditFindReplaceBar() override;

    void setSearchEditors(EditorProvider first, EditorProvider second);
    void setActiveEditorProvider(EditorProvider provider);
    // True when the key was the bar's (the host then drops the event).
    bool handleEditorKey(QKeyEvent *event, QWidget *host);
    void updatePosition();
    bool eventFilter(QObject *watched, QEvent *event) override;

    void showBar(bool withReplace);
    void hideBar();
    void findNext(bool forward);
    void replaceCurrent();
    void replaceAll();
    void setFindInSelection(bool on);

    QFrame *frame() const { return m_frame; }
    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *caseButton() const { return m_case; }
    QToolButton *wordButton() const { return m_word; }
    QToolButton *regexButton() const { return m_regex; }
    QToolButton *selectionButton() const { return m_inSelection; }
    QToolButton *preserveCaseButton() const { return m_preserve; }

private:
    QRegularExpression expression() const;
    QPlainTextEdit *first() const;
    QPlainTextEdit *second() const;
    QPlainTextEdit *active() const;
    bool scopeValid() const;
    // The two searched editors that are shown, first the declaration text.
    QList<QPlainTextEdit *> visibleSearchEditors() const;
    void setFieldState(bool notFound, bool invalid);
    void updateMatchCount(const QRegularExpression &expression);
    void refreshMatchCount();
    void scheduleCountRefresh();
    void applyReplaceLayout(bool withReplace);
    bool searchInEditor(QPlainTextEdit *editor, int from, bool forward, int rangeStart, int rangeEnd);
    bool selectMatch(QPlainTextEdit *editor, int start, int end);

    QWidget *m_host;
    QFrame *m_frame = nullptr;
    QGridLayout *m_grid = nullptr;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QToolButton *m_toggle = nullptr;
    QToolButton *m_case = nullptr;
    QToolButton *m_word = nullptr;
    QToolButton *m_regex = nullptr;
    QToolButton *m_inSelection = nullptr;
    QToolButton *m_preserve = nullptr;
    QToolButton *m_replaceOne = nullptr;
    QToolButton *m_replaceAll = nullptr;
    QLabel *m_count = nullptr;
    QPointer<QPlainTextEdit> m_last;
    QPointer<QPlainTextEdit> m_scopeEditor;
    int m_scopeStart = -1;
    int m_scopeEnd = -1;
    EditorProvider m_first;
    EditorProvider m_second;
    EditorProvider m_active;
};
