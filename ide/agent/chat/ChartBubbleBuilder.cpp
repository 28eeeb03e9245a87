/*
 * Turns chat messages into widgets and later refits, folds or greys out those widgets. A user
 * message becomes a shell with a folded half and an editing half; a reply becomes a column of
 * captions and text browsers. No list of the parts is kept: object names and dynamic properties on
 * the widgets are the shared state, and the refit, fold and archive functions find their targets
 * through them. A renamed object therefore drops out of those steps and out of its style rules.
 * Sizes follow a width budget from the caller, which has to be passed again when the width
 * changes.
 */
#include "ChartBubbleBuilder.h"

#include "ChartAttachedImagePreviewDialog.h"
#include "ChartBubbleFits.h"
#include "ChartRichRenderer.h"
#include "ChartThoughtBlock.h"
#include "ChartComposerImageStrip.h"
#include "ChartFramePathTokenHighlighter.h"
#include "ChartPathTokens.h"
#include "HmiValidationFixWidget.h"

#include <agent/chatpane/ChartSessionVirtualList.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Free functions have no tr of their own, so this one looks texts up in the ChartSessionPane
// context; a translation filed under another context is not found.
QString tr(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

const char kSelectionStyle[] = "QLabel#ChartAssistantPlain::selection, QLabel#ChartAssistantCaption::selection {  "
                               "background-color: #0078d7; color: #ffffff; }";
// These id selectors match the object names that buildUserBubble hands out, so the names and this
// text have to change together.
const char kArchivedShellStyle[] = "QFrame#ChartUserShell { background: #ececec; border: 1px solid #d8d8d8; "
                                   "border-radius: 10px; }QPlainTextEdit#ChartUserBubbleLabel { color: #888; }";
const char kEditorStyle[] =
    "QPlainTextEdit { background: transparent; font-size: 14px; color: #111; border: none; "
    "selection-background-color: #0078d7; selection-color: #ffffff; }QPlainTextEdit:focus { outline: none; }"
    "QPlainTextEdit#ChartUserBubbleLabel QScrollBar:vertical, QPlainTextEdit#ChartUserShellEditor QScrollBar:vertical "
    "{  width: 0px; height: 0px; margin: 0; background: transparent; border: none; }";
const char kUndoStyle[] =
    "QToolButton { border: none; background: transparent; color: #666; font-size: 16px; font-weight: bold; }"
    "QToolButton:hover:enabled { color: #005fb8; background: #f0f0f0; border-radius: 4px; }"
    "QToolButton:disabled { color: #c8c8c8; }";
// A square of 24 pixels with a radius of 12 draws as a circle; change the two values together.
const char kBubbleSendStyle[] =
    "QToolButton#ChartUserBubbleSendBtn {  border: none;  border-radius: 12px;  background: #1e1e1e;  color: #fff;  "
    "font-size: 13px;  font-weight: bold;  padding: 0;  min-width: 24px;  max-width: 24px;  min-height: 24px;  "
    "max-height: 24px;}QToolButton#ChartUserBubbleSendBtn:hover { background: #333; }";
const char kBodyStyle[] =
    "QTextBrowser#ChartAssistantBody { background: transparent; font-size: 14px; color: #222; border: none; outline: "
    "none; padding: 0; margin: 0; selection-background-color: #0078d7; selection-color: #ffffff; }"
    "QTextBrowser#ChartAssistantBody QScrollBar:vertical { width: 0; background: transparent; }";

// Makes the text box for both halves of a user bubble. The scroll bars are switched off, so the
// caller has to fit the height to the text or part of it stays out of view. The Ignored width
// policy lets the row squeeze the box below its own size hint.
QPlainTextEdit *bubbleEditor(const QString &name, const QString &text, QWidget *parent)
{
    auto *editor = new QPlainTextEdit(parent);
    editor->setObjectName(name);
    editor->setReadOnly(true);
    editor->setPlainText(text);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setMinimumSize(0, 0);
    editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    editor->setFocusPolicy(Qt::ClickFocus);
    // setReadOnly replaces the interaction flags, so this wider choice has to come after it.
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setCenterOnScroll(false);
    editor->document()->setDocumentMargin(2);
    editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor->setStyleSheet(QLatin1String(kEditorStyle));
    new ChartFramePathTokenHighlighter(editor);
    return editor;
}

// Brings a shell that was built as active to the state buildUserBubble gives an archived node:
// same properties, tool tip and style. It also locks the editors, hides the undo button and at the
// end disables the whole shell.
void archiveUserShell(QFrame *shell)
{
    shell->setProperty("archivedBubble", true);
    shell->setProperty("inlineEditing", false);
    shell->setToolTip(tr("Archived message (no longer active)"));
    shell->setStyleSheet(QLatin1String(kArchivedShellStyle));
    for (const char *name : {"ChartUserBubbleLabel", "ChartUserShellEditor"}) {
        if (auto *editor = shell->findChild<QPlainTextEdit *>(QLatin1String(name)))
            editor->setReadOnly(true);
    }
    if (auto *undo = shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleUndoBtn")))
        undo->hide();
    shell->setEnabled(false);
}

// An image-only message keeps its label collapsed to 0.
void fitUserLabel(QPlainTextEdit *label, int budget)
{
    if (label->toPlainText().isEmpty())
        return;
    // The text gets the budget less 48, but at least 40: a budget of 300 gives 252, and one of 60
    // gives 40 instead of 12.
    ChartBubbleFits::fitPlainEditor(label, qMax(budget - 48, 40));
    // The wrap also holds the undo button, so its height is pinned to that of the label. The name
    // check keeps a label with some other parent from resizing that parent.
    QWidget *wrap = label->parentWidget();
    if (wrap && wrap->objectName() == QLatin1String("ChartUserBubbleLabelWrap"))
        wrap->setFixedHeight(label->height());
}

} // namespace

namespace ChartBubbleBuilder {

// Kinds without a case of their own, such as 0 and 9, take the plain grey at the end.
QString captionStyle(quint32 kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("color:#005fb8;font-size:12px;font-weight:600;");
    case 2:
    case 3:
        return QStringLiteral("color:#666;font-size:12px;font-weight:600;");
    case 4:
        return QStringLiteral("color:#222;font-size:13px;font-weight:600;");
    case 5:
        return QStringLiteral("color:#1a1a1a;font-size:13px;font-weight:600;");
    case 6:
        return QStringLiteral("color:#b45309;font-size:12px;font-weight:600;");
    case 7:
        return QStringLiteral("color:#0f766e;font-size:12px;font-weight:600;");
    case 8:
        return QStringLiteral("color:#3d6b1e;font-size:12px;font-weight:600;");
    case 10:
        return QStringLiteral("color:#888;font-size:12px;font-weight:400;");
    case 11:
        return QStringLiteral("color:#b91c1c;font-size:12px;font-weight:600;");
    default:
        return QStringLiteral("color:#888;font-size:12px;");
    }
}

// The row starts with an empty vertical layout for the bubble builders to fill. Its Fixed height
// policy keeps it as tall as its contents ask for, while the Ignored width policy lets the parent
// make it narrow.
QWidget *newTurnRow(QWidget *parent)
{
    auto *turn = new QWidget(parent);
    turn->setObjectName(QStringLiteral("ChartSessionTurn"));
    turn->setMinimumWidth(0);
    turn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(turn);
    layout->setContentsMargins(10, 4, 24, 4);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignTop);
    return turn;
}

// Builds both halves at once with the folded one visible; setUserBubbleCollapsed swaps them later.
// layout may be null, and then the shell is only a child of turn and the caller has to place it.
QFrame *buildUserBubble(const ChatMessageNode &node, int nodeIndex, QWidget *turn, QVBoxLayout *layout, int budget)
{
    // raw keeps the image tokens and shown does not. The shell stores raw, because
    // setUserBubbleCollapsed derives both the text and the pictures from it again.
    const QString raw = node.text;
    const QStringList images = imageTokensIn(raw);
    const QString shown = stripImageTokens(raw).trimmed();

    auto *shell = new QFrame(turn);
    shell->setObjectName(QStringLiteral("ChartUserShell"));
    shell->setMinimumWidth(0);
    shell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    shell->setProperty("chartUserText", raw);
    // archiveFromMessage compares this index with its own argument, so the indexes have to follow
    // the order of the messages.
    shell->setProperty("msgNodeIndex", nodeIndex);
    shell->setProperty("inlineEditing", false);
    shell->setProperty("bubbleCollapsed", true);
    shell->setProperty("archivedBubble", node.archived);
    shell->setToolTip(node.archived ? tr("Archived message (no longer active)")
                                    : tr("Click to edit in place; save and collapse on blur"));
    if (node.archived)
        shell->setStyleSheet(QLatin1String(kArchivedShellStyle));
    auto *shellLayout = new QVBoxLayout(shell);
    shellLayout->setContentsMargins(10, 8, 10, 8);
    shellLayout->setSpacing(6);
    shellLayout->setAlignment(Qt::AlignTop);

    auto *collapsed = new QWidget(shell);
    collapsed->setObjectName(QStringLiteral("ChartUserBubbleCollapsedHost"));
    auto *collapsedLayout = new QVBoxLayout(collapsed);
    collapsedLayout->setContentsMargins(0, 0, 0, 0);
    collapsedLayout->setSpacing(6);
    collapsedLayout->setAlignment(Qt::AlignTop);
    // The helper returns null when there are no images, so a message of text alone gets no strip.
    if (QWidget *strip = buildUserImageStrip(images, collapsed))
        collapsedLayout->addWidget(strip);
    // The tags are for paths that came beside the text. When the text itself contains a path token
    // the row is left out.
    if (!containsPathToken(raw)) {
        if (QWidget *tags = buildFramePathTags(node.pathTokens, collapsed))
            collapsedLayout->addWidget(tags);
    }
    auto *wrap = new QWidget(collapsed);
    wrap->setObjectName(QStringLiteral("ChartUserBubbleLabelWrap"));
    auto *grid = new QGridLayout(wrap);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    QPlainTextEdit *label = bubbleEditor(QStringLiteral("ChartUserBubbleLabel"), shown, wrap);
    grid->addWidget(label, 0, 0);
    // The button shares grid cell 0, 0 with the label and lies over the text's top right corner;
    // being created after the label keeps it on top.
    auto *undo = new QToolButton(wrap);
    undo->setObjectName(QStringLiteral("ChartUserBubbleUndoBtn"));
    undo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    undo->setText(QStringLiteral("\u21a9"));
    undo->setToolTip(tr("Revert project to before this message was sent"));
    undo->setFixedSize(24, 24);
    undo->setStyleSheet(QLatin1String(kUndoStyle));
    undo->setAutoRaise(true);
    undo->setCursor(Qt::PointingHandCursor);
    undo->setFocusPolicy(Qt::ClickFocus);
    // Shown once a revert can run behind it.
    undo->hide();
    grid->addWidget(undo, 0, 0, Qt::AlignRight | Qt::AlignTop);
    collapsedLayout->addWidget(wrap);
    // A message of images alone gets height 0 for both label and wrap. One with neither text nor
    // images goes to fitUserLabel, which returns at once, so the label keeps its default height.
    if (shown.isEmpty() && !images.isEmpty()) {
        label->setFixedHeight(0);
        wrap->setFixedHeight(0);
    } else {
        fitUserLabel(label, budget);
    }

    auto *editHost = new QWidget(shell);
    editHost->setObjectName(QStringLiteral("ChartUserBubbleEditHost"));
    auto *editLayout = new QVBoxLayout(editHost);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(8);
    // This box is not fitted here, as its half is hidden; setUserBubbleCollapsed fills and fits it
    // each time it opens.
    QPlainTextEdit *editor = bubbleEditor(QStringLiteral("ChartUserShellEditor"), shown, editHost);
    editor->viewport()->setCursor(Qt::IBeamCursor);
    editLayout->addWidget(editor);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *send = new QToolButton(editHost);
    send->setObjectName(QStringLiteral("ChartUserBubbleSendBtn"));
    send->setText(QStringLiteral("\u2191"));
    send->setToolTip(tr("Send this message again"));
    send->setCursor(Qt::PointingHandCursor);
    send->setFocusPolicy(Qt::ClickFocus);
    send->setStyleSheet(QLatin1String(kBubbleSendStyle));
    actions->addWidget(send, 0, Qt::AlignVCenter);
    editLayout->addLayout(actions);
    editHost->hide();

    shellLayout->addWidget(collapsed, 0, Qt::AlignTop);
    shellLayout->addWidget(editHost, 0, Qt::AlignTop);
    if (layout)
        layout->addWidget(shell);
    // Disabling the shell disables everything inside it, so an archived message takes no clicks
    // and no typing.
    if (node.archived)
        shell->setEnabled(false);
    return shell;
}

// Adds one browser for the text, or nothing when the text is blank. Unlike in the bubble builders,
// layout is used unchecked here and must not be null.
void addAssistantTextPiece(QWidget *host, QVBoxLayout *layout, const QString &text, int budget, bool archived)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    auto *browser = new QTextBrowser(host);
    browser->setObjectName(QStringLiteral("ChartAssistantBody"));
    browser->setMinimumSize(0, 0);
    browser->setMaximumWidth(16777215);
    browser->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    // With its own link handling on, the browser would load a clicked target in place of the
    // message. Both settings are off, so the anchorClicked handler below decides what a link does.
    browser->setOpenExternalLinks(false);
    browser->setOpenLinks(false);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setReadOnly(true);
    browser->document()->setDocumentMargin(0);
    browser->setFocusPolicy(Qt::ClickFocus);
    browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                     | Qt::LinksAccessibleByKeyboard);
    browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setLineWrapMode(QTextEdit::WidgetWidth);
    browser->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    browser->setStyleSheet(QLatin1String(kBodyStyle)
                           + (archived ? QStringLiteral("QTextBrowser { color: #999; background: #f0f0f0; }") : QString()));
    layout->addWidget(browser, 0, Qt::AlignTop);
    // Text that does not look like Markdown goes in as plain text, so angle brackets in it stay
    // visible instead of being read as markup.
    if (ChartRichRenderer::looksLikeMarkdown(trimmed))
        browser->setHtml(ChartRichRenderer::markdownToHtml(trimmed));
    else
        browser->setPlainText(trimmed);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [browser](const QUrl &url) { ChartRichRenderer::openRichLink(browser, url); });
    // This comes last because the fitted size depends on the text and on the font from the style
    // sheet.
    ChartBubbleFits::fitAssistantBody(browser, budget);
}

// Each segment adds an optional caption and then its text, in order. An empty list gives null, but
// a list of blank segments still gives a column with nothing in it. layout may be null, as in
// buildUserBubble.
QWidget *buildAssistantBubble(const QVector<ChatReplySegment> &segments, bool archived, QWidget *turn,
                              QVBoxLayout *layout, int budget)
{
    if (segments.isEmpty())
        return nullptr;
    auto *wrap = new QWidget(turn);
    // Only an archived column gets a name. A live one stays unnamed, and archiveFromMessage relies
    // on that to recognise and rename it.
    if (archived)
        wrap->setObjectName(QStringLiteral("ChartAssistantArchivedWrap"));
    wrap->setMinimumWidth(0);
    wrap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *wrapLayout = new QVBoxLayout(wrap);
    wrapLayout->setContentsMargins(0, 2, 0, 4);
    wrapLayout->setSpacing(8);
    for (const ChatReplySegment &segment : segments) {
        // Kind 0 shows no caption even when one is set.
        if (segment.kind != 0 && !segment.caption.isEmpty()) {
            auto *caption = new QLabel(segment.caption, wrap);
            caption->setObjectName(QStringLiteral("ChartAssistantCaption"));
            caption->setStyleSheet(captionStyle(segment.kind) + QLatin1String(kSelectionStyle));
            caption->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            caption->setFocusPolicy(Qt::ClickFocus);
            wrapLayout->addWidget(caption, 0, Qt::AlignTop);
            ChartBubbleFits::fitAssistantLabel(caption, budget);
        }
        // Kind 10 is a caption alone and its body is dropped. Given both a caption and a body,
        // kind 10 adds one label, kind 4 adds a label and a browser, and kind 0 adds just the
        // browser.
        if (segment.kind == 10)
            continue;
        // html stands in for a blank body; when both are blank the call adds nothing.
        addAssistantTextPiece(wrap, wrapLayout, segment.body.trimmed().isEmpty() ? segment.html : segment.body, budget,
                              archived);
    }
    if (archived) {
        wrap->setEnabled(false);
        wrap->setStyleSheet(QStringLiteral("QWidget#ChartAssistantArchivedWrap { opacity: 1; }"));
        // The items are the captions and browsers added above. Their style sheets are replaced, so
        // the caption colour chosen by kind gives way to the archive grey.
        for (int i = 0; i < wrapLayout->count(); ++i)
            archiveWidgetTree(wrapLayout->itemAt(i)->widget());
    }
    wrapLayout->setAlignment(Qt::AlignTop);
    // Applies the layout now instead of in a later event, so the column already has its geometry
    // worked out when it is added to the turn.
    wrapLayout->activate();
    if (layout)
        layout->addWidget(wrap);
    return wrap;
}

// Returns null for an empty list, so the caller adds no empty row to the bubble.
QWidget *buildFramePathTags(const QStringList &paths, QWidget *parent)
{
    if (paths.isEmpty())
        return nullptr;
    auto *host = new QWidget(parent);
    host->setObjectName(QStringLiteral("ChartUserFramePathsHost"));
    host->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const QString &path : paths) {
        auto *tag = new QLabel(host);
        tag->setObjectName(QStringLiteral("ChartUserFramePathTag"));
        tag->setToolTip(path);
        // The middle of a long path is cut to keep the text within 180 pixels, which leaves its
        // beginning and its end readable; the tool tip holds the full path.
        tag->setText(tag->fontMetrics().elidedText(path, Qt::ElideMiddle, 180));
        tag->setStyleSheet(QStringLiteral("QLabel#ChartUserFramePathTag {  color: #1a3a6b;  font-size: 11px;  "
                                          "background: #eef4ff;  border: 1px solid #c5d4f0;  border-radius: 8px;  "
                                          "padding: 2px 6px;}"));
        row->addWidget(tag, 0, Qt::AlignLeft);
    }
    row->addStretch(1);
    return host;
}

QWidget *buildUserImageStrip(const QStringList &imageTokens, QWidget *parent)
{
    if (imageTokens.isEmpty())
        return nullptr;
    auto *strip = new ChartComposerImageStrip(parent);
    strip->setObjectName(QStringLiteral("ChartUserBubbleImageStrip"));
    // Pictures of a sent message can be opened but not taken out.
    strip->setRemovable(false);
    strip->setTokens(imageTokens);
    // editable is false, so the preview can't be accepted and the returned token is empty;
    // ignoring it loses nothing. The strip is also the context object, so the connection ends with
    // it.
    QObject::connect(strip, &ChartComposerImageStrip::thumbnailActivated, strip,
                     [strip](const QString &token) { editAttachedImage(token, false, strip->window()); });
    return strip;
}

// To be called when the available width changes. The parts are searched for by name or type below
// root, and root itself is not examined, so passing a single label or browser changes nothing.
void relayoutBubbleTree(QWidget *root, int budget)
{
    if (!root)
        return;
    for (QPlainTextEdit *label : root->findChildren<QPlainTextEdit *>(QStringLiteral("ChartUserBubbleLabel")))
        fitUserLabel(label, budget);
    for (QTextBrowser *body : root->findChildren<QTextBrowser *>(QStringLiteral("ChartAssistantBody")))
        ChartBubbleFits::fitAssistantBody(body, budget);
    for (QLabel *caption : root->findChildren<QLabel *>(QStringLiteral("ChartAssistantCaption")))
        ChartBubbleFits::fitAssistantLabel(caption, budget);
    for (QWidget *thought : root->findChildren<QWidget *>(QStringLiteral("ChartSessionThoughtBlock")))
        layoutThoughtBlock(thought, budget, budget);
    // Its details keep the height of the width they were wrapped at.
    for (HmiValidationFixWidget *card : root->findChildren<HmiValidationFixWidget *>())
        card->fitToWidth(budget);
}

// Disables and marks a widget, then does the same for its children. Null is accepted, so the
// widget of a layout item can be passed unchecked.
void archiveWidgetTree(QWidget *widget)
{
    if (!widget)
        return;
    widget->setEnabled(false);
    widget->setProperty("archivedBubble", true);
    if (widget->objectName() == QLatin1String("ChartSessionThoughtBlock")) {
        // History shows its reasoning whole.
        widget->setProperty("archivedThought", true);
        // A block without the thoughtWidth property passes 0 here. The archivedThought mark is set
        // first because the layout runs at once.
        layoutThoughtBlock(widget, widget->property("thoughtWidth").toInt(), widget->width());
    }
    // The sheet is replaced, not extended, so earlier rules set on this widget are lost. Other
    // kinds of widget keep their sheet and are only disabled and marked.
    if (qobject_cast<QLabel *>(widget))
        widget->setStyleSheet(QStringLiteral("color: #999; font-size: 14px;"));
    else if (qobject_cast<QTextBrowser *>(widget))
        widget->setStyleSheet(QStringLiteral("QTextBrowser { color: #999; font-size: 14px; background: #f0f0f0; border: none; }"));
    // Taking direct children at each level and recursing visits each widget once; a recursive
    // search here would reach deep ones again and again.
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        archiveWidgetTree(child);
}

// Swaps the halves of a bubble made by buildUserBubble and refills the one that becomes visible.
// It changes only the look and does not save what was typed.
void setUserBubbleCollapsed(QFrame *shell, bool collapsed, int budget)
{
    // A null shell leaves all four pointers null, so the one test below covers a missing shell as
    // well as a missing part, before anything has changed.
    auto *editHost = shell ? shell->findChild<QWidget *>(QStringLiteral("ChartUserBubbleEditHost")) : nullptr;
    auto *collapsedHost = shell ? shell->findChild<QWidget *>(QStringLiteral("ChartUserBubbleCollapsedHost")) : nullptr;
    auto *label = shell ? shell->findChild<QPlainTextEdit *>(QStringLiteral("ChartUserBubbleLabel")) : nullptr;
    auto *editor = shell ? shell->findChild<QPlainTextEdit *>(QStringLiteral("ChartUserShellEditor")) : nullptr;
    if (!editHost || !collapsedHost || !label || !editor)
        return;
    // Both directions read the stored text, never the other half's box. Typed text has to be
    // written to chartUserText before folding, with the image tokens put back because the editor
    // does not show them; otherwise the edit or the pictures are missing from the folded bubble.
    const QString raw = shell->property("chartUserText").toString();
    const QString shown = stripImageTokens(raw).trimmed();
    shell->setProperty("bubbleCollapsed", collapsed);
    if (collapsed) {
        label->setPlainText(shown);
        if (auto *strip = shell->findChild<ChartComposerImageStrip *>(QStringLiteral("ChartUserBubbleImageStrip")))
            strip->setTokens(imageTokensIn(raw));
        editHost->hide();
        collapsedHost->show();
        // Maximum holds the folded shell to the height it asks for, while Preferred below lets the
        // open one grow.
        shell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
        fitUserLabel(label, budget);
    } else {
        editor->setPlainText(shown);
        collapsedHost->hide();
        editHost->show();
        shell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The same width rule as in fitUserLabel, so text wraps alike in both halves: a budget of
        // 400 gives 352 in each.
        ChartBubbleFits::fitPlainEditor(editor, qMax(budget - 48, 40));
    }
    // One half was hidden and the other shown, so the layout is worked out again at once instead
    // of waiting for a later event.
    shell->layout()->activate();
}

// Greys out the message with this index and everything after it. A null list or a negative index
// does nothing, and the tail that rowWidgetsExceptTail leaves out is not touched.
void archiveFromMessage(ChartSessionVirtualList *list, int index)
{
    if (!list || index < 0)
        return;
    // The search below sees only rows that have widgets, so all are built first and the row list
    // is fetched afterwards.
    list->buildAllRows();
    const QList<QWidget *> rows = list->rowWidgetsExceptTail();
    auto shellIndex = [](QFrame *shell) { return shell->property("msgNodeIndex").toInt(); };
    int start = -1;
    // The first pass wants the exact index, the second takes the first row holding a shell at or
    // past it. With shells 0, 3 and 6, index 3 matches in the first pass, while index 4 finds
    // nothing there and starts at the row of 6 in the second.
    for (int pass = 0; pass < 2 && start < 0; ++pass) {
        for (int i = 0; i < rows.size() && start < 0; ++i) {
            for (QFrame *shell : rows[i]->findChildren<QFrame *>(QStringLiteral("ChartUserShell"))) {
                if (pass == 0 ? shellIndex(shell) == index : shellIndex(shell) >= index) {
                    start = i;
                    break;
                }
            }
        }
    }
    // With no user message at or past the index nothing is archived.
    if (start < 0)
        return;
    for (int i = start; i < rows.size(); ++i) {
        for (QFrame *shell : rows[i]->findChildren<QFrame *>(QStringLiteral("ChartUserShell"))) {
            // The starting row may also hold an earlier message, whose shell stays active.
            if (shellIndex(shell) >= index)
                archiveUserShell(shell);
        }
        for (QWidget *child : rows[i]->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Shells were dealt with above. Sending one through archiveWidgetTree would disable an
            // earlier message that has to stay active.
            if (child->objectName() == QLatin1String("ChartUserShell"))
                continue;
            child->setEnabled(false);
            // An unnamed child is taken for a live reply column and gets the archived name, which
            // the style rule needs in order to match. Children with another name keep it, since
            // archiveWidgetTree recognises thought blocks by theirs.
            if (child->objectName().isEmpty() || child->objectName() == QLatin1String("ChartAssistantArchivedWrap")) {
                child->setObjectName(QStringLiteral("ChartAssistantArchivedWrap"));
                child->setStyleSheet(QStringLiteral("QWidget#ChartAssistantArchivedWrap { opacity: 1; }"));
            }
            archiveWidgetTree(child);
        }
    }
}

} // namespace ChartBubbleBuilder
