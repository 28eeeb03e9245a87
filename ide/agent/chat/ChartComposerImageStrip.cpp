/*
 * Keeps an ordered list of "file:" tokens and shows it as a row of thumbnails, hidden while the
 * list is empty. The methods that change the list end the same way: the thumbnails are rebuilt
 * from m_tokens and tokensChanged is emitted, while calls that change nothing return before both.
 * Thumbnails and close buttons carry their token in the "fileToken" property, which the click
 * handlers read back, so no index has to stay in step with the list. Reading tokens from dropped
 * data is static and leaves the strip's own list alone.
 */
#include "ChartComposerImageStrip.h"

#include "ChartDroppedImages.h"
#include "ChartPathTokens.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <QUrl>

namespace {

// The accepted tokens of the list in order: trimmed, "file:" in any case, no repeats.
QStringList acceptedTokens(QStringList list, const QStringList &tokens)
{
    // The list comes by value, so the caller's copy stays as it was and can be compared with the
    // result.
    for (const QString &token : tokens) {
        const QString trimmed = token.trimmed();
        // Case is ignored for the prefix alone, not for repeats: {"file:a"} with {" file:a ",
        // "C:/b", "FILE:a"} gives {"file:a", "FILE:a"}.
        if (trimmed.isEmpty() || list.contains(trimmed) || !trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        list.append(trimmed);
    }
    return list;
}

} // namespace

ChartComposerImageStrip::ChartComposerImageStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartComposerImageStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral(
        "QFrame#ChartComposerImageThumb {  background: #f4f6f8;  border: 1px solid #d5dce6;  border-radius: 8px;}"
        "QFrame#ChartComposerImageThumb:hover {  border: 1px solid #4f8cff;}QLabel#ChartComposerImageThumbLabel {  "
        "background: transparent;  border: none;}QToolButton#ChartComposerImageThumbClose {  border: none;  "
        "background: rgba(255,255,255,0.88);  color: #5a6a80;  font-size: 12px;  font-weight: bold;  border-radius: "
        "8px;  min-width: 16px;  max-width: 16px;  min-height: 16px;  max-height: 16px;}"
        "QToolButton#ChartComposerImageThumbClose:hover {  color: #b91c1c;  background: #fff;}"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The same state that rebuildThumbs() leaves for an empty list, so an unused strip takes no
    // height.
    setFixedHeight(0);
    hide();
}

void ChartComposerImageStrip::addTokens(const QStringList &tokens)
{
    const QStringList next = acceptedTokens(m_tokens, tokens);
    // Accepted tokens are only appended to the current list, so an equal size means that nothing
    // was added.
    if (next.size() == m_tokens.size())
        return;
    m_tokens = next;
    rebuildThumbs();
    emit tokensChanged();
}

void ChartComposerImageStrip::setTokens(const QStringList &tokens)
{
    const QStringList next = acceptedTokens({}, tokens);
    // Order counts here: the same tokens in another order are a change. An unchanged list returns
    // early, which saves loading every picture from disk again.
    if (next == m_tokens)
        return;
    m_tokens = next;
    rebuildThumbs();
    emit tokensChanged();
}

void ChartComposerImageStrip::clearTokens()
{
    if (m_tokens.isEmpty())
        return;
    m_tokens.clear();
    rebuildThumbs();
    emit tokensChanged();
}

bool ChartComposerImageStrip::replaceToken(const QString &oldToken, const QString &newToken)
{
    const QString from = oldToken.trimmed();
    const QString to = newToken.trimmed();
    const int at = m_tokens.indexOf(from);
    if (from.isEmpty() || to.isEmpty() || from == to || at < 0)
        return false;
    // Keeps the list free of repeats: replacing a by b turns {a, c} into {b, c}, but {a, b} into
    // {b}.
    if (m_tokens.contains(to))
        m_tokens.removeAt(at);
    else
        m_tokens[at] = to;
    rebuildThumbs();
    emit tokensChanged();
    return true;
}

void ChartComposerImageStrip::setRemovable(bool removable)
{
    // Only the close buttons and tooltips depend on this flag. The list stays the same, so
    // tokensChanged is not emitted.
    if (m_removable == removable)
        return;
    m_removable = removable;
    rebuildThumbs();
}

QStringList ChartComposerImageStrip::imageFilesFromMime(const QMimeData *data, const QString &sessionId)
{
    QStringList out;
    if (!data)
        return out;
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            const QString token = (QFileInfo(path).isDir() ? makeFolderToken(path) : makeFileToken(path)).trimmed();
            if (!token.isEmpty() && !out.contains(token))
                out.append(token);
        }
    }
    // Web addresses were skipped above, so a drag that offers such an address together with pixel
    // data still ends here and is saved as a new file.
    if (out.isEmpty() && data->hasImage()) {
        const QVariant value = data->imageData();
        // Data that does not convert gives a null image, for which saveDroppedImage() returns an
        // empty token.
        const QImage image = value.canConvert<QImage>() ? value.value<QImage>() : QImage();
        const QString token = saveDroppedImage(image, QStringLiteral("image"), sessionId).trimmed();
        if (!token.isEmpty())
            out.append(token);
    }
    return out;
}

QSize ChartComposerImageStrip::sizeHint() const
{
    // The height must agree with the fixed height set in rebuildThumbs().
    return m_tokens.isEmpty() ? QSize(0, 0) : QSize(qMax(width(), 72), 64);
}

QSize ChartComposerImageStrip::minimumSizeHint() const
{
    return sizeHint();
}

bool ChartComposerImageStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // An object without the property gives an empty string, and its event goes on to the base
        // class.
        const QString token = watched->property("fileToken").toString().trimmed();
        if (!token.isEmpty()) {
            emit thumbnailActivated(token);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartComposerImageStrip::onThumbCloseClicked()
{
    // sender() is set only while a signal of another object is being delivered, so a direct call
    // does nothing. The token is removed by value, and a button whose token has already left the
    // list has no effect.
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button || !m_tokens.removeOne(button->property("fileToken").toString().trimmed()))
        return;
    rebuildThumbs();
    emit tokensChanged();
}

void ChartComposerImageStrip::rebuildThumbs()
{
    // Taking an item out of the layout does not delete its widget. deleteLater() is needed because
    // a rebuild can start from a click on one of these very widgets: the close button, or a
    // thumbnail whose activation leads to replaceToken(). Deleting it at once would destroy an
    // object whose handler is still running. The layout item has no such tie and goes immediately;
    // the trailing stretch is an item without a widget.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_tokens.isEmpty()) {
        hide();
        setFixedHeight(0);
        updateGeometry();
        return;
    }
    for (const QString &token : m_tokens) {
        auto *thumb = new QFrame(this);
        thumb->setObjectName(QStringLiteral("ChartComposerImageThumb"));
        thumb->setFixedSize(60, 60);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->setProperty("fileToken", token);
        // The frame has no click signal of its own, so eventFilter() turns its mouse release into
        // thumbnailActivated.
        thumb->installEventFilter(this);
        thumb->setToolTip(tr("Click to preview%1").arg(m_removable ? tr(" / edit") : QString()));
        auto *label = new QLabel(thumb);
        label->setObjectName(QStringLiteral("ChartComposerImageThumbLabel"));
        // An inset of 2 on each side of the 60-pixel frame leaves the border visible.
        label->setGeometry(2, 2, 56, 56);
        label->setAlignment(Qt::AlignCenter);
        label->setScaledContents(false);
        // Mouse events pass through the label and land on the frame, which has the filter and the
        // token.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A file that cannot be loaded as a picture gives a null pixmap; the frame then stays
        // blank but can still be clicked and removed. A 1000x500 picture is shown at 56x28.
        const QPixmap pixmap(localPathOfFileToken(token));
        if (!pixmap.isNull())
            label->setPixmap(pixmap.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (m_removable) {
            auto *close = new QToolButton(thumb);
            close->setObjectName(QStringLiteral("ChartComposerImageThumbClose"));
            // The style sheet makes the button 16 wide, so 44 + 16 ends at the frame's right edge.
            close->move(44, 2);
            close->setText(QStringLiteral("\u00d7"));
            close->setToolTip(tr("Remove this screenshot"));
            close->setCursor(Qt::PointingHandCursor);
            close->setAutoRaise(true);
            close->setProperty("fileToken", token);
            connect(close, &QToolButton::clicked, this, &ChartComposerImageStrip::onThumbCloseClicked);
        }
        m_layout->addWidget(thumb, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Takes up the remaining width, so that the thumbnails stay together on the left.
    m_layout->addStretch();
    setFixedHeight(64);
    show();
    updateGeometry();
}
