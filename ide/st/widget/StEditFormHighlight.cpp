// The parsing pass, the visible-area colours, keyword pairs and the stack of line marks.
#include "StEditForm.h"

#include "StEditSettings.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace {

struct PairWord
{
    const char *word;
    // Kinds 0, 5 and 10 open a block, 4, 9 and 11 close one, and the rest belong to the innermost
    // open block. isOpener and isCloser repeat these numbers and must change with the table.
    int kind;
};

// Longest first, so END_IF is not read as IF.
const PairWord kPairWords[] = {{"END_WHILE", 11}, {"END_FOR", 9}, {"END_IF", 4}, {"ELSIF", 2},
                               {"WHILE", 10},     {"ELSE", 3},    {"THEN", 1},   {"FOR", 5},
                               {"IF", 0},         {"DO", 8},      {"TO", 6},     {"BY", 7}};

// The parser counts the columns of the ranges it reads from its tree in UTF-8 bytes; the
// document's lines count characters.
void countColumnsInCharacters(QList<HighlightRange> &ranges, const QString &text)
{
    // In pure ASCII text bytes and characters are the same, so nothing needs converting.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (HighlightRange &range : ranges) {
        if (range.line < 1 || range.line > lines.size())
            continue;
        const QStringView line(lines.at(range.line - 1));
        // The start goes into a local because the end is worked out from the old byte column. For
        // the literal 'ä' at column 1 with 4 bytes, the end column 5 becomes 4 and the length 3.
        const int start = TreeSitterParser::characterColumn(line, range.column);
        // A length of 1000 is passed on unconverted; selectionFor cuts it at the end of the line.
        if (range.length != 1000)
            range.length = TreeSitterParser::characterColumn(line, range.column + range.length) - start;
        range.column = start;
    }
}

bool isOpener(int kind)
{
    return kind == 0 || kind == 5 || kind == 10;
}

bool isCloser(int kind)
{
    return kind == 4 || kind == 9 || kind == 11;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A line up to this many characters is coloured whole; a longer one only where the viewport shows it, with
// this margin on either side.
constexpr int kWholeLine = 2000;
constexpr int kShownMargin = 256;

} // namespace

// Parsing and painting are separate steps so that a hidden editor can do the first and leave the
// second to its show. Each step sets and clears highlighting itself, hence the check before both.
void StEditForm::applySyntaxHighlighting()
{
    if (!parser || highlighting)
        return;
    parseForHighlighting();
    applyParsedHighlighting();
}

// Opening a project fills every block's editor at once: the hidden ones are parsed one per turn of the event
// loop, so the window paints and answers between them, and painted only once shown.
class HiddenParseQueue : public QObject
{
public:
    // The queue is created on first use as a child of the application object. The QPointer turns
    // null when that object deletes it, so a later call makes a new one instead of using a dead
    // pointer.
    static void add(StEditForm *editor)
    {
        static QPointer<HiddenParseQueue> queue;
        if (!queue)
            queue = new HiddenParseQueue(QCoreApplication::instance());
        // An editor that is already waiting keeps its place and is parsed once, however many edits
        // asked for it.
        if (!queue->m_waiting.contains(editor))
            queue->m_waiting.append(editor);
        if (!queue->m_tick.isActive())
            queue->m_tick.start();
    }

private:
    explicit HiddenParseQueue(QObject *parent) : QObject(parent)
    {
        // An interval of 0 fires once per turn of the event loop, after the events already
        // waiting.
        m_tick.setInterval(0);
        connect(&m_tick, &QTimer::timeout, this, &HiddenParseQueue::parseNext);
    }
    void parseNext()
    {
        // Editors that were destroyed, or parsed in the meantime, are skipped without using up the
        // turn; the loop ends after the first one handed to parseWhileHidden.
        while (!m_waiting.isEmpty()) {
            const QPointer<StEditForm> editor = m_waiting.takeFirst();
            if (editor && editor->parseBehindText) {
                editor->parseWhileHidden();
                break;
            }
        }
        if (m_waiting.isEmpty())
            m_tick.stop();
    }

    QList<QPointer<StEditForm>> m_waiting;
    QTimer m_tick;
};

// Despite the name there is no delay here: a visible editor is parsed and painted at once, a
// hidden one is marked with parseBehindText and queued.
void StEditForm::highlightAfterDelay()
{
    if (!parser || highlighting)
        return;
    if (isVisible()) {
        applySyntaxHighlighting();
        return;
    }
    parseBehindText = true;
    HiddenParseQueue::add(this);
}

// An editor shown meanwhile was highlighted by its show.
void StEditForm::parseWhileHidden()
{
    if (!parser || highlighting || isVisible())
        return;
    parseForHighlighting();
    // The colours now lag behind the parse; showEvent sees this flag and paints without parsing
    // again.
    displayBehindParse = true;
}

void StEditForm::showEvent(QShowEvent *e)
{
    QPlainTextEdit::showEvent(e);
    if (highlighting)
        return;
    // A pending parse comes first because applySyntaxHighlighting also paints, which settles
    // displayBehindParse too.
    if (parseBehindText)
        applySyntaxHighlighting();
    else if (displayBehindParse)
        applyParsedHighlighting();
}

void StEditForm::parseForHighlighting()
{
    // While this is set, unfoldAtCursor does nothing and handleDocumentUndoCommandAdded pushes no
    // command, so highlighting neither opens folds nor leaves undo steps.
    highlighting = true;
    parseBehindText = false;
    // The same copy goes to the parser and to the column conversion, since byte columns can only
    // be converted against the text they were counted in.
    const QString parsed = toPlainText();
    parser->parseDocument(parsed);
    highlightSpans = parser->highlightRanges();
    countColumnsInCharacters(highlightSpans, parsed);
    typeLinkSpans = parser->userTypeRanges();
    foldRegions.clear();
    foldRanges.clear();
    for (const auto &r : parser->foldRanges()) {
        // The list keeps the parser's order for the hover search, while foldRanges is keyed by
        // start line.
        foldRegions.append({r.first, r.second});
        foldRanges.insert(r.first, r.second);
    }
    highlighting = false;
}

// Folding comes first because it decides which blocks the viewport shows, and so which lines get
// colours.
void StEditForm::applyParsedHighlighting()
{
    highlighting = true;
    displayBehindParse = false;
    applyFolding();
    // Scanned here without a check, because updateVisibleAreaHighlight only notices a changed
    // character count and would miss an edit that replaces text by text of equal length.
    scanKeywordPairs();
    updateVisibleAreaHighlight();
    highlighting = false;
}

// Works in two passes: the first collects the keywords line by line, the second walks them in
// document order with a stack to give each a nesting colour and a pair id.
void StEditForm::scanKeywordPairs()
{
    keywordPairTokens.clear();
    blockPairs.clear();
    if (!document()) {
        pairScanCharCount = -1;
        return;
    }
    // Stored even when pair colours are off, so that updateVisibleAreaHighlight does not call this
    // again on every update.
    pairScanCharCount = document()->characterCount();
    if (!pairColorizationEnabled)
        return;
    const QStringList lines = toPlainText().split(QLatin1Char('\n'));
    // Carries an open (* comment from one line to the next.
    bool inComment = false;
    for (int n = 0; n < lines.size(); ++n) {
        QString l = lines.at(n);
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        scanKeywordPairLine(l, n + 1, &inComment);
    }
    // scanKeywordPairLine left the kinds in colourIndex; pair them now.
    struct Open
    {
        int id, line, column;
    };
    QVector<Open> stack;
    int depth = 0, counter = 0;
    // For IF, THEN, FOR, END_FOR, END_IF the colours are 0, 0, 1, 1, 0 and the ids 0, 0, 1, 1, 0.
    // The depth equals the stack size throughout, and colours repeat after five levels.
    for (KeywordPairToken &t : keywordPairTokens) {
        const int kind = t.colourIndex;
        if (isOpener(kind)) {
            t.colourIndex = depth % 5;
            t.pairId = counter++;
            stack.append({t.pairId, t.line, t.column});
            ++depth;
        } else if (isCloser(kind)) {
            depth = qMax(depth - 1, 0);
            t.colourIndex = depth % 5;
            if (!stack.isEmpty()) {
                // A closer takes the most recent opener without comparing the words. An opener
                // that is never closed gets no entry in blockPairs.
                const Open o = stack.takeLast();
                t.pairId = o.id;
                blockPairs.append({o.line, t.line, o.column});
            } else {
                // The id -1 marks a word that belongs to no block; addPairSelectionsAtCursor
                // highlights nothing for it.
                t.pairId = -1;
            }
        } else {
            // A word such as THEN or ELSE takes the colour and id of the innermost open block,
            // whose depth is one less than the current one.
            t.colourIndex = qMax(depth - 1, 0) % 5;
            t.pairId = stack.isEmpty() ? -1 : stack.last().id;
        }
    }
}

// Moves through the line once, jumping over comments and string literals so that keywords in them
// are not counted. Strings end with the line at the latest; only a (* comment continues through
// inComment.
void StEditForm::scanKeywordPairLine(const QString &text, int line, bool *inComment)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (*inComment) {
            const int close = text.indexOf(QLatin1String("*)"), i);
            if (close < 0)
                return;
            i = close + 2;
            *inComment = false;
            continue;
        }
        if (text.midRef(i, 2) == QLatin1String("//"))
            return;
        if (text.midRef(i, 2) == QLatin1String("(*")) {
            // The search starts after both characters, so the star in (*) does not open and close
            // the comment at once.
            const int close = text.indexOf(QLatin1String("*)"), i + 2);
            if (close < 0) {
                *inComment = true;
                return;
            }
            i = close + 2;
            continue;
        }
        if (text.at(i) == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (text.at(j) == QLatin1Char('\'')) {
                    // A doubled quote is a quote inside the string: in 'it''s IF' the literal runs
                    // to the last quote and the IF is skipped.
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        bool matched = false;
        for (const PairWord &w : kPairWords) {
            const QLatin1String word(w.word);
            const int len = int(word.size());
            if (text.midRef(i, len).compare(word, Qt::CaseInsensitive) != 0)
                continue;
            // Both neighbours must be non-word characters, so neither MY_IF nor IFX yields an IF.
            if (i > 0 && isWordChar(text.at(i - 1)))
                continue;
            if (i + len < n && isWordChar(text.at(i + len)))
                continue;
            KeywordPairToken t;
            t.line = line;
            t.column = i + 1;
            t.length = len;
            // Holds the kind only until scanKeywordPairs replaces it with the colour index.
            t.colourIndex = w.kind;
            keywordPairTokens.append(t);
            i += len;
            matched = true;
            break;
        }
        if (!matched)
            ++i;
    }
}

bool StEditForm::isPairKeyword(const QString &text) const
{
    for (const PairWord &w : kPairWords) {
        if (text.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool StEditForm::darkBase() const
{
    // Lightness runs from 0 to 255, so the middle divides dark from light.
    return palette().color(QPalette::Base).lightness() < 128;
}

QColor StEditForm::pairColor(int index, bool dark) const
{
    // Read once per process: the rotation colours need a restart to change.
    static const QVector<QColor> darkColours = [] {
        QVector<QColor> out;
        for (int i = 0; i < 5; ++i)
            out << stEditColour(QStringLiteral("STEDIT_PAIR_BRACKET_FG_DARK_COLOR_%1").arg(i));
        return out;
    }();
    static const QVector<QColor> lightColours = [] {
        QVector<QColor> out;
        for (int i = 0; i < 5; ++i)
            out << stEditColour(QStringLiteral("STEDIT_PAIR_BRACKET_FG_LIGHT_COLOR_%1").arg(i));
        return out;
    }();
    // Brings a negative index into range too: -1 % 5 is -1 in C++, and this turns it into 4.
    const int i = ((index % 5) + 5) % 5;
    return dark ? darkColours.at(i) : lightColours.at(i);
}

// Maps the 1-based number of each long line to the half-open range of 0-based character positions
// worth colouring. Lines up to kWholeLine get no entry, which columnsShown reads as wholly shown.
QHash<int, QPair<int, int>> StEditForm::shownColumnsOfLongLines(int first, int last) const
{
    QHash<int, QPair<int, int>> shown;
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int firstShown = firstVisibleBlock().blockNumber();
    // Blocks are placed from the first one shown down, as the editor paints them.
    QPointF offset = contentOffset();
    for (QTextBlock b = document()->findBlockByNumber(first); b.isValid() && b.blockNumber() <= last; b = b.next()) {
        const bool placed = b.blockNumber() >= firstShown;
        const QRectF box = placed ? blockBoundingRect(b).translated(offset) : QRectF();
        // Added before the length check below, because short lines also push the following blocks
        // down.
        if (placed)
            offset.ry() += box.height();
        const int length = b.length() - 1;
        if (length <= kWholeLine)
            continue;
        const QTextLayout *layout = b.layout();
        if (!placed || !layout || layout->lineCount() == 0) {
            // Above the view, or not laid out yet (its beginning then, until a pass that sees it laid out).
            shown.insert(b.blockNumber() + 1, {0, placed ? kWholeLine : 0});
            continue;
        }
        // The left edge of the viewport in the block's own coordinates: scrolled 300 pixels to the
        // right, box.left() is -300 and left is 300.
        const qreal left = -box.left();
        // The range starts reversed, so the first wrapped line in view sets both ends and later
        // ones can only widen it.
        int from = length;
        int to = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = box.top() + line.y();
            // A wrapped block may be far taller than the viewport; only its rows in view count.
            if (top + line.height() < 0 || top > height)
                continue;
            from = qMin(from, line.xToCursor(left));
            to = qMax(to, line.xToCursor(left + width));
        }
        // For a line of 10000 characters with 4000 to 4120 in view, the stored range is 3744 to
        // 4376.
        shown.insert(b.blockNumber() + 1, {qMax(0, from - kShownMargin), qMin(length, to + kShownMargin)});
    }
    return shown;
}

void StEditForm::onViewScrolled()
{
    const int top = firstVisibleBlock().blockNumber();
    const QPointF offset = contentOffset();
    // Both values are compared because a horizontal scroll leaves the top block as it is and
    // changes only the offset.
    if (top == scrolledTopBlock && offset == scrolledOffset)
        return;
    scrolledTopBlock = top;
    scrolledOffset = offset;
    updateVisibleAreaHighlight();
}

bool StEditForm::columnsShown(int line, int column, int length) const
{
    const auto range = shownLongLineColumns.constFind(line);
    if (range == shownLongLineColumns.cend())
        return true;
    const int from = column - 1;
    // An overlap test in which an empty span counts as one character. With the range 3744 to 4376,
    // a span at column 3741 needs a length of at least 5 to be shown. The range 0 to 0 shows
    // nothing.
    return from < range->second && from + qMax(length, 1) > range->first;
}

// Rebuilds the cached colours for the lines in view plus five on either side, then hands over to
// updateExtraSelections, which adds the other marks. Scrolling therefore needs no new parse.
void StEditForm::updateVisibleAreaHighlight()
{
    if (!parser)
        return;
    QTextDocument *doc = document();
    // The tokens hold line and column numbers, which go stale once the text grows or shrinks.
    if (doc->characterCount() != pairScanCharCount)
        scanKeywordPairs();
    visibleAreaSelections.clear();
    shownLongLineColumns.clear();
    if (viewport()->rect().isEmpty()) {
        updateExtraSelections();
        return;
    }
    const int first = qMax(cursorForPosition(QPoint(0, 0)).blockNumber() - 5, 0);
    const int last = qMin(doc->blockCount() - 1,
                          cursorForPosition(QPoint(viewport()->width(), viewport()->height())).blockNumber() + 5);
    // Must be filled before the first columnsShown call below, which reads it.
    shownLongLineColumns = shownColumnsOfLongLines(first, last);
    auto spanRange = [first, last](const QList<HighlightRange> &spans) {
        auto begin = std::lower_bound(spans.cbegin(), spans.cend(), first + 1,
                                      [](const HighlightRange &r, int l) { return r.line < l; });
        auto end = begin;
        while (end != spans.cend() && end->line - 1 <= last)
            ++end;
        return std::make_pair(begin, end);
    };
    // Expects a line that exists, which the callers check first. Both ends are clamped to the
    // line: column 5 with length 1000 on a line of 30 characters selects the 26 characters from
    // there to the end.
    auto selectionFor = [doc](int line, int column, int length, const QTextCharFormat &format) {
        QTextEdit::ExtraSelection sel;
        const QTextBlock b = doc->findBlockByNumber(line - 1);
        QTextCursor c(b);
        const int lineLength = b.length() - 1;
        const int from = qBound(0, column - 1, lineLength);
        c.setPosition(b.position() + from);
        if (length >= 1)
            c.setPosition(b.position() + qMin(lineLength, from + length), QTextCursor::KeepAnchor);
        sel.cursor = c;
        sel.format = format;
        return sel;
    };
    // Pair keywords get their colour from addPairColourSelections, so their syntax spans are left
    // out to keep two foregrounds from competing.
    const bool skipPairWords = pairColorizationEnabled && !keywordPairTokens.isEmpty();
    // A line's text is taken once for all its spans.
    int textLine = -1;
    QString lineText;
    const auto syntax = spanRange(highlightSpans);
    for (auto it = syntax.first; it != syntax.second; ++it) {
        if (!columnsShown(it->line, it->column, it->length))
            continue;
        const QTextBlock b = doc->findBlockByNumber(it->line - 1);
        if (!b.isValid())
            continue;
        if (skipPairWords && it->length > 0 && it->column >= 1) {
            if (textLine != it->line) {
                textLine = it->line;
                lineText = b.text();
            }
            if (isPairKeyword(lineText.mid(it->column - 1, it->length)))
                continue;
        }
        visibleAreaSelections.append(selectionFor(it->line, it->column, it->length, it->format));
    }
    const QList<QTextCharFormat> formats = parser->formats();
    QTextCharFormat link = formats.size() > 1 ? formats.at(1) : QTextCharFormat();
    link.setUnderlineStyle(QTextCharFormat::NoUnderline);
    link.setForeground(stEditColour("STEDIT_TYPE_LINK_FOREGROUND_COLOR"));
    const auto links = spanRange(typeLinkSpans);
    for (auto it = links.first; it != links.second; ++it) {
        if (columnsShown(it->line, it->column, it->length) && doc->findBlockByNumber(it->line - 1).isValid())
            visibleAreaSelections.append(selectionFor(it->line, it->column, it->length, link));
    }
    addPairColourSelections(visibleAreaSelections, first, last);
    updateExtraSelections();
}

void StEditForm::addPairColourSelections(QList<QTextEdit::ExtraSelection> &out, int first, int last) const
{
    if (!pairColorizationEnabled || keywordPairTokens.isEmpty())
        return;
    const bool dark = darkBase();
    for (const KeywordPairToken &t : keywordPairTokens) {
        if (t.line - 1 < first || t.line - 1 > last || !columnsShown(t.line, t.column, t.length))
            continue;
        const QTextBlock b = document()->findBlockByNumber(t.line - 1);
        if (!b.isValid())
            continue;
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(b);
        // The column is used without clamping, so the tokens must come from a scan of the current
        // text.
        sel.cursor.setPosition(b.position() + t.column - 1);
        sel.cursor.setPosition(b.position() + t.column - 1 + qMax(t.length, 1), QTextCursor::KeepAnchor);
        sel.format.setForeground(pairColor(t.colourIndex, dark));
        sel.format.setFontWeight(75);
        out.append(sel);
    }
}

void StEditForm::addPairSelectionsAtCursor(QList<QTextEdit::ExtraSelection> &out) const
{
    if (!pairColorizationEnabled || keywordPairTokens.isEmpty())
        return;
    const QTextCursor cursor = textCursor();
    const int line = cursor.blockNumber() + 1;
    const int column = cursor.positionInBlock();
    const KeywordPairToken *hit = nullptr;
    for (const KeywordPairToken &t : keywordPairTokens) {
        // The cursor hits a word when it stands before one of its characters: for an IF at column
        // 5, positions 4 and 5 hit and 6, just behind the word, does not.
        if (t.line == line && t.column <= column + 1 && column + 1 < t.column + t.length) {
            hit = &t;
            break;
        }
    }
    if (!hit || hit->pairId == -1)
        return;
    const QColor bg = darkBase() ? stEditColour("STEDIT_PAIR_BRACKET_HIGHLIGHT_BG_DARK_COLOR")
                                 : stEditColour("STEDIT_PAIR_BRACKET_HIGHLIGHT_BG_LIGHT_COLOR");
    // Marks every word of the block wherever it is in the document, so an IF also lights up its
    // THEN, ELSE and END_IF.
    for (const KeywordPairToken &t : keywordPairTokens) {
        if (t.pairId != hit->pairId)
            continue;
        const QTextBlock b = document()->findBlockByNumber(t.line - 1);
        if (!b.isValid())
            continue;
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(b);
        sel.cursor.setPosition(b.position() + t.column - 1);
        sel.cursor.setPosition(b.position() + t.column - 1 + qMax(t.length, 1), QTextCursor::KeepAnchor);
        sel.format.setBackground(bg);
        out.append(sel);
    }
}

// Only the keys matter, as 1-based line numbers; the bool values are not read. Numbers outside the
// document are skipped.
void StEditForm::addLineSelections(QList<QTextEdit::ExtraSelection> &out, const QHash<int, bool> &lines,
                                   const QColor &colour) const
{
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QTextBlock b = document()->findBlockByNumber(it.key() - 1);
        if (it.key() <= 0 || !b.isValid())
            continue;
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(b);
        // With this property an empty cursor is enough to colour the whole width of its line.
        sel.format.setProperty(QTextFormat::FullWidthSelection, true);
        sel.format.setBackground(colour);
        out.append(sel);
    }
}

// Prefers the parser's occurrences for the picked position and falls back to a whole-word text
// search, ignoring case, when there is no parser or no position.
void StEditForm::addSameSymbolSelections(QList<QTextEdit::ExtraSelection> &out) const
{
    if (pickedSymbol.isEmpty())
        return;
    QTextDocument *doc = document();
    // With an empty viewport the whole document is searched.
    int first = 0, last = doc->blockCount() - 1;
    if (!viewport()->rect().isEmpty()) {
        first = qMax(cursorForPosition(QPoint(0, 0)).blockNumber() - 10, 0);
        last = qMin(doc->blockCount() - 1,
                    cursorForPosition(QPoint(viewport()->width(), viewport()->height())).blockNumber() + 10);
    }
    const QColor bg = stEditColour("STEDIT_SAME_SYMBOL_BG_COLOR");
    const QRegularExpression pattern(QStringLiteral("\\b") + QRegularExpression::escape(pickedSymbol)
                                         + QStringLiteral("\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    auto mark = [&](int blockNumber, int start) {
        if (!columnsShown(blockNumber + 1, start + 1, int(pickedSymbol.size())))
            return;
        const QTextBlock b = doc->findBlockByNumber(blockNumber);
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(b);
        sel.cursor.setPosition(b.position() + start);
        sel.cursor.setPosition(b.position() + qMin(b.length() - 1, start + int(pickedSymbol.size())),
                               QTextCursor::KeepAnchor);
        sel.format.setBackground(bg);
        out.append(sel);
    };
    if (parser && pickedLine > 0 && pickedColumn > 0) {
        for (const auto &occ : parser->symbolOccurrences(pickedLine, pickedColumn)) {
            const int n = occ.first - 1;
            if (n < first || n > last)
                continue;
            const QString text = doc->findBlockByNumber(n).text();
            // Yields a 0-based index inside the text; an empty line gives -1, which the next test
            // rejects.
            const int a = qMin(qMax(occ.second, 1), int(text.size())) - 1;
            if (a >= 0 && text.mid(a, pickedSymbol.size()).compare(pickedSymbol, Qt::CaseInsensitive) == 0) {
                mark(n, a);
                continue;
            }
            // If the symbol is not at the reported column, the first whole-word match on that line
            // is marked instead. The match position is applied to the unstripped line, so
            // stripping must keep columns in place.
            const QRegularExpressionMatch m = pattern.match(stEditStripComments(text));
            if (m.hasMatch())
                mark(n, m.capturedStart());
        }
        // The parser's answer is final even when it is empty; the text search does not run after
        // it.
        return;
    }
    for (int n = first; n <= last; ++n) {
        auto it = pattern.globalMatch(stEditStripComments(doc->findBlockByNumber(n).text()));
        while (it.hasNext())
            mark(n, it.next().capturedStart());
    }
}

// setExtraSelections replaces the whole list, so every mark has to be collected here; a list set
// elsewhere would vanish at the next call. The parts come from stored state, so any setter can
// simply call this.
void StEditForm::updateExtraSelections()
{
    QTextDocument *doc = document();
    QList<QTextEdit::ExtraSelection> out = visibleAreaSelections;
    if (findScopeActive && findScopeStart >= 0 && findScopeEnd >= 0) {
        const int count = doc->characterCount();
        // The scope may be given in either order and may reach past the text.
        const int start = qBound(0, qMin(findScopeStart, findScopeEnd), count);
        const int end = qBound(0, qMax(findScopeStart, findScopeEnd), count);
        if (start < end) {
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(doc);
            sel.cursor.setPosition(start);
            // The last valid cursor position is one less than the character count: with a count of
            // 101, a scope from 120 to 20 selects 20 to 100.
            sel.cursor.setPosition(qMin(end, count - 1), QTextCursor::KeepAnchor);
            sel.format.setBackground(stEditColour("STEDIT_FIND_SCOPE_BG_COLOR"));
            out.append(sel);
        }
    }
    addLineSelections(out, aiDeletedLines, stEditColour("STEDIT_AI_DIFF_DELETED_BG_COLOR"));
    addLineSelections(out, aiAddedLines, stEditColour("STEDIT_AI_DIFF_ADDED_BG_COLOR"));
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = textCursor();
        sel.cursor.clearSelection();
        sel.format.setProperty(QTextFormat::FullWidthSelection, true);
        sel.format.setBackground(stEditColour("STEDIT_CURRENT_LINE_BG_COLOR"));
        out.append(sel);
    }
    if (executionLine != -1) {
        const QTextBlock b = doc->findBlockByNumber(executionLine - 1);
        if (b.isValid()) {
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(b);
            sel.format.setProperty(QTextFormat::FullWidthSelection, true);
            sel.format.setBackground(stEditColour("STEDIT_BREAKPOINT_HIT_BG_COLOR"));
            out.append(sel);
        }
    }
    if (hoveredFoldStart != -1 && hoveredFoldStart < foldEndLine(hoveredFoldStart)) {
        const QColor bg = stEditColour("STEDIT_FOLD_HOVER_LINE_BG");
        // Covers the first and last line too, unlike folding, which leaves those two visible.
        for (int l = hoveredFoldStart; l <= foldEndLine(hoveredFoldStart); ++l) {
            const QTextBlock b = doc->findBlockByNumber(l - 1);
            if (!b.isValid())
                continue;
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(b);
            sel.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            sel.format.setProperty(QTextFormat::FullWidthSelection, true);
            sel.format.setBackground(bg);
            out.append(sel);
        }
    }
    if (parser && syntaxCheckingEnabled) {
        const QColor underline = stEditColour("STEDIT_ERROR_UNDERLINE_COLOR");
        for (const SyntaxDiagnostic &d : parser->diagnostics()) {
            const QTextBlock b = doc->findBlockByNumber(d.line - 1);
            if (!b.isValid())
                continue;
            // A diagnostic's column and length count UTF-8 bytes.
            const QString text = b.text();
            const int column = TreeSitterParser::characterColumn(text, d.column);
            // The end is converted as a column of its own and the start subtracted, because a byte
            // length cannot be converted without knowing where it begins.
            const int length = TreeSitterParser::characterColumn(text, d.column + qMax(d.length, 0)) - column;
            if (!columnsShown(d.line, column, length))
                continue;
            const int lineLength = b.length() - 1;
            const int from = qBound(0, column - 1, lineLength);
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(b);
            sel.cursor.setPosition(b.position() + from);
            sel.cursor.setPosition(b.position() + qMin(lineLength, from + length), QTextCursor::KeepAnchor);
            sel.format.setUnderlineColor(underline);
            sel.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            out.append(sel);
        }
    }
    addSameSymbolSelections(out);
    addPairSelectionsAtCursor(out);
    setExtraSelections(out);
}

// An empty symbol removes the marks.
void StEditForm::highlightPickedSymbol(QString symbol)
{
    pickedSymbol = symbol;
    updateExtraSelections();
}

bool StEditForm::isBuiltinWord(const QString &word) const
{
    if (!parser)
        return false;
    return TreeSitterParser::isKeyword(word) || TreeSitterParser::isTypeWord(word)
           || TreeSitterParser::isFunctionBlockKeyword(word) || TreeSitterParser::isFunctionKeyword(word)
           || TreeSitterParser::isVarKeyword(word);
}

void StEditForm::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base class must run first, since it selects the word that is read below.
    QPlainTextEdit::mouseDoubleClickEvent(e);
    const QTextCursor cursor = textCursor();
    const QString symbol = cursor.hasSelection() ? cursor.selectedText() : wordUnderCursor();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(symbol).hasMatch() || isBuiltinWord(symbol))
        return;
    // Stored before the signal, so that a receiver calling highlightPickedSymbol already finds the
    // new position.
    pickedLine = cursor.blockNumber() + 1;
    pickedColumn = cursor.positionInBlock() + 1;
    emit symbolPicked(symbol);
}

void StEditForm::setFindScope(int start, int end, bool on)
{
    findScopeActive = on;
    // Switching off resets both ends to -1, which updateExtraSelections treats as no scope.
    findScopeStart = on ? start : -1;
    findScopeEnd = on ? end : -1;
    updateExtraSelections();
}

void StEditForm::setAiDiffLines(const QHash<int, bool> &deleted, const QHash<int, bool> &added)
{
    // Unchanged sets return early and spare the rebuild of all marks.
    if (deleted == aiDeletedLines && added == aiAddedLines)
        return;
    aiDeletedLines = deleted;
    aiAddedLines = added;
    updateExtraSelections();
}
