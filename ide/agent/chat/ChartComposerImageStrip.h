#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QMimeData;

// A row of thumbnails of image "file:" tokens: in the composer with close
// buttons (click to preview and edit), in a user bubble without (click to preview).
class ChartComposerImageStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ChartComposerImageStrip(QWidget *parent = nullptr);

    QStringList tokens() const { return m_tokens; }
    void addTokens(const QStringList &tokens);
    void setTokens(const QStringList &tokens);
    void clearTokens();
    bool replaceToken(const QString &oldToken, const QString &newToken);
    void setRemovable(bool removable);
    bool isRemovable() const { return m_removable; }

    // Tokens of the dropped local files and folders; raw image data only when no file came along.
    static QStringList imageFilesFromMime(const QMimeData *data, const QString &sessionId = QString());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void thumbnailActivated(const QString &fileToken);
    void tokensChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onThumbCloseClicked();
    void rebuildThumbs();

    QStringList m_tokens;
    bool m_removable = true;
    QHBoxLayout *m_layout = nullptr;
};
