/*
 * Declares a QWidget that joins a code view, a debounce-free public interface for text and
 * analysis context, and the parts shown around the view. The analysis context, the diagnostics and
 * both id lists are held by value, while the child widgets are raw pointers that start as null.
 * Both state signals carry no data, so a listener reads the new state back through the getters.
 */
#pragma once

#include <tavrel/TavrelExport.h>

#include <hmi-schema/script/ScriptAnalyzer.h>

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <optional>

class QCompleter;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;
class QTimer;
class QToolButton;
class QTreeWidget;
// An incomplete type is enough for the pointer member below; a source file that calls into the
// code view must include its full header.
class ScriptCodeEdit;

// The editor of one HMI script: code view with live diagnostics, completion,
// a find and replace bar and a help panel of the script API.
class TAVREL_EXPORT HmiScriptEdit : public QWidget
{
    Q_OBJECT

public:
    explicit HmiScriptEdit(QWidget *parent = nullptr);

    void setSource(const QString &text);
    QString source() const;
    void setAnalyzeContext(const Hmi::ScriptAnalyzeContext &context);
    void setLiteralCompletions(const QStringList &tagIds, const QStringList &screenIds);
    void reanalyze();
    bool isScriptValid() const;
    // Returned by value, so the list a caller holds does not change when a later analysis replaces
    // the stored one.
    QVector<Hmi::ScriptDiag> diagnostics() const;

    void showFind();
    void showReplace();
    void hideFindReplace();

signals:
    // Carries no text; a receiver calls source() on the sender to get it.
    void sourceChanged();
    void diagnosticsChanged();
    void editingFinished();

private slots:
    void onTextChanged();
    void insertCompletion(const QString &completion);
    void onHelpActivated();
    void onHelpSelectionChanged();
    void onHelpAnchorClicked(const QUrl &url);
    void onDiagActivated();
    void findNext();
    void findPrevious();
    void replaceOne();
    void replaceAll();
    void onFindTextChanged();

protected:
    // Qt calls this for every object the filter is installed on, so `watched` tells them apart.
    // Returning true stops the event before it reaches that object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySquiggles(const QVector<Hmi::ScriptDiag> &diags);
    void refreshDiagList();
    void gotoLineColumn(int line, int column);
    QString completionPrefix() const;
    void startCompletion();

    void populateApiHelp();
    void refreshHelpDetail();
    void insertAtCursor(const QString &text);

    void buildFindReplaceBar();
    void showFindReplaceInternal(bool replace);
    bool handleFindBarKey(QKeyEvent *event);
    QRegularExpression makeFindRegex() const;
    // An empty optional is a separate outcome from a pattern that exists but is invalid, so
    // callers must test for a value before using it.
    std::optional<QRegularExpression> replaceRegex() const;
    bool performFind(bool forward);
    void updateMatchLabel();

    // No destructor is declared and these are plain pointers, so destroying this object frees them
    // only through Qt's parent ownership.
    ScriptCodeEdit *m_codeEdit = nullptr;
    QTreeWidget *m_apiTree = nullptr;
    QLabel *m_helpTitle = nullptr;
    QTextBrowser *m_helpBrowser = nullptr;
    QLabel *m_diagSummary = nullptr;
    QListWidget *m_diagList = nullptr;
    QCompleter *m_completer = nullptr;
    QTimer *m_reanalyzeTimer = nullptr;

    QFrame *m_findBar = nullptr;
    QToolButton *m_replaceToggle = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QToolButton *m_matchCase = nullptr;
    QToolButton *m_wholeWord = nullptr;
    QToolButton *m_useRegex = nullptr;
    QLabel *m_matchLabel = nullptr;
    QLineEdit *m_replaceEdit = nullptr;
    QToolButton *m_replaceOneButton = nullptr;
    QToolButton *m_replaceAllButton = nullptr;

    // Stored as a value, which needs the complete type and is why the analyzer header is included
    // above instead of a forward declaration.
    Hmi::ScriptAnalyzeContext m_context;
    QVector<Hmi::ScriptDiag> m_diags;
    QStringList m_tagIds;
    QStringList m_screenIds;
};
