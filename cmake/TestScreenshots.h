#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

// Pictures of what a test shows, for a person to look at. They are written only when
// QUORVANTIS_SCREENSHOTS names a folder, so that a normal run leaves no file that no one reads; what a
// test asserts about a picture, it checks on the image itself.
namespace QuorvantisTest {

inline QString screenshotFolder()
{
    return qEnvironmentVariable("QUORVANTIS_SCREENSHOTS");
}

// Writes the image as `name` (a relative path such as "ladder/editor.png") below the folder; false when
// no folder is named or the file cannot be written.
inline bool keepScreenshot(const QImage &image, const QString &name)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path);
}

inline bool keepScreenshot(QWidget *widget, const QString &name)
{
    return !screenshotFolder().isEmpty() && keepScreenshot(widget->grab().toImage(), name);
}

// The colours of a part of a picture, every second pixel of every second row: 1 where nothing was painted.
inline int distinctColours(const QImage &image, const QRect &area)
{
    QSet<QRgb> seen;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2)
            seen.insert(image.pixel(x, y));
    }
    return seen.size();
}

} // namespace QuorvantisTest
