/*
 * Writes paths as the composer's inline reference tokens, reads them back out of text, and shows a
 * separate list of paths as removable chips. Appending and inserting both build tokens through
 * pathToken, while finding and stripping share one pattern, so a change to the token syntax has to
 * keep the two sides in step. The chip widget does not look at the text: adding, removing and
 * clearing change its own path list, rebuild the chips from it, and then emit pathsChanged. Drag
 * data is only decoded by pathsFromMime; paths enter the widget's list through addPaths.
 */
#include "ChartPathTokens.h"

#include <agent/AgentV2Util.h>
#include <agent/base/PluginFramePaths.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QRegularExpression &tokenPattern()
{
    return AgentV2Util::mentionTagPattern();
}

// Relies on the pattern's two groups: group 1 holds the path of the doubled spelling, group 2 that
// of the single one. A blank group 1 therefore means that the single spelling matched.
QString tokenPathOf(const QRegularExpressionMatch &match)
{
    const QString doubled = match.captured(1).trimmed();
    return doubled.isEmpty() ? match.captured(2).trimmed() : doubled;
}

// Keeps a list free of blanks and duplicates while preserving first-seen order. The comparison is
// case-sensitive and made after trimming, so " a" and "a" count as one entry but "A" and "a" as
// two.
void appendOnce(QStringList &list, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !list.contains(trimmed))
        list.append(trimmed);
}

QString appendTokens(QString text, const QStringList &paths, bool skipContained)
{
    // The containment test runs against the text as it grows, so with skipContained a path listed
    // twice is added once; without it, both copies are written.
    for (const QString &path : paths) {
        const QString token = pathToken(path);
        if (token.isEmpty() || (skipContained && text.contains(token)))
            continue;
        // A separating blank goes in only where the text does not already end in a blank or
        // newline: "see" plus a token gives "see [@...]", and an empty text starts directly with
        // the token.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char(' ');
        text += token;
    }
    return text;
}

QString slashed(const QString &path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

const int kChipRowHeight = 26;
const int kChipRowSpacing = 4;

} // namespace

QString pathToken(const QString &path)
{
    // A path whose canonical form is blank yields an empty string instead of an empty "[@]", and
    // the callers here skip such results.
    const QString canonical = canonicalPluginFramePath(path).trimmed();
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

QStringList imageTokensIn(const QString &text)
{
    QStringList out;
    // Works on the deduplicated paths, so an image named twice in the text is returned once.
    for (const QString &path : pathTokensIn(text)) {
        if (isImageFileToken(path))
            out.append(path);
    }
    return out;
}

QString stripPathTokens(const QString &text)
{
    QString out = text;
    return out.remove(tokenPattern());
}

QString stripImageTokens(const QString &text)
{
    // Copies the stretches between image tokens. A token that is not an image leaves `last` where
    // it is, so it is copied along with the next stretch; the text after the last image token is
    // added at the end.
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = tokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!isImageFileToken(tokenPathOf(match)))
            continue;
        out += text.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

QString appendMissingPathTokens(const QString &text, const QStringList &paths)
{
    // The doubled spelling "[[@x]]" contains "[@x]", so a path already present in either spelling
    // is not added again.
    return appendTokens(text, paths, true);
}

QString appendPathTokensIfNone(const QString &text, const QStringList &paths)
{
    // One token of any path in the text is enough to leave it unchanged; the listed paths are not
    // compared with it.
    return containsPathToken(text) ? text : appendTokens(text, paths, false);
}

QString withReferencedFrames(const QString &text, const QStringList &paths)
{
    const QString trimmed = text.trimmed();
    if (containsPathToken(trimmed) || paths.isEmpty())
        return trimmed;
    // The block names the paths as plain lines, not as tokens, below a translated heading. A blank
    // message becomes the block alone.
    const QString block =
        QCoreApplication::translate("ChartFramePathInline", "[Referenced project frames]\n") + paths.join(QLatin1Char('\n'));
    return trimmed.isEmpty() ? block : trimmed + QStringLiteral("\n\n") + block;
}

void insertPathTokens(QPlainTextEdit *editor, const QStringList &paths)
{
    if (!editor || paths.isEmpty())
        return;
    // textCursor() returns a copy, so the inserts go through that copy and setTextCursor
    // afterwards moves the visible caret behind the last token. If text is selected, the first
    // insert replaces it.
    QTextCursor cursor = editor->textCursor();
    bool first = true;
    for (const QString &path : paths) {
        const QString token = pathToken(path);
        if (token.isEmpty())
            continue;
        // `first` changes only after a token was really written, so skipped paths leave no stray
        // blanks.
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

QString makeFileToken(const QString &path)
{
    // QFileInfo resolves a relative path against the current directory, so the token carries an
    // absolute path and stays valid if that directory changes later.
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists() || info.isDir())
        return QString();
    return QStringLiteral("file:") + slashed(info.absoluteFilePath());
}

QString makeFolderToken(const QString &path)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isDir())
        return QString();
    return QStringLiteral("folder:") + slashed(info.absoluteFilePath());
}

QString localPathOfFileToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (!trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QString();
    const QString rest = trimmed.mid(5).trimmed();
    if (rest.startsWith(QLatin1String("//"))) {
        const QUrl url(QStringLiteral("file:") + rest);
        return url.isLocalFile() ? url.toLocalFile() : rest;
    }
    return rest;
}

bool isImageFileToken(const QString &token)
{
    // Folder tokens and plain frame paths lack the "file:" prefix, come back empty here and so
    // never count as images.
    const QString path = localPathOfFileToken(token);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // An existing file is judged by its MIME type, whatever its suffix. Only when there is no such
    // file does the suffix decide, so "file:/gone/a.PNG" still counts as an image.
    if (info.isFile())
        return QMimeDatabase().mimeTypeForFile(info).name().startsWith(QLatin1String("image/"));
    static const QStringList suffixes = {"png", "jpg", "jpeg", "gif", "bmp", "webp"};
    return suffixes.contains(info.suffix().toLower());
}

bool hasFramePathMime(const QMimeData *data)
{
    return data
        && (data->hasFormat(QStringLiteral("darg_ai_project_tree"))
            || data->hasFormat(QStringLiteral("darg_project_tree")));
}

bool hasDroppableFiles(const QMimeData *data)
{
    if (!data)
        return false;
    // Raw image data may come without any URL, so it is accepted before the URLs are looked at.
    if (data->hasImage())
        return true;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

ChartFramePathChips::ChartFramePathChips(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartFramePathChips"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The selectors match the object names that rebuildChips gives the chip, its label and its
    // close button; renaming one there drops its styling.
    setStyleSheet(QStringLiteral(
        "QFrame#ChartFramePathChip {  background: #eef4ff;  border: 1px solid #c5d4f0;  border-radius: 10px;}"
        "QLabel#ChartFramePathChipLabel {  color: #1a3a6b;  font-size: 11px;  background: transparent;  border: none;  "
        "padding: 0;}QToolButton#ChartFramePathChipClose {  border: none;  background: transparent;  color: #5a6a80;  "
        "font-size: 13px;  font-weight: bold;  padding: 0 2px;  min-width: 16px;  max-width: 16px;}"
        "QToolButton#ChartFramePathChipClose:hover {  color: #b91c1c;  background: rgba(185,28,28,0.08);  "
        "border-radius: 8px;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_container = new QWidget(this);
    m_container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_rows = new QVBoxLayout(m_container);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(kChipRowSpacing);
    m_rows->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(m_container);
    setVisible(false);
}

QStringList ChartFramePathChips::pathsFromMime(const QMimeData *data)
{
    QStringList out;
    if (!data)
        return out;
    // Both formats may be present; their paths land in one list, without duplicates.
    if (data->hasFormat(QStringLiteral("darg_ai_project_tree"))) {
        const QString text = QString::fromUtf8(data->data(QStringLiteral("darg_ai_project_tree")));
        // Senders join with the four characters "/r/n"; a single part may still hold real line breaks.
        QStringList parts = text.split(QStringLiteral("/r/n"), Qt::SkipEmptyParts);
        // One part or none means the separator did not occur, so real line breaks are tried:
        // "a/r/nb" gives a and b at once, "a\nb" only through this second split.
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
    // appendOnce may have dropped every path; an unchanged count then means no rebuild and no
    // signal.
    if (m_paths.size() == before)
        return;
    rebuildChips();
    emit pathsChanged();
    // Wraps the chips once more after control returns to the event loop, when the layout may have
    // given the widget a different width. Using `this` as context cancels the call if the widget
    // is destroyed first, and no second pathsChanged is sent.
    QTimer::singleShot(0, this, [this] { rebuildChips(); });
}

void ChartFramePathChips::removePath(const QString &path)
{
    // Stored paths are trimmed, so the argument is trimmed too before the comparison.
    if (!m_paths.removeOne(path.trimmed()))
        return;
    rebuildChips();
    emit pathsChanged();
}

void ChartFramePathChips::clearPaths()
{
    if (m_paths.isEmpty())
        return;
    m_paths.clear();
    rebuildChips();
    emit pathsChanged();
}

void ChartFramePathChips::onRemoveClicked()
{
    // The button carries its full path as a property, because the label may show only an elided
    // form.
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        removePath(button->property("framePath").toString());
}

QSize ChartFramePathChips::sizeHint() const
{
    if (m_paths.isEmpty())
        return QSize(0, 0);
    const int width = availableChipWidth();
    return QSize(width, heightForWidth(width));
}

QSize ChartFramePathChips::minimumSizeHint() const
{
    return sizeHint();
}

int ChartFramePathChips::heightForWidth(int width) const
{
    if (m_paths.isEmpty())
        return 0;
    // Counts rows by placing chips from left to right. With chips of 100, 150 and 90 px and a
    // width of 260, the first two fill 250 and the third starts row two, giving 26 * 2 + 4 * 1 =
    // 56 px.
    const int limit = qMax(width, 120);
    int rows = 1;
    int x = 0;
    for (const QString &path : m_paths) {
        const int g = chipWidth(path);
        // Testing x > 0 keeps a chip wider than the limit in the row it starts, instead of leaving
        // an empty row above it.
        if (x > 0 && x + g > limit) {
            ++rows;
            x = 0;
        }
        x += g;
    }
    return kChipRowHeight * rows + kChipRowSpacing * (rows - 1);
}

void ChartFramePathChips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Which chip goes in which row depends on the width, so a resize lays them all out again.
    rebuildChips();
}

int ChartFramePathChips::chipWidth(const QString &path) const
{
    // Measures the path as elided to 200 px and adds 30 px for the rest of the chip: a text 70 px
    // wide counts as 100.
    const QFontMetrics metrics(font());
    return metrics.horizontalAdvance(metrics.elidedText(path, Qt::ElideMiddle, 200)) + 30;
}

int ChartFramePathChips::availableChipWidth() const
{
    // Tries the widget's own contents, then its full width, then the parent's contents less its
    // layout margins, with 120 as the floor. A parent 400 px wide with margins of 10 on each side
    // gives 380.
    if (contentsRect().width() > 7)
        return contentsRect().width();
    if (width() > 7)
        return width();
    QWidget *owner = parentWidget();
    if (!owner)
        return 120;
    int available = owner->contentsRect().width();
    if (QLayout *layout = owner->layout())
        available -= layout->contentsMargins().left() + layout->contentsMargins().right();
    return qMax(available, 120);
}

void ChartFramePathChips::rebuildChips()
{
    if (!m_rows || !m_container)
        return;
    // takeAt hands over the layout item, which must be deleted here. The row widget gets
    // deleteLater because a rebuild can start from the click of a close button inside it, which
    // must outlive its own signal.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_paths.isEmpty()) {
        hide();
        updateGeometry();
        return;
    }
    const int width = availableChipWidth();
    int x = 0;
    QHBoxLayout *row = nullptr;
    // Captures `row` and `x` by reference, so each call redirects the loop below to a new, empty
    // row.
    auto startRow = [&] {
        auto *rowWidget = new QWidget(m_container);
        rowWidget->setFixedHeight(kChipRowHeight);
        rowWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_rows->addWidget(rowWidget);
        x = 0;
    };
    startRow();
    for (const QString &path : m_paths) {
        // Created without a parent; adding it to the row's layout makes the row widget its owner,
        // so deleting the row later removes its chips too.
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("ChartFramePathChip"));
        chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        chip->setFixedHeight(22);
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(6, 2, 2, 2);
        chipLayout->setSpacing(2);
        auto *label = new QLabel(chip);
        label->setObjectName(QStringLiteral("ChartFramePathChipLabel"));
        label->setToolTip(path);
        label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, 200));
        label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto *close = new QToolButton(chip);
        close->setObjectName(QStringLiteral("ChartFramePathChipClose"));
        close->setText(QStringLiteral("\u00d7"));
        close->setToolTip(QObject::tr("Remove this reference"));
        close->setCursor(Qt::PointingHandCursor);
        close->setAutoRaise(true);
        close->setProperty("framePath", path);
        connect(close, &QToolButton::clicked, this, &ChartFramePathChips::onRemoveClicked);
        chipLayout->addWidget(label, 0, Qt::AlignVCenter);
        chipLayout->addWidget(close, 0, Qt::AlignVCenter);
        const int g = chipWidth(path);
        if (x > 0 && x + g > width)
            startRow();
        row->addWidget(chip, 0, Qt::AlignLeft | Qt::AlignVCenter);
        x += g;
    }
    show();
    setMinimumHeight(heightForWidth(width));
    updateGeometry();
}
