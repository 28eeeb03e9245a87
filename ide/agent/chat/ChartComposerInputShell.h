#pragma once

#include <QFrame>

class ChartComposerImageStrip;
class ChartFramePathChips;
class QPlainTextEdit;

// The chat composer's frame: the attached images above the plain-text editor,
// and the drop target for frame paths dragged from the project tree and the
// editors' lists, for files and folders and for image data.
class ChartComposerInputShell : public QFrame
{
    Q_OBJECT
public:
    explicit ChartComposerInputShell(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    ChartFramePathChips *chips() const { return m_chips; }
    ChartComposerImageStrip *imageStrip() const { return m_strip; }
    // Dropped image data is kept with this session's images.
    void setSessionId(const QString &sessionId) { m_sessionId = sessionId; }
    // Inserts the paths as tokens at the drop position, or at the end when it is outside the editor.
    void insertPathsAt(const QStringList &paths, const QPoint &position);
    // Image tokens go to the strip; the other file and folder tokens are inserted at the
    // cursor and indexed for search in the background.
    void attachFileTokens(const QStringList &tokens);

signals:
    void pathsInsertedByDrop();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void editThumbnail(const QString &token);
    // At the position when it lies on the editor, else at the end of the text.
    void placeCursorAt(const QPoint &position);

    ChartFramePathChips *m_chips = nullptr;
    ChartComposerImageStrip *m_strip = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QString m_sessionId;
};
