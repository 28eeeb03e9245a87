/*
 * Shows a list of Modbus commands as a table in which the cells from column 1 on are permanently
 * open editors, and saves, loads, downloads, copies and undoes its rows. The editors hold the live
 * values; commitCell runs a cell's check, records an undo step and copies the row into the model's
 * UserRole data. Loading, pasting and adding go the other way: values are put in the model or left
 * unset, and initRow fills the editors and runs their checks in a fixed order. undoSuspendCount
 * keeps such internal changes out of the undo stack. rowsEdited leads to registerBindings, which
 * asks the project's map service about each filled mapping and status address.
 */
#include "ModebusCommamdTableView.h"

#include <app/AddressIntValidator.h>
#include <app/HexValidator.h>
#include <app/IpIntValidator.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/doc/FieldbusMapTable.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/modbus/doc/ModbusCommandCells.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDataStream>
#include <QDomDocument>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimer>

#include <limits>

using namespace ModbusColumn;

namespace {

// Dynamic property holding an editor's cell as a QPersistentModelIndex. rowOf reads it back, so
// the signal handlers need not remember a row number that an insert or delete would make stale.
const char kIndexProperty[] = "_CTRL_MODEL_INDEX_PROPERTY";
const char kSelectsRowProperty[] = "modbusSelectsRow"; // an editor whose row becomes the current one at its focus

template <size_t N>
void fillCombo(QComboBox *combo, const ModbusChoice (&entries)[N], bool translate)
{
    // The code goes in as the item's data, so the rest of the table reads choices through
    // currentData and finds them through findData, independent of their position or translated
    // text.
    for (const ModbusChoice &entry : entries)
        combo->addItem(translate ? QCoreApplication::translate("FunctionCodeDelegate", entry.text)
                                 : QString::fromLatin1(entry.text),
                       entry.code);
}

// A choice the row keeps as a code; a kept text that is no code written plainly (" 3", "+3") is none.
uint keptChoice(const QVariant &value)
{
    // Converting the number back and comparing catches texts that toUInt accepts but that are
    // spelled differently: "3" gives 3, while "03" parses as 3, prints as "3" and is refused. A
    // refused text returns the largest uint.
    const QString text = value.toString();
    bool ok = false;
    const uint code = text.toUInt(&ok);
    return ok && QString::number(code) == text ? code : std::numeric_limits<uint>::max();
}

void setComboItemHidden(QComboBox *combo, int code, bool hidden)
{
    // Only the popup's row is hidden. The item stays in the combo, so the indexes of the others do
    // not move and findData still finds it.
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setRowHidden(combo->findData(code), hidden);
}

// Three-part addresses and other texts go out as typed; four numeric parts are zero-padded.
QString downloadIp(const QString &ip)
{
    const QStringList parts = ip.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return ip;
    QStringList padded;
    for (const QString &part : parts)
        padded << QStringLiteral("%1").arg(part.toUInt(), 3, 10, QLatin1Char('0'));
    return padded.join(QLatin1Char('.'));
}

QString mappingStart(const QString &map)
{
    // Cuts a span down to its first address: "X10..X19" and "X10:5" both give "X10". A text with
    // neither separator is returned whole.
    if (map.contains(QLatin1String("..")))
        return map.section(QStringLiteral(".."), 0, 0);
    if (map.contains(QLatin1Char(':')))
        return map.section(QLatin1Char(':'), 0, 0);
    return map;
}

// The editors' validators hold the rules' ranges, so a saved cell is checked with no editor alike.
QValidator *intValidator(CellRange range)
{
    // The validator is created without a parent, so the caller has to give it one or it leaks. The
    // explicit locale replaces the application's default one, which a QValidator would otherwise
    // use to read digits.
    auto *validator = new QIntValidator(range.bottom, range.top);
    validator->setLocale(numberCellLocale());
    return validator;
}

QValidator *slaveRegisterValidator(bool hex)
{
    // Both notations share one range, so switching the display changes how a register is typed and
    // not which registers are allowed.
    const CellRange range = ModbusCellRanges::kSlaveRegister;
    if (hex)
        return new HexValidator(quint32(range.bottom), quint32(range.top));
    return intValidator(range);
}

} // namespace

ModebusCommamdTableView::ModebusCommamdTableView(QWidget *parent) : QTableView(parent)
{
    // QUndoStack accepts a limit only while it is empty, so this has to come before the first
    // push.
    m_undoStack.setUndoLimit(30);
    connect(this, &ModebusCommamdTableView::rowsEdited, this, &ModebusCommamdTableView::registerBindings);
}

ModebusCommamdTableView::~ModebusCommamdTableView() = default;

FieldbusMapRequest ModebusCommamdTableView::bindingRequest(quint8 operation, int row, const QString &key) const
{
    FieldbusMapRequest request;
    request.operation = operation;
    // The two masters number their rows alike; the master keeps their reservations apart.
    request.pluginId = modbusMasterHolderId(m_tcp);
    // The id is the zero-based row number. It changes for the rows below an inserted or removed
    // one, which is why registerBindings starts over for the whole table instead of updating one
    // row.
    request.instanceId = QString::number(row);
    request.bindingKey = key;
    return request;
}

// Holds nest by counting. While one is alive registerBindings only notes that it was asked for, so
// filling many rows ends in a single pass instead of one for each edited cell.
ModebusCommamdTableView::BindingsHold::BindingsHold(ModebusCommamdTableView *table) : m_table(table)
{
    ++m_table->m_bindingsHeld;
}

ModebusCommamdTableView::BindingsHold::~BindingsHold()
{
    // Only the outermost hold gets past this test, and only if a call was put off meanwhile. With
    // initRow running inside loadCommands, the inner hold lowers the count from 2 to 1 and
    // returns, and the outer one does the work.
    if (--m_table->m_bindingsHeld > 0 || !m_table->m_bindingsDue)
        return;
    m_table->m_bindingsDue = false;
    m_table->registerBindings();
}

void ModebusCommamdTableView::registerBindings()
{
    if (m_bindingsHeld > 0) {
        m_bindingsDue = true;
        return;
    }
    PLC_Project *project = m_plc ? m_plc->projectPlc() : nullptr;
    IFieldbusMapService *service = project ? project->mapService() : nullptr;
    if (!service || !m_model)
        return;
    const int rows = m_model->rowCount();
    // Everything is released before anything is asked for, so a row does not collide with its own
    // earlier address or with one that has moved to another row. The larger of the two counts also
    // covers rows that are gone: after 5 bound rows shrink to 3, ids 0 to 4 are released and
    // m_boundRows becomes 3.
    for (int i = 0; i < qMax(rows, m_boundRows); ++i)
        for (const char *key : {kModbusMappingKey, kModbusStatusKey}) {
            FieldbusMapReply ignored;
            service->handle(bindingRequest(FieldbusMapRequest::Release, i, QLatin1String(key)), ignored);
        }
    m_boundRows = rows;
    for (int r = 0; r < rows; ++r) {
        // An invalid quantity reads as an empty value here and counts as 0 items.
        const int words = commandWords(cellValue(r, FunctionCode).toInt(), cellValue(r, Quantity).toInt());
        const std::pair<int, const char *> cells[] = {{Mapping, kModbusMappingKey}, {Status, kModbusStatusKey}};
        for (const auto &cell : cells) {
            ValivdLineEdit *edit = lineEdit(r, cell.first);
            if (!edit || edit->text().trimmed().isEmpty())
                continue;
            // A cell refused before may be free now: its own check decides first.
            edit->valid = cell.first == Mapping ? AddressDelegate::isValidMappingAddress(m_plc, edit->text())
                                                : isStatusRegisterValid(m_plc, edit->text());
            setLineEditRed(edit, !edit->valid);
            if (!edit->valid)
                continue;
            // The service is asked only about addresses that passed the cell's own check. A
            // refusal clears the valid flag, so cellValue stops returning the address and the
            // download leaves it empty. The message goes into the tooltip, which invalidCells
            // passes on with the cell's text.
            FieldbusMapRequest validate = bindingRequest(FieldbusMapRequest::Validate, r, QLatin1String(cell.second));
            // A mapping covers as many words as the function code and quantity need; the status
            // cell takes one word.
            validate.bitWidth = boundWordBits(cell.first == Mapping ? words : 1);
            validate.proposedAddress = edit->text().trimmed();
            FieldbusMapReply reply;
            if (service->handle(validate, reply) && reply.ok) {
                edit->setToolTip(QString());
                continue;
            }
            edit->valid = false;
            setLineEditRed(edit, true);
            edit->setToolTip(reply.message);
        }
    }
}

void ModebusCommamdTableView::setupTable(bool tcp, PLC *plc)
{
    // Building the table runs the same commit code as a user's edit. The raised count keeps the
    // first row from becoming an undo step, and it returns to 0 at the end.
    undoSuspendCount = 1;
    setStyleSheet(QStringLiteral(
        "QTableView::item{border-right:1px solid black;border-bottom:1px solid black;}"
        "QTableView{selection-background-color: rgb(180, 180, 180); selection-color: white;}"
        "QHeaderView::section, QTableCornerButton::section{background-color: #505050; color: white;}"
        "QTableView::item:selected{color: black; background-color: #E0E0E0;}"));
    verticalHeader()->setDefaultSectionSize(24);
    m_tcp = tcp;
    m_plc = plc;
    m_comPorts += serialPortNames(plc);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new QStandardItemModel(0, Count, this);
    m_model->setHorizontalHeaderLabels(modbusColumnTitles());
    setModel(m_model);
    // The delegates must be in place before the first row goes in, because openPersistentEditor
    // asks the column's delegate for the widget.
    setItemDelegateForColumn(No, new ReadOnlyDelegate(this));
    setItemDelegateForColumn(Ip, new IpAddressDelegate(this, this));
    setItemDelegateForColumn(Port, new PortIdDelegate(this, this));
    setItemDelegateForColumn(ComPort, new ComPortDelegate(this, this));
    setItemDelegateForColumn(SlaveId, new SlaveIdDelegate(this, this));
    setItemDelegateForColumn(FunctionCode, new FunctionCodeDelegate(this, this));
    setItemDelegateForColumn(SlaveRegister, new SlaveRegDelegate(this, this));
    setItemDelegateForColumn(Quantity, new QuantityDelegate(this, this));
    setItemDelegateForColumn(Mapping, new AddressDelegate(this, this));
    setItemDelegateForColumn(Timeout, new TimeoutDelegate(this, this));
    setItemDelegateForColumn(Status, new StatusDelegate(this, this));
    setItemDelegateForColumn(TriggerMode, new TriggerTypeDelegate(this, this));
    setItemDelegateForColumn(TriggerCondition, new TriggerConditionDelegate(this, this));
    setItemDelegateForColumn(SwapBytes, new SwapBytesDelegate(this, this));
    setItemDelegateForColumn(Format, new FormatDelegate(this, this));
    // One name list and one completer serve the trigger address editors of all rows; the editors
    // refresh the list as their text changes.
    m_triggerNames = new QStringListModel(this);
    m_triggerCompleter = new QCompleter(m_triggerNames, this);
    m_triggerCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_triggerCompleter->setCompletionMode(QCompleter::PopupCompletion);
    // This flips m_expanded before laying out the columns, so the table first appears in the
    // opposite of the flag's starting state.
    toggleExpanded();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ModebusCommamdTableView::showContextMenu);
    initRow(insertEmptyRow(-1));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    renumberRows();
    m_undoStack.clear();
    undoSuspendCount = 0;
}

bool ModebusCommamdTableView::columnShownForKind(int column) const
{
    return isColumnOfKind(column, m_tcp);
}

void ModebusCommamdTableView::toggleExpanded()
{
    m_expanded = !m_expanded;
    // The range tests rely on the order of the columns in ModbusColumn, so a column moved or added
    // there may change what is shown. A collapsed TCP table shows No, Ip and FunctionCode to
    // Timeout; a collapsed serial one shows No, ComPort, SlaveId and the same range.
    for (int c = 0; c < Count; ++c) {
        bool shown = false;
        if (c == No || (c >= FunctionCode && c <= Timeout))
            shown = true;
        else if (c == Ip)
            shown = m_tcp;
        else if (c == ComPort)
            shown = !m_tcp;
        else if (c == SlaveId)
            shown = !m_tcp || m_expanded;
        else if (c == Port)
            shown = m_tcp && m_expanded;
        else if (c >= Status && c <= SwapBytes)
            shown = m_expanded;
        else if (c == Format)
            shown = !m_tcp && m_expanded;
        setColumnHidden(c, !shown);
    }
    if (m_expanded) {
        horizontalHeader()->setSectionResizeMode(No, QHeaderView::Fixed);
        setColumnWidth(No, 50);
        for (int c = 1; c < Count; ++c)
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    } else {
        for (int c = 1; c < Count; ++c)
            if (!isColumnHidden(c))
                horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    // A table not yet on screen skips this, and showEvent starts the delay at the first show
    // instead.
    if (isVisible())
        releaseHeaderLater();
}

void ModebusCommamdTableView::releaseHeaderLater()
{
    // Sizing to contents fixes the widths, so the sections turn Interactive half a second later,
    // when the columns have been laid out and the user may drag them. With the table as context
    // object, the timer does nothing once the table is destroyed.
    QTimer::singleShot(500, this, [this] {
        for (int c = 0; c < Count; ++c)
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
    });
}

void ModebusCommamdTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Later shows leave the header alone, so widths the user has dragged survive hiding and
    // showing the table.
    if (m_firstShow && isVisible()) {
        m_firstShow = false;
        releaseHeaderLater();
    }
}

// ---- editors

QWidget *ModebusCommamdTableView::createCellEditor(QWidget *parent, const QModelIndex &index)
{
    // A persistent index follows its cell when rows are inserted or removed above it, so the
    // editor still finds its present row.
    const QVariant cell = QVariant::fromValue(QPersistentModelIndex(index));
    auto lineEditor = [&](QValidator *validator) {
        auto *edit = new ValivdLineEdit(parent);
        edit->setProperty(kIndexProperty, cell);
        edit->setFrame(false);
        if (validator) {
            // The editor becomes the validator's owner and deletes it along with itself.
            validator->setParent(edit);
            edit->setValidator(validator);
        }
        return edit;
    };
    // Typing updates the valid flag at once, but the undo step and the copy into the model wait
    // for editingFinished. Until then the model still holds the last committed text.
    auto checked = [this](ValivdLineEdit *edit) {
        connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->valid = checkLineEditText(edit); });
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit] { commitCell(edit, [edit](int) { edit->valid = checkLineEditText(edit); }); });
    };
    auto combo = [&](auto fill) {
        auto *box = new QComboBox(parent);
        box->setProperty(kIndexProperty, cell);
        // The box is filled before any handler is connected. The first item added to an empty
        // combo changes the current index, which would otherwise commit a row that is still being
        // built.
        fill(box);
        return box;
    };
    // These choices need no check or follow-up, so the work is empty and commitCell only records
    // and stores the change.
    auto plainCommit = [this](QComboBox *box) {
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, box] { commitCell(box, [](int) {}); });
    };

    switch (index.column()) {
    case Ip: {
        ValivdLineEdit *edit = lineEditor(new IpIntValidator);
        connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->valid = checkLineEditText(edit); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // An empty address is invalid but stays uncoloured; an incomplete one such as
            // "192.168.0" is invalid and red; a complete one is valid.
            commitCell(edit, [edit](int) {
                const QSignalBlocker blocker(edit);
                const bool complete = isCompleteIpAddress(edit->text());
                edit->valid = !edit->text().isEmpty() && complete;
                setLineEditRed(edit, !edit->text().isEmpty() && !complete);
            });
        });
        // Marks the editor for eventFilter, which makes its row the current one when it gets the
        // focus.
        edit->setProperty(kSelectsRowProperty, true);
        edit->installEventFilter(this);
        new IpCellEntry(edit, this);
        return edit;
    }
    case Port: {
        ValivdLineEdit *edit = lineEditor(intValidator(ModbusCellRanges::kPort));
        checked(edit);
        return edit;
    }
    case SlaveId: {
        ValivdLineEdit *edit = lineEditor(
            intValidator(m_tcp ? ModbusCellRanges::kTcpSlaveId : ModbusCellRanges::kSerialSlaveId));
        checked(edit);
        return edit;
    }
    case Timeout: {
        ValivdLineEdit *edit = lineEditor(intValidator(ModbusCellRanges::kTimeout));
        checked(edit);
        return edit;
    }
    case SlaveRegister: {
        ValivdLineEdit *edit = lineEditor(slaveRegisterValidator(m_hexRegisters));
        edit->setToolTip(cellRangeTip(ModbusCellRanges::kSlaveRegister, m_hexRegisters));
        // The result is dropped while typing, so here the valid flag changes only on commit,
        // unlike in the cells that use the helper above.
        connect(edit, &QLineEdit::textChanged, edit, [edit] { checkLineEditText(edit); });
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit] { commitCell(edit, [edit](int) { edit->valid = checkLineEditText(edit); }); });
        return edit;
    }
    case Quantity: {
        // A starting range only. setQuantityLimits replaces the validator and the tooltip once the
        // row's function code is committed, which initRow does for each new row.
        ValivdLineEdit *edit = lineEditor(new QIntValidator(1, 800));
        edit->setToolTip(QStringLiteral("1-800"));
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            commitCell(edit, [this](int row) { commitQuantity(row); });
        });
        return edit;
    }
    case Mapping: {
        ValivdLineEdit *edit = lineEditor(nullptr);
        edit->setMaxLength(30);
        // While typing, the colour follows a check of the text alone. The check against the PLC
        // waits for commitMapping.
        connect(edit, &QLineEdit::textChanged, edit,
                [edit] { setLineEditRed(edit, !isMappingAddressAcceptable(edit->text())); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            commitCell(edit, [this](int row) { commitMapping(row); });
            // Sent after commitCell has returned, so the bindings are checked against the
            // finished, spanned text and not the one just typed.
            emit rowsEdited();
        });
        return edit;
    }
    case Status: {
        ValivdLineEdit *edit = lineEditor(new AddressIntValidator);
        edit->setMaxLength(5);
        connect(edit, &QLineEdit::textChanged, edit, [edit] { checkLineEditText(edit); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // As with the mapping, an empty status register counts as invalid without turning red.
            // invalidCells decides later whether an empty cell matters.
            commitCell(edit, [this, edit](int) {
                const QString text = edit->text();
                edit->valid = isStatusRegisterValid(m_plc, text);
                setLineEditRed(edit, !text.isEmpty() && !edit->valid);
            });
            emit rowsEdited();
        });
        return edit;
    }
    case ComPort: {
        QComboBox *box = combo([this](QComboBox *b) {
            for (const QString &name : m_comPorts)
                b->addItem(name, name);
        });
        plainCommit(box);
        return box;
    }
    case FunctionCode: {
        QComboBox *box = combo([](QComboBox *b) { fillCombo(b, kFunctionCodeChoices, true); });
        // For a cell that is gone rowOf gives -1, the model then has no index for it, comboBox
        // returns null and the commit ends there.
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, box] { commitFunctionCode(rowOf(box)); });
        return box;
    }
    case TriggerMode: {
        QComboBox *box = combo([](QComboBox *b) { fillCombo(b, kTriggerModeChoices, false); });
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, box] { commitTriggerMode(rowOf(box)); });
        return box;
    }
    case SwapBytes: {
        QComboBox *box = combo([](QComboBox *b) { fillCombo(b, kSwapChoices, false); });
        plainCommit(box);
        return box;
    }
    case Format: {
        QComboBox *box = combo([](QComboBox *b) { fillCombo(b, kFormatChoices, false); });
        plainCommit(box);
        return box;
    }
    case TriggerCondition: {
        // The page order is fixed: 0 is the period, 1 a read-only blank, 2 the trigger address.
        // commitTriggerMode and loadRowWidgets address the pages by these numbers. Each page
        // carries the cell's index itself, so rowOf works on the page that sends the signal.
        auto *stack = new QStackedWidget(parent);
        stack->setProperty(kIndexProperty, cell);
        ValivdLineEdit *period = lineEditor(intValidator(ModbusCellRanges::kTriggerPeriod));
        period->setToolTip(cellRangeTip(ModbusCellRanges::kTriggerPeriod));
        checked(period);
        period->setProperty(kSelectsRowProperty, true);
        period->installEventFilter(this);
        ValivdLineEdit *none = lineEditor(nullptr);
        none->setReadOnly(true);
        connect(none, &QLineEdit::editingFinished, this, [this, none] { syncRowToModel(rowOf(none)); });
        ValivdLineEdit *address = lineEditor(nullptr);
        address->setMaxLength(30);
        address->setCompleter(m_triggerCompleter);
        connect(address, &QLineEdit::textChanged, this, [this, address] {
            // The completion list is rebuilt at each change of the text, so it follows the PLC's
            // present names. The raised count keeps anything this sets off from being recorded as
            // an edit.
            ++undoSuspendCount;
            m_triggerNames->setStringList(TriggerConditionDelegate::triggerCompletions(m_plc));
            setLineEditRed(address, !TriggerConditionDelegate::isValidTriggerAddress(m_plc, address->text()));
            --undoSuspendCount;
        });
        connect(address, &QLineEdit::editingFinished, this, [this, address] {
            commitCell(address, [this, address](int) {
                address->valid = TriggerConditionDelegate::isValidTriggerAddress(m_plc, address->text());
                setLineEditRed(address, !address->valid);
            });
        });
        stack->addWidget(period);
        stack->addWidget(none);
        stack->addWidget(address);
        stack->setCurrentIndex(0);
        return stack;
    }
    default:
        return nullptr;
    }
}

int ModebusCommamdTableView::rowOf(QObject *editor) const
{
    const QVariant value = editor ? editor->property(kIndexProperty) : QVariant();
    const QPersistentModelIndex index = value.value<QPersistentModelIndex>();
    return index.isValid() ? index.row() : -1;
}

// Runs one cell's work as one edit. Commits set off inside the work find the count raised and
// create no command of their own, so a change of function code that also alters quantity, mapping
// and trigger mode is undone in one step.
void ModebusCommamdTableView::commitCell(QWidget *editor, const std::function<void(int)> &work)
{
    const int row = rowOf(editor);
    if (row < 0)
        return;
    std::unique_ptr<ModbusConfigUpdateRowCmd> command;
    if (undoSuspendCount == 0) {
        // The widget already shows the new value at this point, while the model's UserRole data
        // still holds what the last syncRowToModel stored. The old row must be captured before the
        // work and the sync below.
        command = std::make_unique<ModbusConfigUpdateRowCmd>(this, row);
        command->captureOldRow();
    }
    ++undoSuspendCount;
    work(row);
    if (command) {
        command->captureNewRow();
        // An edit that changed nothing is dropped with the unique_ptr; otherwise the stack takes
        // ownership. push calls the command's redo at once, and the count is still raised then, so
        // that redo records no further command.
        if (command->isChanged())
            m_undoStack.push(command.release());
    }
    --undoSuspendCount;
    // Runs even while undo is suspended, so the model follows the widgets after internal changes
    // too.
    syncRowToModel(row);
}

void ModebusCommamdTableView::commitQuantity(int row)
{
    ValivdLineEdit *quantity = lineEdit(row, Quantity);
    quantity->valid = checkLineEditText(quantity);
    // The mapping's span depends on the quantity, so a good new quantity runs the mapping's commit
    // again. An invalid or empty one leaves the mapping text as it was.
    if (quantity->valid && !quantity->text().isEmpty())
        emit lineEdit(row, Mapping)->editingFinished();
}

void ModebusCommamdTableView::commitMapping(int row)
{
    ValivdLineEdit *edit = lineEdit(row, Mapping);
    const QString text = edit->text();
    // Without the blocker, setText would emit textChanged and the colour would be set by the
    // typing check as well.
    const QSignalBlocker blocker(edit);
    if (!text.isEmpty() && AddressDelegate::isValidMappingAddress(m_plc, text)) {
        const int quantity = cellValue(row, Quantity).toInt();
        // Only a valid address is rewritten, to cover the words the function code and quantity
        // need. A faulty text stays as typed so that the user can correct it.
        edit->setText(spannedMappingText(text, commandWords(cellValue(row, FunctionCode).toInt(), quantity)));
        edit->valid = true;
        setLineEditRed(edit, false);
    } else {
        edit->valid = false;
        setLineEditRed(edit, !text.isEmpty());
    }
}

void ModebusCommamdTableView::setQuantityLimits(int row, int functionCode)
{
    ValivdLineEdit *quantity = lineEdit(row, Quantity);
    if (!quantity)
        return;
    const CellRange range = ModbusCellRanges::quantity(functionCode);
    quantity->setToolTip(cellRangeTip(range));
    // For functions that handle a single item the quantity is forced to 1. Signals are blocked
    // here because the caller, commitFunctionCode, sends editingFinished itself once the new
    // limits are in place.
    if (isSingleItemFunction(functionCode)) {
        const QSignalBlocker blocker(quantity);
        quantity->setText(QStringLiteral("1"));
    }
    // The old validator is deleted only after the new one is set, so the editor does not point to
    // a deleted object in between.
    const QValidator *old = quantity->validator();
    QValidator *validator = intValidator(range);
    validator->setParent(quantity);
    quantity->setValidator(validator);
    delete old;
}

void ModebusCommamdTableView::commitFunctionCode(int row)
{
    QComboBox *function = comboBox(row, FunctionCode);
    if (!function)
        return;
    commitCell(function, [this, function](int r) {
        const int code = function->currentData().toInt();
        // The limits come first, because the quantity's commit checks against them and then spans
        // the mapping. Changing to a single-item function with quantity 10 sets it to 1, finds it
        // valid and spans the mapping again for one item.
        setQuantityLimits(r, code);
        if (ValivdLineEdit *quantity = lineEdit(r, Quantity))
            emit quantity->editingFinished();
        if (QComboBox *mode = comboBox(r, TriggerMode)) {
            // A trigger mode the new function does not allow is replaced by the one triggerModeFor
            // gives. setCurrentIndex then runs commitTriggerMode, which turns the trigger cell to
            // the matching page.
            const int kept = triggerModeFor(code, mode->currentData().toInt());
            if (kept != mode->currentData().toInt())
                mode->setCurrentIndex(mode->findData(kept));
            // The change trigger is offered in the list for write functions only.
            setComboItemHidden(mode, ModbusTrigger::kChange, !isWriteFunction(code));
        }
    });
}

void ModebusCommamdTableView::commitTriggerMode(int row)
{
    QComboBox *mode = comboBox(row, TriggerMode);
    if (!mode)
        return;
    commitCell(mode, [this, mode](int r) {
        if (!indexWidget(m_model->index(r, TriggerCondition)))
            openPersistentEditor(m_model->index(r, TriggerCondition));
        QStackedWidget *stack = triggerStack(r);
        const int code = mode->currentData().toInt();
        if (!stack)
            return;
        // The loop mode shows the period page and the other modes up to kLastExternal show the
        // address page. A code in neither range leaves the page as it is.
        if (code >= ModbusTrigger::kLoop && code <= ModbusTrigger::kLastExternal) {
            stack->setCurrentIndex(code == ModbusTrigger::kLoop ? 0 : 2);
            // Rechecks the period and copies the row into the model again, now with the page just
            // chosen.
            emit static_cast<QLineEdit *>(stack->widget(0))->editingFinished();
        } else if (code >= ModbusTrigger::kChange && code <= 6) {
            stack->setCurrentIndex(1);
        }
    });
}

ValivdLineEdit *ModebusCommamdTableView::lineEdit(int row, int column) const
{
    // Gives null when the cell is missing or holds another kind of widget, so callers that may
    // meet such a cell test the result.
    return m_model ? qobject_cast<ValivdLineEdit *>(indexWidget(m_model->index(row, column))) : nullptr;
}

QComboBox *ModebusCommamdTableView::comboBox(int row, int column) const
{
    return m_model ? qobject_cast<QComboBox *>(indexWidget(m_model->index(row, column))) : nullptr;
}

QStackedWidget *ModebusCommamdTableView::triggerStack(int row) const
{
    return m_model ? qobject_cast<QStackedWidget *>(indexWidget(m_model->index(row, TriggerCondition))) : nullptr;
}

QWidget *ModebusCommamdTableView::cellWidget(int row, int column) const
{
    if (!m_model)
        return nullptr;
    QWidget *widget = indexWidget(m_model->index(row, column));
    // Callers see only the trigger page on display, so the value on a page that is turned away is
    // neither saved nor checked.
    if (auto *stack = qobject_cast<QStackedWidget *>(widget))
        return stack->currentWidget();
    return widget;
}

QVariant ModebusCommamdTableView::cellRawValue(int row, int column) const
{
    // What the cell shows, whether valid or not. The project file, the clipboard and the model
    // take this value.
    QWidget *widget = cellWidget(row, column);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->currentData();
    return QVariant();
}

QVariant ModebusCommamdTableView::cellValue(int row, int column) const
{
    QWidget *widget = cellWidget(row, column);
    // An edit whose flag is down yields an invalid QVariant, which turns into an empty string or 0
    // in the callers. Combos have no such flag and pass through.
    if (auto *edit = qobject_cast<ValivdLineEdit *>(widget))
        return edit->valid ? QVariant(edit->text()) : QVariant();
    return cellRawValue(row, column);
}

void ModebusCommamdTableView::syncRowToModel(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    for (int c = 0; c < Count; ++c) {
        if (!m_model->item(row, c))
            m_model->setItem(row, c, new QStandardItem);
        // Stores the text as displayed, so with hex display on, the register kept in the model is
        // in hex as well.
        m_model->setData(m_model->index(row, c), cellRawValue(row, c), Qt::UserRole);
    }
}

QString ModebusCommamdTableView::defaultSlaveId(int row) const
{
    if (m_tcp)
        return QStringLiteral("0");
    if (row <= 0)
        return QStringLiteral("1");
    // Continues from the row above: after "4" comes "5". A blank or non-numeric text above counts
    // as 0 and gives "1".
    const ValivdLineEdit *above = lineEdit(row - 1, SlaveId);
    return QString::number((above ? above->text().toInt() : 0) + 1);
}

// Takes the row's UserRole values, or defaults where none are stored, and puts them in the editors
// without any checks. The valid flags and colours are right only after initRow has sent the
// commits.
void ModebusCommamdTableView::loadRowWidgets(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    auto value = [this, row](int column) { return m_model->data(m_model->index(row, column), Qt::UserRole); };
    // A new row keeps no values yet: its cells take these.
    auto text = [&](int column, const QString &fallback) {
        // Only a value that was never stored takes the fallback. A stored empty text is still a
        // valid QVariant, so a cell saved blank stays blank.
        const QVariant stored = value(column);
        return stored.isValid() ? stored.toString() : fallback;
    };
    SavedModbusCommand kept;
    kept.ip = text(Ip, QStringLiteral("192.168.0.1"));
    kept.port = text(Port, QStringLiteral("502"));
    kept.comPort = value(ComPort).toString();
    kept.slaveId = text(SlaveId, defaultSlaveId(row));
    kept.functionCode = keptChoice(value(FunctionCode));
    kept.slaveRegister = value(SlaveRegister).toString();
    kept.quantity = text(Quantity, QStringLiteral("1"));
    kept.mapping = text(Mapping, QString());
    kept.timeout = text(Timeout, QStringLiteral("500"));
    kept.status = text(Status, QString());
    kept.triggerMode = keptChoice(value(TriggerMode));
    kept.triggerCondition = text(TriggerCondition, QStringLiteral("100"));
    kept.swapBytes = keptChoice(value(SwapBytes));
    kept.format = value(Format).toString();
    ModbusCommandCells cells = commandCells(kept, m_comPorts, m_hexRegisters);
    // The "100" a new row falls back to is a period, so the address page is emptied rather than
    // showing it as an address.
    if (!value(TriggerCondition).isValid())
        cells.triggerAddress.clear();

    auto setText = [&](int column, const QString &shown) {
        if (ValivdLineEdit *edit = lineEdit(row, column)) {
            // Signals stay blocked while filling, because a combo's change would commit the row
            // with half of its cells still holding old values.
            const QSignalBlocker blocker(edit);
            edit->setText(shown);
        }
    };
    auto setCombo = [&](int column, int index) {
        if (QComboBox *box = comboBox(row, column)) {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(index);
        }
    };
    setText(Ip, cells.ip);
    setText(Port, cells.port);
    setCombo(ComPort, cells.comPort);
    setText(SlaveId, cells.slaveId);
    setCombo(FunctionCode, cells.functionCode);
    setText(SlaveRegister, cells.slaveRegister);
    setText(Quantity, cells.quantity);
    setText(Mapping, cells.mapping);
    setText(Timeout, cells.timeout);
    setText(Status, cells.status);
    setCombo(TriggerMode, cells.triggerMode);
    if (QStackedWidget *stack = triggerStack(row)) {
        auto *period = static_cast<QLineEdit *>(stack->widget(0));
        auto *address = static_cast<QLineEdit *>(stack->widget(2));
        // Both pages are filled whatever the mode; which one is shown is settled later by
        // commitTriggerMode.
        const QSignalBlocker b1(period), b2(address);
        period->setText(cells.triggerPeriod);
        address->setText(cells.triggerAddress);
    }
    setCombo(SwapBytes, cells.swapBytes);
    setCombo(Format, cells.format);
}

void ModebusCommamdTableView::initRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The mapping and status commits below each send rowsEdited. The hold merges them into one
    // pass when this function returns.
    const BindingsHold hold(this);
    ++undoSuspendCount;
    // All values must be in the widgets before the first commit, since commitCell ends by writing
    // the whole row of widgets over the model's data.
    loadRowWidgets(row);
    // Sending editingFinished from code runs the check in any case, whereas a line edit with a
    // validator sends it by itself only for acceptable input.
    auto finish = [this, row](int column) {
        if (ValivdLineEdit *edit = lineEdit(row, column))
            emit edit->editingFinished();
    };
    finish(SlaveId);
    finish(Ip);
    finish(Port);
    finish(SlaveRegister);
    // The order matters from here: the function code sets the quantity's limits, the quantity
    // decides the mapping's span, and the trigger mode picks the page before the trigger texts are
    // checked.
    commitFunctionCode(row);
    finish(Quantity);
    finish(Mapping);
    commitTriggerMode(row);
    if (QStackedWidget *stack = triggerStack(row)) {
        emit static_cast<QLineEdit *>(stack->widget(0))->editingFinished();
        emit static_cast<QLineEdit *>(stack->widget(2))->editingFinished();
    }
    finish(Status);
    // A timeout it did not see typed is checked too, so a bad one never goes out as checked.
    finish(Timeout);
    finish(SlaveId);
    syncRowToModel(row);
    --undoSuspendCount;
}

int ModebusCommamdTableView::insertEmptyRow(int index)
{
    // A negative index or one past the end appends. The returned row is the real position, and its
    // cells stay unfilled and unnumbered until the caller runs initRow and renumberRows.
    const int row = index < 0 || index > m_model->rowCount() ? m_model->rowCount() : index;
    insertRowItems(row);
    openRowEditors(row);
    return row;
}

// The rows go in before their editors open: opening an editor lays the table
// out when rows came in since, and with columns sized to their contents each
// layout asks every editor for its size, so one row at a time grows with the
// square of the rows.
int ModebusCommamdTableView::appendEmptyRows(int count)
{
    const int first = m_model->rowCount();
    for (int i = 0; i < count; ++i)
        insertRowItems(first + i);
    for (int i = 0; i < count; ++i)
        openRowEditors(first + i);
    return first;
}

void ModebusCommamdTableView::insertRowItems(int row)
{
    QList<QStandardItem *> items;
    // Each column gets an item up front, and the model takes ownership of them.
    for (int c = 0; c < Count; ++c)
        items << new QStandardItem;
    m_model->insertRow(row, items);
}

void ModebusCommamdTableView::openRowEditors(int row)
{
    // Starts at 1, so column 0 has no editor and shows the plain number from the model.
    for (int c = 1; c < Count; ++c)
        openPersistentEditor(m_model->index(row, c));
}

void ModebusCommamdTableView::removeRowAt(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Editors are closed while their indexes still exist; after removeRow the same numbers would
    // mean the next row's cells.
    for (int c = 0; c < Count; ++c)
        closePersistentEditor(m_model->index(row, c));
    m_model->removeRow(row);
}

// The rows go out at once: one at a time, the model and the view renumber what follows each.
void ModebusCommamdTableView::removeAllRows()
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        for (int c = 0; c < Count; ++c)
            closePersistentEditor(m_model->index(r, c));
    m_model->removeRows(0, m_model->rowCount());
}

void ModebusCommamdTableView::renumberRows()
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem *item = m_model->item(r, No);
        if (!item)
            m_model->setItem(r, No, item = new QStandardItem);
        // The shown number counts from 1, while the saved SLOT and the binding ids count from 0.
        // Callers run this after inserting or removing, because the numbers below the place are
        // then out of date.
        item->setData(r + 1, Qt::EditRole);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
}

void ModebusCommamdTableView::ensureCurrentCell()
{
    // A current cell that is still valid is kept; only a lost one falls back to the first row.
    if (m_model->rowCount() > 0 && !currentIndex().isValid())
        setCurrentIndex(m_model->index(0, 0));
}

void ModebusCommamdTableView::setHexDisplay(bool hex)
{
    m_hexRegisters = hex;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        ValivdLineEdit *edit = lineEdit(r, SlaveRegister);
        if (!edit)
            continue;
        const QValidator *old = edit->validator();
        QValidator *validator = slaveRegisterValidator(hex);
        validator->setParent(edit);
        // The new validator is set before the text is converted and the old one deleted. The
        // conversion is silent, and the editingFinished below then checks the new text against the
        // new validator and updates the model.
        edit->setValidator(validator);
        delete old;
        edit->setToolTip(cellRangeTip(ModbusCellRanges::kSlaveRegister, hex));
        {
            const QSignalBlocker blocker(edit);
            edit->setText(convertRegisterText(edit->text(), hex));
        }
        emit edit->editingFinished();
    }
}

// ---- files

void ModebusCommamdTableView::writeCommands(QDomDocument &doc, QDomElement &parent, bool download) const
{
    // The project file keeps what the user typed, so a faulty cell shows red
    // again after reopening; the download carries only checked values.
    auto text = [this, download](int row, int column) {
        // In a download an invalid cell yields an empty attribute rather than a missing one.
        return (download ? cellValue(row, column) : cellRawValue(row, column)).toString();
    };
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QDomElement config = doc.createElement(QStringLiteral("config"));
        config.setAttribute(QStringLiteral("SLOT"), r);
        if (m_tcp) {
            // An address that is not four numbers goes out as typed, so the PLC reports it.
            const QString ip = cellRawValue(r, Ip).toString();
            config.setAttribute(QStringLiteral("IP"), download ? downloadIp(ip) : ip);
            config.setAttribute(QStringLiteral("PORT"), text(r, Port));
        } else {
            config.setAttribute(QStringLiteral("COM_ID"), text(r, ComPort));
        }
        config.setAttribute(QStringLiteral("ID"), text(r, SlaveId));
        config.setAttribute(QStringLiteral("TRIG_MODE"), text(r, TriggerMode));
        // Outside trigger modes 1 to 3 the condition is written just as the trigger page shows it.
        QString condition = text(r, TriggerCondition);
        // The PLC resolves no variable names: a "$" trigger goes out as its address.
        if (download && cellValue(r, TriggerMode).toInt() >= 1 && cellValue(r, TriggerMode).toInt() <= 3)
            condition = TriggerConditionDelegate::triggerAddress(m_plc, condition);
        config.setAttribute(QStringLiteral("TRIG_COND"), condition);
        config.setAttribute(QStringLiteral("FUN_CODE"), text(r, FunctionCode));
        QString reg = text(r, SlaveRegister);
        // Registers are written in decimal whatever the display, so a file does not depend on the
        // view it was saved from.
        if (m_hexRegisters && !reg.isEmpty())
            reg = convertRegisterText(reg, false);
        config.setAttribute(QStringLiteral("REG"), reg);
        config.setAttribute(QStringLiteral("QUANTITY"), text(r, Quantity));
        if (!m_tcp) {
            // Only serial rows carry a format, and a box with no choice writes 0.
            const QVariant format = cellValue(r, Format);
            config.setAttribute(QStringLiteral("FORMAT"), format.isValid() ? format.toInt() : 0);
        }
        const QString map = text(r, Mapping);
        config.setAttribute(QStringLiteral("MAP"), download ? mappingStart(map) : map);
        config.setAttribute(QStringLiteral("STE"), text(r, Status));
        config.setAttribute(QStringLiteral("SWAP"), text(r, SwapBytes));
        config.setAttribute(QStringLiteral("TIME_OUT"), text(r, Timeout));
        // These three values have no column of their own. They sit under separate roles on the
        // row's first item and are written only when set.
        const QModelIndex first = m_model->index(r, No);
        const QString variable = first.data(ModbusRole::Variable).toString().trimmed();
        const QString status = first.data(ModbusRole::StatusVariable).toString().trimmed();
        const int words = first.data(ModbusRole::WordCount).toInt();
        if (!variable.isEmpty())
            config.setAttribute(QStringLiteral("VARIABLE"), variable);
        if (!status.isEmpty())
            config.setAttribute(QStringLiteral("STATUS_VAR"), status);
        if (words > 0)
            config.setAttribute(QStringLiteral("WORD_COUNT"), words);
        parent.appendChild(config);
    }
}

void ModebusCommamdTableView::saveCommands(QDomDocument &doc, QDomElement &frameElement) const
{
    QDomElement commands = doc.createElement(QStringLiteral("modubus_command"));
    // QDomElement is a handle to a shared node, so the children added after this still end up in
    // the document.
    frameElement.appendChild(commands);
    writeCommands(doc, commands, false);
}

int ModebusCommamdTableView::loadCommands(const QDomElement &frameElement)
{
    // Recorded commands refer to rows of the table that is about to be replaced.
    m_undoStack.clear();
    // Created first, so it is released after everything else in the function: the many rowsEdited
    // signals, including the last one, end in a single binding pass over the finished table.
    const BindingsHold hold(this);
    ++undoSuspendCount;
    removeAllRows();
    const SavedModbusCommands saved = readSavedModbusCommands(frameElement, kMaxModbusRows);
    // All rows go in together before any is filled, for the layout cost described at
    // appendEmptyRows.
    const int first = appendEmptyRows(int(saved.rows.size()));
    for (size_t i = 0; i < saved.rows.size(); ++i) {
        const int row = first + int(i);
        const SavedModbusCommand &command = saved.rows[i];
        // Values go into the model first, and initRow then carries them into the editors and
        // checks them. Filling from the top down also lets a row's default slave ID build on the
        // row above.
        auto store = [&](int column, const QVariant &value) {
            m_model->setData(m_model->index(row, column), value, Qt::UserRole);
        };
        store(Ip, command.ip);
        store(Port, command.port);
        store(ComPort, command.comPort);
        store(Status, command.status);
        store(Format, command.format);
        store(SlaveId, command.slaveId);
        store(TriggerMode, command.triggerMode);
        store(TriggerCondition, command.triggerCondition);
        store(FunctionCode, command.functionCode);
        store(SlaveRegister, command.slaveRegister);
        store(Quantity, command.quantity);
        store(Mapping, command.mapping);
        store(SwapBytes, command.swapBytes);
        store(Timeout, command.timeout);
        const QModelIndex firstCell = m_model->index(row, No);
        // An absent optional leaves the role unset, so writeCommands writes no such attribute when
        // the row is saved again.
        if (command.variable)
            m_model->setData(firstCell, *command.variable, ModbusRole::Variable);
        if (command.statusVariable)
            m_model->setData(firstCell, *command.statusVariable, ModbusRole::StatusVariable);
        if (command.wordCount)
            m_model->setData(firstCell, *command.wordCount, ModbusRole::WordCount);
        initRow(row);
    }
    // A frame without commands still shows one row with default values.
    if (m_model->rowCount() == 0)
        initRow(insertEmptyRow(-1));
    renumberRows();
    m_undoStack.clear();
    ensureCurrentCell();
    --undoSuspendCount;
    emit rowsEdited();
    return saved.leftOut;
}

void ModebusCommamdTableView::buildDownloadDocument(QDomDocument &doc) const
{
    QDomElement root = doc.createElement(m_tcp ? QStringLiteral("modubus_TCP") : QStringLiteral("modubus_MB"));
    doc.appendChild(root);
    writeCommands(doc, root, true);
}

QByteArray ModebusCommamdTableView::downloadSection() const
{
    QDomDocument doc;
    buildDownloadDocument(doc);
    // Each line loses its leading white space, but the line breaks stay, so " <config" becomes
    // "<config" on its own line.
    QStringList lines = doc.toString(1).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        int i = 0;
        while (i < line.size() && line.at(i).isSpace())
            ++i;
        line.remove(0, i);
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QStringList ModebusCommamdTableView::invalidCells() const
{
    QStringList problems;
    const QStringList labels = modbusColumnTitles();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // A row without a mapping is passed over entirely, whatever its other cells hold.
        if (cellRawValue(r, Mapping).toString().trimmed().isEmpty())
            continue;
        for (int c = 1; c < Count; ++c) {
            // A column hidden only because the table is collapsed is still checked; one that does
            // not belong to this kind of master is not.
            if (isColumnHidden(c) && !columnShownForKind(c))
                continue;
            auto *edit = qobject_cast<ValivdLineEdit *>(cellWidget(r, c));
            // Combos fail the cast and the blank trigger page is read-only, so neither is
            // reported.
            if (!edit || edit->valid || edit->isReadOnly())
                continue;
            if (edit->text().isEmpty() && isOptionalCell(c))
                continue;
            problems << invalidCellText(r, labels.at(c), edit->text(), edit->toolTip());
        }
    }
    return problems;
}

// ---- row operations

void ModebusCommamdTableView::addRow()
{
    if (m_model->rowCount() >= kMaxModbusRows) {
        // The number is written out in the text, so it has to change together with kMaxModbusRows.
        ModernMessageBox::warning(this, tr("info"), tr("Max rows is 64"));
        return;
    }
    // Inserting and filling run the cells' commits, which must not become undo steps; the whole
    // new row is recorded as the one command below.
    ++undoSuspendCount;
    const int row = insertEmptyRow(-1);
    initRow(row);
    renumberRows();
    --undoSuspendCount;
    auto *command = new ModbusConfigInsertRowCmd(this, row);
    // Captured after initRow, so the command keeps the defaults and spanned texts and not empty
    // cells. push then calls redo at once, with the row already in the table.
    command->captureRow();
    m_undoStack.push(command);
    emit rowsEdited();
}

void ModebusCommamdTableView::insertRowAtCurrent()
{
    if (m_model->rowCount() >= kMaxModbusRows) {
        ModernMessageBox::warning(this, tr("info"), tr("Max rows is 64"));
        return;
    }
    ++undoSuspendCount;
    // The new row takes the current row's place and pushes it down: with row 2 current, the new
    // one is row 2 and the old one row 3. Without a current row it is appended.
    const int row = insertEmptyRow(currentIndex().isValid() ? currentIndex().row() : -1);
    initRow(row);
    renumberRows();
    --undoSuspendCount;
    auto *command = new ModbusConfigInsertRowCmd(this, row);
    command->captureRow();
    m_undoStack.push(command);
    emit rowsEdited();
}

void ModebusCommamdTableView::deleteCurrentRow()
{
    if (!currentIndex().isValid())
        return;
    const int row = currentIndex().row();
    ++undoSuspendCount;
    auto *command = new ModbusConfigDeleteRowCmd(this, row);
    // The row must be captured before it is removed, while its editors still exist. The row number
    // is kept in a variable because removal moves the current index.
    command->captureRow();
    removeRowAt(row);
    renumberRows();
    ensureCurrentCell();
    --undoSuspendCount;
    m_undoStack.push(command);
    emit rowsEdited();
}

QString ModebusCommamdTableView::clipboardMime() const
{
    // The two kinds use different clipboard formats, so a row copied from one table is not offered
    // for pasting in the other.
    return m_tcp ? QStringLiteral("MODBUSCOPY_TCP") : QStringLiteral("MODBUSCOPY_COM");
}

bool ModebusCommamdTableView::canPaste() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(clipboardMime());
}

void ModebusCommamdTableView::copyCurrentRow()
{
    if (!currentIndex().isValid())
        return;
    const int row = currentIndex().row();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QVariant's binary form depends on the stream version. It is pinned here and in pasteRow, so
    // both sides read the same layout: the column count, then one value per column.
    stream.setVersion(QDataStream::Qt_5_13);
    stream << qint32(Count);
    for (int c = 0; c < Count; ++c) {
        QVariant value = cellRawValue(row, c);
        // The register travels in decimal, so the receiving table may use another display than
        // this one.
        if (c == SlaveRegister && m_hexRegisters && !value.toString().trimmed().isEmpty())
            value = convertRegisterText(value.toString().trimmed(), false);
        stream << value;
    }
    auto *mime = new QMimeData;
    mime->setData(clipboardMime(), bytes);
    QApplication::clipboard()->setMimeData(mime);
}

void ModebusCommamdTableView::pasteRow()
{
    if (m_model->rowCount() >= kMaxModbusRows || !canPaste())
        return;
    QByteArray bytes = QApplication::clipboard()->mimeData()->data(clipboardMime());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_5_13);
    qint32 count = 0;
    stream >> count;
    // A differing column count means another layout, in which the values would land in the wrong
    // cells.
    if (count != Count)
        return;
    QList<QVariant> values;
    for (int c = 0; c < count && stream.status() == QDataStream::Ok; ++c) {
        QVariant value;
        stream >> value;
        values << value;
    }
    // All checks are done before the table is touched, so unreadable data leaves no half-filled
    // row behind.
    if (values.size() != Count || stream.status() != QDataStream::Ok)
        return;
    ++undoSuspendCount;
    const int row = insertEmptyRow(-1);
    // Stored in the model like loaded values, so initRow fills and checks the pasted row by the
    // same path. The row goes to the end of the table, wherever the current row is.
    for (int c = 0; c < Count; ++c)
        m_model->setData(m_model->index(row, c), values.at(c), Qt::UserRole);
    initRow(row);
    renumberRows();
    --undoSuspendCount;
    auto *command = new ModbusConfigInsertRowCmd(this, row);
    command->captureRow();
    setCurrentIndex(m_model->index(row, 0));
    m_undoStack.push(command);
    emit rowsEdited();
}

QMenu *ModebusCommamdTableView::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    auto entry = [this, menu](const QString &text, void (ModebusCommamdTableView::*operation)(), bool enabled) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, operation] { (this->*operation)(); });
        return action;
    };
    // The enabled states are worked out once, when the menu is built, so the menu has to be
    // created anew for each showing.
    const bool current = currentIndex().isValid();
    entry(tr("Add Row"), &ModebusCommamdTableView::addRow, true);
    entry(tr("Insert Row"), &ModebusCommamdTableView::insertRowAtCurrent, true);
    entry(tr("Delete Row(Delete)"), &ModebusCommamdTableView::deleteCurrentRow, current);
    menu->addSeparator();
    entry(tr("Copy Row(Ctrl+C)"), &ModebusCommamdTableView::copyCurrentRow, current);
    entry(tr("Paste Row(Ctrl+V)"), &ModebusCommamdTableView::pasteRow, canPaste());
    return menu;
}

void ModebusCommamdTableView::showContextMenu(const QPoint &pos)
{
    QMenu *menu = createContextMenu();
    // exec blocks until the menu closes, and deleteLater then frees it from the event loop.
    // Without that, each menu would live as long as the table.
    menu->exec(viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

bool ModebusCommamdTableView::eventFilter(QObject *watched, QEvent *event)
{
    // The editors cover their cells, so a click goes to the editor and the view does not move its
    // current row by itself. The row operations work on the current row, so it has to follow the
    // focus.
    if (event->type() == QEvent::FocusIn && watched->property(kSelectsRowProperty).toBool()) {
        const QModelIndex cell = watched->property(kIndexProperty).value<QPersistentModelIndex>();
        if (cell.isValid()) {
            clearSelection();
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    // The event is passed on, so the editor still gets its focus as usual.
    return QTableView::eventFilter(watched, event);
}

void ModebusCommamdTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        deleteCurrentRow();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (m_undoStack.canRedo())
            m_undoStack.redo();
        // Accepted even with nothing to redo, so the key does not travel on to a parent widget;
        // undo below does the same.
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        if (m_undoStack.canUndo())
            m_undoStack.undo();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
