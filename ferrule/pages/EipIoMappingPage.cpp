/*
 * Shows a device's PLC address mapping as a tree and lets the user edit, paste, clear or auto-fill
 * the address of each row. Rows are built from collectMappingRows and carry their key, width and
 * last accepted address as item data. Changes to an address pass through applyAddress, which
 * checks the text with the map service or the local rules, and then commitRow, which updates the
 * row and the device together. Code that writes to the tree blocks its signals, since itemChanged
 * is what marks a user edit.
 */
#include "EipDevicePages.h"

#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/util/EipUtils.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/pluginapi/FieldbusServices.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kDeviceState = QStringLiteral("deviceState");
const QString kNone = QStringLiteral("---");
// Key and width are stored on column 0, the committed address on column 1. Reading a role from the
// wrong column gives an empty value.
constexpr int KeyRole = Qt::UserRole;
constexpr int WidthRole = Qt::UserRole + 1;
constexpr int CommittedRole = Qt::UserRole + 2;

// The committed address starts out equal to the shown text, so it can be the --- placeholder;
// committedAddress turns that back into empty text.
QTreeWidgetItem *memberRow(QTreeWidgetItem *parent, const QString &name, const QString &address, const QString &type,
                           const QString &description, const QString &key, const QString &width)
{
    auto *row = new QTreeWidgetItem(parent, {name, address, type, description});
    row->setData(0, KeyRole, key);
    row->setData(0, WidthRole, width);
    row->setData(1, CommittedRole, address);
    // Item flags cover the whole row, so the delegate is what limits editing to the address
    // column.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    return row;
}

// The local rules for a typed address; empty when it is acceptable.
QString localAddressError(const QString &candidate, const QString &type, const QString &bitWidth)
{
    EipPlcAddress a;
    if (!parsePlcAddress(candidate, a))
        return EipIoMappingPage::tr("Invalid format. BOOL uses M0; other types use D0 or D0..D1.");
    if (type == QLatin1String("BOOL")) {
        if (a.region != EipPlcAddress::M)
            return EipIoMappingPage::tr("BOOL only allows M region addresses.");
    } else if (a.region != EipPlcAddress::D) {
        return EipIoMappingPage::tr("This type only allows D region addresses.");
    }
    // The pattern admits digits only, so no address is negative and the upper limit is the only
    // one to test.
    if (a.region == EipPlcAddress::M)
        return a.start > 8191 ? EipIoMappingPage::tr("Address out of allowed range.") : QString();
    // A REAL takes two words, so D0 is refused and D0..D1 is accepted.
    const int words = wordsForType(type, bitWidth);
    if (a.end - a.start + 1 != words)
        return EipIoMappingPage::tr("D region word count does not match data type (current type requires %1 words).")
            .arg(words);
    if (a.start > 8191 || a.end > 8191)
        return EipIoMappingPage::tr("D region address out of allowed range.");
    return QString();
}

} // namespace

// Returning no editor keeps a cell read-only. Only column 1 of child rows gets one; top-level
// items are headings.
QWidget *IoMapItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (index.column() != 1 || !index.parent().isValid())
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

EipIoMappingPage::EipIoMappingPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ioMappingTree"));
    m_tree->setStyleSheet(eipTreeStyleSheet());
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of its delegate, so the tree is made its parent to have it
    // deleted along with it.
    m_tree->setItemDelegate(new IoMapItemDelegate(m_tree));
    m_tree->setHeaderLabels({tr("Variable"), tr("Address"), tr("Type"), tr("Description")});
    for (int c = 0; c < 3; ++c)
        m_tree->header()->setSectionResizeMode(c, QHeaderView::Interactive);
    m_tree->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Without this policy the tree would not emit customContextMenuRequested, which is connected
    // below.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemChanged, this, &EipIoMappingPage::onMappingItemChanged);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &EipIoMappingPage::onMappingTreeContextMenu);
}

// Another plug-in can mean another map service, so the addresses are checked against it first,
// keeping those that are still valid. The refresh comes last because it reads the result from the
// device.
void EipIoMappingPage::setPlugin(Fieldbusplugins *plugin)
{
    m_plugin = plugin;
    if (m_device)
        syncDeviceMapping(m_plugin ? m_plugin : m_device->plugin, m_device, 0);
    refresh();
}

// With assignAddresses false the device is only displayed, and its stored mapping is left as it
// is.
void EipIoMappingPage::setDevice(EipDeviceItem *device, bool assignAddresses)
{
    m_device = device;
    if (device && assignAddresses)
        syncDeviceMapping(m_plugin ? m_plugin : device->plugin, device, 0);
    refresh();
}

// A page without a device counts as showing null.
bool EipIoMappingPage::showsDevice(EipDeviceItem *device) const
{
    if (!m_device)
        return device == nullptr;
    return m_device == device;
}

// Rebuilds the whole tree from the device, so item pointers held from before the call are no
// longer valid.
void EipIoMappingPage::refresh()
{
    {
        // Building rows sets text and data, and each such change would otherwise reach
        // onMappingItemChanged as if the user had typed it.
        const QSignalBlocker block(m_tree);
        // The item is about to be deleted by clear, and the menu slots test this pointer before
        // they use it.
        m_menuRow = nullptr;
        m_tree->clear();
        if (!m_device)
            return;
        auto *state = new QTreeWidgetItem(m_tree, {tr("Device State")});
        state->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        const QString stateAddress = m_device->deviceStateAddress.trimmed();
        memberRow(state, tr("Online"), stateAddress.isEmpty() ? kNone : stateAddress, QStringLiteral("BOOL"),
                  tr("Device connection state for PLC monitoring"), kDeviceState, QStringLiteral("1"));
        state->setExpanded(true);
        const QVector<EipIoMapRow> rows = collectMappingRows(m_device);
        for (int i = 0; i < m_device->userConnections.size(); ++i) {
            const QString name = m_device->userConnections.at(i).name;
            auto *top = new QTreeWidgetItem(m_tree, {name.isEmpty() ? tr("Input Only") : name});
            top->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // The colon matters: "1:" selects the rows of connection 1 but not those of connection
            // 11.
            const QString prefix = QStringLiteral("%1:").arg(i);
            for (const EipIoMapRow &row : rows) {
                if (!row.key.startsWith(prefix))
                    continue;
                const QString address = m_device->ioPlcMapping.value(row.key).trimmed();
                memberRow(top, row.name, address.isEmpty() ? kNone : address, row.type, row.description, row.key,
                          row.bitWidth);
            }
            top->setExpanded(true);
        }
    }
    // Columns fit their contents but never shrink below these widths. The last column stretches
    // and needs none.
    const int minimum[] = {100, 80, 60};
    for (int c = 0; c < 3; ++c) {
        m_tree->resizeColumnToContents(c);
        m_tree->setColumnWidth(c, qMax(minimum[c], m_tree->columnWidth(c)));
    }
}

// The last accepted address of a row, whatever its cell shows now. The placeholder and a missing
// row both give empty text.
QString EipIoMappingPage::committedAddress(const QTreeWidgetItem *row) const
{
    if (!row)
        return QString();
    const QString t = row->data(1, CommittedRole).toString().trimmed();
    return t == kNone ? QString() : t;
}

// Stores an already checked address in the row and in the device; empty text means no address. It
// does no checking itself, so new input belongs in applyAddress.
void EipIoMappingPage::commitRow(QTreeWidgetItem *row, const QString &address)
{
    const bool state = row->data(0, KeyRole).toString() == kDeviceState;
    const QString key = row->data(0, KeyRole).toString();
    {
        const QSignalBlocker block(m_tree);
        row->setText(1, address.isEmpty() ? kNone : address);
        row->setData(1, CommittedRole, address);
    }
    QPointer<EipDeviceItem> device = m_device;
    // The change captures the key and address by value and not the row, because a refresh deletes
    // the tree items. The guarded pointer turns it into a no-op once the device is gone.
    eipApplyDeviceChange(
        m_device, changeRecorder,
        [device, state, key, address] {
            if (!device)
                return;
            // The device state address has its own field on the device; the other keys go into the
            // mapping.
            if (state)
                device->deviceStateAddress = address;
            else
                setMappingAddress(device, key, address);
        },
        tr("Change Device Properties"));
    const QSignalBlocker block(m_tree);
    m_tree->resizeColumnToContents(1);
    m_tree->setColumnWidth(1, qMax(80, m_tree->columnWidth(1)));
}

// Checks an address and commits it, or clears the row when the text is empty or ---. The force
// flag matters only for clearing: ordinary rows refuse it without the flag, while the device state
// row allows it. On false nothing was committed, and the caller restores the cell text.
bool EipIoMappingPage::applyAddress(QTreeWidgetItem *row, const QString &text, bool force)
{
    if (!m_tree || !row || !row->parent() || !m_device)
        return false;
    const QString key = row->data(0, KeyRole).toString();
    const QString type = row->text(2);
    const QString width = row->data(0, WidthRole).toString();
    QString candidate = text.trimmed();
    if (key.isEmpty())
        return false;
    const bool state = key == kDeviceState;
    if (candidate == kNone)
        candidate.clear();
    IFieldbusMapService *service = eipMapServiceFor(m_plugin, m_device);
    if (!candidate.isEmpty()) {
        QString error;
        if (state && !EipUtils::checkDeviceStateAddress(candidate, 5000, &error)) {
            ModernMessageBox::warning(this, tr("Address Invalid"), error);
            return false;
        }
        // When there is a service its answer decides, and it may return the address in another
        // form, which is then what gets stored. The local rules apply only without one.
        if (service) {
            FieldbusMapReply reply;
            if (!sendMapRequest(service, m_device, FieldbusMapRequest::Validate, key, type, width, candidate, reply)) {
                ModernMessageBox::warning(this, tr("Address Invalid"),
                                          reply.message.isEmpty() ? tr("Host rejected the address.") : reply.message);
                return false;
            }
            if (!reply.address.isEmpty())
                candidate = reply.address;
        } else {
            error = localAddressError(candidate, type, width);
            if (!error.isEmpty()) {
                ModernMessageBox::warning(this, tr("Address Invalid"), error);
                return false;
            }
        }
        commitRow(row, candidate);
        return true;
    }
    if (!force && !state)
        return false;
    // The old address is read before commitRow overwrites it. The row is cleared whether or not
    // the release succeeds.
    const QString old = committedAddress(row);
    if (service && !old.isEmpty()) {
        FieldbusMapReply reply;
        sendMapRequest(service, m_device, FieldbusMapRequest::Release, key, type, width, old, reply);
    }
    commitRow(row, QString());
    return true;
}

// Handles an edit in the address column. Emptying the cell clears the device state row, but on an
// ordinary row the old address comes back; clearing there goes through the context menu.
void EipIoMappingPage::onMappingItemChanged(QTreeWidgetItem *item, int column)
{
    if (column != 1 || !item || !item->parent())
        return;
    const QString key = item->data(0, KeyRole).toString();
    if (key.isEmpty())
        return;
    if (!applyAddress(item, item->text(1), key == kDeviceState)) {
        // Restoring the text changes the item again, so without the block this slot would call
        // itself.
        const QSignalBlocker block(m_tree);
        item->setText(1, item->data(1, CommittedRole).toString());
    }
}

// Builds the menu for the address cell at a viewport position, or returns null for headings and
// other columns. It remembers the row for the menu slots. The caller deletes the menu.
QMenu *EipIoMappingPage::addressMenuAt(const QPoint &pos)
{
    QTreeWidgetItem *row = m_tree->itemAt(pos);
    if (!row || !row->parent() || m_tree->columnAt(pos.x()) != 1 || row->data(0, KeyRole).toString().isEmpty())
        return nullptr;
    m_menuRow = row;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    menu->addAction(tr("Copy"), this, &EipIoMappingPage::onAddressMenuCopy)->setEnabled(!committedAddress(row).isEmpty());
    menu->addAction(tr("Paste"), this, &EipIoMappingPage::onAddressMenuPaste)
        ->setEnabled(!QApplication::clipboard()->text().trimmed().isEmpty());
    menu->addAction(tr("Auto Fill"), this, &EipIoMappingPage::onAddressMenuAutoFill);
    menu->addAction(tr("Clear"), this, &EipIoMappingPage::onAddressMenuClear);
    return menu;
}

void EipIoMappingPage::onMappingTreeContextMenu(const QPoint &pos)
{
    QMenu *menu = addressMenuAt(pos);
    if (!menu)
        return;
    // Blocks until the menu closes, and the chosen slot runs meanwhile, so the remembered row may
    // be reset only afterwards.
    menu->exec(m_tree->viewport()->mapToGlobal(pos));
    delete menu;
    m_menuRow = nullptr;
}

void EipIoMappingPage::onAddressMenuCopy()
{
    if (!m_menuRow)
        return;
    // Takes the committed address, so the placeholder never lands on the clipboard.
    const QString address = committedAddress(m_menuRow);
    if (!address.isEmpty())
        QApplication::clipboard()->setText(address);
}

void EipIoMappingPage::onAddressMenuPaste()
{
    if (!m_menuRow)
        return;
    const QString text = QApplication::clipboard()->text().trimmed();
    // Blank clipboard text clears the row. A pasted --- takes the path below instead and is
    // refused on ordinary rows, because force is false there.
    if (text.isEmpty()) {
        applyAddress(m_menuRow, QString(), true);
        return;
    }
    if (!applyAddress(m_menuRow, text, false)) {
        const QSignalBlocker block(m_tree);
        m_menuRow->setText(1, m_menuRow->data(1, CommittedRole).toString());
    }
}

void EipIoMappingPage::onAddressMenuAutoFill()
{
    if (m_menuRow)
        autoFill(m_menuRow);
}

void EipIoMappingPage::onAddressMenuClear()
{
    if (m_menuRow)
        applyAddress(m_menuRow, QString(), true);
}

// Replaces the row's address with a newly allocated one and returns true once that is committed.
// Without a service the old address still counts as taken during the search, so a row on D7, if
// that is the highest, moves to D8.
bool EipIoMappingPage::autoFill(QTreeWidgetItem *row)
{
    if (!row || !m_device)
        return false;
    const QString key = row->data(0, KeyRole).toString();
    if (key.isEmpty())
        return false;
    const QString type = row->text(2);
    const QString width = row->data(0, WidthRole).toString();
    IFieldbusMapService *service = eipMapServiceFor(m_plugin, m_device);
    const QString old = committedAddress(row);
    // The old binding is released before the request for a new one, so the service does not see
    // this key as still holding an address.
    if (service && !old.isEmpty()) {
        FieldbusMapReply reply;
        sendMapRequest(service, m_device, FieldbusMapRequest::Release, key, type, width, old, reply);
    }
    QString address;
    // The allocated address takes the same checks as typed input, and only that step stores it in
    // the row and the device.
    if (allocateRowAddress(m_plugin, m_device, key, type, width, address))
        return applyAddress(row, address, false);
    // The old binding is gone: take it back, or clear the row so that it names no address it does not hold.
    if (service && !old.isEmpty()) {
        FieldbusMapReply reply;
        if (!sendMapRequest(service, m_device, FieldbusMapRequest::Validate, key, type, width, old, reply))
            commitRow(row, QString());
    }
    ModernMessageBox::warning(this, tr("auto fill failed"), tr("unable to allocate a PLC address."));
    return false;
}
