#include "HmiScreenGallery.h"

#include <QSignalBlocker>

namespace {
const int kCreateRole = Qt::UserRole + 1;
}

HmiScreenGallery::HmiScreenGallery(QWidget *parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setSpacing(8);
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item && !item->data(kCreateRole).toBool())
            emit screenSelected(item->data(Qt::UserRole).toString());
    });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (item->data(kCreateRole).toBool())
            emit createRequested();
        else
            emit screenActivated(item->data(Qt::UserRole).toString());
    });
}

void HmiScreenGallery::setEntries(const QVector<HmiGalleryEntry> &entries)
{
    m_entries = entries;
    rebuildTiles();
}

void HmiScreenGallery::rebuildTiles()
{
    const QSignalBlocker blocker(this);
    clear();
    for (const HmiGalleryEntry &entry : m_entries) {
        QString caption = entry.name;
        if (!entry.detail.isEmpty() && entry.detail != entry.name)
            caption += QLatin1Char('\n') + entry.detail;
        if (!entry.badge.isEmpty())
            caption += QStringLiteral("\n[") + entry.badge + QLatin1Char(']');
        auto *item = new QListWidgetItem(caption, this);
        item->setData(Qt::UserRole, entry.screenId);
        item->setToolTip(entry.tooltip);
        if (entry.marked) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    addItem(createTile());
}

QListWidgetItem *HmiScreenGallery::createTile() const
{
    auto *item = new QListWidgetItem(QStringLiteral("+ ") + m_createText);
    item->setData(kCreateRole, true);
    return item;
}

void HmiScreenGallery::setCurrentScreen(const QString &screenId)
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        if (!tile->data(kCreateRole).toBool() && tile->data(Qt::UserRole).toString() == screenId) {
            setCurrentItem(tile);
            return;
        }
    }
    setCurrentItem(nullptr);
}

QString HmiScreenGallery::currentScreen() const
{
    const QListWidgetItem *tile = currentItem();
    return tile && !tile->data(kCreateRole).toBool() ? tile->data(Qt::UserRole).toString() : QString();
}

void HmiScreenGallery::setCreateText(const QString &text)
{
    m_createText = text;
    rebuildTiles();
}

void HmiScreenGallery::setFilter(const QStringList &screenIds, bool filtering)
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        if (!tile->data(kCreateRole).toBool())
            tile->setHidden(filtering && !screenIds.contains(tile->data(Qt::UserRole).toString()));
    }
}
