/*
 * Builds a panel with two tabs: a catalog of extension modules, and a tree showing which PLC
 * addresses the modules in the slots occupy. Top rows stand for slots, child rows for a module's
 * variables, and a variable's mapList holds its addresses as text. Addresses come from the
 * project's PLC_MapService, go into mapList, and the row texts are derived from there.
 * createSlotRows has to run before showModule, since rows are found by position. Writes to the I/O
 * tree happen with its signals blocked, because itemChanged is taken for an edit by the user.
 */
#include "hardwaretree.h"

#include "IOMap_Dialog.h"
#include "IOmapButton.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <plcmodel/OperandSyntax.h>
#include <project/PLC_Project.h>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>


namespace {

enum Role { DescriptionRole = Qt::UserRole, PictureRole, NameRole };

// A variable gets a row and addresses if it has data and is of kind 1, allotted in bits, or kind
// 5, allotted in words. layOut and syncSlotBindings count rows with this test, so changing it
// shifts row indexes and binding keys.
bool isShown(const ModuleDataPtr &variable)
{
    const int kind = variable->dataType.kind();
    return variable->byteLength > 0 && (kind == 1 || kind == 5);
}

// Rounds up so that an odd last byte still gets a word: 3 bytes give (3 + 1) / 2 = 2 words.
int wordCount(const ModuleDataPtr &variable)
{
    return (variable->byteLength + 1) / 2;
}

// The ampersand goes first, because the later replacements insert ampersands of their own that
// would otherwise be escaped again.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Gives syncSlotBindings the area number that bindHardware takes when a saved binding is restored.
int areaOfRegion(quint8 region)
{
    return region == FieldbusMapX ? 0 : region == FieldbusMapY ? 1 : 2;
}

} // namespace

hardwaretree::hardwaretree(PLC_Project *plc, Module *mainModule, QWidget *parent)
    : QWidget(parent), m_plc(plc), m_mainModule(mainModule)
{
    setObjectName(QStringLiteral("hardwaretree"));
    resize(155, 507);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    grid->addWidget(m_tabs, 0, 0);

    auto *catalogPage = new QWidget;
    catalogPage->setObjectName(QStringLiteral("tab"));
    auto *column = new QVBoxLayout(catalogPage);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    m_catalog = new QTreeWidget(catalogPage);
    m_catalog->setObjectName(QStringLiteral("treeWidget"));
    m_catalog->setHeaderHidden(true);
    m_catalog->setIconSize(QSize(24, 48));
    column->addWidget(m_catalog, 1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    m_description = new QTextBrowser(catalogPage);
    m_description->setObjectName(QStringLiteral("textBrowser"));
    m_description->setFixedHeight(100);
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_description->document()->setDocumentMargin(2);
    m_description->setStyleSheet(QStringLiteral(
        "QTextBrowser { background-color: rgb(240, 240, 240); border: 1px solid rgb(122, 122, 122); padding: 2px; }"));
    row->addWidget(m_description, 1);
    m_iconFrame = new QFrame(catalogPage);
    // The style sheet below selects the frame by this object name, so the two have to change
    // together.
    m_iconFrame->setObjectName(QStringLiteral("iconFrame"));
    m_iconFrame->setFixedSize(72, 100);
    m_iconFrame->setStyleSheet(QStringLiteral(
        "QFrame#iconFrame { background-color: rgb(240, 240, 240); border: 1px solid rgb(122, 122, 122); }"
        "QPushButton { background: transparent; border: none; }"));
    auto *iconLayout = new QVBoxLayout(m_iconFrame);
    iconLayout->setObjectName(QStringLiteral("iconFrameLayout"));
    iconLayout->setSpacing(0);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QPushButton(m_iconFrame);
    m_picture->setObjectName(QStringLiteral("pushButton"));
    m_picture->setFlat(true);
    m_picture->setEnabled(false);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    iconLayout->addWidget(m_picture);
    m_iconFrame->hide();
    row->addWidget(m_iconFrame);
    column->addLayout(row);
    m_tabs->addTab(catalogPage, tr("Hardware catalog"));

    auto *mapPage = new QWidget;
    mapPage->setObjectName(QStringLiteral("tab_2"));
    auto *mapGrid = new QGridLayout(mapPage);
    mapGrid->setObjectName(QStringLiteral("gridLayout_2"));
    mapGrid->setSpacing(0);
    mapGrid->setContentsMargins(0, 0, 0, 0);
    m_ioMap = new QTreeWidget(mapPage);
    m_ioMap->setObjectName(QStringLiteral("treeWidget_iomap"));
    m_ioMap->setColumnCount(3);
    m_ioMap->setHeaderLabels({tr("Slot"), tr("Name"), tr("Mapping")});
    m_ioMap->header()->setStretchLastSection(true);
    m_ioMap->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { height: 24px; border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QHeaderView::section { background-color: rgb(80, 80, 80); color: white; border-left: none; border-right: none; }"
        "QTreeWidget::item:selected { color: black; background-color: #E0E0E0; border-right: 1px solid black; "
        "border-bottom: 1px solid black; }"));
    mapGrid->addWidget(m_ioMap, 0, 0);
    m_tabs->addTab(mapPage, tr("IO mapping"));
    setWindowTitle(tr("Form"));

    loadCatalog();
    m_ioMap->setColumnWidth(0, 100);
    m_ioMap->setColumnWidth(1, 64);
    m_ioMap->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ioMap->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_ioMap->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Qt emits customContextMenuRequested only under this policy.
    m_ioMap->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ioMap, &QWidget::customContextMenuRequested, this, &hardwaretree::onIoMapContextMenu);
    connect(m_ioMap, &QTreeWidget::itemChanged, this, &hardwaretree::on_treeWidget_iomap_itemChanged);
    connect(m_ioMap, &QTreeWidget::itemDoubleClicked, this, &hardwaretree::onIoMapDoubleClicked);
    connect(m_catalog, &QTreeWidget::itemDoubleClicked, this, &hardwaretree::on_treeWidget_itemDoubleClicked);
    connect(m_catalog, &QTreeWidget::currentItemChanged, this, &hardwaretree::on_treeWidget_currentItemChanged);
    m_tabs->setCurrentIndex(0);
}

// Takes the entries from the first child element of the document's root. Besides the tree it fills
// the main module's extensionTable, which leads from an identification number to a module name.
void hardwaretree::loadCatalog()
{
    if (!m_mainModule)
        return;
    HardwareCatalogUtil::CatalogProblem problem = HardwareCatalogUtil::CatalogProblem::None;
    const QDomDocument document = HardwareCatalogUtil::catalogDocument(m_mainModule->family, &problem).document;
    if (document.isNull())
        return;
    const QDomElement list = document.documentElement().firstChildElement();
    for (QDomElement entry = list.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        const QString name = entry.attribute(QStringLiteral("ModuleName")).simplified();
        const QString type = entry.attribute(QStringLiteral("ModuleType")).simplified();
        if (name.isEmpty() || !type.startsWith(QLatin1String("Extend")))
            continue;
        const QString ident = entry.attribute(QStringLiteral("ModuleIdentNumber")).simplified().toUpper();
        if (!ident.isEmpty()) {
            bool ok = false;
            // toUpper above lets both 0x and 0X match. 0x1A is read in base 16 as 26, other text
            // in base 10. If it is no number, the table is left alone but the entry still gets its
            // item.
            const uint number = ident.contains(QLatin1String("0X")) ? ident.toUInt(&ok, 16) : ident.toUInt(&ok, 10);
            if (ok)
                m_mainModule->extensionTable.insert(number, name);
        }
        const QString picture =
            HardwareCatalogUtil::catalogPicture(m_mainModule->family, entry.attribute(QStringLiteral("Pixmap")).simplified());
        auto *item = new QTreeWidgetItem(m_catalog);
        item->setText(0, name);
        item->setIcon(0, QIcon(picture));
        item->setData(0, DescriptionRole, entry.attribute(QStringLiteral("Text")).simplified());
        item->setData(0, PictureRole, picture);
        item->setData(0, NameRole, name);
    }
}

// A null entry, meaning that nothing is current, empties the panel. If the picture cannot be
// loaded, the frame is hidden and the description stays.
void hardwaretree::showEntry(QTreeWidgetItem *entry)
{
    if (!entry) {
        m_description->clear();
        m_picture->setIcon(QIcon());
        m_iconFrame->hide();
        return;
    }
    m_description->setText(entry->data(0, DescriptionRole).toString());
    const QPixmap picture(entry->data(0, PictureRole).toString());
    if (picture.isNull()) {
        m_picture->setIcon(QIcon());
        m_iconFrame->hide();
    } else {
        m_picture->setIcon(QIcon(picture));
        m_picture->setIconSize(QSize(64, 64));
        m_iconFrame->show();
    }
}

void hardwaretree::on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    showEntry(current);
}

// Only emits the catalog name; placing the module is up to the receiver of addSubmodDblClick.
// Greyed entries emit too, as markCatalogForSide changes nothing but the colour.
void hardwaretree::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    QString name = item->data(0, NameRole).toString();
    if (name.isEmpty())
        name = item->text(0);
    emit addSubmodDblClick(name);
    showEntry(item);
}

// Greys the entries that do not fit the given side. Without a selected slot, leftSide has no
// effect.
void hardwaretree::markCatalogForSide(bool slotSelected, bool leftSide)
{
    const QString family = m_mainModule ? m_mainModule->family : QString();
    for (int i = 0; i < m_catalog->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_catalog->topLevelItem(i);
        QString name = item->data(0, NameRole).toString();
        if (name.isEmpty())
            name = item->text(0);
        const bool allowed = !slotSelected || HardwareCatalogUtil::moduleFitsSide(family, name, leftSide);
        item->setForeground(0, allowed ? palette().color(QPalette::Text) : QColor(160, 160, 160));
    }
}

// Appends rows in the order slotRow and slotOf compute with: lastSlot 2 and leftSlots 2 give 0, 1,
// 2, -1, -2 at indexes 0 to 4. Call it on an empty tree, because earlier rows are not removed and
// would shift the positions.
void hardwaretree::createSlotRows(int lastSlot, int leftSlots)
{
    const QSignalBlocker blocker(m_ioMap);
    QList<int> slotNumbers;
    for (int slot = 0; slot <= lastSlot; ++slot)
        slotNumbers.append(slot);
    for (int slot = -1; slot >= -leftSlots; --slot)
        slotNumbers.append(slot);
    for (int slot : qAsConst(slotNumbers)) {
        auto *row = new QTreeWidgetItem(m_ioMap);
        row->setText(0, QString::number(slot));
        row->setData(1, Qt::UserRole, QVariant::fromValue<QObject *>(nullptr));
        m_ioMap->setItemWidget(row, 2, new IOmapButton);
    }
    m_lastSlot = lastSlot;
}

// The right slots' rows first, at their slot numbers, then the left slots' from -1 down.
QTreeWidgetItem *hardwaretree::slotRow(int slot) const
{
    // With m_lastSlot 4, slot 2 is at index 2 and slot -2 at 4 - (-2) = 6. Slot 5 gives null, not
    // index 5, which belongs to slot -1.
    const int index = slot >= 0 ? (slot <= m_lastSlot ? slot : -1) : m_lastSlot - slot;
    return index >= 0 && index < m_ioMap->topLevelItemCount() ? m_ioMap->topLevelItem(index) : nullptr;
}

// Inverse of slotRow: with m_lastSlot 4, index 6 is slot 4 - 6 = -2. Child rows give kNoSlot, so
// callers pass the parent.
int hardwaretree::slotOf(const QTreeWidgetItem *row) const
{
    const int index = row ? m_ioMap->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(row)) : -1;
    if (index < 0)
        return kNoSlot;
    return index <= m_lastSlot ? index : m_lastSlot - index;
}

IOmapButton *hardwaretree::buttonOf(int slot) const
{
    QTreeWidgetItem *row = slotRow(slot);
    return row ? qobject_cast<IOmapButton *>(m_ioMap->itemWidget(row, 2)) : nullptr;
}

// Shortens a list to its ends: D0100 to D0103 read D0100:D0103. An empty or out-of-range first
// entry gives empty text, a bad last entry leaves the first alone. Without a project the range is
// not checked.
QString hardwaretree::mappingText(const PLC_Project *plc, const QStringList &mapList)
{
    if (mapList.isEmpty())
        return QString();
    const QString first = mapList.first().trimmed().toUpper();
    const QString last = mapList.last().trimmed().toUpper();
    auto inRange = [plc](const QString &operand) { return !operand.isEmpty() && (!plc || plc->operandInRange(operand)); };
    if (!inRange(first))
        return QString();
    if (mapList.size() >= 2 && inRange(last))
        return first + QLatin1Char(':') + last;
    return first;
}

// Joins the first address of the first mapped variable and the last of the last one: X000 to X007
// followed by D0100 to D0103 read X000..D0103. With nothing mapped two bare dots remain, which
// showRange tests for.
QString hardwaretree::rangeText(const ModuleFrame *module)
{
    QString first;
    QString last;
    for (const ModuleDataPtr &variable : module->ioVariables) {
        if (variable->byteLength > 0 && !variable->mapList.isEmpty()) {
            first = variable->mapList.first();
            break;
        }
    }
    for (auto it = module->ioVariables.crbegin(); it != module->ioVariables.crend(); ++it) {
        if ((*it)->byteLength > 0 && !(*it)->mapList.isEmpty()) {
            last = (*it)->mapList.last();
            break;
        }
    }
    return first + QStringLiteral("..") + last;
}

// Empty when there is nothing to explain, as for a module without data. The left slot is tested
// before the data kinds, since it rules out addresses whatever the variables are.
QString hardwaretree::unmappedReason(const ModuleFrame *module)
{
    const auto hasData = [](const ModuleDataPtr &variable) { return variable->byteLength > 0; };
    if (!module || std::none_of(module->ioVariables.cbegin(), module->ioVariables.cend(), hasData))
        return QString();
    if (module->slotNumber() < 0)
        return tr("modules on a left slot get no I/O addresses");
    // Names the first unsupported variable. 8 bytes in 2 channels are reported as 4 bytes each;
    // qMax prevents a division by zero channels.
    for (const ModuleDataPtr &variable : module->ioVariables) {
        if (hasData(variable) && !isShown(variable))
            return tr("%1 has %2 channels of %3 bytes; only bit and 16-bit data get I/O addresses")
                .arg(variable->name)
                .arg(variable->channelCount)
                .arg(variable->byteLength / qMax(1, variable->channelCount));
    }
    return QString();
}

// Some variables may be mapped and others not. The range then stays visible and the tooltip alone
// gives the reason; the button says that nothing is mapped only if the range is empty.
void hardwaretree::showRange(int slot, const ModuleFrame *module)
{
    IOmapButton *button = buttonOf(slot);
    if (!button)
        return;
    const QString reason = unmappedReason(module);
    const QString range = rangeText(module);
    button->setText(range == QLatin1String("..") && !reason.isEmpty() ? tr("not mapped") : range);
    button->setToolTip(reason.isEmpty() ? QString() : tr("Not mapped: %1").arg(reason));
    if (QTreeWidgetItem *slotItem = slotRow(slot))
        slotItem->setToolTip(2, button->toolTip());
}

// Returns the first of width addresses, or -1 without a project or when refused. width counts bits
// in areas 0 and 1 and words in area 2. The slot number as instanceId is the text by which a
// slot's grants are released.
int hardwaretree::grant(ModuleFrame *module, int area, int width, const QString &key)
{
    if (!m_plc)
        return -1;
    FieldbusHardwareRequest request;
    request.area = area;
    request.width = width;
    request.instanceId = QString::number(module->slotNumber());
    request.bindingKey = key;
    request.module = m_mainModule;
    FieldbusHardwareReply reply;
    return m_plc->mapService()->allocateHardware(request, reply) ? reply.start : -1;
}

// Requests one block per direction for the module's bit variables together. Two input variables of
// 1 byte need 16 bits; from start 0 the first gets 0 to 7, the second 8 to 15. A direction without
// bits yields 0, which layOut does not use, and a refusal yields -1.
QPair<int, int> hardwaretree::bitBlock(ModuleFrame *module)
{
    int inputBits = 0;
    int outputBits = 0;
    for (const ModuleDataPtr &variable : module->ioVariables) {
        if (variable->byteLength <= 0 || variable->dataType.kind() != 1)
            continue;
        (variable->direction == 0 ? inputBits : outputBits) += 8 * variable->byteLength;
    }
    // A refused block leaves its variables unmapped instead of numbering them over another module's bits.
    const int x = inputBits < 1 ? 0 : grant(module, 0, inputBits, QStringLiteral("input_bits"));
    const int y = outputBits < 1 ? 0 : grant(module, 1, outputBits, QStringLiteral("output_bits"));
    return {x, y};
}

// Appends to the mapLists, so they must be empty on entry, and the caller must have blocked the
// tree's signals. Without addRows the child rows are reused by index, which works because the same
// variables are skipped. After a refusal the result is false, but the remaining variables are
// still served.
bool hardwaretree::layOut(ModuleFrame *module, QTreeWidgetItem *slotItem, bool addRows)
{
    const int slot = module->slotNumber();
    const QPair<int, int> block = bitBlock(module);
    int xNext = block.first;
    int yNext = block.second;
    bool complete = true;
    int index = 0;
    for (const ModuleDataPtr &variable : qAsConst(module->ioVariables)) {
        if (!isShown(variable))
            continue;
        QTreeWidgetItem *row = nullptr;
        if (addRows) {
            row = new QTreeWidgetItem(slotItem);
            row->setText(0, QStringLiteral("%1:%2").arg(slot).arg(index));
            row->setText(1, variable->name);
            row->setData(1, Qt::UserRole, QVariant::fromValue(variable));
            row->setData(2, Qt::UserRole, QVariant::fromValue(variable));
            row->setFlags(row->flags() | Qt::ItemIsEditable);
        } else {
            row = slotItem->child(index);
        }
        if (variable->dataType.kind() == 1) {
            // A reference, so counting runs on into the next variable of that direction. After a
            // refusal it stays at -1 and leaves them all unmapped.
            int &next = variable->direction == 0 ? xNext : yNext;
            if (next < 0) {
                complete = false;
            } else {
                for (int bit = 0; bit < 8 * variable->byteLength; ++bit)
                    variable->mapList.append(hardwareOperandText(variable->direction == 0 ? 0 : 1, next++));
            }
        } else {
            const int count = wordCount(variable);
            // Words are requested per variable, unlike bits. The key joins name and row index,
            // such as AI_0; autoAllocateRow rebuilds it to release the grant.
            const int start = grant(module, 2, count, QStringLiteral("%1_%2").arg(variable->name).arg(index));
            if (start < 0) {
                complete = false;
            } else {
                for (int k = 0; k < count; ++k)
                    variable->mapList.append(hardwareOperandText(2, start + k));
            }
        }
        if (row)
            row->setText(2, mappingText(m_plc, variable->mapList));
        ++index;
    }
    showRange(slot, module);
    return complete;
}

void hardwaretree::showModule(ModuleFrame *module)
{
    if (!module)
        return;
    const int slot = module->slotNumber();
    QTreeWidgetItem *slotItem = slotRow(slot);
    if (!slotItem)
        return;
    // Without this the texts and data set below would reach the edit handler as if the user had
    // typed them.
    const QSignalBlocker blocker(m_ioMap);
    slotItem->setData(1, Qt::UserRole, QVariant::fromValue<QObject *>(module));
    slotItem->setText(1, module->name);
    if (IOmapButton *button = buttonOf(slot))
        button->setModule(module);
    // A left slot's module gets no addresses: its row tells why.
    if (slot < 0) {
        showRange(slot, module);
        return;
    }
    if (module->ioVariables.isEmpty())
        return;
    layOut(module, slotItem, true);
    slotItem->setExpanded(true);
}

// Call it while the module still reports the slot it occupied, since the grants and the row are
// found by that number. The grants are released even if the slot has no row.
void hardwaretree::clearSlot(ModuleFrame *module)
{
    if (!module)
        return;
    const int slot = module->slotNumber();
    if (m_plc && slot >= 0)
        m_plc->mapService()->releaseHardwareBindings(QString::number(slot));
    QTreeWidgetItem *slotItem = slotRow(slot);
    if (!slotItem)
        return;
    const QSignalBlocker blocker(m_ioMap);
    qDeleteAll(slotItem->takeChildren());
    slotItem->setText(1, QString());
    slotItem->setData(1, Qt::UserRole, QVariant::fromValue<QObject *>(nullptr));
    if (IOmapButton *button = buttonOf(slot)) {
        button->setModule(nullptr);
        button->setText(QString());
    }
}

// Redraws texts from the mapLists and allots nothing. The loop index serves as slot number, which
// holds up to m_lastSlot; beyond it buttonOf returns null, so the left rows are passed over.
void hardwaretree::refreshMappings()
{
    const QSignalBlocker blocker(m_ioMap);
    for (int slot = 0; slot < m_ioMap->topLevelItemCount(); ++slot) {
        IOmapButton *button = buttonOf(slot);
        ModuleFrame *module = button ? button->module() : nullptr;
        if (!module || module->ioVariables.isEmpty())
            continue;
        showRange(slot, module);
        QTreeWidgetItem *slotItem = slotRow(slot);
        for (int i = 0; i < slotItem->childCount(); ++i) {
            const ModuleDataPtr variable = slotItem->child(i)->data(2, Qt::UserRole).value<ModuleDataPtr>();
            if (variable && !variable->mapList.isEmpty())
                slotItem->child(i)->setText(2, mappingText(m_plc, variable->mapList));
        }
    }
}

void hardwaretree::setCurrentTab(int index)
{
    if (index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

// Releases the slot's grants first, so their addresses can be given out again. If a request is
// refused the result is false, yet variables that were served keep their new addresses and the
// others stay empty.
bool hardwaretree::autoAllocateSlot(int slot)
{
    IOmapButton *button = buttonOf(slot);
    ModuleFrame *module = button ? button->module() : nullptr;
    if (!module || slot < 0 || module->ioVariables.isEmpty())
        return false;
    if (m_plc)
        m_plc->mapService()->releaseHardwareBindings(QString::number(slot));
    // layOut appends to these lists, so leftover entries would stand before the new addresses.
    for (const ModuleDataPtr &variable : qAsConst(module->ioVariables)) {
        if (variable->byteLength > 0)
            variable->mapList.clear();
    }
    bool complete = true;
    {
        const QSignalBlocker blocker(m_ioMap);
        complete = layOut(module, slotRow(slot), false);
    }
    refreshMappings();
    return complete;
}

// Allots one variable anew. Its present grant may be filed under different keys, depending on how
// it was made, so these are released before the new request. If that is refused, the old list is
// put back and bound again.
bool hardwaretree::autoAllocateRow(QTreeWidgetItem *row)
{
    const ModuleDataPtr variable = row ? row->data(2, Qt::UserRole).value<ModuleDataPtr>() : ModuleDataPtr();
    if (!variable || variable->byteLength == 0 || !row->parent())
        return false;
    const int slot = slotOf(row->parent());
    IOmapButton *button = buttonOf(slot);
    ModuleFrame *module = button ? button->module() : nullptr;
    if (!module)
        return false;
    const QStringList kept = variable->mapList;
    // The row text holds slot and index: AI in row 2:0 gives AI_2:0, as in syncSlotBindings.
    const QString key = QStringLiteral("%1_%2").arg(variable->name, row->text(0));
    const QString instance = QString::number(slot);
    if (m_plc) {
        PLC_MapService *service = m_plc->mapService();
        service->releaseHardware(QString(), instance, key);
        // A configuration that was read back binds under the variable's own name or per channel.
        service->releaseHardware(QString(), instance, variable->name);
        for (int i = 1; i <= kept.size(); ++i)
            service->releaseHardware(QString(), instance, QStringLiteral("%1_ch%2").arg(variable->name).arg(i));
        // So do the blocks the module got when it was shown, as far as they are this variable's alone.
        service->releaseHardware(QString(), instance,
                                 QStringLiteral("%1_%2").arg(variable->name).arg(row->parent()->indexOfChild(row)));
        // The bit variables of a direction share one block. It is released only for its sole user;
        // otherwise the others would lose addresses that they still display.
        if (variable->dataType.kind() == 1) {
            const bool alone = std::count_if(module->ioVariables.cbegin(), module->ioVariables.cend(),
                                             [&variable](const ModuleDataPtr &other) {
                                                 return other->byteLength > 0 && other->dataType.kind() == 1
                                                        && other->direction == variable->direction;
                                             })
                               == 1;
            if (alone)
                service->releaseHardware(QString(), instance,
                                         variable->direction == 0 ? QStringLiteral("input_bits") : QStringLiteral("output_bits"));
        }
    }
    variable->mapList.clear();
    const int kind = variable->dataType.kind();
    int area = -1;
    int width = 0;
    if (kind == 1) {
        area = variable->direction == 0 ? 0 : 1;
        width = 8 * variable->byteLength;
    } else if (kind == 5) {
        area = 2;
        width = wordCount(variable);
    } else {
        variable->mapList = kept;
        return false;
    }
    const int start = grant(module, area, width, key);
    if (start >= 0) {
        for (int j = 0; j < width; ++j)
            variable->mapList.append(hardwareOperandText(area, start + j));
        const QSignalBlocker blocker(m_ioMap);
        row->setText(2, mappingText(m_plc, variable->mapList));
        return true;
    }
    variable->mapList = kept;
    // The old grants were released above, so the restored addresses have to be bound again.
    bindList(instance, key, kept, nullptr);
    return false;
}

void hardwaretree::warn(const QString &text)
{
    ModernMessageBox::warning(this, tr("Warning"), text, QMessageBox::Ok);
}

// pos is in viewport coordinates. exec returns null if the menu is closed without a choice, and
// nothing is allotted.
void hardwaretree::onIoMapContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = m_ioMap->itemAt(pos);
    if (!item)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    QAction *allocate = menu.addAction(tr("Auto allocate"));
    if (menu.exec(m_ioMap->viewport()->mapToGlobal(pos)) == allocate)
        autoAllocateItem(item);
}

// The range button of a slot row only shows text, so the row itself opens the dialog.
void hardwaretree::onIoMapDoubleClicked(QTreeWidgetItem *item, int)
{
    // Child rows are left out, since they are editable and a double click opens their cell editor
    // by default.
    if (item && !item->parent())
        openMappingDialog(slotOf(item));
}

void hardwaretree::openMappingDialog(int slot)
{
    IOmapButton *button = buttonOf(slot);
    ModuleFrame *module = button ? button->module() : nullptr;
    if (!module)
        return;
    if (slot < 0) {
        warn(tr("Not mapped: %1").arg(unmappedReason(module)));
        return;
    }
    IOMap_Dialog dialog(m_plc, module, this);
    // Through this callback the dialog can have the slot's mapLists bound anew and learn from
    // result and error text whether it worked.
    dialog.setCommit([this, module](QString *error) { return syncSlotBindings(module, error); });
    dialog.exec();
    refreshMappings();
}

// A child row allots one variable, a slot row the whole module. Messages are shown here, as
// autoAllocateRow and autoAllocateSlot just return false.
void hardwaretree::autoAllocateItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (item->parent()) {
        IOmapButton *button = buttonOf(slotOf(item->parent()));
        if (!button || !button->module()) {
            warn(tr("No hardware module is configured in this slot."));
            return;
        }
        const bool done = autoAllocateRow(item);
        if (!done) {
            const ModuleDataPtr variable = item->data(2, Qt::UserRole).value<ModuleDataPtr>();
            const QSignalBlocker blocker(m_ioMap);
            if (variable)
                item->setText(2, mappingText(m_plc, variable->mapList));
        }
        if (!done)
            warn(tr("Failed to allocate I/O mapping address."));
        refreshMappings();
        return;
    }
    const int slot = slotOf(item);
    IOmapButton *button = buttonOf(slot);
    if (!button || !button->module() || button->module()->ioVariables.isEmpty()) {
        warn(tr("No hardware module is configured in this slot."));
        return;
    }
    if (slot < 0) {
        warn(tr("Not mapped: %1").arg(unmappedReason(button->module())));
        return;
    }
    if (!autoAllocateSlot(slot))
        warn(tr("Failed to allocate I/O mapping address."));
}

// Binds given addresses, as one range where possible: D0 to D3 become one binding, while D0, D1,
// D5 become three, with the suffixes _ch1 to _ch3. Entries that do not parse are skipped, and
// having none left is a success. After a failure, channels bound earlier stay bound for the caller
// to release.
bool hardwaretree::bindList(const QString &slot, const QString &key, const QStringList &mapList, QString *error)
{
    if (!m_plc || mapList.isEmpty())
        return true;
    QList<int> numbers;
    int area = -1;
    for (const QString &text : mapList) {
        int entryArea = -1;
        int number = -1;
        if (!parseHardwareOperand(text, &entryArea, &number))
            continue;
        // -2 marks mixed areas and stays: X, Y, X runs through 0, -2, -2. Such a list fails the
        // contiguous test and is bound entry by entry.
        if (area >= 0 && entryArea != area)
            area = -2;
        else if (area != -2)
            area = entryArea;
        numbers.append(number);
    }
    if (numbers.isEmpty())
        return true;
    PLC_MapService *service = m_plc->mapService();
    bool contiguous = area >= 0;
    for (int i = 1; contiguous && i < numbers.size(); ++i)
        contiguous = numbers[i] == numbers[i - 1] + 1;
    if (contiguous)
        return service->bindHardware(QString(), slot, key, area, numbers.first(), numbers.last(), error);
    for (int i = 0; i < mapList.size(); ++i) {
        int entryArea = -1;
        int number = -1;
        // The suffix is the position in mapList, so skipped entries do not renumber the channels
        // after them.
        if (parseHardwareOperand(mapList.at(i), &entryArea, &number)
            && !service->bindHardware(QString(), slot, QStringLiteral("%1_ch%2").arg(key).arg(i + 1), entryArea, number,
                                      number, error))
            return false;
    }
    return true;
}

// Replaces the slot's bindings by what the mapLists say. All are released before the first is
// bound, so addresses can move between the slot's variables. If one is refused, the partial result
// is released and the saved bindings are bound again.
bool hardwaretree::syncSlotBindings(ModuleFrame *module, QString *error)
{
    if (!m_plc || !module || module->slotNumber() < 0)
        return true;
    PLC_MapService *service = m_plc->mapService();
    const QString slot = QString::number(module->slotNumber());
    QList<FieldbusMapAllocatedBinding> saved;
    for (const FieldbusMapAllocatedBinding &binding : service->bindings()) {
        if (binding.pluginId == QLatin1String("hardware") && binding.instanceId == slot)
            saved.append(binding);
    }
    service->releaseHardwareBindings(slot);
    int index = 0;
    for (const ModuleDataPtr &variable : qAsConst(module->ioVariables)) {
        if (!isShown(variable))
            continue;
        // index counts shown variables in step with the child rows, so the key equals the one
        // autoAllocateRow takes from the row text.
        const QString key = QStringLiteral("%1_%2:%3").arg(variable->name, slot).arg(index++);
        if (bindList(slot, key, variable->mapList, error))
            continue;
        service->releaseHardwareBindings(slot);
        for (const FieldbusMapAllocatedBinding &binding : qAsConst(saved))
            service->bindHardware(binding.pluginId, binding.instanceId, binding.bindingKey,
                                  areaOfRegion(binding.region), binding.start, binding.end);
        return false;
    }
    return true;
}

// Changes the list first, then has it bound; if that fails, list and text are put back. A row with
// an empty mapList is ignored, because the list's length tells how many addresses to fill in.
void hardwaretree::on_treeWidget_iomap_itemChanged(QTreeWidgetItem *item, int column)
{
    if (!item || column != 2 || !item->parent())
        return;
    const ModuleDataPtr variable = item->data(2, Qt::UserRole).value<ModuleDataPtr>();
    if (!variable || variable->mapList.isEmpty())
        return;
    IOmapButton *button = buttonOf(slotOf(item->parent()));
    ModuleFrame *module = button ? button->module() : nullptr;
    const QStringList kept = variable->mapList;
    // Only the part before the colon counts: D0200:D0203 is read as D0200, and the end follows
    // from the list's length.
    const QString start = item->text(2).trimmed().section(QLatin1Char(':'), 0, 0).trimmed().toUpper();
    auto putBack = [&] {
        variable->mapList = kept;
        const QSignalBlocker blocker(m_ioMap);
        item->setText(2, mappingText(m_plc, variable->mapList));
    };
    if (start.isEmpty()) {
        // The program's operands of these channels are served no more: not without a word.
        const QMessageBox::StandardButton answer = ModernMessageBox::question(
            this, tr("IO mapping"),
            tr("Remove the I/O mapping %1 of this row? The program's operands there no longer reach the module.")
                .arg(mappingText(m_plc, kept)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            putBack();
            return;
        }
        // Entries are blanked, not removed: the list keeps its length, so an address typed later
        // can still fill it.
        for (QString &entry : variable->mapList)
            entry.clear();
    } else {
        bool ok = false;
        const int number = operandNumber(start, &ok);
        const QString letters = operandArea(start).toUpper();
        const int kind = variable->dataType.kind();
        // Input bits take X, output bits Y, words D. For another kind wanted equals the typed
        // letters, so that comparison cannot fail.
        const QString wanted = kind == 1 ? (variable->direction == 0 ? QStringLiteral("X") : QStringLiteral("Y"))
                               : kind == 5 ? QStringLiteral("D")
                                           : letters;
        // The message cites the row's former start as an example, or number 0 of the wanted area
        // if that is blank.
        if ((m_plc && !m_plc->operandInRange(start)) || !ok || letters.isEmpty() || letters != wanted) {
            putBack();
            warn(tr("\"%1\" is refused: this row takes %2 addresses of the PLC's range, such as %3.")
                     .arg(start, wanted, kept.value(0).isEmpty() ? wanted + QStringLiteral("0") : kept.value(0)));
            return;
        }
        // X and Y are written in octal with three digits, others in decimal with four. From number
        // 7 on, two entries become X007 and X010; number 100 gives D0100.
        const bool octal = letters == QLatin1String("X") || letters == QLatin1String("Y");
        for (int k = 0; k < variable->mapList.size(); ++k)
            variable->mapList[k] = letters + QStringLiteral("%1").arg(number + k, octal ? 3 : 4, octal ? 8 : 10, QLatin1Char('0'));
    }
    QString error;
    if (!syncSlotBindings(module, &error)) {
        putBack();
        warn(error);
        return;
    }
    {
        const QSignalBlocker blocker(m_ioMap);
        // Shows the whole range instead of the typed start, for example D0200:D0203 after D0200
        // was entered for four words.
        item->setText(2, mappingText(m_plc, variable->mapList));
    }
    refreshMappings();
}

QString hardwaretree::ioMapHeaderText(int column) const
{
    QTreeWidgetItem *header = m_ioMap->headerItem();
    return header ? header->text(column) : QString();
}

QString hardwaretree::ioMapTabTitle() const
{
    return m_tabs->count() >= 2 ? m_tabs->tabText(1) : tr("IO mapping");
}

// A module with child rows gives one line per variable, one without gives a single line with its
// button's text. Without any line the result is an empty string, not a bare header.
QString hardwaretree::ioMapTableHtml() const
{
    QStringList headers;
    const QStringList fallback{tr("Slot"), tr("Name"), tr("Mapping")};
    for (int column = 0; column < 3; ++column)
        headers << (m_ioMap->headerItem() ? ioMapHeaderText(column) : fallback.at(column));
    // Filled by the three-argument arg, which replaces the places in one pass, so a percent sign
    // and digit inside a name stay as they are.
    const QString row = QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>");
    QString body;
    for (int slot = 0; slot < m_ioMap->topLevelItemCount(); ++slot) {
        IOmapButton *button = buttonOf(slot);
        if (!button || !button->module())
            continue;
        QTreeWidgetItem *slotItem = slotRow(slot);
        if (slotItem->childCount() == 0) {
            const QString range = button->text().trimmed().isEmpty() ? slotItem->text(2).trimmed() : button->text().trimmed();
            body += row.arg(escaped(slotItem->text(0)), escaped(slotItem->text(1)), escaped(range));
            continue;
        }
        for (int i = 0; i < slotItem->childCount(); ++i) {
            const QTreeWidgetItem *child = slotItem->child(i);
            body += row.arg(escaped(child->text(0)), escaped(child->text(1)), escaped(child->text(2)));
        }
    }
    if (body.isEmpty())
        return QString();
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">")
           + QStringLiteral("<tr><th>%1</th><th>%2</th><th>%3</th></tr>")
                 .arg(escaped(headers[0]), escaped(headers[1]), escaped(headers[2]))
           + body + QStringLiteral("</table>");
}
