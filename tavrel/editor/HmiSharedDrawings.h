#pragma once

// The drawings the items of one view make while one paint of it lasts: an item that draws as one drawn
// before it in that paint (a copy of one element at another place, thousands of them after a paste) takes
// that drawing instead of drawing its own. Only within one paint: between two, what an item draws from
// (tables, live values, the time) may have changed.

#include <tavrel/TavrelExport.h>

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QVector>

class HmiGraphicsItem;

class TAVREL_EXPORT HmiSharedDrawings
{
public:
    // The drawings shared while it lives; none are kept after it.
    class Paint
    {
    public:
        explicit Paint(HmiSharedDrawings &drawings);
        ~Paint();
        Paint(const Paint &) = delete;
        Paint &operator=(const Paint &) = delete;

    private:
        HmiSharedDrawings &m_drawings;
    };

    // How a drawing was made: into a pixmap of that size and ratio, through that transform, with those hints.
    struct Form
    {
        QTransform itemToPixmap;
        QSize size;
        qreal ratio = 1;
        QPainter::RenderHints hints;
        bool operator==(const Form &other) const;
    };

    // A drawing made in this paint: by which item, in which form, the part of it that was painted and the entry
    // of the process's pixmap cache that holds it.
    struct Drawing
    {
        const HmiGraphicsItem *item = nullptr;
        Form form;
        QPixmap pixmap;
        QRect painted;
        QPixmapCache::Key key;
    };

    // The drawing made in this paint by an item that draws as `item` does, in that form; null when none. It lasts
    // until the next keep().
    const Drawing *find(const HmiGraphicsItem &item, const QString &type, const Form &form) const;
    void keep(const Drawing &drawing, const QString &type);

private:
    bool m_painting = false;
    // By element type, the latest few of each: a look is found again among the copies that follow it.
    QHash<QString, QVector<Drawing>> m_drawings;
};
