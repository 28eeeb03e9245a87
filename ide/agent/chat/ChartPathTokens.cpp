#include "ChartPathTokens.h"

#include <agent/AgentV2Util.h>

#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

const QRegularExpression &tokenPattern()
{
    return AgentV2Util::mentionTagPattern();
}

QString tokenPathOf(const QRegularExpressionMatch &match)
{
    const QString doubled = match.captured(1).trimmed();
    return doubled.isEmpty() ? match.captured(2).trimmed() : doubled;
}

void appendOnce(QStringList &list, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !list.contains(trimmed))
        list.append(trimmed);
}

} // namespace

QString pathToken(const QString &path)
{
    const QString canonical = path.trimmed();
    return canonical.isEmpty() ? QString() : QStringLiteral("[@%1]").arg(canonical);
}

bool containsPathToken(const QString &text)
{
    return tokenPattern().match(text).hasMatch();
}

QStringList pathTokensIn(const QString &text)
{
    QStringList out;
    QRegularExpressionMatchIterator it = tokenPattern().globalMatch(text);
    while (it.hasNext())
        appendOnce(out, tokenPathOf(it.next()));
    return out;
}

QString stripPathTokens(const QString &text)
{
    QString out = text;
    return out.remove(tokenPattern());
}

void insertPathTokens(QPlainTextEdit *editor, const QStringList &paths)
{
    if (!editor || paths.isEmpty())
        return;
    QTextCursor cursor = editor->textCursor();
    bool first = true;
    for (const QString &path : paths) {
        const QString token = pathToken(path);
        if (token.isEmpty())
            continue;
        if (!first)
            cursor.insertText(QStringLiteral(" "));
        cursor.insertText(token);
        first = false;
    }
    editor->setTextCursor(cursor);
    editor->setFocus(Qt::OtherFocusReason);
    if (QWidget *window = editor->window()) {
        window->raise();
        window->activateWindow();
    }
}

bool hasFramePathMime(const QMimeData *data)
{
    return data
        && (data->hasFormat(QStringLiteral("darg_ai_project_tree"))
            || data->hasFormat(QStringLiteral("darg_project_tree")));
}

ChartFramePathChips::ChartFramePathChips(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartFramePathChips"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setVisible(false);
}

QStringList ChartFramePathChips::pathsFromMime(const QMimeData *data)
{
    QStringList out;
    if (!data)
        return out;
    if (data->hasFormat(QStringLiteral("darg_ai_project_tree"))) {
        const QString text = QString::fromUtf8(data->data(QStringLiteral("darg_ai_project_tree")));
        // Senders join with the four characters "/r/n"; a single part may still hold real line breaks.
        QStringList parts = text.split(QStringLiteral("/r/n"), Qt::SkipEmptyParts);
        if (parts.size() <= 1)
            parts = text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
        for (const QString &part : parts)
            appendOnce(out, part);
    }
    if (data->hasFormat(QStringLiteral("darg_project_tree")))
        appendOnce(out, QString::fromUtf8(data->data(QStringLiteral("darg_project_tree"))));
    return out;
}

void ChartFramePathChips::addPaths(const QStringList &paths)
{
    const int before = m_paths.size();
    for (const QString &path : paths)
        appendOnce(m_paths, path);
    if (m_paths.size() != before)
        emit pathsChanged();
}

void ChartFramePathChips::removePath(const QString &path)
{
    if (m_paths.removeAll(path) > 0)
        emit pathsChanged();
}

void ChartFramePathChips::clearPaths()
{
    if (m_paths.isEmpty())
        return;
    m_paths.clear();
    emit pathsChanged();
}
