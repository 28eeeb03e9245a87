/*
 * Puts the image strip above the text editor and turns whatever is dropped on either into tokens.
 * A drop is read as frame paths first and as files or image data only when it holds none; frame
 * paths go into the text, while file tokens are divided between strip and text. A click on a
 * thumbnail comes back through editThumbnail(), which swaps the token in the strip for that of the
 * edited image. The session id should be set before images are dropped or edited, as it is handed
 * on at that moment.
 */
#include "ChartComposerInputShell.h"

#include "ChartAttachedImagePreviewDialog.h"
#include "ChartComposerImageStrip.h"
#include "ChartFramePathTokenHighlighter.h"
#include "ChartPathTokens.h"

#include <agent/attachments/AttachDocPrewarm.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ChartComposerInputShell::ChartComposerInputShell(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ChartInputShell"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_chips = new ChartFramePathChips(this);
    m_strip = new ChartComposerImageStrip(this);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("ChartSessionComposer"));
    // Every drop goes to the shell, which turns frame paths into tokens.
    m_editor->setAcceptDrops(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setMinimumSize(0, 0);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // No pointer is kept: the highlighter is a child of the editor's document and is deleted with
    // it.
    new ChartFramePathTokenHighlighter(m_editor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_strip, 0, Qt::AlignTop);
    layout->addWidget(m_editor, 0, Qt::AlignTop);
    connect(m_strip, &ChartComposerImageStrip::thumbnailActivated, this, &ChartComposerInputShell::editThumbnail);
}

void ChartComposerInputShell::insertPathsAt(const QStringList &paths, const QPoint &position)
{
    if (!m_editor || paths.isEmpty())
        return;
    placeCursorAt(position);
    insertPathTokens(m_editor, paths);
}

void ChartComposerInputShell::attachFileTokens(const QStringList &tokens)
{
    QStringList images;
    QStringList others;
    for (const QString &token : tokens)
        (isImageFileToken(token) ? images : others).append(token);
    if (!images.isEmpty())
        m_strip->addTokens(images);
    if (others.isEmpty())
        return;
    insertPathTokens(m_editor, others);
    AttachDocPrewarm::schedule(others);
}

void ChartComposerInputShell::placeCursorAt(const QPoint &position)
{
    // Two mappings are needed: the position is in the shell's coordinates, the hit test uses the
    // editor's, and cursorForPosition() expects those of the viewport.
    const QPoint inEditor = m_editor->mapFrom(this, position);
    if (m_editor->rect().contains(inEditor)) {
        m_editor->setTextCursor(m_editor->cursorForPosition(m_editor->viewport()->mapFrom(m_editor, inEditor)));
    } else {
        QTextCursor cursor = m_editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_editor->setTextCursor(cursor);
    }
}

void ChartComposerInputShell::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag refused on entering gets no move events, so both must apply the same test.
    dragMoveEvent(event);
}

void ChartComposerInputShell::dragMoveEvent(QDragMoveEvent *event)
{
    if (!hasFramePathMime(event->mimeData()) && !hasDroppableFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    // acceptProposedAction() sets the drop action to the proposed one, so the copy action has to
    // be set after it. In the other order a proposed move would win, and the source might remove
    // what was dragged.
    event->acceptProposedAction();
    event->setDropAction(Qt::CopyAction);
}

void ChartComposerInputShell::dropEvent(QDropEvent *event)
{
    const QStringList paths = ChartFramePathChips::pathsFromMime(event->mimeData());
    if (!paths.isEmpty()) {
        insertPathsAt(paths, event->pos());
    } else {
        const QStringList tokens = ChartComposerImageStrip::imageFilesFromMime(event->mimeData(), m_sessionId);
        if (tokens.isEmpty()) {
            event->ignore();
            return;
        }
        // The cursor must be placed first, because attachFileTokens() inserts at the current
        // cursor and knows no position.
        placeCursorAt(event->pos());
        attachFileTokens(tokens);
    }
    event->acceptProposedAction();
    event->setDropAction(Qt::CopyAction);
    emit pathsInsertedByDrop();
}

void ChartComposerInputShell::editThumbnail(const QString &token)
{
    const QString edited = editAttachedImage(token, true, window(), m_sessionId);
    // An empty result leaves the thumbnail as it was. If the token has left the strip in the
    // meantime, replaceToken() finds nothing and changes nothing.
    if (!edited.isEmpty())
        m_strip->replaceToken(token, edited);
}
