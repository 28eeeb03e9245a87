/*
 * Provides a table whose drag carries tool paths, and the format they travel in. startDrag asks
 * canDrag, then pathsProvider, and packs the paths with the functions in Hmi.
 */
#include "HmiAiTable.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>

HmiAiTable::HmiAiTable(int columns, QWidget *parent)
    : QTableWidget(0, columns, parent)
{
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

HmiAiTable::~HmiAiTable()
{
    // The callbacks may capture the frame; drop them before the table goes.
    pathsProvider = nullptr;
    canDrag = nullptr;
}

void HmiAiTable::startDrag(Qt::DropActions)
{
    // An unset canDrag permits the drag, while an unset pathsProvider yields no paths and so ends
    // it.
    if (canDrag && !canDrag())
        return;
    const QStringList paths = pathsProvider ? pathsProvider() : QStringList();
    if (paths.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(Hmi::aiPathsMimeType(), Hmi::aiPathsPayload(paths));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

namespace Hmi {

QString aiPathsMimeType()
{
    return QStringLiteral("darg_ai_project_tree");
}

QString aiPathSeparator()
{
    // Four plain characters, not a line break: the paths a and b are joined as a/r/nb.
    return QStringLiteral("/r/n");
}

QByteArray aiPathsPayload(const QStringList &paths)
{
    return paths.join(aiPathSeparator()).toUtf8();
}

} // namespace Hmi
