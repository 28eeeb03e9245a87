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
QString stripPathTokens(const QString &text);
// Inserts the paths' tokens at the editor's cursor, one blank between them.
void insertPathTokens(QPlainTextEdit *editor, const QStringList &paths);
bool hasFramePathMime(const QMimeData *data);

// The frame paths handed to the composer, kept as a hidden list beside the
// inline tokens.
class ChartFramePathChips : public QWidget
{
    Q_OBJECT
public:
    explicit ChartFramePathChips(QWidget *parent = nullptr);

    QStringList paths() const { return m_paths; }
    // The paths a drag from the project tree or a list table carries.
    static QStringList pathsFromMime(const QMimeData *data);

public slots:
    void addPaths(const QStringList &paths);
    void removePath(const QString &path);
    void clearPaths();

signals:
    void pathsChanged();

private:
    QStringList m_paths;
};
