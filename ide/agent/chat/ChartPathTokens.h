#pragma once

#include <QStringList>
#include <QWidget>

class QMimeData;
class QPlainTextEdit;

// Reference tokens of the chat composer: "[@path]" stands for a project frame,
// "file:..." or "folder:..." path; "[[@path]]" is read too but never written.
QString pathToken(const QString &path);
bool containsPathToken(const QString &text);
QStringList pathTokensIn(const QString &text);
// The token paths that are image files ("file:" tokens only).
QStringList imageTokensIn(const QString &text);
QString stripPathTokens(const QString &text);
// Only the tokens of image files go; every other character stays as written.
QString stripImageTokens(const QString &text);
QString appendMissingPathTokens(const QString &text, const QStringList &paths);
QString appendPathTokensIfNone(const QString &text, const QStringList &paths);
// The text trimmed; without any token of its own it gets a block naming the paths.
QString withReferencedFrames(const QString &text, const QStringList &paths);
// Inserts the paths' tokens at the editor's cursor, one blank between them.
void insertPathTokens(QPlainTextEdit *editor, const QStringList &paths);

// "file:" and "folder:" tokens of existing entries, with forward slashes; empty otherwise.
QString makeFileToken(const QString &path);
QString makeFolderToken(const QString &path);
QString localPathOfFileToken(const QString &token);
bool isImageFileToken(const QString &token);

bool hasFramePathMime(const QMimeData *data);
// Image data, or at least one URL of a local file.
bool hasDroppableFiles(const QMimeData *data);

class QHBoxLayout;
class QVBoxLayout;

// The frame paths handed to the composer, kept as a hidden wrapping row of
// removable chips beside the inline tokens.
class ChartFramePathChips : public QWidget
{
    Q_OBJECT
public:
    explicit ChartFramePathChips(QWidget *parent = nullptr);

    QStringList paths() const { return m_paths; }
    // The paths a drag from the project tree or a list table carries.
    static QStringList pathsFromMime(const QMimeData *data);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

public slots:
    void addPaths(const QStringList &paths);
    void removePath(const QString &path);
    void clearPaths();
    void onRemoveClicked();

signals:
    void pathsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildChips();
    int availableChipWidth() const;
    int chipWidth(const QString &path) const;

    QStringList m_paths;
    QWidget *m_container = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
