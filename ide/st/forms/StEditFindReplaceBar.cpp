/*
 * Searches and replaces text in up to two editors through a small bar that floats over the host
 * widget. The editors come from provider functions asked anew when needed, while m_last holds the
 * editor used last. Typing, the option buttons and Enter lead to findNext, which picks an editor
 * and a range, selects a match through searchInEditor and selectMatch, and updates the counter.
 * Find in selection stores an editor with two offsets, which then limit searching, counting and
 * replacing. Layout and counter work that must wait for a finished show or hide is put off with
 * zero timers.
 */
#include "StEditFindReplaceBar.h"

#include <st/widget/StEditForm.h>

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace {

// A range of text offsets with end exclusive, so end - start is the length and an empty match has
// both equal.
struct Match
{
    int start;
    int end;
};

// The successive matches of one scan of the whole text from offset 0.
QList<Match> matchesOf(const QString &text, const QRegularExpression &expression)
{
    QList<Match> matches;
    // The matches do not overlap and come in rising order: "aa" in "aaaa" gives 0 to 2 and 2 to 4,
    // but not 1 to 3. Search, counter and literal replacement share this list, so they agree on
    // what a match is.
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < 0 || m.capturedEnd() < m.capturedStart())
            continue;
        matches.append({m.capturedStart(), m.capturedEnd()});
    }
    return matches;
}

bool hasSelection(const QPlainTextEdit *editor)
{
    return editor && editor->textCursor().hasSelection();
}

// Only an StEditForm can show the scope; for other editors and for null the cast fails and nothing
// happens.
void setScopeHighlight(QPlainTextEdit *editor, bool on, int start, int end)
{
    if (auto *form = qobject_cast<StEditForm *>(editor))
        form->setFindScope(start, end, on);
}

QString ruleText(const char *selector, const char *declarations)
{
    return QStringLiteral("%1 { %2 }").arg(QLatin1String(selector), QLatin1String(declarations));
}

} // namespace

// Fits the replacement to the letter case of the matched text. With the replacement "newName",
// "OLD" gives "NEWNAME", "old" gives "newname", "Old" gives "Newname", and "oLd" leaves "newName"
// as typed. Digits and signs do not count as letters, so "123" also leaves it as typed.
QString preserveCaseOf(const QString &replacement, const QString &matched)
{
    if (matched.isEmpty() || replacement.isEmpty())
        return replacement;
    bool hasLower = false;
    bool hasUpper = false;
    for (const QChar c : matched) {
        hasLower = hasLower || (c.isLetter() && c.isLower());
        hasUpper = hasUpper || (c.isLetter() && c.isUpper());
    }
    if (hasUpper && !hasLower)
        return replacement.toUpper();
    if (!hasUpper && hasLower)
        return replacement.toLower();
    // Capitalised means an upper-case first letter and no other one after it. "Old_Name" fails at
    // the N, so its replacement stays as typed.
    bool capitalised = matched.size() >= 2 && matched.at(0).isLetter() && matched.at(0).isUpper();
    for (int i = 1; capitalised && i < matched.size(); ++i)
        capitalised = !(matched.at(i).isLetter() && matched.at(i).isUpper());
    if (capitalised) {
        QString out = replacement.toLower();
        out[0] = out.at(0).toUpper();
        return out;
    }
    return replacement;
}

namespace {

// Copies the text between the matches and puts replacementOf's result in place of each match. The
// offsets refer to the source text, and inserted text is not searched again, so replacing "a" with
// "aa" comes to an end.
QString replaceEach(const QString &text, const QRegularExpression &expression,
                    const std::function<QString(const QString &)> &replacementOf)
{
    QString out;
    out.reserve(text.size());
    int last = 0;
    for (const Match &m : matchesOf(text, expression)) {
        out += text.midRef(last, m.start - last);
        out += replacementOf(text.mid(m.start, m.end - m.start));
        last = m.end;
    }
    out += text.midRef(last);
    return out;
}

} // namespace

// The replacement goes in character by character: "\1" stays these two characters, where
// QString::replace with an expression would put in the first captured group.
QString replaceMatchesLiteral(const QString &text, const QRegularExpression &expression, const QString &replacement)
{
    return replaceEach(text, expression, [&replacement](const QString &) { return replacement; });
}

QString replaceMatchesPreservingCase(const QString &text, const QRegularExpression &expression,
                                     const QString &replacement)
{
    return replaceEach(text, expression,
                       [&replacement](const QString &matched) { return preserveCaseOf(replacement, matched); });
}

// Builds the bar hidden, with the find fields in grid row 0 and the replace fields in row 1. The
// signals are connected last, so setting up the widgets starts no search. The frame is a child of
// the host widget, while this object belongs to parent.
StEditFindReplaceBar::StEditFindReplaceBar(QWidget *host, QObject *parent) : QObject(parent), m_host(host)
{
    m_frame = new QFrame(host);
    m_frame->setObjectName(QStringLiteral("stSearchBar"));
    QFont font = host ? host->font() : QFont();
    font.setPointSize(8);
    m_frame->setFont(font);
    m_grid = new QGridLayout(m_frame);
    m_grid->setContentsMargins(2, 2, 2, 2);
    m_grid->setHorizontalSpacing(1);
    m_grid->setVerticalSpacing(2);
    m_grid->setColumnStretch(1, 1);

    const auto button = [this](const QString &text, const QString &tip, bool checkable, bool small) {
        auto *b = new QToolButton(m_frame);
        b->setText(text);
        b->setToolTip(tip);
        b->setCheckable(checkable);
        if (small)
            b->setFixedSize(16, 20);
        else
            b->setFixedHeight(20);
        return b;
    };
    const auto field = [this](const QString &placeholder) {
        auto *edit = new QLineEdit(m_frame);
        edit->setPlaceholderText(placeholder);
        edit->setMinimumWidth(140);
        edit->setMaximumWidth(220);
        edit->setFixedHeight(22);
        // Lets eventFilter take Enter and Esc before the line edit handles them.
        edit->installEventFilter(this);
        return edit;
    };
    m_toggle = button(QStringLiteral(">"), tr("Toggle Replace (Ctrl+H)"), true, true);
    m_find = field(tr("Find..."));
    m_case = button(QStringLiteral("Aa"), tr("Case sensitive match"), true, false);
    m_word = button(QStringLiteral("ab|"), tr("Match whole words"), true, false);
    m_regex = button(QStringLiteral(".*"), tr("Use regular expression"), true, false);
    m_count = new QLabel(QStringLiteral("0 of 0"), m_frame);
    m_count->setObjectName(QStringLiteral("stSearchCount"));
    QToolButton *previous = button(QString(QChar(0x2191)), tr("Previous Match (Shift+Enter)"), false, true);
    QToolButton *next = button(QString(QChar(0x2193)), tr("Next Match (Enter)"), false, true);
    m_inSelection = button(QString(QChar(0x2261)), tr("Find in selection"), true, true);
    QToolButton *close = button(QStringLiteral("X"), tr("Close (Esc)"), false, true);
    m_replace = field(tr("Replace..."));
    m_preserve = button(QStringLiteral("AB"), tr("Preserve case"), true, false);
    m_replaceOne = button(QString(QChar(0x2935)), tr("Replace current match"), false, true);
    m_replaceAll = button(QString(QChar(0x2913)), tr("Replace all matches in current editor"), false, true);

    m_grid->addWidget(m_toggle, 0, 0, 1, 1, Qt::AlignTop);
    m_grid->addWidget(m_find, 0, 1);
    m_grid->addWidget(m_case, 0, 2);
    m_grid->addWidget(m_word, 0, 3);
    m_grid->addWidget(m_regex, 0, 4);
    m_grid->addWidget(m_count, 0, 5);
    m_grid->addWidget(previous, 0, 6);
    m_grid->addWidget(next, 0, 7);
    m_grid->addWidget(m_inSelection, 0, 8);
    m_grid->addWidget(close, 0, 9);
    m_grid->addWidget(m_replace, 1, 1);
    m_grid->addWidget(m_preserve, 1, 2);
    m_grid->addWidget(m_replaceOne, 1, 3);
    m_grid->addWidget(m_replaceAll, 1, 4);

    m_frame->setStyleSheet(QStringList{
        ruleText("QFrame#stSearchBar", "background-color: #F3F3F3; border: 1px solid #D0D0D0; border-radius: 4px;"),
        ruleText("QLineEdit", "background-color: #FFFFFF; color: #1F1F1F; border: 1px solid #C8C8C8; "
                              "border-radius: 3px; padding: 2px 4px;"),
        ruleText("QLineEdit:focus", "border: 1px solid #0078D4;"),
        ruleText("QLineEdit[st_notfound=\"true\"]", "background-color: #FDE7E9; border: 1px solid #E5A5AB;"),
        ruleText("QLineEdit[st_invalid=\"true\"]", "background-color: #FDE7E9; border: 1px solid #E5A5AB;"),
        ruleText("QToolButton", "background-color: transparent; color: #333333; border: 1px solid transparent; "
                                "padding: 0px 1px;"),
        ruleText("QToolButton:hover", "background-color: #E8E8E8; border-radius: 3px;"),
        ruleText("QToolButton:checked", "background-color: #D6E8FF; border-radius: 3px;"),
        ruleText("QLabel#stSearchCount", "color: #6B6B6B; padding: 0px 1px;"),
    }.join(QLatin1Char(' ')));
    // The style sheet's st_notfound and st_invalid rules select on these two properties, which
    // setFieldState changes later.
    m_find->setProperty("st_notfound", false);
    m_find->setProperty("st_invalid", false);

    m_frame->hide();
    m_replace->hide();
    m_preserve->hide();
    m_replaceOne->hide();
    m_replaceAll->hide();

    connect(m_find, &QLineEdit::textChanged, this, [this] { findNext(true); });
    connect(previous, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(true); });
    // The preserve case button is left out here: it changes what is inserted, not what matches.
    for (QToolButton *option : {m_regex, m_word, m_case})
        connect(option, &QToolButton::toggled, this, [this] { findNext(true); });
    connect(close, &QToolButton::clicked, this, [this] { hideBar(); });
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { showBar(on); });
    connect(m_inSelection, &QToolButton::toggled, this, [this](bool on) { setFindInSelection(on); });
    connect(m_replaceOne, &QToolButton::clicked, this, [this] { replaceCurrent(); });
    connect(m_replaceAll, &QToolButton::clicked, this, [this] { replaceAll(); });
}

StEditFindReplaceBar::~StEditFindReplaceBar() = default;

// Either function may be empty or return null. They are kept in place of editor pointers, so a
// later call can give another editor.
void StEditFindReplaceBar::setSearchEditors(EditorProvider first, EditorProvider second)
{
    m_first = std::move(first);
    m_second = std::move(second);
}

void StEditFindReplaceBar::setActiveEditorProvider(EditorProvider provider)
{
    m_active = std::move(provider);
}

QPlainTextEdit *StEditFindReplaceBar::first() const
{
    return m_first ? m_first() : nullptr;
}

QPlainTextEdit *StEditFindReplaceBar::second() const
{
    return m_second ? m_second() : nullptr;
}

QPlainTextEdit *StEditFindReplaceBar::active() const
{
    return m_active ? m_active() : nullptr;
}

// Builds the expression from the field and the option buttons. With the regex button off and whole
// words on, "a.b" becomes \b(?:a\.b)\b. The group keeps an alternative such as a|b between both
// word boundaries. The result can be invalid in regex mode, so callers test isValid first.
QRegularExpression StEditFindReplaceBar::expression() const
{
    QString pattern = m_find->text();
    if (!m_regex->isChecked())
        pattern = QRegularExpression::escape(pattern);
    if (m_word->isChecked())
        pattern = QStringLiteral("\\b(?:%1)\\b").arg(pattern);
    return QRegularExpression(pattern, m_case->isChecked() ? QRegularExpression::NoPatternOption
                                                            : QRegularExpression::CaseInsensitiveOption);
}

// -1 in the offsets marks that no scope is set.
bool StEditFindReplaceBar::scopeValid() const
{
    return m_scopeEditor && m_scopeStart >= 0 && m_scopeEnd >= 0;
}

// Qt evaluates property selectors of a style sheet when a widget is polished, so without the
// unpolish and polish the field would keep its old colour.
void StEditFindReplaceBar::setFieldState(bool notFound, bool invalid)
{
    m_find->setProperty("st_notfound", notFound);
    m_find->setProperty("st_invalid", invalid);
    m_find->style()->unpolish(m_find);
    m_find->style()->polish(m_find);
}

// Selects the range and makes this editor the one used last. A selection left in the former editor
// is cleared first, so that only one match looks current across the two editors. Returns false,
// with nothing changed, for no editor or a reversed range.
bool StEditFindReplaceBar::selectMatch(QPlainTextEdit *editor, int start, int end)
{
    if (!editor || start < 0 || end < 0 || end < start)
        return false;
    if (m_last && m_last != editor && hasSelection(m_last)) {
        QTextCursor cleared = m_last->textCursor();
        cleared.clearSelection();
        m_last->setTextCursor(cleared);
    }
    QTextCursor cursor(editor->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    m_last = editor;
    return true;
}

// Forward takes the first match that starts at or after from, backward the last one that ends at
// or before it. With matches at 0 to 2, 5 to 7 and 9 to 11 and from 5, forward selects 5 to 7 and
// backward 0 to 2. A match must lie wholly inside the range.
bool StEditFindReplaceBar::searchInEditor(QPlainTextEdit *editor, int from, bool forward, int rangeStart,
                                          int rangeEnd)
{
    if (!editor)
        return false;
    const QString text = editor->toPlainText();
    const int length = text.size();
    rangeStart = qBound(0, rangeStart, length);
    rangeEnd = qBound(0, rangeEnd, length);
    if (rangeEnd < rangeStart)
        std::swap(rangeStart, rangeEnd);
    // Comes after the swap, as qBound needs its lower bound not to exceed the upper one.
    from = qBound(rangeStart, from, rangeEnd);
    const QList<Match> matches = matchesOf(text, expression());
    const auto inRange = [&](const Match &m) { return m.start >= rangeStart && m.end <= rangeEnd; };
    if (forward) {
        for (const Match &m : matches) {
            if (inRange(m) && m.start >= from)
                return selectMatch(editor, m.start, m.end);
        }
        return false;
    }
    const Match *kept = nullptr;
    for (const Match &m : matches) {
        if (!inRange(m))
            continue;
        // The starts rise, so no later match can end at or before from.
        if (m.start > from)
            break;
        if (m.end <= from)
            kept = &m;
    }
    return kept && selectMatch(editor, kept->start, kept->end);
}

// Selects the next or previous match and wraps around at the ends. An empty field clears the error
// colour, and an invalid expression sets it; both show "0 of 0" and leave the selection alone.
void StEditFindReplaceBar::findNext(bool forward)
{
    if (m_find->text().isEmpty()) {
        setFieldState(false, false);
        m_count->setText(QStringLiteral("0 of 0"));
        return;
    }
    QPlainTextEdit *a = first();
    QPlainTextEdit *b = second();
    if (!a && !b)
        return;
    const QRegularExpression re = expression();
    if (!re.isValid()) {
        setFieldState(false, true);
        m_count->setText(QStringLiteral("0 of 0"));
        return;
    }
    // An editor that was hidden since the last search must not take the selection, so the choice
    // starts anew.
    if (m_last && !m_last->isVisible())
        m_last = nullptr;
    // The editor used last goes before the active one. If the result is neither of the two search
    // editors, the second is taken, or the first when there is no second.
    QPlainTextEdit *e = m_last ? m_last.data() : active();
    if (e != a && e != b)
        e = b ? b : a;
    QPlainTextEdit *o = nullptr;
    // The other editor joins only when it is visible and the search is not limited to a selection.
    if (!m_inSelection->isChecked()) {
        QPlainTextEdit *other = e == a ? b : a;
        if (other && other != e && other->isVisible())
            o = other;
    }
    int rangeStart = 0;
    int rangeEnd = e ? e->toPlainText().size() : 0;
    if (m_inSelection->isChecked()) {
        // A valid scope overrides the choice of editor made above and shuts out the other one.
        if (scopeValid()) {
            e = m_scopeEditor;
            o = nullptr;
        } else {
            m_inSelection->setChecked(false);
        }
        if (m_inSelection->isChecked()) {
            rangeStart = m_scopeStart;
            rangeEnd = m_scopeEnd;
        }
    }
    bool found = false;
    if (e) {
        const QTextCursor cursor = e->textCursor();
        // The order is the rest of this editor, then the other editor from its top, then this
        // editor again from the start of the range. With matches at 3 and 20 and the caret at 10,
        // 20 comes first; 3 comes only after the other editor had none. The last step also finds a
        // sole match that is already selected.
        if (forward) {
            const int from = cursor.hasSelection() ? cursor.selectionEnd() : cursor.position();
            found = searchInEditor(e, from, true, rangeStart, rangeEnd);
            if (!found && o)
                found = searchInEditor(o, 0, true, 0, o->toPlainText().size());
            if (!found)
                found = searchInEditor(e, rangeStart, true, rangeStart, rangeEnd);
        } else {
            // The same order mirrored: back from the selection's start, then the other editor from
            // its end, then this one from the end of its range.
            const int from = cursor.hasSelection() ? cursor.selectionStart() : cursor.position();
            found = searchInEditor(e, from, false, rangeStart, rangeEnd);
            if (!found && o)
                found = searchInEditor(o, o->toPlainText().size(), false, 0, o->toPlainText().size());
            if (!found)
                found = searchInEditor(e, rangeEnd, false, rangeStart, rangeEnd);
        }
    }
    setFieldState(!found, false);
    // Even without a match the counter and the next search then have an editor to start from.
    if (!m_last)
        m_last = e;
    updateMatchCount(re);
}

// Keeps the order first, second, which the running number in the counter follows, and lists an
// editor given by both providers once.
QList<QPlainTextEdit *> StEditFindReplaceBar::visibleSearchEditors() const
{
    QList<QPlainTextEdit *> editors;
    QPlainTextEdit *a = first();
    QPlainTextEdit *b = second();
    if (a && a->isVisible())
        editors << a;
    if (b && b->isVisible() && b != a)
        editors << b;
    return editors;
}

// Writes the number of the current match and the total over the searched editors. With 3 matches
// in the first editor and 2 in the second, the first one of the second shows as "4 of 5". The
// number is 0 when the selection starts at no match.
void StEditFindReplaceBar::updateMatchCount(const QRegularExpression &re)
{
    QList<QPlainTextEdit *> editors;
    const bool scoped = m_inSelection->isChecked() && scopeValid();
    if (scoped) {
        editors << m_scopeEditor;
    } else {
        editors = visibleSearchEditors();
    }
    if (editors.isEmpty() || !editors.first()->document()) {
        m_count->setText(QStringLiteral("0 of 0"));
        return;
    }
    // -1 equals no match start, so without a selection the number stays 0.
    int reference = -1;
    const bool hasReference = m_last;
    if (m_last) {
        const QTextCursor cursor = m_last->textCursor();
        reference = cursor.hasSelection() ? cursor.selectionStart() : -1;
    }
    int total = 0;
    int index = 0;
    int offset = 0;
    for (QPlainTextEdit *editor : editors) {
        const QString text = editor->toPlainText();
        int a = 0;
        int b = text.size();
        if (scoped && editor == m_scopeEditor) {
            a = qBound(0, qMin(m_scopeStart, m_scopeEnd), text.size());
            b = qBound(0, qMax(m_scopeStart, m_scopeEnd), text.size());
        }
        int counted = 0;
        for (const Match &m : matchesOf(text, re)) {
            if (m.start < a || m.end > b)
                continue;
            ++counted;
            // offset holds the matches of the editors already counted, and counted includes the
            // current one, so the number begins at 1.
            if (index == 0 && hasReference && editor == m_last && m.start == reference)
                index = offset + counted;
        }
        total += counted;
        offset += counted;
    }
    m_count->setText(QStringLiteral("%1 of %2").arg(index).arg(total));
}

// updatePosition goes first because it forgets a last editor that is hidden, which the counter
// would otherwise still refer to.
void StEditFindReplaceBar::refreshMatchCount()
{
    updatePosition();
    const QRegularExpression re = expression();
    if (m_find->text().isEmpty() || !re.isValid())
        m_count->setText(QStringLiteral("0 of 0"));
    else
        updateMatchCount(re);
}

// Waits for the event loop: the event filter sees a show or hide before the editor has handled it.
void StEditFindReplaceBar::scheduleCountRefresh()
{
    QTimer::singleShot(0, this, [this] { refreshMatchCount(); });
}

// Turning on stores the selection as the scope. For a selection from 10 to 50 the following search
// starts at 50, finds no further text there and wraps to the first match from 10 on. Turning off
// clears the scope and searches the whole text again.
void StEditFindReplaceBar::setFindInSelection(bool on)
{
    if (on) {
        QPlainTextEdit *editor = m_last ? m_last.data() : active();
        if (!editor || !hasSelection(editor)) {
            // Without the blocker, unchecking would emit toggled and call this function again with
            // false, which starts a search.
            const QSignalBlocker block(m_inSelection);
            m_inSelection->setChecked(false);
            return;
        }
        const QTextCursor cursor = editor->textCursor();
        m_scopeEditor = editor;
        m_scopeStart = cursor.selectionStart();
        m_scopeEnd = cursor.selectionEnd();
        setScopeHighlight(editor, true, m_scopeStart, m_scopeEnd);
        findNext(true);
        return;
    }
    if (m_scopeEditor)
        setScopeHighlight(m_scopeEditor, false, 0, 0);
    m_scopeEditor = nullptr;
    m_scopeStart = m_scopeEnd = -1;
    findNext(true);
}

// Replaces the selected text and goes on to the next match. Without a selection it searches first
// and replaces what that selects in the same editor.
void StEditFindReplaceBar::replaceCurrent()
{
    if (m_last && !m_last->isVisible())
        m_last = nullptr;
    if (!m_last)
        m_last = active();
    QPlainTextEdit *editor = m_last;
    if (!editor || !editor->isVisible())
        return;
    const QRegularExpression re = expression();
    if (m_find->text().isEmpty() || !re.isValid())
        return;
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection()) {
        findNext(true);
        cursor = editor->textCursor();
        if (!cursor.hasSelection())
            return;
    }
    const int s = cursor.selectionStart();
    const int e = cursor.selectionEnd();
    if (s < 0 || s >= e)
        return;
    // With find in selection on, a selection that reaches outside the scope or lies in the other
    // editor is left alone.
    if (m_inSelection->isChecked()) {
        if (!scopeValid() || m_scopeEditor != editor || s < qMin(m_scopeStart, m_scopeEnd) ||
            e > qMax(m_scopeStart, m_scopeEnd))
            return;
    }
    const QString r = m_replace->text();
    const QString text = editor->toPlainText();
    const QString selected = text.mid(s, e - s);
    QString inserted;
    if (m_regex->isChecked()) {
        const QRegularExpressionMatch at = re.match(text, s);
        // The replacement runs on the selected text alone, so that its group references are
        // filled: for (\w+)=(\d+) and \2=\1 the selection "a=5" becomes "5=a". A selection the
        // expression does not match gets the replacement as typed. Preserve case has no effect in
        // regex mode.
        if ((at.hasMatch() && at.capturedStart() == s && at.capturedEnd() == e) || re.match(selected).hasMatch()) {
            inserted = selected;
            inserted.replace(re, r);
        } else {
            inserted = r;
        }
    } else {
        inserted = m_preserve->isChecked() ? preserveCaseOf(r, selected) : r;
    }
    // The edit block makes the replacement one undo step. insertText leaves the cursor behind the
    // new text, so the next search does not begin inside it.
    cursor.beginEditBlock();
    cursor.insertText(inserted);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    findNext(true);
}

// Computes the new text of each searched editor as a whole and writes it back only where it
// differs. The scope limits it to one editor; otherwise both visible ones are changed.
void StEditFindReplaceBar::replaceAll()
{
    const QRegularExpression re = expression();
    if (m_find->text().isEmpty() || !re.isValid())
        return;
    const QString r = m_replace->text();
    const bool preserve = m_preserve->isChecked();
    QList<QPlainTextEdit *> editors;
    const bool scoped = m_inSelection->isChecked();
    if (scoped) {
        if (!scopeValid())
            return;
        editors << m_scopeEditor;
    } else {
        editors = visibleSearchEditors();
    }
    // Regex mode uses QString::replace, which fills in group references; the other two ways insert
    // the replacement without reading them.
    const auto transform = [&](const QString &text) {
        if (m_regex->isChecked()) {
            QString out = text;
            return out.replace(re, r);
        }
        return preserve ? replaceMatchesPreservingCase(text, re, r) : replaceMatchesLiteral(text, re, r);
    };
    bool changed = false;
    for (QPlainTextEdit *editor : editors) {
        if (!editor->document() || !editor->isVisible())
            continue;
        const QString text = editor->toPlainText();
        QString result;
        if (scoped) {
            const int a = qBound(0, qMin(m_scopeStart, m_scopeEnd), text.size());
            const int b = qBound(0, qMax(m_scopeStart, m_scopeEnd), text.size());
            if (a >= b)
                continue;
            // Only the part inside the scope is transformed; the text before and after it is
            // joined on unchanged.
            result = text.left(a) + transform(text.mid(a, b - a)) + text.mid(b);
        } else {
            result = transform(text);
        }
        // An editor without a change gets no undo step and keeps its cursor.
        if (result == text)
            continue;
        // Replacing through a cursor keeps the undo history, which setPlainText would clear, and
        // the edit block makes it one step per editor.
        QTextCursor cursor(editor->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(result);
        cursor.endEditBlock();
        editor->setTextCursor(cursor);
        changed = true;
    }
    if (changed)
        findNext(true);
}

// Opens the bar or switches the replace row of an open one. Ctrl+F, Ctrl+H and the toggle button
// all lead here.
void StEditFindReplaceBar::showBar(bool withReplace)
{
    if (!m_frame)
        return;
    for (QWidget *w : {static_cast<QWidget *>(m_replace), static_cast<QWidget *>(m_preserve),
                       static_cast<QWidget *>(m_replaceOne), static_cast<QWidget *>(m_replaceAll)})
        w->setVisible(withReplace);
    {
        // The button's toggled signal is connected to this function, so setting it unblocked would
        // call showBar again.
        const QSignalBlocker block(m_toggle);
        m_toggle->setChecked(withReplace);
        m_toggle->setText(withReplace ? QStringLiteral("v") : QStringLiteral(">"));
    }
    // The layout follows in the next round of the event loop, when the visibility changes above
    // have been made.
    QTimer::singleShot(0, this, [this, withReplace] { applyReplaceLayout(withReplace); });
    m_last = active();
    if (m_last && hasSelection(m_last)) {
        // selectedText gives line breaks as U+2029, so this test keeps a selection of several
        // lines out of the one-line field. A changed text starts a search through textChanged.
        const QString selected = m_last->textCursor().selectedText();
        if (!selected.contains(QChar(0x2029)) && !selected.contains(QLatin1Char('\n'))) {
            m_find->setText(selected);
            m_find->selectAll();
        }
    }
    m_frame->show();
    m_frame->raise();
    (withReplace ? m_replace : m_find)->setFocus(Qt::OtherFocusReason);
    // Must follow show, as updatePosition does nothing for a hidden frame.
    updatePosition();
}

// Closes the bar, drops the scope with its highlight and gives the focus back to the editor used
// last, or else to the active one.
void StEditFindReplaceBar::hideBar()
{
    m_frame->hide();
    if (m_inSelection->isChecked()) {
        // Unblocked, the uncheck would run setFindInSelection, whose search would move the
        // selection while the bar closes. The lines below clear the scope in its place.
        const QSignalBlocker block(m_inSelection);
        m_inSelection->setChecked(false);
    }
    if (m_scopeEditor)
        setScopeHighlight(m_scopeEditor, false, 0, 0);
    m_scopeEditor = nullptr;
    m_scopeStart = m_scopeEnd = -1;
    if (m_last)
        m_last->setFocus(Qt::OtherFocusReason);
    else if (QPlainTextEdit *editor = active())
        editor->setFocus(Qt::OtherFocusReason);
}

void StEditFindReplaceBar::applyReplaceLayout(bool withReplace)
{
    const int h1 = m_find->sizeHint().height();
    const int h2 = m_replace->sizeHint().height();
    // With the replace row shown the button covers both rows and the vertical spacing of 2 between
    // them: heights of 20 and 20 give 42.
    m_toggle->setFixedHeight(withReplace ? h1 + h2 + 2 : h1);
    // The button is taken out and added again to change its row span.
    m_grid->removeWidget(m_toggle);
    m_grid->addWidget(m_toggle, 0, 0, withReplace ? 2 : 1, 1, Qt::AlignTop);
    m_grid->setRowMinimumHeight(1, withReplace ? h2 : 0);
    m_grid->setRowStretch(1, 0);
    m_frame->updateGeometry();
    m_frame->setSizePolicy(withReplace ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                           withReplace ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    m_grid->activate();
    // The width is read after activate, so that it includes the row just shown or hidden.
    m_frame->setFixedWidth(m_grid->sizeHint().width());
    updatePosition();
}

// Sizes the frame to its content and places it in the upper right corner of the topmost visible
// editor, within the host.
void StEditFindReplaceBar::updatePosition()
{
    if (!m_frame->isVisible() || !m_host)
        return;
    m_grid->activate();
    const QSize hint = m_grid->sizeHint();
    if (hint.isValid())
        m_frame->setFixedSize(hint);
    else
        m_frame->adjustSize();
    // The search for a new editor is put off, so that it does not run inside this placement.
    if (m_last && !m_last->isVisible()) {
        m_last = nullptr;
        QTimer::singleShot(0, this, [this] { findNext(true); });
    }
    QPlainTextEdit *a = first();
    QPlainTextEdit *b = second();
    QPlainTextEdit *anchor = a && a->isVisible() ? a : nullptr;
    // Both positions are mapped to the host, as the editors may have different parents.
    if (b && b->isVisible() && (!anchor || b->mapTo(m_host, QPoint()).y() < anchor->mapTo(m_host, QPoint()).y()))
        anchor = b;
    const int fw = m_frame->width();
    const int fh = m_frame->height();
    // With no editor visible the bar goes to the host's own corner, 10 pixels from the top and
    // right.
    if (!anchor) {
        m_frame->move(m_host->width() - fw - 10, 10);
        return;
    }
    const QPoint at = anchor->mapTo(m_host, QPoint());
    // An editor at x 100 and 600 wide with a frame of 300 gives 100 + 600 - 300 - 8 = 392. The
    // bound keeps the frame inside the host, and the inner qMax keeps the upper limit from going
    // below 0 when the host is narrower than the frame.
    const int x = qBound(0, at.x() + anchor->width() - fw - 8, qMax(0, m_host->width() - fw));
    const int y = qBound(0, at.y() + 6, qMax(0, m_host->height() - fh));
    m_frame->move(x, y);
}

// Takes Ctrl+F, Ctrl+H and Esc while the focus is within host. Qt sends a ShortcutOverride first;
// accepting it makes the key arrive as a normal press and not as a shortcut. The action runs on
// the press alone, so it happens once. True tells the caller that the key was used.
bool StEditFindReplaceBar::handleEditorKey(QKeyEvent *event, QWidget *host)
{
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    QWidget *focus = QApplication::focusWidget();
    const bool inside = focus && host && (focus == host || host->isAncestorOf(focus));
    // Other modifiers, such as the keypad's, are masked out so that they do not spoil the
    // comparison.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const bool press = event->type() == QEvent::KeyPress;
    if (inside && ctrlOnly && (event->key() == Qt::Key_F || event->key() == Qt::Key_H)) {
        if (press)
            showBar(event->key() == Qt::Key_H);
        else
            event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Escape && m_frame->isVisible() && inside) {
        if (press)
            hideBar();
        else
            event->accept();
        return true;
    }
    return false;
}

// In the find field Enter goes forward and Shift+Enter back; in the replace field Enter replaces
// and Shift+Enter goes back. Esc closes the bar from either one.
bool StEditFindReplaceBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_find || watched == m_replace) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        if (key->key() == Qt::Key_Escape) {
            hideBar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_find)
                findNext(!shift);
            else if (shift)
                findNext(false);
            else
                replaceCurrent();
            return true;
        }
        // The remaining keys go on to the line edit as normal input.
        return false;
    }
    // Showing or hiding an editor changes which texts are counted and where the bar belongs. The
    // event itself is passed on.
    if (qobject_cast<StEditForm *>(watched) && (event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        m_frame->isVisible())
        scheduleCountRefresh();
    return QObject::eventFilter(watched, event);
}
