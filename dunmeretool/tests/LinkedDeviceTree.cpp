#include "LinkedDeviceTree.h"

#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The pictures live in the tool library's resources, which a test program
// must load itself.
static void initToolResources() { Q_INIT_RESOURCE(dunmeretool); }

QString iconOf(const QTreeWidgetItem *row)
{
    initToolResources();
    namespace F = LinkedDeviceRows;
    const QImage shown = row->icon(F::Name).pixmap(16).toImage();
    for (const char *file : {F::PresentIcon, F::MissingIcon, F::ModifiedIcon, F::AddedIcon}) {
        const QImage image = QIcon(QLatin1String(file)).pixmap(16).toImage();
        if (!image.isNull() && image == shown)
            return QString::fromLatin1(file).section('/', -1);
    }
    return shown.isNull() ? "none" : "another";
}
