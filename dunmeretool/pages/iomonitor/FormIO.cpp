/*
 * Shows a coupler's I/O points in a table, polls their values over UDP or a serial port and writes
 * forced outputs. activatePage builds one row per point; a point keeps a pointer to its row and
 * the row one to its point, so both have to change together. connectCoupler opens the link and
 * starts the timer, poll sends a request, and the receive functions pass the bytes to
 * applyReplies, which updates the points and redraws the rows. Changing a type can merge
 * neighbouring points or split one into bytes, in the module's list and the table alike.
 */
#include "FormIO.h"

#include "IoMonitorFrames.h"
#include "IO_Monitor_Curve_Dialog.h"

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {

// The order must match headerNames and the widths in retranslatePage. The Address cell also
// carries the row's point under Qt::UserRole, and ColumnCount has to stay last.
enum Column { Address, Type, Format, Value, Force, Swap, Enable, Comment, ColumnCount };

constexpr int kPollMs = 200;
// poll disconnects when its count exceeds this, so the tenth poll in a row without any received
// bytes ends the connection, about two seconds after the last reply.
constexpr int kSilentPollLimit = 9;
constexpr int kWriteFrames = 3;
constexpr int kDatagramWriteMs = 10;

const char *const kGreyStyle = "background-color: rgb(225, 227, 229);color: rgb(0, 0, 0);";
const char *const kGreenStyle = "background-color: rgb(48, 255, 55);color: rgb(255, 255, 255);";
const char *const kRedStyle = "background-color: rgb(255, 80, 80);color: rgb(255, 255, 255);";
const char *const kBitOnStyle = "background-color: rgb(0, 0, 255);color: rgb(255, 255, 255);border-style:outset";
const char *const kBitOffStyle =
    "background-color: rgb(225, 227, 229);color: rgb(0, 0, 0);border-style:outset";
const char *const kDisconnectIcon = ":/new/prefix1/img/disconnect.png";
const char *const kConnectedIcon = ":/new/prefix1/img/Connected.png";

// Gives null for no row and for a bit row, since only top-level rows store a pointer. The row does
// not own the point.
IoPoint *pointOf(const QTreeWidgetItem *row)
{
    return row ? static_cast<IoPoint *>(row->data(Address, Qt::UserRole).value<void *>()) : nullptr;
}

// The position in this list is the value kept in displayFormat: 0 decimal, 1 hexadecimal, 2
// binary.
QStringList formatNames()
{
    return {FormIO::tr("10进制"), FormIO::tr("16进制"), FormIO::tr("2进制")};
}

QStringList swapNames() { return {FormIO::tr("不交换"), FormIO::tr("交换")}; }

QStringList headerNames()
{
    return {FormIO::tr("地址"),   FormIO::tr("数据类型"), FormIO::tr("显示格式"), FormIO::tr("当前值"),
            FormIO::tr("修改值"), FormIO::tr("字节交换"), FormIO::tr("使能修改"), FormIO::tr("描述")};
}

QComboBox *comboAt(QTreeWidget *tree, QTreeWidgetItem *row, int column)
{
    return qobject_cast<QComboBox *>(tree->itemWidget(row, column));
}

// Sets a box from code without its signal, so changeType or changeFormat is not entered again for
// a choice the user did not make.
void selectQuietly(QComboBox *box, int index)
{
    if (!box)
        return;
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

} // namespace

FormIO::FormIO(QWidget *parent)
    : menubase(parent), treeWidget(new QTreeWidget(this)), pushButton(new QPushButton(this)),
      pushButton_write(new QPushButton(this)), pushButton_2(new QPushButton(this)), label_state(new QLabel(this)),
      label_img(new QLabel(this)), pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FormIO"));
    resize(872, 489);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(ColumnCount);
    treeWidget->header()->setDefaultAlignment(Qt::AlignCenter);
    treeWidget->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background-color:rgb(80, 80, 80);color:white;}"
        "QTreeWidget::item{border-right:1px solid black;border-bottom:1px solid black;}"
        "QTreeWidget::item:selected{background-color:rgb(204, 232, 255);color:black;}"));
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setCheckable(true);
    pushButton->setMinimumSize(100, 35);
    pushButton_write->setObjectName(QStringLiteral("pushButton_write"));
    pushButton_write->setMinimumHeight(35);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setFixedSize(100, 35);
    label_state->setObjectName(QStringLiteral("label_state"));
    label_state->setMinimumHeight(25);
    label_img->setObjectName(QStringLiteral("label_img"));
    label_img->setMinimumHeight(25);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(treeWidget, 0, 0);
    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    buttons->addWidget(pushButton);
    buttons->addWidget(pushButton_write);
    buttons->addWidget(pushButton_2);
    buttons->addStretch();
    auto *state = new QHBoxLayout;
    state->setObjectName(QStringLiteral("horizontalLayout"));
    state->setSpacing(12);
    state->addWidget(label_state);
    state->addWidget(label_img);
    buttons->addLayout(state);
    grid->addLayout(buttons, 0, 1);

    pushButton->setEnabled(false);
    pushButton_write->setEnabled(false);
    retranslatePage(0);
    showState(tr("未连接"), QLatin1String(kGreyStyle), QLatin1String(kDisconnectIcon));

    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, &FormIO::poll);
    // setChecked does not emit clicked, so the code can reset the button elsewhere without
    // starting or ending a connection through this handler.
    connect(pushButton, &QPushButton::clicked, this, [this](bool checked) {
        if (checked)
            connectCoupler();
        else
            disconnectCoupler();
    });
    connect(pushButton_write, &QPushButton::clicked, this, &FormIO::writeForcedValues);
    connect(pushButton_2, &QPushButton::clicked, this, &FormIO::on_pushButton_2_clicked);
}

FormIO::~FormIO()
{
    disconnectCoupler();
}

void FormIO::on_pushButton_2_clicked()
{
    if (!curveDialog) {
        // The tool's own window: under a modal tool any other window is out of the user's reach.
        curveDialog = new IO_Monitor_Curve_Dialog(window());
        curveDialog->setAttribute(Qt::WA_DeleteOnClose);
        curveDialog->setWindowModality(Qt::NonModal);
        curveDialog->setIoPoints(coupler());
        connect(curveDialog, &IO_Monitor_Curve_Dialog::closeDialog, this, &FormIO::colse_curvedialogs);
        connect(this, &FormIO::updataiovalue, curveDialog, &IO_Monitor_Curve_Dialog::updatavalue);
    }
    curveDialog->show();
    pushButton_2->setEnabled(false);
}

IO_Monitor_Curve_Dialog *FormIO::curveWindow() const
{
    return curveDialog;
}

void FormIO::colse_curvedialogs()
{
    // Both directions are cut first, so no value update reaches a window that is closing; with the
    // pointer cleared, the next click makes a new window.
    if (curveDialog) {
        disconnect(curveDialog, nullptr, this, nullptr);
        disconnect(this, nullptr, curveDialog, nullptr);
    }
    curveDialog = nullptr;
    pushButton_2->setEnabled(true);
}

module *FormIO::coupler() const
{
    if (!attachedModule || attachedModule->kind != 0)
        return nullptr;
    return static_cast<module *>(attachedModule);
}

// Direction 0 comes first, then direction 1, each in list order: Q0, I0, Q1, I1 is shown as I0,
// I1, Q0, Q1. absorbBelow relies on points of one direction standing together.
QList<IoPoint *> FormIO::shownOrder() const
{
    QList<IoPoint *> points;
    if (module *station = coupler())
        for (int direction = 0; direction < 2; ++direction)
            for (IoPoint *point : qAsConst(station->ioPoints))
                if (point->direction == direction)
                    points.append(point);
    return points;
}

void FormIO::activatePage()
{
    module *station = coupler();
    if (!station)
        return;
    while (treeWidget->topLevelItemCount() > 0)
        deleteRow(treeWidget->topLevelItem(0));
    pushButton->setEnabled(!station->ioPoints.isEmpty());
    for (IoPoint *point : shownOrder()) {
        // Values from an earlier connection are not carried over; rows start at zero until a reply
        // arrives.
        point->rawValue = 0;
        buildRow(point, treeWidget->topLevelItemCount());
    }
    if (treeWidget->topLevelItemCount() > 0)
        treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
}

void FormIO::deactivatePage()
{
    // disconnectCoupler returns early when there is no connection, so the button is reset here as
    // well.
    pushButton->setChecked(false);
    disconnectCoupler();
}

void FormIO::hideEvent(QHideEvent *event)
{
    menubase::hideEvent(event);
    deactivatePage();
}

void FormIO::retranslatePage(int)
{
    title = tr("监控表");
    treeWidget->setHeaderLabels(headerNames());
    // A column is at least as wide as its heading in the language shown.
    const int widths[] = {90, 90, 90, 100, 100, 90, 70};
    const QFontMetrics heading(treeWidget->header()->font());
    // The last column gets no width here. For the others a heading of 80 pixels needs 96 and so
    // beats a preset 90, while one of 60 leaves the 90.
    for (int column = 0; column < Comment; ++column)
        treeWidget->setColumnWidth(column,
                                   qMax(widths[column], heading.horizontalAdvance(treeWidget->headerItem()->text(column)) + 16));
    pushButton->setText(connected ? tr("停止") : tr("打开"));
    pushButton_write->setText(tr("写入"));
    pushButton_2->setText(tr("曲线"));
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = treeWidget->topLevelItem(i);
        const QStringList lists[] = {formatNames(), swapNames()};
        const int columns[] = {Format, Swap};
        for (int k = 0; k < 2; ++k)
            if (QComboBox *box = comboAt(treeWidget, row, columns[k]))
                for (int entry = 0; entry < box->count(); ++entry)
                    box->setItemText(entry, lists[k].value(entry));
    }
}

// Builds one top-level row and its cell widgets at the given position. The handlers keep the bare
// point pointer, so the row must be deleted before its point is.
void FormIO::buildRow(IoPoint *point, int index)
{
    auto *row = new QTreeWidgetItem;
    row->setData(Address, Qt::UserRole, QVariant::fromValue<void *>(point));
    row->setText(Address, point->address);
    treeWidget->insertTopLevelItem(index, row);

    // Made in the viewport they are shown in: a cell widget given to the tree from no parent takes the
    // style anew, and a combo box makes its list for the new style.
    QWidget *cells = treeWidget->viewport();
    auto *format = new QComboBox(cells);
    format->addItems(formatNames());
    // Set before the signal is connected, so filling the row does not count as a change by the
    // user; the type and swap boxes below do the same.
    format->setCurrentIndex(point->displayFormat);
    treeWidget->setItemWidget(row, Format, format);
    connect(format, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, point](int chosen) { changeFormat(point, chosen); });

    auto *type = new QComboBox(cells);
    for (const IoDataType &entry : ioDataTypes())
        type->addItem(QLatin1String(entry.name), entry.size);
    type->setCurrentIndex(point->dataType);
    treeWidget->setItemWidget(row, Type, type);
    connect(type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, point](int chosen) { changeType(point, chosen); });

    if (point->direction == 1) {
        auto *force = new QSpinBox(cells);
        force->setAlignment(Qt::AlignRight);
        treeWidget->setItemWidget(row, Force, force);
        auto *cell = new QWidget(cells);
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setAlignment(Qt::AlignCenter);
        auto *enable = new QCheckBox(cell);
        // writeForcedValues finds the check box by this name inside its centring cell.
        enable->setObjectName(QStringLiteral("checkBox"));
        enable->setChecked(true);
        cellLayout->addWidget(enable);
        treeWidget->setItemWidget(row, Enable, cell);
    }

    auto *swap = new QComboBox(cells);
    swap->addItems(swapNames());
    swap->setCurrentIndex(point->swapBytes ? 1 : 0);
    treeWidget->setItemWidget(row, Swap, swap);
    connect(swap, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [point](int chosen) { point->swapBytes = chosen != 0; });

    auto *comment = new QLineEdit(point->description, cells);
    comment->setStyleSheet(QStringLiteral("QLineEdit{border-style:outset}"));
    treeWidget->setItemWidget(row, Comment, comment);
    connect(comment, &QLineEdit::textChanged, this, [point](const QString &text) { point->description = text; });

    // The row must be known before the next three calls, which find their widgets through it.
    point->row = row;
    applyType(point);
    applyFormat(point);
    refreshValue(*point);
}

void FormIO::deleteRow(QTreeWidgetItem *row)
{
    // The row's point may be gone already: the serial gateway replaces the
    // whole list before it asks the pages to show it again.
    delete row;
}

QSpinBox *FormIO::forceBox(const IoPoint &point) const
{
    return point.row ? qobject_cast<QSpinBox *>(treeWidget->itemWidget(point.row, Force)) : nullptr;
}

void FormIO::applyType(IoPoint *point)
{
    if (QSpinBox *force = forceBox(*point)) {
        const IoDataType &type = ioDataTypes().at(point->dataType);
        // Narrowing the range also moves the current entry: 200 becomes 127 when the new maximum
        // is 127.
        force->setRange(type.minimum, type.maximum);
    }
}

// Brings the row in line with displayFormat, which must be 0, 1 or 2 as it indexes both arrays. In
// binary the number box is read-only and the value is set through one child row per bit; leaving
// binary deletes those rows.
void FormIO::applyFormat(IoPoint *point)
{
    QTreeWidgetItem *row = point->row;
    const bool binary = point->displayFormat == 2;
    if (QSpinBox *force = forceBox(*point)) {
        const char *prefixes[] = {"0", "16#", "2#"};
        const int bases[] = {10, 16, 2};
        force->setPrefix(QLatin1String(prefixes[point->displayFormat]));
        force->setDisplayIntegerBase(bases[point->displayFormat]);
        force->setReadOnly(binary);
    }
    if (!binary) {
        qDeleteAll(row->takeChildren());
        return;
    }
    // Existing bit rows are kept, so after a change of size they must be removed first; the type
    // changes do so by passing through format 0.
    if (row->childCount() > 0)
        return;
    const QString pattern = point->direction == 0 ? QStringLiteral("I%1.%2") : QStringLiteral("Q%1.%2");
    // A two-byte input at offset 4 gets the rows I4.0 to I4.15.
    for (int bit = 0; bit < point->size * 8; ++bit) {
        auto *bitRow = new QTreeWidgetItem(row);
        bitRow->setText(Address, pattern.arg(point->offset).arg(bit));
        bitRow->setText(Type, QStringLiteral("BOOL"));
        bitRow->setText(Format, QStringLiteral("BOOL"));
        auto *shown = new QLineEdit(QStringLiteral("False"));
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
        shown->setStyleSheet(QLatin1String(kBitOffStyle));
        treeWidget->setItemWidget(bitRow, Value, shown);
        if (point->direction == 1) {
            auto *toggle = new QPushButton(QStringLiteral("False"));
            toggle->setCheckable(true);
            treeWidget->setItemWidget(bitRow, Force, toggle);
            connect(toggle, &QPushButton::clicked, this, [this, bitRow](bool checked) { toggleBit(bitRow, checked); });
        }
    }
}

void FormIO::refreshValue(const IoPoint &point)
{
    QTreeWidgetItem *row = point.row;
    if (!row)
        return;
    row->setText(Value, IoMonitorFrames::valueText(point));
    row->setData(Value, Qt::UserRole, point.rawValue);
    if (point.displayFormat != 2)
        return;
    for (int bit = 0; bit < row->childCount(); ++bit) {
        auto *shown = qobject_cast<QLineEdit *>(treeWidget->itemWidget(row->child(bit), Value));
        if (!shown)
            continue;
        // Child row n stands for bit n: a raw value of 5 shows TRUE in rows 0 and 2 and FALSE in
        // the others.
        const bool set = (point.rawValue >> bit) & 1u;
        shown->setText(set ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        shown->setStyleSheet(QLatin1String(set ? kBitOnStyle : kBitOffStyle));
    }
}

void FormIO::changeFormat(IoPoint *point, int index)
{
    const int format = index <= 0 ? 0 : index == 1 ? 1 : 2;
    if (format == point->displayFormat)
        return;
    point->displayFormat = format;
    // applyFormat comes before refreshValue, since new bit rows must exist before they can be
    // filled.
    applyFormat(point);
    applyType(point);
    refreshValue(*point);
}

void FormIO::toggleBit(QTreeWidgetItem *bitRow, bool checked)
{
    QTreeWidgetItem *row = bitRow->parent();
    if (auto *toggle = qobject_cast<QPushButton *>(treeWidget->itemWidget(bitRow, Force)))
        toggle->setText(checked ? QStringLiteral("True") : QStringLiteral("False"));
    QSpinBox *force = forceBox(*pointOf(row));
    if (!force)
        return;
    // The child's position is its bit number. With 8 in the force box, switching bit 1 on gives
    // 10, and switching bit 3 off then gives 2.
    const quint32 mask = 1u << row->indexOfChild(bitRow);
    const quint32 value = quint32(force->value());
    force->setValue(qint32(checked ? value | mask : value & ~mask));
}

void FormIO::refuse(IoPoint *point, const QString &text)
{
    // dataType still holds the old type at this point, so the box goes back to it.
    selectQuietly(comboAt(treeWidget, point->row, Type), point->dataType);
    QMessageBox::warning(this, tr("错误"), text, QMessageBox::Ok);
}

// Collects the rows below that a growing point would swallow and leaves the points themselves
// unchanged. The sizes must add up exactly: growing from 1 to 4 bytes needs 3, so rows of 1 and 2
// bytes fit, while 2 and 2 make 4 and are refused. Reaching the end of the table or a point of the
// other direction too early is refused as well.
bool FormIO::absorbBelow(IoPoint *point, int bytes, QList<QTreeWidgetItem *> *absorbed)
{
    int sum = 0;
    int next = treeWidget->indexOfTopLevelItem(point->row) + 1;
    while (sum < bytes) {
        IoPoint *below = pointOf(treeWidget->topLevelItem(next++));
        if (!below || below->direction != point->direction) {
            refuse(point, tr("地址长度不够"));
            return false;
        }
        sum += below->size;
        if (sum > bytes) {
            refuse(point, tr("地址冲突"));
            return false;
        }
        absorbed->append(below->row);
    }
    return true;
}

// Three cases by size. An equal size only changes the range and the text, a smaller one goes to
// narrow, which frees the bytes left over, and a larger one takes in the points below. In the last
// case nothing is changed until absorbBelow agrees.
void FormIO::changeType(IoPoint *point, int index)
{
    if (index < 0 || index == point->dataType)
        return;
    const int newSize = ioDataTypes().at(index).size;
    const int oldSize = point->size;
    if (newSize == oldSize) {
        point->dataType = index;
        applyType(point);
        refreshValue(*point);
        return;
    }
    if (newSize < oldSize) {
        point->dataType = index;
        narrow(point, newSize);
        treeWidget->doItemsLayout();
        return;
    }
    QList<QTreeWidgetItem *> absorbed;
    if (!absorbBelow(point, newSize - oldSize, &absorbed))
        return;
    point->dataType = index;
    // Back to decimal, so that applyFormat removes bit rows made for the old size.
    point->displayFormat = 0;
    selectQuietly(comboAt(treeWidget, point->row, Format), 0);
    module *station = coupler();
    for (QTreeWidgetItem *row : qAsConst(absorbed)) {
        // The pointer is read before the row that holds it is deleted, and the row goes before the
        // point because its handlers still refer to it.
        IoPoint *gone = pointOf(row);
        deleteRow(row);
        station->ioPoints.removeOne(gone);
        delete gone;
    }
    point->size = newSize;
    point->address = IoPoint::addressFor(point->direction, newSize, point->offset);
    point->row->setText(Address, point->address);
    applyType(point);
    applyFormat(point);
    refreshValue(*point);
    treeWidget->doItemsLayout();
}

// Shrinks a point and turns the freed bytes into points of one byte. Going from 4 bytes to 1 at
// offset 8 creates points at 9, 10 and 11; with a total length of 11 it stops after 10. The caller
// sets dataType beforehand, because applyType reads it.
void FormIO::narrow(IoPoint *point, int newSize)
{
    const int oldSize = point->size;
    point->size = newSize;
    point->address = IoPoint::addressFor(point->direction, newSize, point->offset);
    point->displayFormat = 0;
    selectQuietly(comboAt(treeWidget, point->row, Format), 0);
    point->row->setText(Address, point->address);
    applyType(point);
    applyFormat(point);
    refreshValue(*point);
    module *station = coupler();
    const int length = point->direction == 0 ? station->inputTotalSize() : station->outputTotalSize();
    // Two positions are kept because the list may mix directions while the table groups them. Both
    // are raised before inserting, so the new points follow the shrunk one in rising offset order.
    int listIndex = station->ioPoints.indexOf(point);
    int rowIndex = treeWidget->indexOfTopLevelItem(point->row);
    for (int offset = point->offset + newSize; offset < point->offset + oldSize && offset < length; ++offset) {
        IoPoint *freed = IoPoint::byteAt(point->direction, offset);
        station->ioPoints.insert(++listIndex, freed);
        buildRow(freed, ++rowIndex);
    }
}

// Only stores the checked outputs' force values and asks for a write; poll sends it. Resetting the
// count gives a click during a running write its full three frames with the new values.
void FormIO::writeForcedValues()
{
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = treeWidget->topLevelItem(i);
        IoPoint *point = pointOf(row);
        QWidget *cell = treeWidget->itemWidget(row, Enable);
        auto *enable = cell ? cell->findChild<QCheckBox *>(QStringLiteral("checkBox")) : nullptr;
        if (point->direction != 1 || !enable || !enable->isChecked())
            continue;
        // forceBox cannot be null here: direction 1 rows get the box in buildRow together with the
        // check box.
        point->writeValue = forceBox(*point)->value();
        writePending = true;
        writeRepeats = 0;
    }
}

void FormIO::showState(const QString &text, const QString &style, const QString &icon)
{
    label_state->setText(text);
    label_state->setStyleSheet(style);
    label_img->setPixmap(QPixmap(icon));
}

void FormIO::connectCoupler()
{
    module *station = coupler();
    if (!station || connected)
        return;
    const bool serialLink = station->connesttype == modulebase::CONNEST_UART;
    // The reader is made before any signal is connected, as applyReplies ignores bytes without
    // one.
    replies = std::make_unique<IoReplyReader>(serialLink);
    if (serialLink) {
        serial = new uartthread(station->uartcom, this);
        connect(serial->serialPort, &QSerialPort::readyRead, this, &FormIO::receiveSerial);
    } else {
        const quint16 port = moduleLinkPorts().monitorLocal;
        socket = new QUdpSocket(this);
        if (!socket->bind(QHostAddress::AnyIPv4, port)) {
            // Without the port no reply could arrive: say so and stay disconnected.
            delete socket;
            socket = nullptr;
            pushButton->setChecked(false);
            showState(tr("端口%1不可用").arg(port), QLatin1String(kRedStyle), QLatin1String(kDisconnectIcon));
            return;
        }
        couplerAddress = QHostAddress(linkAddress(station->ip));
        connect(socket, &QUdpSocket::readyRead, this, &FormIO::receiveDatagrams);
        TCPThread().switchMonitor(station->ip, true);
    }
    // Must be set before poll, which does nothing while disconnected; calling it at once saves
    // waiting one interval for the first request.
    connected = true;
    silentPolls = 0;
    poll();
    pollTimer->start();
    pushButton->setText(tr("停止"));
    pushButton_write->setEnabled(true);
    showState(tr("连接成功"), QLatin1String(kGreenStyle), QLatin1String(kConnectedIcon));
}

void FormIO::disconnectCoupler()
{
    if (!connected)
        return;
    pollTimer->stop();
    connected = false;
    // A write the user asked for on this connection never reaches a later one.
    writePending = false;
    writeRepeats = 0;
    if (socket) {
        // Without an attached coupler there is no address to switch monitoring off at; the socket
        // is still closed.
        if (module *station = coupler())
            TCPThread().switchMonitor(station->ip, false);
        socket->close();
        delete socket;
        socket = nullptr;
    }
    if (serial) {
        serial->closePort();
        delete serial;
        serial = nullptr;
    }
    replies.reset();
    pushButton->setChecked(false);
    pushButton->setText(tr("打开"));
    pushButton_write->setEnabled(false);
    showState(tr("连接断开"), QLatin1String(kGreyStyle), QLatin1String(kDisconnectIcon));
}

void FormIO::poll()
{
    module *station = coupler();
    if (!connected || !station)
        return;
    // The copy keeps the third frame a write: the count goes 1, 2, 3, and at 3 writePending is
    // cleared although this frame still has to carry the values.
    const bool write = writePending;
    if (write && ++writeRepeats >= kWriteFrames) {
        writePending = false;
        writeRepeats = 0;
    }
    const QByteArray frame = IoMonitorFrames::request(station->ioPoints, station->outputTotalSize(), write);
    if (socket) {
        socket->writeDatagram(frame, couplerAddress, moduleLinkPorts().monitorModule);
        socket->waitForBytesWritten(kDatagramWriteMs);
    } else if (serial) {
        serial->sendMonitorFrame(frame);
    }
    // Checked last, because disconnectCoupler deletes the socket and the worker used above.
    if (++silentPolls > kSilentPollLimit)
        disconnectCoupler();
}

void FormIO::receiveDatagrams()
{
    while (socket && socket->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        QByteArray datagram(int(socket->pendingDatagramSize()), '\0');
        const qint64 size = socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        // Only the coupler's monitor port may change what the table shows.
        if (size < 0 || senderPort != moduleLinkPorts().monitorModule || !sender.isEqual(couplerAddress))
            continue;
        datagram.resize(int(size));
        applyReplies(datagram);
    }
}

void FormIO::receiveSerial()
{
    if (!serial)
        return;
    const QByteArray bytes = serial->serialPort->readAll();
    if (!bytes.isEmpty())
        applyReplies(bytes);
}

void FormIO::applyReplies(const QByteArray &bytes)
{
    module *station = coupler();
    if (!replies || !station)
        return;
    // Any received bytes count as a sign of life, even a part of a reply that takeReply cannot use
    // yet.
    silentPolls = 0;
    replies->append(bytes);
    QByteArray data;
    // Until takeReply delivers, the points and the table keep their last values.
    if (!replies->takeReply(IoMonitorFrames::dataLength(station->ioPoints), &data))
        return;
    IoMonitorFrames::applyData(station->ioPoints, data);
    for (const IoPoint *point : qAsConst(station->ioPoints))
        refreshValue(*point);
    // Sent after all points hold the new data, so the curve window sees one consistent set of
    // values.
    emit updataiovalue();
}
