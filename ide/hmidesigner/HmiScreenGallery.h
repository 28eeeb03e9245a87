#pragma once

#include <QListWidget>
#include <QString>
#include <QVector>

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
// that asks for a new screen.
class HmiScreenGallery : public QListWidget
{
    Q_OBJECT
public:
    explicit HmiScreenGallery(QWidget *parent = nullptr);

    void setEntries(const QVector<HmiGalleryEntry> &entries);
    const QVector<HmiGalleryEntry> &entries() const { return m_entries; }
    void setCurrentScreen(const QString &screenId);
    QString currentScreen() const;
    void setCreateText(const QString &text);
    // While filtering, only the listed screens keep their tiles visible.
    void setFilter(const QStringList &screenIds, bool filtering);
    QString createText() const { return m_createText; }

signals:
    void screenSelected(const QString &screenId);
    void screenActivated(const QString &screenId);
    void createRequested();

private:
    void rebuildTiles();
    QListWidgetItem *createTile() const;

    QVector<HmiGalleryEntry> m_entries;
    QString m_createText;
};
