/*
 * Extends a plain text edit with gutters for breakpoints, line numbers and folds, with delayed
 * highlighting and completion, indent guides and live values beside the code. A text change
 * restarts two single-shot timers, and painting reads what is known of the source from
 * highlightSpans, blockPairs and codeLines. In monitor mode each paint lays the value labels out
 * anew, and a click is tested against those same rectangles. The highlighting and loadingText
 * flags keep the editor's own changes from being handled as typing.
 */
#include "StEditForm.h"

#include "StEditGutters.h"
#include "StEditSettings.h"

#include <app/Global.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <frames/IProgramEditor.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeText.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/editor/StCodeFormatter.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>

#include <cmath>

// Outside any namespace: the macro declares the resource function where it stands.
static void ensureWidgetResources()
{
    // The icons live in this static library; its resources must be registered by hand.
    static const bool registered = [] {
        // The static initialiser runs this once per process, however many editors are built.
        Q_INIT_RESOURCE(ide_st_widget);
        return true;
    }();
    Q_UNUSED(registered)
}

StEditForm::StEditForm(int mode, QWidget *parent) : QPlainTextEdit(parent), mode(mode)
{
    ensureWidgetResources();
    highlightTimer = new QTimer(this);
    completionTimer = new QTimer(this);
    // The gutters have to exist before anything below can cause a resize, because resizeEvent()
    // uses the line number and fold areas without a null check.
    lineNumberArea = new stedit::LineNumberArea(this);
    foldArea = new stedit::FoldArea(this);
    breakpointArea = new stedit::BreakpointArea(this);
    parser = new TreeSitterParser(mode, this);
    formatter = new StCodeFormatter;

    QString family = stEditSetting("STEDIT_FONT_FAMILY").toString();
    if (family.isEmpty())
        family = QStringLiteral("JetBrains Mono");
    int size = stEditSetting("STEDIT_FONT_SIZE").toInt();
    // A setting that is missing or not a number reads as 0, so it ends at 10 just as a size below
    // 6 does.
    if (size < 6)
        size = 10;
    QFont font(family, size, QFont::Normal, false);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setHintingPreference(QFont::PreferNoHinting);
    // QFontInfo::exactMatch also compares the point size, which the pixel rounding of most
    // screens changes (10 pt is matched as 10.2 pt); only a different family means the font is missing.
    const QFontInfo matched(font);
    if (!matched.exactMatch() && matched.family().compare(family, Qt::CaseInsensitive) != 0)
        font.setFamily(QStringLiteral("Consolas"));
    setFont(font);
    lineNumberArea->setFont(font);
    foldArea->setFont(font);
    QPalette pal = palette();
    const QColor textColour = stEditColour("STEDIT_VAR_IDENTIFIER_TEXT_COLOR");
    // Both groups are set so that the text keeps its colour when the window loses activation.
    pal.setBrush(QPalette::Active, QPalette::Text, textColour);
    pal.setBrush(QPalette::Inactive, QPalette::Text, textColour);
    setPalette(pal);
    int tabWidth = stEditSetting("STEDIT_TAB_WIDTH").toInt();
    if (tabWidth <= 0)
        tabWidth = 4;
    const QFontMetricsF metrics(font);
    // The setting counts spaces: with a width of 4 and a space 8 pixels wide, the stop lies at 32
    // pixels.
    setTabStopDistance(tabWidth * metrics.horizontalAdvance(QLatin1Char(' ')));
    {
        // Chinese comments are taller than the Latin line spacing; every line gets the larger height.
        const qreal h = metrics.boundingRect(QString::fromUtf8("中文")).height();
        // The larger height is rounded up to a whole pixel: 18.4 for the Chinese text against a
        // line spacing of 17 gives 19.
        const qreal lineHeight = std::ceil(qMax(h, metrics.lineSpacing()));
        QTextBlockFormat blockFormat;
        blockFormat.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
        // The line height is no edit of the user's. With undo switched off it leaves no step
        // behind that Ctrl+Z could take back. The handlers are connected further down, so it does
        // not count as typing either.
        document()->setUndoRedoEnabled(false);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(blockFormat);
        document()->setUndoRedoEnabled(true);
    }
    applyWordWrapSetting();

    connect(this, &QPlainTextEdit::textChanged, this, &StEditForm::onTextChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &StEditForm::onCursorPositionChanged);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &StEditForm::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &StEditForm::updateLineNumberArea);
    connect(this, &QPlainTextEdit::updateRequest, this, &StEditForm::updateBreakpointArea);
    connect(this, &QPlainTextEdit::updateRequest, this, &StEditForm::updateFoldArea);
    connect(highlightTimer, &QTimer::timeout, this, &StEditForm::highlightAfterDelay);
    connect(this, &StEditForm::symbolPicked, this, &StEditForm::highlightPickedSymbol);
    // The list after a delay is offered to the editor being typed in only: a text changed by code, or an editor
    // left before the delay ran out, would open a popup that takes the keys and the next click of another editor.
    connect(completionTimer, &QTimer::timeout, this, [this] {
        if (hasFocus())
            showCompletions();
    });
    // The view moves by its scroll bars, and within a long wrapped line also without their signals.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &StEditForm::onViewScrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &StEditForm::onViewScrolled);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy != 0)
            onViewScrolled();
    });

    connect(document(), &QTextDocument::undoCommandAdded, this, &StEditForm::handleDocumentUndoCommandAdded);

    // Single shot together with a restart on each change means a timer fires once, when the typing
    // has paused for its whole interval.
    highlightTimer->setSingleShot(true);
    completionTimer->setSingleShot(true);
    highlightTimer->setInterval(stEditSetting("STEDIT_HIGHLIGHT_DELAY_MS").toInt());
    completionTimer->setInterval(stEditSetting("STEDIT_COMPLETION_DELAY_MS").toInt());

    pairColorizationEnabled = stEditSetting("STEDIT_PAIR_COLORIZATION_ENABLED").toBool();
    syntaxCheckingEnabled = stEditSetting("STEDIT_SYNTAX_CHECKING_ENABLED").toBool();
    if (syntaxCheckingEnabled)
        connect(parser, &TreeSitterParser::diagnosticsChanged, this, &StEditForm::updateExtraSelections);

    // 95 is the sum of the gutters that resizeEvent() places: 20 for breakpoints, 45 for line
    // numbers and 30 for folds. Without the breakpoint gutter it is 75. A new width has to be
    // changed in all these places together.
    setViewportMargins(95, 0, 0, 0);
    updateExtraSelections();
    setAcceptDrops(true);
}

// Built on the first call and reused afterwards. The method is const, so the cast supplies the
// non-const form that the completer needs as its parent, its widget and the receiver of its
// signal.
QCompleter *StEditForm::codeCompleter() const
{
    if (completer)
        return completer;
    auto *self = const_cast<StEditForm *>(this);
    completer = new QCompleter(self);
    completer->setWidget(self);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    int rows = stEditSetting("STEDIT_COMPLETION_MAX_ITEMS").toInt();
    if (rows < 3)
        rows = 10;
    completer->setMaxVisibleItems(rows);
    auto *popup = new QListView;
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The list neither activates its window nor takes the focus, so the typing goes on in the
    // editor while it is open.
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setFocusPolicy(Qt::NoFocus);
    popup->setMinimumSize(200, 100);
    completer->setPopup(popup);
    // activated is overloaded for a string and a model index; the overload has to be named for the
    // connection to compile.
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), self,
            &StEditForm::handleCompletionSelection);
    return completer;
}

// The formatter and the ghost items have no Qt parent and are deleted by hand; children such as
// the timers are deleted by Qt.
StEditForm::~StEditForm()
{
    delete formatter;
    qDeleteAll(monitorGhosts);
}

QWidget *StEditForm::lineNumberGutter() const
{
    return lineNumberArea;
}

QWidget *StEditForm::breakpointGutter() const
{
    return breakpointArea;
}

QWidget *StEditForm::foldGutter() const
{
    return foldArea;
}

StCompileDiagnostics StEditForm::compileDiagnostics(PLC_Project *plc)
{
    (void)plc;
    return StCompileDiagnostics();
}

// Climbs from the owner's widget through its parents to the nearest program editor frame. The
// result is null without an owner or outside such a frame, so callers have to check it.
ProgramEditorFrame *StEditForm::ownerFrame() const
{
    if (!owner)
        return nullptr;
    for (QObject *o = owner->widget(); o; o = o->parent()) {
        if (auto *frame = qobject_cast<ProgramEditorFrame *>(o))
            return frame;
    }
    return nullptr;
}

bool StEditForm::hasBreakpointGutter() const
{
    // Modes 7 and 8 are the ones that textOrTemplate() gives a VAR or TYPE frame.
    return breakpointArea && mode != 7 && mode != 8;
}

// ---- settings-driven modes

void StEditForm::setEditorReadOnly(bool on)
{
    setReadOnly(on);
    applyWordWrapSetting();
}

// Monitor mode and read-only both override the setting. layoutGhostValues() puts its labels behind
// the full width of a line's text, which fits only while a line is not wrapped. Whatever changes
// one of these two states has to call this again, as both setters do.
void StEditForm::applyWordWrapSetting()
{
    const bool wrap = !monitorMode && !isReadOnly() && stEditSetting("STEDIT_WORD_WRAP").toBool();
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void StEditForm::setSyntaxCheckingEnabled(bool on)
{
    if (on == syntaxCheckingEnabled)
        return;
    syntaxCheckingEnabled = on;
    // The unique connection keeps one slot call per signal, even if the same connection already
    // exists.
    if (on)
        connect(parser, &TreeSitterParser::diagnosticsChanged, this, &StEditForm::updateExtraSelections,
                Qt::UniqueConnection);
    else
        disconnect(parser, &TreeSitterParser::diagnosticsChanged, this, &StEditForm::updateExtraSelections);
    // Rebuilt at once in both directions, so the display does not wait for the next diagnostics or
    // cursor move.
    updateExtraSelections();
}

void StEditForm::setBreakpointGutterVisible(bool visible)
{
    if (visible == breakpointGutterVisible)
        return;
    breakpointGutterVisible = visible;
    setViewportMargins(visible ? 95 : 75, 0, 0, 0);
    // resizeEvent() leaves a switched-off breakpoint gutter where it is, so hiding it is done
    // here.
    breakpointArea->setVisible(visible);
    // The form's own size has not changed, so its resize handler is called by hand to move the
    // other gutters into the new margin.
    QResizeEvent re(size(), size());
    resizeEvent(&re);
    viewport()->update();
}

// The frame is only returned, not written into the document, so an untouched editor stays empty.
// Modes other than 7 and 8 return the empty text.
QString StEditForm::textOrTemplate() const
{
    const QString text = toPlainText();
    if (!text.isEmpty())
        return text;
    if (mode == 7)
        return QStringLiteral("VAR\nEND_VAR\n\n");
    if (mode == 8)
        return QStringLiteral("TYPE\nEND_TYPE\n\n");
    return text;
}

// ---- monitor mode

void StEditForm::setMonitorMode(bool on)
{
    // Without a frame the project is null; the called names are still collected then, but no block
    // instances.
    if (on && owner) {
        ProgramEditorFrame *frame = ownerFrame();
        prepareMonitorCalls(frame ? frame->projectMag() : nullptr);
    }
    monitorMode = on;
    applyWordWrapSetting();
    viewport()->update();
}

// Both lists are emptied first, so a return of false leaves nothing from an earlier source. The
// outline parses again only for a changed text, while the instances are looked up on each call, so
// a change in the project shows even when the text is the same.
bool StEditForm::prepareMonitorCalls(ProjectMag *project)
{
    monitorFbInstances.clear();
    monitorFunctionCalls.clear();
    const QString text = fullSourceText();
    if (text.isEmpty())
        return false;
    if (!callOutline.update(mode, text))
        return false;
    ProgramEditorFrame *frame = ownerFrame();
    monitorFbInstances = functionBlockInstances(callOutline, project, frame ? frame->plcProject() : nullptr);
    for (const QString &name : callOutline.calledNames())
        monitorFunctionCalls.push_back(name);
    return true;
}

// Copies values by exact name into the editor's own variables. It does not repaint;
// refreshMonitorValues() does the same copying and repaints when something changed.
void StEditForm::applyMonitorValues(const std::vector<PLC_VAR_PTR> &monitored)
{
    if (!monitorMode)
        return;
    for (const PLC_VAR_PTR &m : monitored) {
        if (!m)
            continue;
        for (const PLC_VAR_PTR &v : variables) {
            // A variable that is the same object on both sides already holds the new bytes and is
            // skipped.
            if (v && v != m && v->name() == m->name())
                v->setValueBytes(m->valueBytes());
        }
    }
}

void StEditForm::refreshMonitorValues(std::vector<PLC_VAR_PTR> monitored)
{
    if (!monitorMode)
        return;
    bool changed = false;
    for (const PLC_VAR_PTR &m : monitored) {
        if (!m)
            continue;
        const QByteArray bytes = m->valueBytes();
        for (const PLC_VAR_PTR &v : variables) {
            // Comparing the bytes first means that a cycle bringing the same values causes no
            // repaint.
            if (v && v != m && v->name() == m->name() && v->valueBytes() != bytes) {
                v->setValueBytes(bytes);
                changed = true;
            }
        }
    }
    if (changed)
        viewport()->update();
}

// Returns copies, because the next paint in monitor mode deletes the items themselves.
QList<MonitorGhostItem> StEditForm::ghostValues() const
{
    QList<MonitorGhostItem> out;
    for (const MonitorGhostItem *g : monitorGhosts)
        out.append(*g);
    return out;
}

// Rebuilds the labels for the lines in view, starting at the first visible block. The rectangles
// are in viewport coordinates and fit only the current scroll position, which is why paintEvent()
// calls this each time. Pointers to earlier items are invalid afterwards.
void StEditForm::layoutGhostValues()
{
    qDeleteAll(monitorGhosts);
    monitorGhosts.clear();
    const QList<QTextCharFormat> formats = parser ? parser->formats() : QList<QTextCharFormat>();
    const QFontMetrics fm(font());
    const QRect area = viewport()->rect();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= area.bottom()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible()) {
            const QString text = block.text();
            QStringList names;
            // Formats 6 and 8 are read below, so the list needs at least nine entries. Without
            // spans or formats the names are found by pattern instead.
            if (parser && !highlightSpans.isEmpty() && formats.size() >= 9) {
                const int line = block.blockNumber() + 1;
                // The binary search relies on highlightSpans being sorted by line.
                auto it = std::lower_bound(highlightSpans.cbegin(), highlightSpans.cend(), line,
                                           [](const HighlightRange &r, int l) { return r.line < l; });
                for (; it != highlightSpans.cend() && it->line == line; ++it) {
                    if (!(it->format == formats.at(6) || it->format == formats.at(8)))
                        continue;
                    // Highlighting lags behind typing, so a span can reach past the end of a line
                    // that has become shorter. Columns count from 1: column 5 with length 3 takes
                    // the characters at 4 to 6 and needs a line of at least 7.
                    if (it->column < 1 || it->column - 1 + it->length > text.size())
                        continue;
                    const QString name = text.mid(it->column - 1, it->length);
                    if (!names.contains(name))
                        names.append(name);
                }
            } else {
                // Comments are stripped first, so a name mentioned in one gets no label. Keywords
                // match the pattern as well, but drop out below unless a variable has that name.
                static const QRegularExpression identifier(QStringLiteral("\\b([a-zA-Z_][a-zA-Z0-9_]*)\\b"));
                auto m = identifier.globalMatch(stEditStripComments(text));
                while (m.hasNext()) {
                    const QString name = m.next().captured(1);
                    if (!names.contains(name))
                        names.append(name);
                }
            }
            // The first label starts 40 pixels behind the end of the text; contentOffset() moves
            // it along with horizontal scrolling.
            int x = int(document()->documentMargin() + contentOffset().x()) + fm.horizontalAdvance(text) + 40;
            for (const QString &name : names) {
                PLC_VAR_PTR variable;
                // The comparison is case-sensitive and the first match wins; a name without a
                // variable gets no label.
                for (const PLC_VAR_PTR &v : variables) {
                    if (v && v->name() == name) {
                        variable = v;
                        break;
                    }
                }
                if (!variable)
                    continue;
                auto *item = new MonitorGhostItem;
                item->name = name;
                item->label = QStringLiteral("[ %1: %2 ]").arg(name, variable->valueText(0));
                item->variable = variable;
                const int w = fm.horizontalAdvance(item->label);
                // The label is centred on the line: a line height of 20 and a font height of 16
                // give an offset of 1 and a box of 18. The box is 10 wider than its text and x
                // advances by 20 more than the text, which leaves 10 pixels between two labels.
                item->rect = QRect(x, int(top) + (int(height) - fm.height() - 2) / 2, w + 10, fm.height() + 2);
                monitorGhosts.append(item);
                x += w + 20;
            }
        }
        // A folded block has no height, so it moves nothing down.
        top += height;
        block = block.next();
    }
}

void StEditForm::paintGhostValues(QPainter &painter)
{
    if (monitorGhosts.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font());
    for (const MonitorGhostItem *item : monitorGhosts) {
        painter.setBrush(stEditColour("STEDIT_MONITOR_GHOST_BG_COLOR"));
        painter.setPen(stEditColour("STEDIT_MONITOR_GHOST_BORDER_COLOR"));
        painter.drawRoundedRect(item->rect, 4, 4);
        painter.setPen(stEditColour("STEDIT_MONITOR_GHOST_FG_COLOR"));
        painter.drawText(item->rect, Qt::AlignCenter, item->label);
    }
    painter.restore();
}

void StEditForm::paintIndentGuides(QPainter &painter)
{
    if (blockPairs.isEmpty() || viewport()->rect().isEmpty())
        return;
    // Block pairs count lines from 1 while block numbers start at 0, hence the added 1 here and
    // the subtracted 1 at the lookup.
    const int first = cursorForPosition(QPoint(0, 0)).blockNumber() + 1;
    const int last = cursorForPosition(QPoint(viewport()->width(), viewport()->height())).blockNumber() + 1;
    const QColor colour = palette().color(QPalette::Base).lightness() >= 128
                              ? stEditColour("STEDIT_INDENT_GUIDE_LIGHT_COLOR")
                              : stEditColour("STEDIT_INDENT_GUIDE_DARK_COLOR");
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const BlockPair &p : blockPairs) {
        // A pair that lies wholly above or below the view has no guide to draw.
        if (p.closeLine < first || p.openLine > last)
            continue;
        const int from = qMax(p.openLine, first);
        const int to = qMin(p.closeLine, last);
        const QTextBlock a = document()->findBlockByNumber(from - 1);
        const QTextBlock b = document()->findBlockByNumber(to - 1);
        if (!a.isValid() || !b.isValid())
            continue;
        QTextCursor ca(a), cb(b);
        // openColumn counts from 1, so a value of 5 moves the cursor 4 characters to the right.
        ca.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qMax(0, p.openColumn - 1));
        cb.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qMax(0, p.openColumn - 1));
        const QRect ra = cursorRect(ca);
        const QRect rb = cursorRect(cb);
        // The upper end alone decides the horizontal position and the lower end gives only the
        // bottom, so the guide stays vertical whatever stands in the last line.
        painter.drawLine(ra.left(), ra.top(), ra.left(), rb.bottom());
    }
    painter.restore();
}

void StEditForm::paintEvent(QPaintEvent *e)
{
    // The base class paints the text first; guides and labels are drawn over it.
    QPlainTextEdit::paintEvent(e);
    QPainter painter(viewport());
    if (pairColorizationEnabled)
        paintIndentGuides(painter);
    if (monitorMode) {
        layoutGhostValues();
        paintGhostValues(painter);
    }
}

QByteArray StEditForm::askMonitorValue(const PLC_VAR_PTR &variable, const QString &name, const QPoint &globalPos)
{
    VarModifyValue popup(variable, name, this);
    popup.move(globalPos);
    popup.exec();
    return popup.value;
}

// Returns true when the click hit a label, even that of a constant, for which no dialog opens.
bool StEditForm::handleGhostClick(QMouseEvent *e)
{
    if (!monitorMode || e->button() != Qt::LeftButton)
        return false;
    for (const MonitorGhostItem *item : monitorGhosts) {
        if (!item->rect.contains(e->pos()))
            continue;
        if (item->variable && !isConstantOperand(item->variable, item->name)) {
            // The dialog runs its own event loop. A repaint during it deletes the ghost items, so
            // the variable and the name are copied out first and item is not used after the
            // dialog.
            const PLC_VAR_PTR variable = item->variable;
            const QString name = item->name;
            const QPoint at = viewport()->mapToGlobal(item->rect.bottomLeft() + QPoint(0, 2));
            const QByteArray value = askMonitorValue(variable, name, at);
            // An empty answer sends no request.
            if (!value.isEmpty())
                emit varModifyValueRequested(name, value);
        }
        viewport()->update();
        e->accept();
        // The loop must not go on after the dialog, because the list it walks may have been
        // rebuilt meanwhile.
        return true;
    }
    return false;
}

// ---- gutters

void StEditForm::updateLineNumberAreaWidth(int newBlockCount)
{
    (void)newBlockCount;
    // The gutter widths are fixed, so the number of lines plays no part.
    setViewportMargins(breakpointGutterVisible ? 95 : 75, 0, 0, 0);
}

void StEditForm::updateLineNumberArea(QRect rect, int dy)
{
    // A nonzero dy means the text was scrolled, so the pixels already painted are moved along;
    // otherwise only the changed band is repainted.
    if (dy)
        lineNumberArea->scroll(0, dy);
    else
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());
    // An update that covers the whole viewport also sets the margins again.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void StEditForm::updateBreakpointArea(QRect rect, int dy)
{
    if (!breakpointGutterVisible || !hasBreakpointGutter())
        return;
    if (dy)
        breakpointArea->scroll(0, dy);
    else
        breakpointArea->update(0, rect.y(), breakpointArea->width(), rect.height());
}

void StEditForm::updateFoldArea(QRect rect, int dy)
{
    if (dy)
        foldArea->scroll(0, dy);
    else
        foldArea->update(0, rect.y(), foldArea->width(), rect.height());
}

void StEditForm::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    // The gutters lie in the strip that the viewport margin leaves free. Counted from the left
    // edge, breakpoints take 0 to 20, numbers 20 to 65 and folds 65 to 95; without breakpoints the
    // other two move left by 20.
    const QRect cr = contentsRect();
    const int b = breakpointGutterVisible ? 20 : 0;
    if (breakpointArea && breakpointGutterVisible)
        breakpointArea->setGeometry(cr.left(), cr.top(), 20, cr.height());
    lineNumberArea->setGeometry(cr.left() + b, cr.top(), 45, cr.height());
    foldArea->setGeometry(cr.left() + b + 45, cr.top(), 30, cr.height());
    // A larger view can show lines that were outside it before.
    updateVisibleAreaHighlight();
}

void StEditForm::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(lineNumberArea);
    painter.fillRect(event->rect(), stEditColour("STEDIT_GUTTER_BG_COLOR"));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    // The gutter starts at the same top edge as the viewport, so the block's position there is
    // used unchanged.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    painter.setPen(stEditColour("STEDIT_LINENUMBER_FG_COLOR"));
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, lineNumberArea->width(), fontMetrics().height(), Qt::AlignRight,
                             QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

void StEditForm::breakpointAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(breakpointArea);
    painter.fillRect(event->rect(), stEditColour("STEDIT_GUTTER_BG_COLOR"));
    const QList<BreakpointEntry> list = parser ? parser->breakpoints() : QList<BreakpointEntry>();
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const int line = number + 1;
            // The grey band is filled before the icon, so a breakpoint on such a line stays
            // visible.
            if (codeLines.count(line))
                painter.fillRect(0, top, breakpointArea->width(), bottom - top, QColor(160, 160, 165));
            if (parser) {
                for (const BreakpointEntry &bp : list) {
                    if (bp.line != line)
                        continue;
                    const QPixmap icon(bp.enabled ? QStringLiteral(":/ambrel/images/icon16X16/breakpoint_en.png")
                                                  : QStringLiteral(":/ambrel/images/icon16X16/breakpoint_disable.png"));
                    // The 16 pixel icon is centred on the line: a height of 20 puts it 2 pixels
                    // below the top.
                    const int y = top + (bottom - top - 16) / 2;
                    painter.drawPixmap(2, y, 16, 16, icon);
                    // One icon per line is enough; the first entry for the line decides whether it
                    // shows as enabled.
                    break;
                }
            }
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

// ---- tooltips, text changes, silent text

QString StEditForm::wordAtPosition(const QTextCursor &cursor) const
{
    // The parser counts columns from 1 and positionInBlock() from 0.
    const QString text = cursor.block().text();
    if (parser)
        return TreeSitterParser::wordAtColumn(text, cursor.positionInBlock() + 1);
    // Grows from the cursor in both directions. In "x := abc;" position 6 gives a = 5 and b = 8,
    // hence "abc"; with no word character on either side the result is empty.
    int a = cursor.positionInBlock(), b = a;
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (a > 0 && isWord(text.at(a - 1)))
        --a;
    while (b < text.size() && isWord(text.at(b)))
        ++b;
    return text.mid(a, b - a);
}

bool StEditForm::handleToolTip(QHelpEvent *help)
{
    // The event can come from the form or from its viewport, whose local coordinates differ, so
    // the position is derived from the global one.
    const QPoint p = viewport()->mapFromGlobal(help->globalPos());
    if (!viewport()->rect().contains(p))
        return false;
    const QTextCursor cursor = cursorForPosition(p);
    // cursorForPosition snaps to the nearest character; blank space right of a line has no word.
    if (p.x() > cursorRect(cursor).right() + fontMetrics().averageCharWidth())
        return false;
    const QString word = wordAtPosition(cursor);
    if (word.isEmpty())
        return false;
    // In monitor mode a known variable shows its value at once; other words go on to the request
    // below.
    if (monitorMode) {
        for (const PLC_VAR_PTR &v : variables) {
            if (v && v->name() == word) {
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("<b>%1</b>: %2<br><i>Type: %3</i>")
                                       .arg(word, v->valueHtml(), v->dataType().toText()),
                                   viewport(), viewport()->rect());
                return true;
            }
        }
    }
    // Line and column are sent counting from 1. The event counts as handled here, whether or not a
    // receiver shows a tip.
    emit showToolTipRequested(word, cursor.blockNumber() + 1, cursor.positionInBlock() + 1, help->globalPos());
    return true;
}

bool StEditForm::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && handleToolTip(static_cast<QHelpEvent *>(e)))
        return true;
    // The program editor's Comment and Uncomment entries share Ctrl+/, which makes the shortcut
    // ambiguous and swallows the key; the text takes it first and toggles the comment itself.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(e);
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_Slash) {
            // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
            // triggering a shortcut.
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

// Tooltip events over the text arrive at the viewport, not at the widget.
bool StEditForm::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && handleToolTip(static_cast<QHelpEvent *>(e)))
        return true;
    return QPlainTextEdit::viewportEvent(e);
}

void StEditForm::focusInEvent(QFocusEvent *e)
{
    // Tests the member rather than calling codeCompleter(), so that gaining the focus does not
    // build a completer nobody has asked for.
    if (completer)
        completer->setWidget(this);
    QPlainTextEdit::focusInEvent(e);
}

void StEditForm::onTextChanged()
{
    // An edit can shift the lines, so a remembered execution line may no longer point at the right
    // one.
    executionLine = -1;
    handleTextChanged();
}

void StEditForm::handleTextChanged()
{
    // Changes made while highlighting or loading come from the editor itself and must not restart
    // the timers or be reported as typing.
    if (highlighting || loadingText)
        return;
    unfoldAtCursor();
    emit textChangedIncremental(toPlainText());
    // Starting a running timer begins its interval anew, so fast typing keeps putting the
    // highlighting off.
    highlightTimer->start();
    // Undo and redo change the text too, but should not open a completion list.
    if (!undoRedoActive)
        completionTimer->start();
}

void StEditForm::onCursorPositionChanged()
{
    if (highlighting || loadingText)
        return;
    updateExtraSelections();
    unfoldAtCursor();
    // The message carries no position, so a listener has to ask the editor for it.
    emit Global::instance()->sigBroadcastMsg(BroadcastCursorPositionChanged, QVariant());
}

void StEditForm::highlightCurrentLine()
{
    updateExtraSelections();
}

// A text that differs from the shown one in one span no wider than a quarter of it (a replacement in a
// long block) is edited into the document instead of building every line anew, and the document is left
// as setPlainText leaves it: no undo history, unmodified, every line shown, the cursor at the start.
bool StEditForm::replaceChangedSpan(const QString &text)
{
    // The document keeps line breaks as block separators; a text with other breaks goes the plain way.
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1)
            return false;
    QTextDocument *doc = document();
    // The raw text holds one separator between blocks, so an index into it is also a document
    // position and can be used for the cursor below.
    const QString shown = doc->toRawText();
    const auto same = [&](int s, int t) {
        const QChar c = text.at(t);
        return shown.at(s) == (c == QLatin1Char('\n') ? QChar(QChar::ParagraphSeparator) : c);
    };
    const int common = qMin(shown.size(), text.size());
    int head = 0;
    while (head < common && same(head, head))
        ++head;
    int tail = 0;
    // The bound keeps the tail from overlapping the head. Going from "aa" to "aaa", the head takes
    // 2 and leaves nothing for the tail, so one "a" is inserted at position 2.
    while (tail < common - head && same(shown.size() - 1 - tail, text.size() - 1 - tail))
        ++tail;
    // A cut never splits a surrogate pair.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    // The longer of the two texts decides: with 400 characters in both, a differing span of 100 is
    // still edited in and one of 101 is refused.
    if (qMax(shown.size(), text.size()) - head - tail > text.size() / 4)
        return false;
    const bool undo = doc->isUndoRedoEnabled();
    // Switching undo off also clears the history, so no step from the former text remains when it
    // is switched on again.
    doc->setUndoRedoEnabled(false);
    QTextCursor edit(doc);
    edit.setPosition(head);
    // Selects the differing span of the old text; insertText() replaces the selection, or only
    // inserts when the span is empty.
    edit.setPosition(shown.size() - tail, QTextCursor::KeepAnchor);
    edit.insertText(text.mid(head, text.size() - tail - head));
    bool unfolded = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.isVisible()) {
            b.setVisible(true);
            unfolded = true;
        }
    }
    // Changing a block's visibility does not lay the document out again, so it is marked dirty,
    // once for all blocks.
    if (unfolded)
        doc->markContentsDirty(0, doc->characterCount());
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    // A new cursor on the document stands at position 0, without a selection.
    setTextCursor(QTextCursor(doc));
    return true;
}

void StEditForm::setTextSilently(const QString &text)
{
    loadingText = true;
    // The fold data refers to lines of the old text and would hide or mark the wrong ones in the
    // new text.
    foldedLines.clear();
    foldRanges.clear();
    foldRegions.clear();
    hoveredFoldStart = -1;
    // This silences the form's own signals, textChanged among them. The former state is put back
    // afterwards, so a caller that had already blocked them keeps them blocked.
    const bool blocked = blockSignals(true);
    if (!replaceChangedSpan(text))
        setPlainText(text);
    blockSignals(blocked);
    loadingText = false;
    // The change handler did not run, so highlighting is started here. The completion timer is
    // left alone, since loading a text should offer no list.
    highlightTimer->start();
}
