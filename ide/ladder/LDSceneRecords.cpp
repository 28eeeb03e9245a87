/*
 * Loads a network from XML and carries cells through clipboard and drag as XML bytes under one
 * MIME format. Pasting and dropping share one path: read the cells back, sort them, and let
 * makePlaceCommand position them at the cursor.
 */
#include "LDScene.h"

#include "CallBoxRules.h"
#include <ladder/doc/undo/LadderCommands.h>
#include "SimpleCells.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>

#include <foundation/xml/DomReader.h>

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QMimeData>

#include <algorithm>

namespace {

const char *const dragFormat = "DRAG_MOVE";

bool sortsBefore(const Element *a, const Element *b)
{
    return a->row != b->row ? a->row < b->row : a->col < b->col;
}

} // namespace

bool LDScene::readNetwork(const QDomElement &network, QString *error)
{
    // A failed read returns before the view is refreshed.
    if (!m_cells.read(network, projectLookup(), error))
        return false;
    showLoadedCells({elementList, {}, 0});
    return true;
}

QMimeData *LDScene::elementsToMimeData(const QList<Element *> &elements) const
{
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    for (const Element *e : elements)
        NetworkCells::writeCell(document, root, e);
    auto *data = new QMimeData;
    data->setData(QLatin1String(dragFormat), document.toString(1).toUtf8());
    return data;
}

GroupCmds *LDScene::makePasteCommand(const QMimeData *data)
{
    if (isReadOnly() || !data || !data->hasFormat(QLatin1String(dragFormat)))
        return nullptr;
    QDomDocument document;
    if (!setBoundedDomContent(document, data->data(QLatin1String(dragFormat))))
        return nullptr;
    QList<Element *> cells = m_cells.readCells(document.documentElement(), projectLookup());
    if (cells.isEmpty())
        return nullptr;
    // The topmost, then leftmost cell must come first, because makePlaceCommand uses the first
    // cell as the origin of the whole group.
    std::stable_sort(cells.begin(), cells.end(), sortsBefore);
    // A leading vertical line is anchored one row below the cursor: with the cursor on row 3 it
    // goes to row 4.
    const int anchorRow = cursorCell->row + (cells.first()->type == VLINE_TYPE ? 1 : 0);
    return makePlaceCommand(cells, anchorRow, cursorCell->col);
}

GroupCmds *LDScene::dropCells(const QMimeData *data)
{
    return makePasteCommand(data);
}

void LDScene::pasteFromClipboard()
{
    pushCommand(makePasteCommand(QApplication::clipboard()->mimeData()));
}
