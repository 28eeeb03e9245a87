// The palette and the outline of the screen editor, and new elements.
#include "HmiScreenEditor.h"

#include "HmiAiTable.h"
#include "HmiIds.h"
#include "HmiManagerFrame.h"
#include "HmiOutlineList.h"
#include "HmiScreenEditChange.h"

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/paint/HmiPaletteIcon.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QDrag>
#include <QItemSelection>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QResizeEvent>

#include <algorithm>

namespace {

// One palette group: a grid of component icons exactly as tall as its rows.
class HmiPaletteGrid : public QListWidget
{
public:
    using QListWidget::QListWidget;

    bool hasHeightForWidth() const override { return true; }
    // Width 160 with 50 by 50 cells gives (160 - 8) / 50 = 3 columns; 7 icons then need (7 + 2) /
    // 3 = 3 rows and a height of 156. The qMax calls keep the divisors at 1 or more and leave an
    // empty grid one row tall.
    int heightForWidth(int width) const override
    {
        const int columns = qMax(1, (width - 8) / qMax(1, gridSize().width()));
        const int rows = qMax(1, (count() + columns - 1) / columns);
        return gridSize().height() * rows + 6;
    }
    QSize sizeHint() const override
    {
        const int width = qMax(160, this->width());
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(44, 44); }

protected:
    // The height follows the width alone, so the resize that setFixedHeight brings about computes
    // the same height again and the sequence settles.
    void resizeEvent(QResizeEvent *event) override
    {
        QListWidget::resizeEvent(event);
        setFixedHeight(heightForWidth(width()));
    }
    // Replaces the drag of the base class so that the payload is just the component type as UTF-8.
    // The drag only offers a copy, which leaves the palette item in place.
    void startDrag(Qt::DropActions) override
    {
        const QListWidgetItem *item = currentItem();
        const QString type = item ? item->data(Qt::UserRole).toString() : QString();
        if (type.isEmpty())
            return;
        auto *mime = new QMimeData;
        mime->setData(Hmi::kMimeType(), type.toUtf8());
        // The drag takes ownership of the mime data, and Qt deletes the drag itself once it is
        // done.
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }
};

} // namespace

// A hidden editor only notes that a build is due; paletteWidgetHost carries it out when the
// palette is next asked for.
void HmiScreenEditor::refreshPalette()
{
    if (isVisible())
        buildPalette();
    else
        palettePending = true;
}

QWidget *HmiScreenEditor::paletteWidgetHost() const
{
    // The getter is const for its callers, yet the overdue build has to happen before they receive
    // the host, hence the cast.
    if (palettePending)
        const_cast<HmiScreenEditor *>(this)->buildPalette();
    return paletteHost;
}

void HmiScreenEditor::buildPalette()
{
    palettePending = false;
    if (!paletteHost)
        return;
    QLayout *layout = paletteHost->layout();
    // takeAt hands over the layout item but not its widget, so both are disposed of. deleteLater
    // keeps a grid alive until control is back in the event loop, in case the rebuild was reached
    // from one of its own signals. The closing stretch has no widget and goes the same way.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QString filter = paletteFilter ? paletteFilter->text().trimmed() : QString();
    // The hash has no order of its own; this list keeps the categories in the order the catalog
    // first names them.
    QStringList order;
    QHash<QString, QList<HmiComponentInfo>> groups;
    for (const HmiComponentInfo &info : catalog.components()) {
        if (info.categoryId.compare(QLatin1String("scenes"), Qt::CaseInsensitive) == 0)
            continue;
        // The filter is matched as one piece of text against name, type and category joined by
        // spaces, so typing a category name brings up its whole group.
        const QString haystack = info.displayName + QLatin1Char(' ') + info.type + QLatin1Char(' ') + info.categoryName;
        if (!filter.isEmpty() && !haystack.contains(filter, Qt::CaseInsensitive))
            continue;
        if (!groups.contains(info.categoryId))
            order.append(info.categoryId);
        groups[info.categoryId].append(info);
    }
    for (const QString &categoryId : order) {
        // A category enters the order list only together with its first component, so first()
        // always has an element here.
        const QList<HmiComponentInfo> &members = groups.value(categoryId);
        const QString caption = members.first().categoryName.isEmpty() ? categoryId : members.first().categoryName;
        auto *label = new QLabel(caption, paletteHost);
        label->setStyleSheet(QStringLiteral("color: #475569; font-size: 11px;"));
        layout->addWidget(label);
        auto *grid = new HmiPaletteGrid(paletteHost);
        grid->setViewMode(QListView::IconMode);
        grid->setResizeMode(QListView::Adjust);
        grid->setMovement(QListView::Static);
        grid->setFlow(QListView::LeftToRight);
        grid->setWrapping(true);
        grid->setDragEnabled(true);
        grid->setIconSize(QSize(44, 44));
        grid->setGridSize(QSize(50, 50));
        grid->setSpacing(2);
        grid->setUniformItemSizes(true);
        grid->setFrameShape(QFrame::NoFrame);
        // The grid is sized to show all its rows, so scrolling is left to whatever holds the
        // palette.
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
        for (const HmiComponentInfo &info : members) {
            auto *item = new QListWidgetItem(hmiMakePaletteIcon(info), QString(), grid);
            item->setSizeHint(QSize(50, 50));
            item->setToolTip(info.displayName);
            // Both startDrag and onPaletteItemActivated read the type back from this role; the
            // item shows no text, only an icon and a tooltip.
            item->setData(Qt::UserRole, info.type);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        }
        connect(grid, &QListWidget::itemDoubleClicked, this, &HmiScreenEditor::onPaletteItemActivated);
        layout->addWidget(grid);
    }
    // Takes up the spare height below the last group, so the groups stay packed at the top.
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addStretch(1);
}

void HmiScreenEditor::onPaletteFilterChanged(const QString &)
{
    refreshPalette();
}

void HmiScreenEditor::onPaletteItemActivated(QListWidgetItem *item)
{
    const QString type = item ? item->data(Qt::UserRole).toString() : QString();
    if (!type.isEmpty())
        onDropped(type, QPointF(24, 24));
}

// Dropping and double-clicking both end here. The element is filled in completely before it is
// appended, since the document stores a copy and later changes to the local one would not reach
// it.
void HmiScreenEditor::onDropped(const QString &type, const QPointF &scenePos)
{
    if (type.trimmed().isEmpty())
        return;
    // Has to be taken before the document changes, because commitEdit is given it as the state to
    // compare with or return to.
    const HmiDocument before = hmiEditBase(document);
    const bool scene = isBuiltinSceneType(type);
    // A built-in scene gets its id and its catalog entry under the common type; its own type is
    // put back below when there is a manager frame to apply it.
    const QString elementType = scene ? QStringLiteral("Scene") : type;
    HmiElement element;
    element.id = document.nextElementId(elementType);
    element.type = elementType;
    element.x = Hmi::snap(int(scenePos.x()), 8);
    element.y = Hmi::snap(int(scenePos.y()), 8);
    const HmiComponentInfo *info = catalog.find(elementType);
    // A type the catalog does not know still gets a usable size of 80 by 40.
    element.w = info ? info->defaultW : 80;
    element.h = info ? info->defaultH : 40;
    // New elements go on top: with stacking values 3 and 7 present the new one gets 8, and in an
    // empty document it gets 1.
    int maxZ = 0;
    for (const HmiElement &other : document.elements)
        maxZ = qMax(maxZ, other.z);
    element.z = maxZ + 1;
    if (info) {
        for (auto it = info->defaultProps.cbegin(); it != info->defaultProps.cend(); ++it)
            element.props.insert(it.key(), it.value());
    }
    // Runs after the catalog defaults are in, so the renderer sees them and has the later word.
    if (const HmiRenderer *renderer = hmiFindRenderer(info, element))
        renderer->seedNewElement(&element);
    if (scene && managerFrame) {
        element.type = type;
        managerFrame->applySceneComponent(&element, true);
    }
    document.elements.append(element);
    commitEdit(before, tr("Add"));
    // The canvas is rebuilt before selecting, as the new id is not among its elements until then.
    rebuildCanvas();
    selectOnCanvas({element.id});
}

// A hidden, locked Button b1 in group g1 reads "Button b1 [g1] (hidden) *".
QString HmiScreenEditor::outlineText(const HmiElement &element) const
{
    // Made in one allocation: a paste of thousands makes as many rows.
    const QLatin1String hidden(" (hidden)");
    const QLatin1String locked(" *");
    QString text;
    // The 4 counts the space after the type, the space and opening bracket before the group, and
    // the closing bracket.
    text.reserve(element.type.size() + element.id.size() + element.groupId.size() + 4 + hidden.size()
                 + locked.size());
    text.append(element.type).append(QLatin1Char(' ')).append(element.id);
    if (!element.groupId.isEmpty())
        text.append(QLatin1String(" [")).append(element.groupId).append(QLatin1Char(']'));
    if (element.propString(QStringLiteral("visible")).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        text.append(hidden);
    if (isLocked(element))
        text.append(locked);
    return text;
}

// Takes the cheapest of three ways: only the selection when no row would read differently, new
// texts for the changed elements when the step named them, or new texts for all. The last two both
// sort and set all rows again.
void HmiScreenEditor::refreshOutline()
{
    if (!outline)
        return;
    // A row reads the element's type, id, group, stacking and visible and locked props: none of its place.
    // After a step that named what it changed of the rows shown, only those are compared.
    const bool told = stepChange && stepChange->change.from.isSharedWith(outlinedElements)
                      && stepChange->tellsOf(document.elements);
    // The sizes are compared first, so an added or removed element always leads to new rows and
    // the loops can use one index for both lists.
    const bool onlyMoved = outlinedElements.size() == document.elements.size() && [this, told] {
        if (told) {
            for (const int i : qAsConst(stepChange->change.changed)) {
                if (i >= outlinedElements.size() || !hmiSameButPlace(outlinedElements.at(i), document.elements.at(i)))
                    return false;
            }
            return true;
        }
        for (int i = 0; i < outlinedElements.size(); ++i) {
            if (!hmiSameButPlace(outlinedElements.at(i), document.elements.at(i)))
                return false;
        }
        return true;
    }();
    const QVector<HmiElement> &elements = document.elements;
    // The copy is still replaced: sharing its data with the document is what lets the next step
    // pass the isSharedWith test above.
    if (onlyMoved) {
        // Each row reads as it did: the texts kept stay those of the elements at their places.
        outlinedElements = elements;
        showSelectionInOutline(canvas->selectedIds());
        return;
    }
    // The texts of the elements a told step left as they were are those their rows were made with.
    QVector<QString> texts(elements.size());
    QVector<bool> kept(elements.size(), false);
    if (told && outlinedTexts.size() == outlinedElements.size()) {
        // With 5 elements outlined and 6 now present, the first 5 texts start as kept, the changed
        // ones are struck out, and the sixth is made new.
        std::fill(kept.begin(), kept.begin() + qMin(outlinedElements.size(), elements.size()), true);
        for (const int i : qAsConst(stepChange->change.changed)) {
            if (i >= 0 && i < kept.size())
                kept[i] = false;
        }
    }
    for (int i = 0; i < elements.size(); ++i)
        texts[i] = kept.at(i) ? outlinedTexts.at(i) : outlineText(elements.at(i));
    // Both lists are stored in document order, not row order, so index i means the same element in
    // each.
    outlinedElements = elements;
    outlinedTexts = texts;
    QVector<const HmiElement *> sorted;
    sorted.reserve(elements.size());
    for (const HmiElement &element : elements)
        sorted.append(&element);
    // Topmost first, ties by id: b at 5, a at 2 and c at 5 give the rows b, c, a.
    std::stable_sort(sorted.begin(), sorted.end(), [](const HmiElement *a, const HmiElement *b) {
        return a->z != b->z ? a->z > b->z : a->id < b->id;
    });
    QVector<HmiOutlineList::Row> rows;
    rows.reserve(sorted.size());
    // The pointers lead into the document's own array, so subtracting its start gives the index of
    // the text.
    for (const HmiElement *element : qAsConst(sorted))
        rows.append({element->id, texts.at(int(element - elements.constData()))});
    outline->setRows(rows);
    showSelectionInOutline(canvas->selectedIds());
}

void HmiScreenEditor::showSelectionInOutline(const QStringList &ids)
{
    // Every row read again only when the rows, their selection or the ids changed since it was shown (the
    // selection is compared itself: a row clicked is handled before any listener of the change is told).
    if (outlineShowsSelection && ids == outlineSelection && outline->selectionModel()->selection() == outlineRanges)
        return;
    // One selection of whole runs of rows, set at once: row by row each change
    // would be told and laid out on its own.
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    QItemSelection selection;
    const QAbstractItemModel *model = outline->model();
    int runStart = -1;
    const QVector<HmiOutlineList::Row> &rows = outline->rows();
    const int count = rows.size();
    // Runs one step past the last row to close a run that reaches the end: with rows 1 to 3 of 4
    // wanted, the range is added when row is 4.
    for (int row = 0; row <= count; ++row) {
        const bool selected = row < count && wanted.contains(rows.at(row).id);
        if (selected && runStart < 0) {
            runStart = row;
        } else if (!selected && runStart >= 0) {
            selection.select(model->index(runStart, 0), model->index(row - 1, 0));
            runStart = -1;
        }
    }
    // Silences the outline's own signals only; the selection model still reports the change, so
    // the view repaints.
    const QSignalBlocker blocker(outline);
    outline->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Read back from the model, so the early return above compares with what the model really
    // holds.
    outlineRanges = outline->selectionModel()->selection();
    outlineSelection = ids;
    outlineShowsSelection = true;
}

void HmiScreenEditor::afterSelectionChange()
{
    // Comes first, so that the outline, the properties and the status all see whole groups.
    expandSelectionToGroups();
    syncOutlineSelection();
    rebuildPropertyTree();
    updateStatus();
}

void HmiScreenEditor::onSelectionChanged()
{
    // A selection this class sets on the canvas itself comes back as a signal; the flag stops it
    // from being handled twice.
    if (syncing)
        return;
    afterSelectionChange();
}

void HmiScreenEditor::onOutlineSelectionChanged()
{
    if (syncing || !canvas)
        return;
    const QStringList ids = outline->selectedIds();
    syncing = true;
    canvas->selectIds(ids);
    // Must be cleared before the follow-up, as syncOutlineSelection does nothing while it is set.
    // The follow-up is called by hand because the canvas signal was ignored.
    syncing = false;
    afterSelectionChange();
}

void HmiScreenEditor::expandSelectionToGroups()
{
    if (previewOn || !canvas)
        return;
    // Most screens hold no group: nothing to look up then, however many are selected.
    if (std::all_of(document.elements.cbegin(), document.elements.cend(),
                    [](const HmiElement &element) { return element.groupId.isEmpty(); }))
        return;
    QStringList ids = canvas->selectedIds();
    QSet<QString> groups;
    for (const HmiElement *element : elementsOf(ids)) {
        if (!element->groupId.isEmpty())
            groups.insert(element->groupId);
    }
    if (groups.isEmpty())
        return;
    const QSet<QString> selected(ids.cbegin(), ids.cend());
    bool added = false;
    for (const HmiElement &element : qAsConst(document.elements)) {
        // The set never holds an empty group id, so ungrouped elements cannot match. With a, b and
        // c in one group, selecting b gives b, a, c.
        if (groups.contains(element.groupId) && !selected.contains(element.id)) {
            ids.append(element.id);
            added = true;
        }
    }
    if (added) {
        syncing = true;
        canvas->selectIds(ids);
        syncing = false;
    }
}

void HmiScreenEditor::syncOutlineSelection()
{
    if (!outline || syncing)
        return;
    syncing = true;
    showSelectionInOutline(canvas->selectedIds());
    syncing = false;
}

void HmiScreenEditor::onOutlineReordered()
{
    // The rows the user dragged no longer read as the elements they were made from.
    outlinedElements.clear();
    // With both copies empty, the next refreshOutline finds the sizes different and makes the rows
    // anew.
    outlinedTexts.clear();
    reorderFromOutline();
}

void HmiScreenEditor::reorderFromOutline()
{
    if (syncing || previewOn || !outline)
        return;
    const HmiDocument before = hmiEditBase(document);
    const int rows = outline->count();
    const QHash<QString, int> index = document.idIndex();
    bool changed = false;
    for (int row = 0; row < rows; ++row) {
        const int at = index.value(outline->rowId(row).toCaseFolded(), -1);
        HmiElement *element = at < 0 ? nullptr : &document.elements[at];
        // The top row gets the highest value, matching the outline's sort: three rows become 3, 2,
        // 1. Rows whose id is not found are passed over.
        if (element && element->z != rows - row) {
            element->z = rows - row;
            changed = true;
        }
    }
    if (!changed)
        return;
    // Read before the rebuild, so that the same ids can be selected again afterwards.
    const QStringList selected = canvas->selectedIds();
    commitEdit(before, tr("Reorder"));
    rebuildCanvas();
    selectOnCanvas(selected);
}

// Each selected id is appended to the screen's path after a hash sign, without duplicates: path P
// with a and b selected gives P#a and P#b. An empty path gives an empty list.
QStringList HmiScreenEditor::outlineAiPaths() const
{
    const QString base = fullPath(true).trimmed();
    QStringList paths;
    if (base.isEmpty())
        return paths;
    for (const QString &selectedId : outline->selectedIds()) {
        const QString id = selectedId.trimmed();
        const QString path = base + QLatin1Char('#') + id;
        if (!id.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

bool HmiScreenEditor::aiChatVisible() const
{
    // The AI chat window does not exist yet in this IDE.
    return false;
}
