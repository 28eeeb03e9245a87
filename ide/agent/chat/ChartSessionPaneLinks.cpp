// The pane's conversation links (frames of the project, the review of the AI's
// changes), its flow-chart cards and screenshots, and the input rules of the
// conversation and the composer.
#include "ChartSessionPane.h"

#include "ChartAttachedImagePreviewDialog.h"
#include "ChartComposerImageStrip.h"
#include "ChartComposerInputShell.h"
#include "ChartDroppedImages.h"
#include "ChartFlowReply.h"
#include "ChartLiveTurnView.h"
#include "ChartPathTokens.h"
#include "ChartRichRenderer.h"
#include <agent/chat/parts/ChartScreenshotOverlay.h>
#include <agent/chat/parts/FlowChartCardWidget.h>

#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/review/AiChangeReviewDialog.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolUtil.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/AiFrameAccess.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Every refusal of a conversation link ends in this one warning, so a click that opens nothing
// still tells the user why. The exceptions are a corvid link with an unknown host, which is
// dropped silently, and an anchor the editor is not asked to go to.
void warnPath(QWidget *parent, const QString &text)
{
    ModernMessageBox::warning(parent, ChartSessionPane::tr("Cannot open project path"), text, QMessageBox::Ok);
}

// The item of the path must be a tab the frame shows: a visible type tab or a user variable tab.
bool frameShowsItem(Framebase *frame, const QString &kind, const QString &item)
{
    // The answer depends on the kind the path resolved to. A typedef or user_var item must be
    // among the tabs the frame lists, and a frame without the matching access interface shows no
    // such item. Any other kind passes unchecked, so its item reaches activateFrame as it is.
    if (kind == QLatin1String("typedef")) {
        auto *types = dynamic_cast<UserTypeAccess *>(frame);
        return types && types->visibleTypeNames().contains(item);
    }
    if (kind == QLatin1String("user_var")) {
        auto *tabs = dynamic_cast<UserVarTabAccess *>(frame);
        if (!tabs)
            return false;
        // Only the last segment of the canonical path is compared, and case counts: a tab listed
        // as "A/B/Motor" matches the item "Motor", but neither "B/Motor" nor "motor".
        for (const QString &path : tabs->listUserVarTabCanonicalPaths()) {
            if (path.section(QLatin1Char('/'), -1) == item)
                return true;
        }
        return false;
    }
    return true;
}

// The chat is a window of its own by default: the frames are shown by the project's main window.
FrameHost *frameHostFor(QWidget *parent, ProjectMag *project)
{
    // The project's main window is asked first, because the chat may sit in a window that hosts no
    // frames. The window of the parent is the fallback, and null means the caller has to warn.
    if (FrameHost *host = FrameHost::of(project->mainWindow))
        return host;
    return parent ? FrameHost::of(parent->window()) : nullptr;
}

QWidget *namedAncestor(QWidget *widget, const QStringList &names)
{
    // The walk starts at the widget itself, so a widget that carries one of the names is its own
    // match. With nested matches the innermost wins, and a null widget gives null.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (names.contains(w->objectName()))
            return w;
    }
    return nullptr;
}

} // namespace

// Routes a click by scheme and host. Links of other schemes go to the rich renderer; corvid links
// must name open-frame or show-ai-changes and carry a path. The checks run from cheap to costly:
// link shape, open project, path in the project, then a window to show it. Nothing is activated
// until all of them pass, so a bad link leaves the current frame where it is.
void ChartSessionPane::handleConversationLink(QWidget *parent, const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("corvid"), Qt::CaseInsensitive) != 0) {
        ChartRichRenderer::openRichLink(parent, url);
        return;
    }
    const QString host = url.host(QUrl::FullyDecoded);
    const bool showChanges = host.compare(QLatin1String("show-ai-changes"), Qt::CaseInsensitive) == 0;
    if (!showChanges && host.compare(QLatin1String("open-frame"), Qt::CaseInsensitive) != 0)
        return;
    const QUrlQuery query(url);
    // The value is decoded before it is split at the first '#'. "path=Main/Pump%2312" becomes
    // "Main/Pump#12", which gives the frame path "Main/Pump" and the anchor "12". A '#' in a
    // frame's own name would therefore be read as the start of an anchor.
    const QString raw = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded).trimmed();
    const int hash = raw.indexOf(QLatin1Char('#'));
    const QString framePath = (hash < 0 ? raw : raw.left(hash)).trimmed();
    const QString anchor = hash < 0 ? QString() : raw.mid(hash + 1).trimmed();
    if (framePath.isEmpty()) {
        warnPath(parent, tr("Link is missing project path parameter path."));
        return;
    }
    const ToolContext context(parent);
    ProjectMag *project = ToolUtil::projectMag(&context);
    if (!project) {
        warnPath(parent, tr("Please open a project first, then click this path."));
        return;
    }
    // The review of changes takes the path as written in the link, before it is resolved. It can
    // thus be asked for a path that resolveToolPath would reject, and it reports on its own.
    if (showChanges) {
        showAiChangesForPath(parent, project, framePath);
        return;
    }
    // Only a project path: an absolute file path or ".." names no frame and opens nothing.
    ToolPathTarget target;
    const QString error = project->resolveToolPath(framePath, target);
    const QString item = target.subTarget.trimmed();
    // Three things must hold: no resolve error, a frame in the target, and an item the frame shows
    // if one is named. An empty item means the frame as a whole and skips the tab check.
    if (!error.isEmpty() || !target.frame
        || (!item.isEmpty() && !frameShowsItem(target.frame, target.kind, item))) {
        warnPath(parent, tr("Path does not exist in the current project: %1").arg(framePath));
        return;
    }
    FrameHost *frameHost = frameHostFor(parent, project);
    if (!frameHost) {
        warnPath(parent, tr("Cannot get the current main window."));
        return;
    }
    frameHost->activateFrame(target.frame, item);
    if (anchor.isEmpty())
        return;
    // The anchor is followed only after the frame is active, and only in a program editor that is
    // not text based. In other frames and in text editors the link still opens the frame, and the
    // anchor is ignored without a warning.
    if (auto *program = qobject_cast<ProgramEditorFrame *>(target.frame)) {
        if (program->editor() && !program->editor()->isTextBased())
            program->editor()->gotoLocation(anchor);
    }
}

// A card's path takes the same way as a clicked link, so it gets the same checks and warnings. It
// is percent-encoded first because characters such as '&' or '#' would otherwise end the query
// value early; handleConversationLink decodes it again.
void ChartSessionPane::openFrameFromCard(const QString &framePath)
{
    QUrl url(QStringLiteral("corvid://open-frame"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), QString::fromUtf8(QUrl::toPercentEncoding(framePath)));
    url.setQuery(query);
    handleConversationLink(this, url);
}

// The width comes from the list's viewport, not from the card's row, so the cards of all rows
// agree. Without a list a null viewport is passed on, and cardWidthFor decides.
int ChartSessionPane::flowCardWidth() const
{
    return ChartFlowReply::cardWidthFor(m_list ? m_list->viewport() : nullptr);
}

// The turn's layout must be a QVBoxLayout: the static_cast does not check it. Text is laid out in
// the live turn's width budget, while cards take the width of the viewport. The returned flag is
// that of addPieces.
bool ChartSessionPane::addFlowReply(QWidget *turn, const QString &text)
{
    return ChartFlowReply::addPieces(turn, static_cast<QVBoxLayout *>(turn->layout()), text, m_liveTurn->widthBudget(),
                                     flowCardWidth(), [this](const QString &path) { openFrameFromCard(path); });
}

// Gives a row what it needs to take part in the pane's input rules: its links, the width of its
// cards and the event filter. Call it once the row's children exist, since findChildren sees only
// those present now.
void ChartSessionPane::wireConversationRow(QWidget *row)
{
    if (!row)
        return;
    for (QTextBrowser *body : row->findChildren<QTextBrowser *>(QStringLiteral("ChartAssistantBody"))) {
        connect(body, &QTextBrowser::anchorClicked, this,
                [this](const QUrl &url) { handleConversationLink(this, url); }, Qt::UniqueConnection);
    }
    for (FlowChartCardWidget *card : row->findChildren<FlowChartCardWidget *>())
        card->setAvailableWidth(flowCardWidth());
    row->installEventFilter(this);
    for (QWidget *widget : row->findChildren<QWidget *>()) {
        // Plain labels outside a user bubble are not watched one by one. Inside a bubble every
        // widget is, so that a press or wheel on any part of it reaches filterConversationInput.
        // Installing the same filter again only moves it to the front, so no event is seen twice.
        if (enclosingUserShell(widget) || qobject_cast<QAbstractScrollArea *>(widget))
            widget->installEventFilter(this);
    }
}

void ChartSessionPane::watchStreamingBody()
{
    // Both objects are watched because Qt delivers mouse and wheel events of a scroll area to its
    // viewport, but keys and focus changes to the editor itself. filterConversationInput treats
    // the two as one. Outside a streaming reply there is no body and nothing happens.
    if (QPlainTextEdit *body = m_liveTurn->streamingBody()) {
        body->installEventFilter(this);
        body->viewport()->installEventFilter(this);
    }
}

// Offers the visible frames of the other windows as targets, then lets the user confirm the
// picture before it is stored. The image joins the composer as a file token, along with the path
// of the frame it shows, if there is one. Each stage can end the capture by giving nothing back,
// and the composer is touched only after the file is saved.
void ChartSessionPane::captureScreenshot()
{
    QVector<ScreenshotTarget> targets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->window() == window())
            continue;
        for (Framebase *frame : top->findChildren<Framebase *>()) {
            // The box is in global coordinates, since frames of several windows are compared on
            // one overlay. Frames of 7 pixels or less in either direction, such as collapsed ones,
            // are no targets: 8 by 8 is the smallest accepted.
            const QRect box(frame->mapToGlobal(QPoint(0, 0)), frame->size());
            if (frame->isVisible() && box.width() > 7 && box.height() > 7)
                targets.append({box, frame->fullPath(true).trimmed(), frame});
        }
    }
    // The overlay calls back later, when the pane may be gone. The guarded pointer turns null
    // then, and the callback does nothing.
    const QPointer<ChartSessionPane> self(this);
    ChartScreenshotOverlay::start(this, targets, [self](const QImage &image, const QString &framePath) {
        if (!self || image.isNull())
            return;
        const QImage chosen = previewScreenshotForInsert(image, self);
        if (chosen.isNull())
            return;
        const QString file = saveDroppedImage(chosen, QStringLiteral("screenshot"), self->m_sessionId);
        if (file.isEmpty())
            return;
        self->m_inputShell->imageStrip()->addTokens({QStringLiteral("file:") + file});
        const int readingAt = self->m_composer->verticalScrollBar()->value();
        if (!framePath.isEmpty())
            insertPathTokens(self->m_composer, {framePath});
        self->focusComposer();
        self->fitComposerHeight();
        self->keepCaretVisible(readingAt);
    });
}

// Returns true when the wheel was used up here, and false to let it go on to the conversation. An
// area without a scroll range returns false, so a short bubble does not hold up the list. One that
// can scroll keeps the wheel even at its ends, where setValue clamps.
bool ChartSessionPane::scrollAreaByWheel(QAbstractScrollArea *area, QWheelEvent *event)
{
    if (!area || !event)
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    if (!bar || bar->maximum() <= 0)
        return false;
    const int pixels = event->pixelDelta().y();
    // Touchpads report exact pixels, which are preferred to the coarser angle. A positive delta
    // means towards the top, hence the subtraction.
    if (pixels != 0) {
        bar->setValue(bar->value() - pixels);
        return true;
    }
    const int angle = event->angleDelta().y();
    if (angle == 0)
        return false;
    const int line = qMax(1, area->fontMetrics().lineSpacing());
    // One notch is an angle of 120 and moves three lines: with a line spacing of 18 the step is
    // 54. The division drops fractions, so 180 also gives 54, while 60 gives 0 and is raised to a
    // single line of 18 to keep fine wheels from standing still.
    int step = (angle / 120) * line * 3;
    if (step == 0)
        step = angle > 0 ? line : -line;
    bar->setValue(bar->value() - step);
    return true;
}

QFrame *ChartSessionPane::enclosingUserShell(QWidget *widget)
{
    return qobject_cast<QFrame *>(namedAncestor(widget, {QStringLiteral("ChartUserShell")}));
}

bool ChartSessionPane::isBubbleTextWidget(QWidget *widget)
{
    static const QStringList names{QStringLiteral("ChartUserBubbleLabel"),      QStringLiteral("ChartUserBubbleLabelWrap"),
                                   QStringLiteral("ChartAssistantPlain"),       QStringLiteral("ChartAssistantBody"),
                                   QStringLiteral("ChartAssistantCaption"),     QStringLiteral("ChartSessionStreamingBody")};
    return namedAncestor(widget, names) != nullptr;
}

// The inner text area a wheel over the widget scrolls: the streaming body or a user bubble's editor.
static QAbstractScrollArea *innerScrollArea(QWidget *widget, QWidget *streaming)
{
    // The streaming body is tested first at each level, since it has to be found whatever its name
    // is. The walk ends at the bubble's shell, so an area around the bubble is never taken for an
    // inner one.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == streaming)
            return qobject_cast<QAbstractScrollArea *>(w);
        if (w->objectName() == QLatin1String("ChartUserShell"))
            break;
        if (auto *area = qobject_cast<QPlainTextEdit *>(w)) {
            if (w->objectName() == QLatin1String("ChartUserShellEditor") || w->objectName() == QLatin1String("ChartUserBubbleLabel"))
                return area;
        }
    }
    return nullptr;
}

// The pane's single rule book for watched widgets. True swallows the event, false leaves it to the
// widget. The inline editor of a message is asked first, so that its keys and presses are not
// taken for those of the conversation. After that the type of the event decides.
bool ChartSessionPane::filterConversationInput(QObject *watched, QEvent *event)
{
    QPlainTextEdit *streaming = m_liveTurn ? m_liveTurn->streamingBody() : nullptr;
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool onStreaming = streaming && widget && (widget == streaming || widget == streaming->viewport());
    if (filterInlineEditInput(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::Resize:
        // A new viewport width applies to the cards of all rows, so each one is fitted again. For
        // a row only a changed width counts: a refresh can change its height, and reacting to that
        // would invite the next refresh.
        if (m_list && watched == m_list->viewport()) {
            for (FlowChartCardWidget *card : m_list->findChildren<FlowChartCardWidget *>())
                card->setAvailableWidth(flowCardWidth());
        } else if (m_list && widget && static_cast<QResizeEvent *>(event)->oldSize().width() != widget->width()
                   && m_list->isRowMaterialized(widget)) {
            // The list may lay a row out at its width only after it was measured: its wrapped cards are measured again.
            scheduleRowRefresh();
        }
        return false;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Turning the wheel up in the composer means the user is reading, so later insertions stop
        // pulling the view to the caret. The event itself goes on and scrolls the composer.
        if (m_composer && watched == m_composer->viewport() && wheel->angleDelta().y() > 0)
            followCaret = false;
        QWidget *under = widget;
        // When the list receives the wheel, the watched object does not tell which bubble is under
        // the pointer. The widget at the global position does, and innerScrollArea starts from
        // there.
        if (m_list && (watched == m_list || watched == m_list->viewport()))
            under = QApplication::widgetAt(wheel->globalPosition().toPoint());
        if (QAbstractScrollArea *area = innerScrollArea(under, streaming))
            return scrollAreaByWheel(area, wheel);
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        // A press or focus in the streaming body marks the user as scrolling, until the focus
        // leaves it again.
        if (onStreaming)
            m_liveTurn->setUserScrolling(true);
        // FocusIn shares this branch, so the type is tested before the cast: only a press is a
        // QMouseEvent.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            return filterBubblePress(widget, static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::FocusOut:
        if (onStreaming)
            m_liveTurn->setUserScrolling(false);
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Copy is taken over only in bubble text with a selection. With nothing selected
        // copyWidgetSelection returns false, and the key continues to the composer's rules or the
        // widget.
        if (key->matches(QKeySequence::Copy) && isBubbleTextWidget(widget) && copyWidgetSelection(widget))
            return true;
        return watched == m_composer && handleComposerKey(key);
    }
    default:
        return false;
    }
}

// False leaves the key to the editor, so ordinary typing passes through. Enter on either key block
// runs the composer's action and is swallowed, or a line break would stay behind in the text. With
// Shift it starts a new paragraph instead, and other modifiers do not change the action.
bool ChartSessionPane::handleComposerKey(QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste))
        return pasteIntoComposer();
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & Qt::ShiftModifier)
        m_composer->textCursor().insertBlock();
    else
        onComposerActionClicked();
    return true;
}

// Frame paths win over images, and the first kind found is the only one inserted. When the
// clipboard holds neither, false hands the paste back to the editor, which inserts plain text.
bool ChartSessionPane::pasteIntoComposer()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return false;
    const int readingAt = m_composer->verticalScrollBar()->value();
    const QStringList paths = ChartFramePathChips::pathsFromMime(data);
    if (!paths.isEmpty()) {
        insertPathTokens(m_composer, paths);
        keepCaretVisible(readingAt);
        return true;
    }
    const QStringList tokens = ChartComposerImageStrip::imageFilesFromMime(data, m_sessionId);
    if (tokens.isEmpty())
        return false;
    m_inputShell->attachFileTokens(tokens);
    fitComposerHeight();
    keepCaretVisible(readingAt);
    return true;
}

void ChartSessionPane::followComposerCaret()
{
    // Following depends on where the view stands: within one step of the end it counts as at the
    // end. With a maximum of 10, the values 9 and 10 follow and 8 does not. Without a scroll range
    // the composer always follows.
    connect(m_composer->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int maximum = m_composer->verticalScrollBar()->maximum();
        followCaret = !(maximum > 0 && value < maximum - 1);
    });
    // A caret placed at the end of the text turns following on again, even if the view had been
    // scrolled up before.
    connect(m_composer, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_composer->textCursor().atEnd())
            followCaret = true;
    });
}

// readingAt must be the scroll value from before the insertion, so callers read it first and call
// this last, after the height has been fitted.
void ChartSessionPane::keepCaretVisible(int readingAt)
{
    // An insertion scrolls the composer to its caret; one the user scrolled up to read stays where it was.
    if (followCaret)
        m_composer->ensureCursorVisible();
    else
        m_composer->verticalScrollBar()->setValue(readingAt);
}

// The clipboard is written only when there is a selection, so a copy without one keeps its old
// content. A null widget matches none of the casts and returns false, which lets copySelection
// pass the focus widget unchecked.
bool ChartSessionPane::copyWidgetSelection(QWidget *widget)
{
    QString selected;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        selected = plain->textCursor().selectedText();
    else if (auto *browser = qobject_cast<QTextBrowser *>(widget))
        selected = browser->textCursor().selectedText();
    else if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->textInteractionFlags() & Qt::TextSelectableByMouse)
            selected = label->selectedText();
    }
    if (selected.isEmpty())
        return false;
    // Qt separates the paragraphs of a selection with U+2029, which many programs do not show as a
    // line break, so it becomes a newline.
    QApplication::clipboard()->setText(selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    return true;
}

// The focused widget comes first. Otherwise the rows are searched in order, within each row
// editors before browsers before labels, and the first selection found is copied. Selections in
// several bubbles are not joined.
void ChartSessionPane::copySelection()
{
    if (copyWidgetSelection(QApplication::focusWidget()) || !m_list)
        return;
    for (QWidget *row : m_list->rowWidgets()) {
        for (QPlainTextEdit *editor : row->findChildren<QPlainTextEdit *>()) {
            // An editor whose parent is hidden may still hold an old selection. It is skipped, so
            // that text the user cannot see is not copied.
            const bool hiddenBubble = editor->objectName() == QLatin1String("ChartUserShellEditor")
                                      && editor->parentWidget() && editor->parentWidget()->isHidden();
            if (editor != m_composer && !hiddenBubble && copyWidgetSelection(editor))
                return;
        }
        for (QTextBrowser *browser : row->findChildren<QTextBrowser *>()) {
            if (copyWidgetSelection(browser))
                return;
        }
        for (QLabel *label : row->findChildren<QLabel *>()) {
            if (copyWidgetSelection(label))
                return;
        }
    }
}

void ChartSessionPane::attachFiles()
{
    if (!m_composer || historyLoading || composerLocked)
        return;
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, tr("Select files to attach"), QString(), tr("All files (*.*)"));
    // Files that yield no token are left out and the rest are attached. A cancelled dialog gives
    // an empty list and ends at the same check, with the composer unchanged.
    QStringList tokens;
    for (const QString &path : chosen) {
        const QString token = makeFileToken(path);
        if (!token.isEmpty())
            tokens.append(token);
    }
    if (tokens.isEmpty())
        return;
    const int readingAt = m_composer->verticalScrollBar()->value();
    m_inputShell->attachFileTokens(tokens);
    focusComposer();
    fitComposerHeight();
    keepCaretVisible(readingAt);
}
