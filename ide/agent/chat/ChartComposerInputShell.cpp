#include "ChartComposerInputShell.h"

#include "ChartPathTokens.h"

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
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("ChartSessionComposer"));
    // Every drop goes to the shell, which turns frame paths into tokens.
    m_editor->setAcceptDrops(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setMinimumSize(0, 0);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_editor, 0, Qt::AlignTop);
}

void ChartComposerInputShell::insertPathsAt(const QStringList &paths, const QPoint &position)
{
    if (!m_editor || paths.isEmpty())
        return;
    const QPoint inEditor = m_editor->mapFrom(this, position);
    if (m_editor->rect().contains(inEditor)) {
        m_editor->setTextCursor(m_editor->cursorForPosition(m_editor->viewport()->mapFrom(m_editor, inEditor)));
    } else {
        QTextCursor cursor = m_editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_editor->setTextCursor(cursor);
    }
    insertPathTokens(m_editor, paths);
}

void ChartComposerInputShell::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void ChartComposerInputShell::dragMoveEvent(QDragMoveEvent *event)
{
    if (!hasFramePathMime(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    event->setDropAction(Qt::CopyAction);
}

void ChartComposerInputShell::dropEvent(QDropEvent *event)
{
    const QStringList paths = ChartFramePathChips::pathsFromMime(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    insertPathsAt(paths, event->pos());
    event->acceptProposedAction();
    event->setDropAction(Qt::CopyAction);
    emit pathsInsertedByDrop();
}
