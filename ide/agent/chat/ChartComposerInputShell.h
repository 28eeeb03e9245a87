#pragma once

#include <QFrame>

class ChartFramePathChips;
class QPlainTextEdit;

// The chat composer's frame: the plain-text editor and the drop target for
// frame paths dragged from the project tree and the editors' lists.
class ChartComposerInputShell : public QFrame
{
    Q_OBJECT
public:
    explicit ChartComposerInputShell(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    ChartFramePathChips *chips() const { return m_chips; }
    // Inserts the paths as tokens at the drop position, or at the end when it is outside the editor.
    void insertPathsAt(const QStringList &paths, const QPoint &position);

signals:
    void pathsInsertedByDrop();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ChartFramePathChips *m_chips = nullptr;
    QPlainTextEdit *m_editor = nullptr;
};
