/*
 * Builds a script editor widget from a code field, an issue list, a help tree with a detail page,
 * and a find and replace bar. An edit emits sourceChanged at once and restarts a short timer; when
 * it fires, reanalyze refills m_diags, which feeds the squiggles, the issue list and
 * isScriptValid. The ids given to setLiteralCompletions serve both the completer and the links on
 * the help page. One eventFilter sees the keys of the code field, tree, issue list and find fields
 * before they do. Find and replace treat the editor's selection as the current match.
 */
#include "HmiScriptEdit.h"

#include "HmiScriptHighlighter.h"
#include "ScriptCodeEdit.h"

#include <hmi-schema/script/ScriptLibrary.h>
#include <tavrel/script/HmiScriptFiles.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The roles of the help tree and of the issue list start at the same number, which does no harm
// because they sit on items of different widgets. A further tree role needs a number above
// kExampleRole.
constexpr int kInsertRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kParamsRole = Qt::UserRole + 2;
constexpr int kExampleRole = Qt::UserRole + 3;
constexpr int kDiagLineRole = Qt::UserRole;
constexpr int kDiagColumnRole = Qt::UserRole + 1;
constexpr int kMaxListedSymbols = 80;

// refreshDiagList repeats these two colours as text in its summary style sheets, so a change here
// has to be made there as well.
const char *const kWarningColour = "#8a6d00";
const char *const kErrorColour = "#b00020";

// One host call in the help tree. Params and description are translated when the tree is filled,
// while label, insertion and example are shown as written. The kind selects which list of project
// ids refreshHelpDetail adds below the text.
struct HostApiEntry
{
    const char *label;
    const char *insertion;
    const char *kind;
    const char *params;
    const char *description;
    const char *example;
};

// The kinds "tags" and "screens" must match the strings compared in refreshHelpDetail; "none"
// matches no branch there and adds nothing. The context given to QT_TRANSLATE_NOOP has to be the
// class name, since trEdit looks the texts up through HmiScriptEdit::tr.
const HostApiEntry kHostApi[] = {
    {"hmi.read(tag)", "hmi.read('Tag')", "tags",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "tag — Tag id as a string literal.\nReturns number or bool."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Read a tag. Bad quality returns 0 or false. Tag must be a string literal."),
     "var v = hmi.read('Tag');"},
    {"hmi.write(tag, value)", "hmi.write('Tag', 1)", "tags",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "tag — Tag id as a string literal.\nvalue — number, bool, or expression."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Write a tag. No return value. Tag must be a string literal."),
     "hmi.write('Tag', 1);"},
    {"hmi.toggle(tag)", "hmi.toggle('Tag')", "tags",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "tag — BOOL Tag id as a string literal."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Toggle a BOOL tag."), "hmi.toggle('Tag');"},
    {"hmi.add(tag, delta)", "hmi.add('Tag', 1)", "tags",
     QT_TRANSLATE_NOOP("HmiScriptEdit",
                       "tag — numeric Tag id as a string literal.\ndelta — amount to add (can be negative)."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Atomically add delta to a numeric tag. Prefer this over read+write."),
     "hmi.add('Tag', 1);"},
    {"hmi.goto(screenId)", "hmi.goto('Screen')", "screens",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "screenId — page id as a string literal."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Navigate to a page. Screen id must be a string literal."),
     "hmi.goto('Main');"},
    {"hmi.popup(screenId)", "hmi.popup('Dialog')", "screens",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "screenId — popup screen id as a string literal."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Open a popup screen."), "hmi.popup('Dialog');"},
    {"hmi.prev()", "hmi.prev()", "none", QT_TRANSLATE_NOOP("HmiScriptEdit", "No parameters."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Go to the previous screen."), "hmi.prev();"},
    {"hmi.closePopup()", "hmi.closePopup()", "none", QT_TRANSLATE_NOOP("HmiScriptEdit", "No parameters."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Close the current popup."), "hmi.closePopup();"},
    {"hmi.log(level, text)", "hmi.log('i', 'msg')", "none",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "level — log level literal (for example 'i', 'w', 'e').\ntext — message literal."),
     QT_TRANSLATE_NOOP("HmiScriptEdit",
                       "Write a log entry. Level and text should be literals (or simple literal concat)."),
     "hmi.log('i', 'ready');"},
    {"hmi.ackAlarm(id?)", "hmi.ackAlarm()", "none",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "id — optional alarm id literal; omit to ack the default selection."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Acknowledge an alarm. Optional alarm id literal; omit for default selection."),
     "hmi.ackAlarm();"},
    {"hmi.logout()", "hmi.logout()", "none", QT_TRANSLATE_NOOP("HmiScriptEdit", "No parameters."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Log out the current user on this channel."), "hmi.logout();"},
    {"hmi.setLanguage(code)", "hmi.setLanguage('zh_CN')", "none",
     QT_TRANSLATE_NOOP("HmiScriptEdit", "code — language code literal (for example 'zh_CN', 'en_US')."),
     QT_TRANSLATE_NOOP("HmiScriptEdit", "Switch UI language for this channel."), "hmi.setLanguage('zh_CN');"},
};

// Feeds the help tree, whereas completion takes its Math names from scriptMathFunctions. A
// function added to one list does not appear in the other by itself.
const char *const kMathFunctions[] = {"abs", "min", "max", "round", "floor", "ceil", "sqrt"};

struct CtxFieldEntry
{
    const char *field;
    const char *description;
};

const CtxFieldEntry kCtxFields[] = {
    {"channel", QT_TRANSLATE_NOOP("HmiScriptEdit", "Display channel id for this session.")},
    {"screenId", QT_TRANSLATE_NOOP("HmiScriptEdit", "Current screen id.")},
    {"elementId", QT_TRANSLATE_NOOP("HmiScriptEdit", "Element that triggered the script.")},
    {"event", QT_TRANSLATE_NOOP("HmiScriptEdit", "Trigger event name (click, onOpen, tagChange, …).")},
    {"faceplateId", QT_TRANSLATE_NOOP("HmiScriptEdit", "Faceplate template id when applicable.")},
    {"instancePath", QT_TRANSLATE_NOOP("HmiScriptEdit", "Faceplate instance path when applicable.")},
    {"tag", QT_TRANSLATE_NOOP("HmiScriptEdit", "Tag name for valueChanged / onTagChange.")},
    {"value", QT_TRANSLATE_NOOP("HmiScriptEdit", "New value for valueChanged / onTagChange.")},
    {"oldValue", QT_TRANSLATE_NOOP("HmiScriptEdit", "Previous value for valueChanged / onTagChange.")},
    {"quality", QT_TRANSLATE_NOOP("HmiScriptEdit", "Quality of the trigger tag when applicable.")},
};

QString trEdit(const char *text)
{
    return HmiScriptEdit::tr(text);
}

// Headings get no insertion data, and that empty value is how onHelpActivated and
// refreshHelpDetail tell a heading from an entry.
QTreeWidgetItem *addGroup(QTreeWidget *tree, const QString &text)
{
    auto *group = new QTreeWidgetItem(tree, QStringList(text));
    group->setFlags(group->flags() & ~Qt::ItemIsSelectable);
    return group;
}

// Stores on the item what the detail page needs later, so refreshHelpDetail reads the item and not
// the tables. The description doubles as the tool tip and is read back from there; an empty
// example falls back to the insertion text.
void addLeaf(QTreeWidgetItem *group, const QString &label, const QString &insertion, const QString &kind,
             const QString &params, const QString &description, const QString &example)
{
    auto *leaf = new QTreeWidgetItem(group, QStringList(label));
    leaf->setFlags(leaf->flags() & ~Qt::ItemIsDropEnabled);
    leaf->setToolTip(0, description);
    leaf->setData(0, kInsertRole, insertion);
    leaf->setData(0, kKindRole, kind);
    leaf->setData(0, kParamsRole, params);
    leaf->setData(0, kExampleRole, example.isEmpty() ? insertion : example);
}

// Moves a cursor to a diagnostic's 1-based line and column; positions below 2
// mean the first line or column.
void moveToLineColumn(QTextCursor &cursor, int line, int column)
{
    cursor.movePosition(QTextCursor::Start);
    if (line > 1)
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, line - 1);
    if (column > 1)
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
}

// The set covers dotted names and an opening quote, so completionPrefix picks up hmi.ctx.v or 'Pu
// as one piece. A bracket, a space or an operator ends the prefix.
bool isPrefixChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('\'');
}

QToolButton *makeToolButton(QWidget *parent, const QString &text, const QString &toolTip, bool checkable = false)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    return button;
}

// A fixed header widget above a stretching one.
QWidget *stackedPanel(QWidget *parent, int margin, int spacing, QWidget *top, QWidget *body)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->addWidget(top, 0);
    layout->addWidget(body, 1);
    return panel;
}

// Two panes of which only the first grows with the splitter.
QSplitter *splitPair(Qt::Orientation orientation, QWidget *parent, QWidget *first, QWidget *second,
                     const QList<int> &sizes)
{
    auto *splitter = new QSplitter(orientation, parent);
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes(sizes);
    return splitter;
}

// Both texts are escaped, so a "<" in them shows as typed. The two-argument form of arg fills both
// places in one pass, so a "%2" inside the title is not taken for a place marker.
QString htmlSection(const QString &title, const QString &body)
{
    return QStringLiteral("<p><b>%1</b></p><p>%2</p>").arg(title.toHtmlEscaped(), body.toHtmlEscaped());
}

// Keeps the line breaks that the parameter texts use between entries, while pre-wrap still lets
// long lines wrap in the narrow panel.
QString htmlPreSection(const QString &title, const QString &body)
{
    return QStringLiteral("<p><b>%1</b></p><pre style='margin:0; white-space:pre-wrap;'>%2</pre>")
        .arg(title.toHtmlEscaped(), body.toHtmlEscaped());
}

// The scheme becomes the part of the link before the colon, which onHelpAnchorClicked tests for,
// so a new scheme needs a branch there.
QString symbolList(const QString &title, const QStringList &ids, const QString &scheme)
{
    QString html = QStringLiteral("<p><b>%1</b></p>").arg(title.toHtmlEscaped());
    if (ids.isEmpty())
        return html + QStringLiteral("<p><i>%1</i></p>").arg(HmiScriptEdit::tr("None available in this project.").toHtmlEscaped());
    QStringList anchors;
    for (const QString &id : ids.mid(0, kMaxListedSymbols)) {
        // The id is percent-encoded for the link and HTML-escaped for the visible text. Pump 1
        // becomes Pump%201 in the link; filling the three places in one call matters here, because
        // a later arg would read %20 as a place marker.
        anchors << QStringLiteral("<a href=\"%1:%2\">%3</a>")
                       .arg(scheme, QString::fromLatin1(QUrl::toPercentEncoding(id)), id.toHtmlEscaped());
    }
    html += QStringLiteral("<p>") + anchors.join(QStringLiteral(" &nbsp; "));
    // With 95 ids the first 80 are linked and the line ends in "… and 15 more".
    if (ids.size() > kMaxListedSymbols) {
        html += QStringLiteral(" &nbsp; <i>%1</i>")
                    .arg(HmiScriptEdit::tr("… and %1 more").arg(ids.size() - kMaxListedSymbols).toHtmlEscaped());
    }
    return html + QStringLiteral("</p>");
}

} // namespace

HmiScriptEdit::HmiScriptEdit(QWidget *parent)
    : QWidget(parent)
{
    m_codeEdit = new ScriptCodeEdit(this);
    m_codeEdit->setPlaceholderText(QStringLiteral("hmi.write('Tag', 1);"));
    m_codeEdit->setTabStopDistance(4 * m_codeEdit->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    m_codeEdit->installEventFilter(this);
    new HmiScriptHighlighter(m_codeEdit->document());

    m_apiTree = new QTreeWidget(this);
    m_apiTree->setHeaderHidden(true);
    m_apiTree->setColumnCount(1);
    m_apiTree->setMinimumWidth(220);
    m_apiTree->setMaximumWidth(320);
    m_apiTree->setRootIsDecorated(true);
    m_apiTree->setUniformRowHeights(true);
    m_apiTree->setToolTip(tr("Double-click an item to insert it into the script."));
    // Filling the tree before its signals are connected keeps refreshHelpDetail from being called
    // while the title and the browser do not exist yet.
    populateApiHelp();
    connect(m_apiTree, &QTreeWidget::itemDoubleClicked, this, &HmiScriptEdit::onHelpActivated);
    connect(m_apiTree, &QTreeWidget::itemSelectionChanged, this, &HmiScriptEdit::onHelpSelectionChanged);
    m_apiTree->installEventFilter(this);

    m_helpTitle = new QLabel(tr("API reference"), this);
    m_helpTitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
    m_helpTitle->setWordWrap(true);
    m_helpTitle->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_helpBrowser = new QTextBrowser(this);
    // The links carry tag and screen ids, not pages. With link opening off, a click is reported
    // through anchorClicked and the browser keeps its page.
    m_helpBrowser->setOpenLinks(false);
    m_helpBrowser->setOpenExternalLinks(false);
    m_helpBrowser->setMinimumHeight(80);
    m_helpBrowser->setToolTip(tr("Click a tag or screen name to insert it as a string literal."));
    connect(m_helpBrowser, &QTextBrowser::anchorClicked, this, &HmiScriptEdit::onHelpAnchorClicked);

    m_diagSummary = new QLabel(tr("No issues"), this);

    m_diagList = new QListWidget(this);
    m_diagList->setMinimumHeight(72);
    m_diagList->setMaximumHeight(140);
    m_diagList->setToolTip(tr("Click an issue to jump to its location."));
    connect(m_diagList, &QListWidget::itemClicked, this, &HmiScriptEdit::onDiagActivated);
    connect(m_diagList, &QListWidget::itemActivated, this, &HmiScriptEdit::onDiagActivated);
    m_diagList->installEventFilter(this);

    // Tied to the code field through setWidget, the completer neither opens nor inserts by itself:
    // eventFilter opens it and insertCompletion writes the word. Matching ignores case and looks
    // inside the words, so typing pum finds 'Pump1' in spite of the leading quote.
    m_completer = new QCompleter(this);
    m_completer->setWidget(m_codeEdit);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &HmiScriptEdit::insertCompletion);

    m_reanalyzeTimer = new QTimer(this);
    m_reanalyzeTimer->setSingleShot(true);
    m_reanalyzeTimer->setInterval(150);
    connect(m_reanalyzeTimer, &QTimer::timeout, this, &HmiScriptEdit::reanalyze);
    connect(m_codeEdit, &QPlainTextEdit::textChanged, this, &HmiScriptEdit::onTextChanged);

    buildFindReplaceBar();

    QWidget *diagPanel = stackedPanel(this, 0, 2, m_diagSummary, m_diagList);
    QSplitter *leftSplitter = splitPair(Qt::Vertical, this, m_codeEdit, diagPanel, {480, 120});
    QWidget *helpPanel = stackedPanel(this, 4, 4, m_helpTitle, m_helpBrowser);
    QSplitter *rightSplitter = splitPair(Qt::Vertical, this, m_apiTree, helpPanel, {320, 200});
    rightSplitter->setMinimumWidth(220);
    rightSplitter->setMaximumWidth(320);
    QSplitter *mainSplitter = splitPair(Qt::Horizontal, this, leftSplitter, rightSplitter, {640, 260});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_findBar, 0);
    layout->addWidget(mainSplitter, 1);

    // Gives the completer a model from the start, with the host words but no project ids. The call
    // also redraws the help page, so the completer, the tree and the help widgets have to exist by
    // now.
    setLiteralCompletions({}, {});
    refreshHelpDetail();
}

void HmiScriptEdit::setSource(const QString &text)
{
    // Blocking the editor's signals keeps a load from being reported as an edit: no sourceChanged
    // goes out and the timer is not started. The analysis runs directly instead, so diagnostics()
    // fits the new text on return. The signal diagnosticsChanged is not held back by this, as it
    // comes from this widget and not from the editor. The former blocking state is put back
    // afterwards, not simply cleared.
    const bool blocked = m_codeEdit->blockSignals(true);
    m_codeEdit->setPlainText(text);
    reanalyze();
    m_codeEdit->blockSignals(blocked);
}

QString HmiScriptEdit::source() const
{
    return m_codeEdit->toPlainText();
}

void HmiScriptEdit::setAnalyzeContext(const Hmi::ScriptAnalyzeContext &context)
{
    m_context = context;
    // Another context can change the result for the same text, so the analysis is repeated at
    // once, without the timer.
    reanalyze();
}

void HmiScriptEdit::setLiteralCompletions(const QStringList &tagIds, const QStringList &screenIds)
{
    m_tagIds = tagIds;
    m_screenIds = screenIds;
    // The completer deletes the model it replaces when it is its parent.
    m_completer->setModel(new QStringListModel(Hmi::scriptCompletionWords(m_tagIds, m_screenIds), m_completer));
    refreshHelpDetail();
}

// Blank text, and text that looksLikeJsSubset rejects, is not analysed: the list stays empty and
// the script counts as having no issues. Errors are put before warnings, and the issue list shows
// them in that order. The signal comes last, so a receiver finds m_diags, the squiggles and the
// list in step.
void HmiScriptEdit::reanalyze()
{
    const QString text = m_codeEdit->toPlainText();
    m_diags.clear();
    if (!text.trimmed().isEmpty() && Hmi::looksLikeJsSubset(text)) {
        const Hmi::ScriptAnalyzeResult result = Hmi::analyzeScript(text, m_context);
        m_diags = result.errors;
        m_diags += result.warnings;
    }
    applySquiggles(m_diags);
    refreshDiagList();
    emit diagnosticsChanged();
}

// Warnings do not make a script invalid. The answer comes from the last analysis, so within 150 ms
// of an edit it may still describe the earlier text.
bool HmiScriptEdit::isScriptValid() const
{
    for (const Hmi::ScriptDiag &diag : m_diags) {
        if (!diag.isWarning())
            return false;
    }
    return true;
}

QVector<Hmi::ScriptDiag> HmiScriptEdit::diagnostics() const
{
    return m_diags;
}

void HmiScriptEdit::onTextChanged()
{
    // Listeners hear of the edit before it is analysed, so diagnostics() read from a sourceChanged
    // handler are still the old ones. Starting a running timer sets it back to its full 150 ms,
    // hence a burst of typing ends in one analysis.
    emit sourceChanged();
    m_reanalyzeTimer->start();
}

void HmiScriptEdit::applySquiggles(const QVector<Hmi::ScriptDiag> &diags)
{
    QList<QTextEdit::ExtraSelection> selections;
    for (const Hmi::ScriptDiag &diag : diags) {
        QTextEdit::ExtraSelection selection;
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(QColor(QLatin1String(diag.isWarning() ? "#c9a227" : "#d32f2f")));
        // A separate cursor leaves the user's caret and selection alone. The position is a point,
        // not a range, so the wave runs from there to the start of the next word. Extra selections
        // are drawn over the text without changing the document, so they do not enter the undo
        // history.
        QTextCursor cursor(m_codeEdit->document());
        moveToLineColumn(cursor, diag.line, diag.column);
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        if (!cursor.hasSelection())
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        selection.cursor = cursor;
        selections << selection;
    }
    m_codeEdit->setExtraSelections(selections);
}

void HmiScriptEdit::refreshDiagList()
{
    m_diagList->clear();
    int errors = 0;
    int warnings = 0;
    for (const Hmi::ScriptDiag &diag : qAsConst(m_diags)) {
        const QString text = Hmi::formatScriptDiag(diag);
        // Constructing the item with the list as parent also appends it, so the rows follow the
        // order of m_diags. The position is stored on the row, and onDiagActivated needs no index
        // into m_diags.
        auto *item = new QListWidgetItem(text, m_diagList);
        // Tool tips take markup when a text looks like it; a project id must show as typed.
        item->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
        item->setData(kDiagLineRole, diag.line);
        item->setData(kDiagColumnRole, diag.column);
        item->setForeground(QColor(QLatin1String(diag.isWarning() ? kWarningColour : kErrorColour)));
        diag.isWarning() ? ++warnings : ++errors;
    }
    if (m_diags.isEmpty()) {
        m_diagSummary->setText(tr("No issues"));
        m_diagSummary->setStyleSheet(QString());
        return;
    }
    m_diagSummary->setText(tr("%1 error(s), %2 warning(s)").arg(errors).arg(warnings));
    m_diagSummary->setStyleSheet(errors ? QStringLiteral("color:#b00020; font-weight:bold;")
                                        : QStringLiteral("color:#8a6d00;"));
}

void HmiScriptEdit::onDiagActivated()
{
    const QListWidgetItem *item = m_diagList->currentItem();
    if (!item)
        return;
    gotoLineColumn(item->data(kDiagLineRole).toInt(), item->data(kDiagColumnRole).toInt());
}

void HmiScriptEdit::gotoLineColumn(int line, int column)
{
    QTextCursor cursor(m_codeEdit->document());
    moveToLineColumn(cursor, line, column);
    // The editor takes over the moved cursor first, because centerCursor scrolls to the editor's
    // own caret and not to the local copy.
    m_codeEdit->setTextCursor(cursor);
    m_codeEdit->centerCursor();
    m_codeEdit->setFocus(Qt::OtherFocusReason);
}

// Walks back from the caret within its line. For hmi.write('Pu it stops at the bracket and returns
// 'Pu with the quote; for v + hmi.re it stops at the space and returns hmi.re. The result is empty
// when no prefix character stands before the caret.
QString HmiScriptEdit::completionPrefix() const
{
    const QTextCursor cursor = m_codeEdit->textCursor();
    const QString line = cursor.block().text().left(cursor.positionInBlock());
    int start = line.size();
    while (start > 0 && isPrefixChar(line.at(start - 1)))
        --start;
    return line.mid(start);
}

void HmiScriptEdit::startCompletion()
{
    // The prefix comes first, as it filters the list that is measured next. The popup takes its
    // width from the rectangle, so the narrow caret rectangle is widened to the list's size hint
    // plus its scroll bar.
    m_completer->setCompletionPrefix(completionPrefix());
    QAbstractItemView *popup = m_completer->popup();
    QRect rect = m_codeEdit->cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

// The prefix is worked out afresh, so characters typed while the popup was open are replaced too.
// With 'Pu before the caret, three characters are selected and 'Pump1' takes their place;
// inserting without the selection would leave 'Pu'Pump1' in the line.
void HmiScriptEdit::insertCompletion(const QString &completion)
{
    const QString prefix = completionPrefix();
    QTextCursor cursor = m_codeEdit->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, prefix.size());
    cursor.insertText(completion);
    m_codeEdit->setTextCursor(cursor);
}

// The order of the tests matters. Ctrl+F and Ctrl+H come first, so they work from whichever
// watched widget has the focus. The find fields get their own keys next, and Escape then closes an
// open bar from the other widgets. Returning true ends the event here, so the widget does not act
// on the key as well.
bool HmiScriptEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Some keyboards report AltGr as Ctrl+Alt, so ruling out Alt leaves the characters typed
        // that way to the widget.
        if ((mods & Qt::ControlModifier) && !(mods & (Qt::ShiftModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_F) {
                showFind();
                return true;
            }
            if (key->key() == Qt::Key_H) {
                showReplace();
                return true;
            }
        }
        if ((watched == m_findEdit || watched == m_replaceEdit) && handleFindBarKey(key))
            return true;
        if (key->key() == Qt::Key_Escape && m_findBar->isVisible()) {
            hideFindReplace();
            return true;
        }
    }
    if (watched == m_codeEdit) {
        // The completion popup takes the focus with PopupFocusReason, which does not end the
        // editing. Another loss of focus, such as a move to the find field, emits editingFinished,
        // and the event still goes on to the editor.
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            emit editingFinished();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The key is consumed, so no space is typed into the script.
            if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
                startCompletion();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- API help -------------------------------------------------------------

void HmiScriptEdit::populateApiHelp()
{
    m_apiTree->clear();
    QTreeWidgetItem *host = addGroup(m_apiTree, tr("Host API (hmi.*)"));
    for (const HostApiEntry &entry : kHostApi) {
        addLeaf(host, QLatin1String(entry.label), QLatin1String(entry.insertion), QLatin1String(entry.kind),
                trEdit(entry.params), trEdit(entry.description), QLatin1String(entry.example));
    }
    QTreeWidgetItem *math = addGroup(m_apiTree, tr("Math"));
    for (const char *name : kMathFunctions) {
        const QString f = QLatin1String(name);
        // The inserted text stops at the open bracket, ready for the arguments, unlike the host
        // calls, which come complete with their closing bracket.
        addLeaf(math, QStringLiteral("Math.%1(...)").arg(f), QStringLiteral("Math.%1(").arg(f),
                QStringLiteral("math"), tr("Arguments are numbers or expressions that evaluate to numbers."),
                tr("Math helper available in the JS subset."), QStringLiteral("Math.%1(1.5)").arg(f));
    }
    QTreeWidgetItem *ctx = addGroup(m_apiTree, tr("hmi.ctx (read-only)"));
    for (const CtxFieldEntry &entry : kCtxFields) {
        const QString text = QStringLiteral("hmi.ctx.%1").arg(QLatin1String(entry.field));
        addLeaf(ctx, text, text, QStringLiteral("ctx"),
                tr("Read-only context field. Available when the script is triggered by a UI or task event."),
                trEdit(entry.description), text);
    }
    m_apiTree->expandAll();
}

void HmiScriptEdit::refreshHelpDetail()
{
    if (!m_helpTitle || !m_helpBrowser)
        return;
    const QTreeWidgetItem *item = m_apiTree->currentItem();
    const QString insertion = item ? item->data(0, kInsertRole).toString() : QString();
    // No current item and a current heading both lead to the general page.
    if (insertion.isEmpty()) {
        m_helpTitle->setText(tr("API reference"));
        m_helpBrowser->setHtml(
            QStringLiteral("<p>%1</p><p>%2</p>")
                .arg(tr("Select a built-in function above to see parameters, an example, and available symbols.")
                         .toHtmlEscaped(),
                     tr("Double-click an API item to insert it. Click a tag or screen name below to insert a "
                        "string literal.")
                         .toHtmlEscaped()));
        return;
    }
    m_helpTitle->setText(item->text(0));
    QString html = htmlSection(tr("Description"), item->toolTip(0));
    const QString params = item->data(0, kParamsRole).toString();
    if (!params.isEmpty())
        html += htmlPreSection(tr("Parameters"), params);
    const QString example = item->data(0, kExampleRole).toString();
    if (!example.isEmpty())
        html += htmlPreSection(tr("Example"), example);
    const QString kind = item->data(0, kKindRole).toString();
    if (kind == QLatin1String("tags"))
        html += symbolList(tr("Available tags"), m_tagIds, QStringLiteral("tag"));
    else if (kind == QLatin1String("screens"))
        html += symbolList(tr("Available screens"), m_screenIds, QStringLiteral("screen"));
    else if (kind == QLatin1String("ctx"))
        html += htmlSection(tr("Notes"), tr("Read-only. Do not assign to hmi.ctx fields."));
    m_helpBrowser->setHtml(html);
}

void HmiScriptEdit::onHelpSelectionChanged()
{
    refreshHelpDetail();
}

void HmiScriptEdit::onHelpActivated()
{
    const QTreeWidgetItem *item = m_apiTree->currentItem();
    const QString insertion = item ? item->data(0, kInsertRole).toString() : QString();
    if (insertion.isEmpty())
        return;
    // insertAtCursor does not move the focus, so it is handed back from the tree afterwards and
    // typing can go on behind the inserted text.
    insertAtCursor(insertion);
    m_codeEdit->setFocus(Qt::OtherFocusReason);
}

void HmiScriptEdit::onHelpAnchorClicked(const QUrl &url)
{
    // The fully encoded form keeps the id as symbolList wrote it until the decoding below:
    // tag:Pump%201 gives Pump%201 and then Pump 1.
    const QString text = url.toString(QUrl::FullyEncoded);
    QString id;
    if (text.startsWith(QLatin1String("tag:")))
        id = text.mid(4);
    else if (text.startsWith(QLatin1String("screen:")))
        id = text.mid(7);
    else
        return;
    // symbolList encodes a slash within an id as %2F, so a plain leading slash does not belong to
    // the id and is dropped before decoding.
    if (id.startsWith(QLatin1Char('/')))
        id.remove(0, 1);
    id = QUrl::fromPercentEncoding(id.toUtf8());
    if (id.isEmpty())
        return;
    insertAtCursor(QStringLiteral("'%1'").arg(id));
    m_codeEdit->setFocus(Qt::OtherFocusReason);
}

// A selection is replaced by the text; without one it goes in at the caret. The insertion is an
// ordinary edit, so it can be undone and leads to a new analysis through onTextChanged.
void HmiScriptEdit::insertAtCursor(const QString &text)
{
    QTextCursor cursor = m_codeEdit->textCursor();
    cursor.insertText(text);
    m_codeEdit->setTextCursor(cursor);
}

// --- Find and replace -----------------------------------------------------

void HmiScriptEdit::buildFindReplaceBar()
{
    m_findBar = new QFrame(this);
    m_findBar->setObjectName(QStringLiteral("hmiScriptFindBar"));
    m_findBar->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(m_findBar);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    m_replaceToggle = makeToolButton(m_findBar, QStringLiteral(">"), tr("Toggle replace"), true);
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setPlaceholderText(tr("Find"));
    m_matchCase = makeToolButton(m_findBar, QStringLiteral("Aa"), tr("Match case"), true);
    m_wholeWord = makeToolButton(m_findBar, QStringLiteral("ab"), tr("Match whole word"), true);
    m_useRegex = makeToolButton(m_findBar, QStringLiteral(".*"), tr("Use regular expression"), true);
    m_matchLabel = new QLabel(QStringLiteral("0 of 0"), m_findBar);
    m_matchLabel->setMinimumWidth(56);
    QToolButton *previous = makeToolButton(m_findBar, QStringLiteral("\u2191"), tr("Previous match"));
    QToolButton *next = makeToolButton(m_findBar, QStringLiteral("\u2193"), tr("Next match"));
    QToolButton *close = makeToolButton(m_findBar, QStringLiteral("\u00D7"), tr("Close"));
    m_replaceEdit = new QLineEdit(m_findBar);
    m_replaceEdit->setPlaceholderText(tr("Replace"));
    m_replaceOneButton = makeToolButton(m_findBar, tr("Replace"), tr("Replace current match"));
    m_replaceAllButton = makeToolButton(m_findBar, tr("All"), tr("Replace all matches"));

    grid->addWidget(m_replaceToggle, 0, 0);
    grid->addWidget(m_findEdit, 0, 1);
    grid->addWidget(m_matchCase, 0, 2);
    grid->addWidget(m_wholeWord, 0, 3);
    grid->addWidget(m_useRegex, 0, 4);
    grid->addWidget(m_matchLabel, 0, 5);
    grid->addWidget(previous, 0, 6);
    grid->addWidget(next, 0, 7);
    grid->addWidget(close, 0, 8);
    grid->addWidget(m_replaceEdit, 1, 1);
    grid->addWidget(m_replaceOneButton, 1, 2, 1, 2);
    grid->addWidget(m_replaceAllButton, 1, 4);
    grid->setColumnStretch(1, 1);

    m_replaceEdit->hide();
    m_replaceOneButton->hide();
    m_replaceAllButton->hide();
    m_findBar->hide();
    // The filter on both fields is what brings their Enter and Escape keys to handleFindBarKey.
    m_findEdit->installEventFilter(this);
    m_replaceEdit->installEventFilter(this);

    connect(m_findEdit, &QLineEdit::textChanged, this, &HmiScriptEdit::onFindTextChanged);
    // Changing an option searches again just as a new find text does; the slot takes no argument,
    // so the bool sent by toggled is dropped.
    for (QToolButton *option : {m_matchCase, m_wholeWord, m_useRegex})
        connect(option, &QToolButton::toggled, this, &HmiScriptEdit::onFindTextChanged);
    connect(m_replaceToggle, &QToolButton::toggled, this, &HmiScriptEdit::showFindReplaceInternal);
    connect(previous, &QToolButton::clicked, this, &HmiScriptEdit::findPrevious);
    connect(next, &QToolButton::clicked, this, &HmiScriptEdit::findNext);
    connect(close, &QToolButton::clicked, this, &HmiScriptEdit::hideFindReplace);
    connect(m_replaceOneButton, &QToolButton::clicked, this, &HmiScriptEdit::replaceOne);
    connect(m_replaceAllButton, &QToolButton::clicked, this, &HmiScriptEdit::replaceAll);
}

void HmiScriptEdit::showFind()
{
    showFindReplaceInternal(false);
}

void HmiScriptEdit::showReplace()
{
    showFindReplaceInternal(true);
}

void HmiScriptEdit::hideFindReplace()
{
    // The find text and the options are kept for the next time the bar opens.
    m_findBar->hide();
    m_codeEdit->setFocus(Qt::OtherFocusReason);
}

void HmiScriptEdit::showFindReplaceInternal(bool replace)
{
    if (!m_findBar || !m_findEdit)
        return;
    m_replaceEdit->setVisible(replace);
    m_replaceOneButton->setVisible(replace);
    m_replaceAllButton->setVisible(replace);
    {
        // Setting the check mark would emit toggled and call this method again, so the button is
        // silenced meanwhile. The update is needed because the shortcuts come here without a click
        // on the button.
        const bool blocked = m_replaceToggle->blockSignals(true);
        m_replaceToggle->setChecked(replace);
        m_replaceToggle->setText(replace ? QStringLiteral("v") : QStringLiteral(">"));
        m_replaceToggle->blockSignals(blocked);
    }
    // A selection within one line becomes the find text. selectedText marks a line break with a
    // paragraph separator, not a newline, and a selection that spans lines leaves the find text as
    // it was.
    const QString selected = m_codeEdit->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) && !selected.contains(QLatin1Char('\n'))) {
        m_findEdit->setText(selected);
        m_findEdit->selectAll();
    }
    m_findBar->show();
    (replace ? m_replaceEdit : m_findEdit)->setFocus(Qt::OtherFocusReason);
    // Setting an unchanged find text emits nothing, and the script may have been edited while the
    // bar was closed, so the count is brought up to date here.
    updateMatchLabel();
}

QRegularExpression HmiScriptEdit::makeFindRegex() const
{
    const QString text = m_findEdit->text();
    // A default pattern is valid and matches the empty string at each position, which is why the
    // callers test for an empty find text first.
    if (text.isEmpty())
        return QRegularExpression();
    QString pattern = m_useRegex->isChecked() ? text : QRegularExpression::escape(text);
    // The group holds alternatives together: a|b becomes \b(?:a|b)\b. Without it, each word
    // boundary would apply to one side of the bar alone.
    if (m_wholeWord->isChecked())
        pattern = QStringLiteral("\\b(?:%1)\\b").arg(pattern);
    return QRegularExpression(pattern, m_matchCase->isChecked() ? QRegularExpression::NoPatternOption
                                                                : QRegularExpression::CaseInsensitiveOption);
}

// Selects the nearest match in the given direction and wraps round at the ends of the script. An
// empty find text, a pattern that does not compile or a script without a match gives false and
// leaves the selection as it was.
bool HmiScriptEdit::performFind(bool forward)
{
    if (!m_codeEdit || !m_findEdit)
        return false;
    if (m_findEdit->text().isEmpty()) {
        m_matchLabel->setText(QStringLiteral("0 of 0"));
        return false;
    }
    const QRegularExpression regex = makeFindRegex();
    if (!regex.isValid()) {
        m_matchLabel->setText(tr("Invalid"));
        return false;
    }
    // The plain text has one newline for each block boundary, so a match offset is also a document
    // position and can go straight into setPosition.
    const QString text = m_codeEdit->toPlainText();
    const QTextCursor current = m_codeEdit->textCursor();
    // Starting from the far edge of the selection steps over the current match, which would
    // otherwise be found again.
    const int start = forward ? (current.hasSelection() ? current.selectionEnd() : current.position())
                              : (current.hasSelection() ? current.selectionStart() : current.position());
    int foundStart = -1;
    int foundEnd = -1;
    int wrapStart = -1;
    int wrapEnd = -1;
    QRegularExpressionMatchIterator it = regex.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int matchStart = match.capturedStart();
        const int matchEnd = match.capturedEnd();
        // Take matches of length 3 at 0, 10 and 20. With 10 to 13 selected, start is 13 and the
        // match at 20 is taken. With 20 to 23 selected, nothing begins at 23 or later, so the
        // first match, kept in wrapStart, leads back to 0.
        if (forward) {
            if (matchStart >= start) {
                foundStart = matchStart;
                foundEnd = matchEnd;
                break;
            }
            if (wrapStart < 0) {
                wrapStart = matchStart;
                wrapEnd = matchEnd;
            }
        } else {
            // The iterator runs forward, so a backward search needs the full pass: foundStart ends
            // on the last match that finishes by start, wrapStart on the last match of the script.
            // In the same example, with 0 to 3 selected, start is 0, no match qualifies and the
            // one at 20 is taken.
            if (matchEnd <= start) {
                foundStart = matchStart;
                foundEnd = matchEnd;
            }
            wrapStart = matchStart;
            wrapEnd = matchEnd;
        }
    }
    if (foundStart < 0) {
        foundStart = wrapStart;
        foundEnd = wrapEnd;
    }
    if (foundStart < 0) {
        updateMatchLabel();
        return false;
    }
    QTextCursor cursor = m_codeEdit->textCursor();
    cursor.setPosition(foundStart);
    cursor.setPosition(foundEnd, QTextCursor::KeepAnchor);
    m_codeEdit->setTextCursor(cursor);
    m_codeEdit->centerCursor();
    updateMatchLabel();
    return true;
}

void HmiScriptEdit::updateMatchLabel()
{
    if (!m_matchLabel || !m_codeEdit || !m_findEdit)
        return;
    if (m_findEdit->text().isEmpty()) {
        m_matchLabel->setText(QStringLiteral("0 of 0"));
        return;
    }
    const QRegularExpression regex = makeFindRegex();
    if (!regex.isValid()) {
        m_matchLabel->setText(tr("Invalid"));
        return;
    }
    const QTextCursor cursor = m_codeEdit->textCursor();
    int count = 0;
    // Stays 0 unless a match begins where the selection begins, so "0 of 3" means three matches
    // with none of them selected.
    int index = 0;
    QRegularExpressionMatchIterator it = regex.globalMatch(m_codeEdit->toPlainText());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        ++count;
        if (!index && cursor.hasSelection() && match.capturedStart() == cursor.selectionStart())
            index = count;
    }
    m_matchLabel->setText(QStringLiteral("%1 of %2").arg(index).arg(count));
}

void HmiScriptEdit::findNext()
{
    performFind(true);
}

void HmiScriptEdit::findPrevious()
{
    performFind(false);
}

void HmiScriptEdit::onFindTextChanged()
{
    if (m_findEdit->text().isEmpty())
        updateMatchLabel();
    else
        performFind(true);
}

bool HmiScriptEdit::handleFindBarKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hideFindReplace();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Shift with Enter searches backward from both fields. Plain Enter replaces when the
        // replace field has the focus and searches forward otherwise.
        const bool backward = event->modifiers() & Qt::ShiftModifier;
        if (m_replaceEdit->hasFocus() && !backward)
            replaceOne();
        else
            performFind(!backward);
        return true;
    }
    default:
        return false;
    }
}

// The pattern of a replacement; none without a find text or with a pattern that does not compile.
std::optional<QRegularExpression> HmiScriptEdit::replaceRegex() const
{
    if (!m_codeEdit || !m_findEdit || !m_replaceEdit || m_findEdit->text().isEmpty())
        return std::nullopt;
    QRegularExpression regex = makeFindRegex();
    if (!regex.isValid())
        return std::nullopt;
    return regex;
}

void HmiScriptEdit::replaceOne()
{
    // One call replaces at most one match. In "foo foo" with the caret at the start and nothing
    // selected, the first attempt fails, performFind selects the first foo, and the second attempt
    // replaces it and moves on to the other.
    const std::optional<QRegularExpression> found = replaceRegex();
    if (!found)
        return;
    const QRegularExpression &regex = *found;
    // The current match is the selection, provided it is one whole match on its own.
    const auto replaceSelection = [&] {
        QTextCursor cursor = m_codeEdit->textCursor();
        if (!cursor.hasSelection())
            return false;
        // selectedText uses paragraph separators where the searched plain text has newlines;
        // without the exchange, a match across lines would not be recognised here.
        const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        // Anchoring ties the match to the start of the selection, and the length test ties it to
        // the end. With foo as the find text, a selected foobar matches 3 of 6 characters and is
        // left alone.
        const QRegularExpressionMatch match =
            regex.match(selected, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!match.hasMatch() || match.capturedLength() != selected.size())
            return false;
        // The replacement goes in literally, also in regular expression mode. The caret then
        // stands behind it, so the following search begins after the new text.
        cursor.insertText(m_replaceEdit->text());
        m_codeEdit->setTextCursor(cursor);
        performFind(true);
        return true;
    };
    if (replaceSelection())
        return;
    if (performFind(true))
        replaceSelection();
}

void HmiScriptEdit::replaceAll()
{
    const std::optional<QRegularExpression> found = replaceRegex();
    if (!found)
        return;
    const QRegularExpression &regex = *found;
    // The matches are taken from this copy while the result grows separately, so inserted text is
    // not searched again and a replacement that contains the find text cannot repeat itself.
    const QString text = m_codeEdit->toPlainText();
    const QString replacement = m_replaceEdit->text();
    QString result;
    int copied = 0;
    int matches = 0;
    QRegularExpressionMatchIterator it = regex.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Adds the stretch between the previous match and this one. For a1a with a replaced by bb,
        // the first match adds bb and sets copied to 1, the second adds 1 and bb and sets copied
        // to 3, and the empty rest leaves bb1bb.
        result += text.midRef(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
        ++matches;
    }
    // Without a match the document is not touched, so no edit is reported and nothing enters the
    // undo history.
    if (matches) {
        result += text.midRef(copied);
        QTextCursor cursor(m_codeEdit->document());
        // The edit block makes the whole replacement one undo step. Writing through a cursor keeps
        // the earlier undo history, which setPlainText would discard.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(result);
        cursor.endEditBlock();
    }
    updateMatchLabel();
}
