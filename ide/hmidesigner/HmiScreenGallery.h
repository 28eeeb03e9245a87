#pragma once

#include <QListWidget>
#include <QPixmap>
#include <QString>
#include <QVector>

#include <functional>

// One tile of the screen gallery.
struct HmiGalleryEntry
{
    QString screenId;
    QString name;
    QString detail;
    QString tooltip;
    QString badge;
    bool marked = false;
};

// The thumbnail view of a screen list: one tile per screen and a last tile
// that asks for a new screen. Tiles are pictures of their own (thumbnail,
// badge, star and caption), so the list draws no text.
class HmiScreenGallery : public QListWidget
{
    Q_OBJECT
public:
    explicit HmiScreenGallery(QWidget *parent = nullptr);

    // AI paths of the selected rows and whether a drag may carry them.
    std::function<QStringList()> pathsProvider;
    std::function<bool()> canDrag;

    void setEntries(const QVector<HmiGalleryEntry> &entries);
    const QVector<HmiGalleryEntry> &entries() const { return m_entries; }
    void setThumbnail(const QString &screenId, const QPixmap &pixmap);
    void filterByIds(const QStringList &screenIds, bool active);
    void selectScreen(const QString &screenId, bool scroll);
    QString currentScreen() const;
    double setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QStringList screenIds() const;
    bool containsScreen(const QString &screenId) const;
    int dropIndexAt(const QPoint &pos) const;
    void setCreateText(const QString &text);
    QString createText() const { return m_createText; }
    QSize thumbSize() const { return QSize(m_thumbWidth, m_thumbHeight); }
    QSize cellSize() const { return QSize(m_cellWidth, m_cellHeight); }
    int shownDropIndex() const { return m_dropIndex; }
    // The data a drag of the current tile carries; null without one.
    QMimeData *dragMimeData() const;

    static QString captionFor(const HmiGalleryEntry &entry);
    static double snapZoom(double zoom);

signals:
    void screenSelected(const QString &screenId);
    void screenActivated(const QString &screenId);
    void createRequested();
    void itemMenuRequested(const QString &screenId, const QPoint &globalPos);
    void zoomChanged(double zoom);
    void reorderRequested(const QString &screenId, int toIndex);
    // The gallery was shown: the thumbnails it holds may be behind its screens.
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void layoutTiles();
    void repaintTiles();
    QPixmap tilePicture(const QListWidgetItem *tile) const;
    QPixmap createTilePicture() const;
    bool handleDragEvent(QEvent *event);
    QList<QListWidgetItem *> visibleScreenTiles() const;

    QVector<HmiGalleryEntry> m_entries;
    QString m_createText;
    double m_zoom = 1.0;
    int m_thumbWidth = 196;
    int m_thumbHeight = 120;
    int m_textHeight = 40;
    int m_cellWidth = 196;
    int m_cellHeight = 160;
    int m_dropIndex = -1;
};
