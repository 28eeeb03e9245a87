/*
 * Lets the user edit one connection out of a list of entries and hands the result back through
 * getters. Choosing an entry loads its parameters into ranges and values, and its two packed
 * 32-bit words into combo boxes; the word getters pack the boxes again and carry over some of the
 * loaded bits. The route tab builds a second path text from its rows, which replaces the
 * connection's path only on Confirm. m_loading keeps combo box signals from loading an entry while
 * the code itself is filling the name list.
 */
#include "EipConnectionEditDialog.h"

#include <ferrule/model/EipConnection.h>
#include <ferrule/util/EipUtils.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

// The index in each of these tables is the item index of the matching combo box, so items and bits
// must be reordered together.
constexpr quint32 kTriggerBits[3] = {1u << 16, 1u << 17, 1u << 18};   // cyclic, change of state, application
constexpr quint32 kTransportBits[3] = {1u << 26, 1u << 24, 1u << 25}; // exclusive owner, listen only, input only
constexpr quint32 kFormatBase[2] = {0x100, 0x1000};                   // the first item's bit of each direction
// First index is the direction (0 scanner to target, 1 target to scanner), second the item of
// typeBox: point to point, multicast, null.
constexpr quint32 kTypeBits[2][3] = {{1u << 18, 1u << 17, 1u << 16}, {1u << 22, 1u << 21, 1u << 20}};

bool number(const QString &text, quint64 *value)
{
    return eipParseCNumber(text.trimmed(), value);
}

// Tells whether the parameter sets a real upper limit: the largest signed and unsigned 32-bit
// values stand for none. The comparison is made on the decimal text, not on the parsed number.
bool bounded(const EipEdsParam &p)
{
    const QString max = p.MaxValue.trimmed();
    return max != QLatin1String("2147483647") && max != QLatin1String("4294967295");
}

// Saturates instead of wrapping: 4294967295 becomes 2147483647, where a plain cast would turn
// negative.
int toInt(quint64 v) { return v > quint64(INT_MAX) ? INT_MAX : int(v); }

// The range has to come before the value, because a spin box starts at 0 to 99 and cuts a larger
// value to its current range.
QSpinBox *spin(QWidget *parent, int min, int max, int value)
{
    auto *box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QComboBox *combo(QWidget *parent, const QStringList &items, int current)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

// Sets range and value of a size box from an EDS parameter. A positive default counts first when
// the parameter is bounded, then a positive SizeBytes, then whatever default could be read. With
// minimum 0, maximum 500, default 0 and SizeBytes 32 the box shows 32; an unbounded parameter with
// default 100 and SizeBytes 32 also shows 32. Without a parameter the box is 0 and open up to
// INT_MAX.
void loadSize(QSpinBox *box, const EipEdsParam *p)
{
    if (!p) {
        box->setRange(0, INT_MAX);
        box->setValue(0);
        return;
    }
    quint64 v = 0;
    int min = 0, max = INT_MAX;
    const bool isBounded = bounded(*p);
    if (isBounded) {
        // An unreadable limit falls back to 0 or INT_MAX. The outer qMax keeps the range from
        // turning over: minimum 10 with maximum 4 gives 10 to 10, which qBound below relies on.
        min = number(p->MinValue, &v) ? toInt(v) : 0;
        max = qMax(min, number(p->MaxValue, &v) ? toInt(v) : INT_MAX);
    }
    quint64 def = 0;
    const bool defOk = number(p->DefaultValue, &def);
    int value = 0;
    if (isBounded && defOk && def > 0)
        value = toInt(def);
    else if (p->SizeBytes > 0)
        value = p->SizeBytes;
    else
        value = defOk ? toInt(def) : 0;
    // A value outside the limits is moved to the nearest one, so the box can show something other
    // than the stored default.
    box->setRange(min, max);
    box->setValue(qBound(min, value, max));
}

} // namespace

// Clones the parameters so that each copy has objects of its own and editing one entry leaves the
// others alone. The members are listed by hand: a field added to the type must be added here too,
// or copies silently lose it.
EipConnectionEditEntry::EipConnectionEditEntry(const EipConnectionEditEntry &o)
    : name(o.name), path(o.path), rpiParam(eipCloneParam(o.rpiParam)), t2oRpiParam(eipCloneParam(o.t2oRpiParam)),
      o2tSizeParam(eipCloneParam(o.o2tSizeParam)), t2oSizeParam(eipCloneParam(o.t2oSizeParam)),
      proxyConfigParam(eipCloneParam(o.proxyConfigParam)), configSizeParam(eipCloneParam(o.configSizeParam)),
      triggerTransport(o.triggerTransport), connectionParameters(o.connectionParameters)
{
}

// Copies first and moves afterwards, so a clone that throws leaves the assigned entry as it was.
// The second step needs a move assignment in the class; without one it would choose this operator
// again and recurse without end.
EipConnectionEditEntry &EipConnectionEditEntry::operator=(const EipConnectionEditEntry &o)
{
    if (this != &o) {
        EipConnectionEditEntry copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Builds both tabs with their starting values. Signals that reach rebuildRoutePath are connected
// only after a widget has its value, because that method reads all three rows and routePathEdit,
// which do not exist until the loop and the lines after it are done.
EipConnectionEditDialog::EipConnectionEditDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Edit Connection"));
    setMinimumWidth(680);
    setStyleSheet(QStringLiteral(
        "QDialog { background: #ffffff; }"
        "QGroupBox { font-weight: bold; font-size: 13px; border: 1px solid #d0d7de; border-radius: 8px;"
        " background: #f6f8fa; margin-top: 10px; padding-top: 12px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "QLineEdit, QSpinBox, QComboBox { border: 1px solid #d0d7de; border-radius: 4px; padding: 2px 4px;"
        " background: #ffffff; }"
        "QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: #0969da; }"
        "QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled { color: #8c959f; background: #eaeef2; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto *general = new QWidget(tabs);
    auto *generalLayout = new QVBoxLayout(general);
    auto *params = new QGroupBox(tr("General Parameters"), general);
    auto *grid = new QGridLayout(params);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    nameBox = new QComboBox(params);
    nameBox->setEditable(true);
    nameBox->lineEdit()->setPlaceholderText(tr("Connection Name"));
    // Read-only for the user: the text changes through loadEntry or the Confirm button.
    pathEdit = new QLineEdit(QStringLiteral("20 04 24 97 2C A0 2C 65"), params);
    pathEdit->setReadOnly(true);
    // The items of this box and the next follow the order of kTriggerBits and kTransportBits,
    // since only the index is stored.
    triggerBox = combo(params, {tr("Cyclic"), tr("State Change"), tr("Application Object")}, 0);
    transportBox = combo(params, {tr("Exclusive Owner"), tr("Listen Only"), tr("Input Read Only")}, 0);
    rpiBox = spin(params, 0, kMaxRpiMs, 50);
    timeoutMultiplierBox = combo(params, {"4", "8", "16", "32", "64", "128", "256", "512"}, 0);
    grid->addWidget(new QLabel(tr("Connection Name"), params), 0, 0);
    grid->addWidget(nameBox, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Connection Path"), params), 1, 0);
    grid->addWidget(pathEdit, 1, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Trigger Type"), params), 2, 0);
    grid->addWidget(triggerBox, 2, 1);
    grid->addWidget(new QLabel(tr("RPI(ms)"), params), 2, 2);
    grid->addWidget(rpiBox, 2, 3);
    grid->addWidget(new QLabel(tr("Transport Type"), params), 3, 0);
    grid->addWidget(transportBox, 3, 1);
    grid->addWidget(new QLabel(tr("Timeout Multiplier"), params), 3, 2);
    grid->addWidget(timeoutMultiplierBox, 3, 3);
    generalLayout->addWidget(params);

    auto *sides = new QHBoxLayout;
    sides->setSpacing(14);
    const QString groupTitles[2] = {tr("Scanner to Target (Output)"), tr("Target to Scanner (Input)")};
    const QStringList types{tr("Point to Point"), tr("Multicast"), tr("Null")};
    const QStringList priorities{tr("Low"), tr("High"), tr("Scheduled"), tr("Urgent")};
    const QStringList fixed{tr("Fixed"), tr("Variable")};
    // The two lists differ in order because the index decides the bits: item 0 sets the base bit
    // of its direction, item 1 none, item 2 the next higher bit. "Pure Data" is therefore 0 bits
    // for scanner to target but 0x1000 for target to scanner.
    const QStringList formats[2] = {{tr("32-bit Run/Idle Header"), tr("Pure Data"), tr("No Header")},
                                    {tr("Pure Data"), tr("32-bit Run/Idle Header"), tr("No Header")}};
    // Side 0 has to be built first, as side 1 takes the height of its spacer from o2tSizeBox.
    for (int side = 0; side < 2; ++side) {
        auto *group = new QGroupBox(groupTitles[side], general);
        auto *form = new QFormLayout(group);
        if (side == 0) {
            o2tSizeBox = spin(group, 0, INT_MAX, 6);
            configSizeBox = spin(group, 0, INT_MAX, 0);
            form->addRow(tr("O-->T Size (Bytes)"), o2tSizeBox);
            form->addRow(tr("Target Config Size (Bytes)"), configSizeBox);
        } else {
            t2oSizeBox = spin(group, 0, INT_MAX, 8);
            form->addRow(tr("T-->O Size (Bytes)"), t2oSizeBox);
            // Keeps the rows of both sides level with the configuration size row.
            auto *spacer = new QWidget(group);
            spacer->setFixedHeight(o2tSizeBox->sizeHint().height());
            form->addRow(QString(), spacer);
        }
        auto *line = new QFrame(group);
        line->setFrameShape(QFrame::HLine);
        form->addRow(line);
        typeBox[side] = combo(group, types, 0);
        priorityBox[side] = combo(group, priorities, 2);
        fixedBox[side] = combo(group, fixed, 0);
        formatBox[side] = combo(group, formats[side], 0);
        inhibitBox[side] = spin(group, 0, INT_MAX, 0);
        // tr looks a text up by its exact spelling, so the two capitalisations are separate
        // entries in a translation file.
        form->addRow(side == 0 ? tr("Connection Type") : tr("Connection type"), typeBox[side]);
        form->addRow(side == 0 ? tr("Connection Priority") : tr("Connection priority"), priorityBox[side]);
        form->addRow(side == 0 ? tr("Fixed/Variable") : tr("Fixed/variable"), fixedBox[side]);
        form->addRow(side == 0 ? tr("Conversion Format") : tr("Conversion format"), formatBox[side]);
        form->addRow(side == 0 ? tr("Inhibit Time (ms)") : tr("Inhibit time(ms)"), inhibitBox[side]);
        sides->addWidget(group);
    }
    generalLayout->addLayout(sides);
    tabs->addTab(general, tr("General"));

    auto *route = new QWidget(tabs);
    auto *routeLayout = new QVBoxLayout(route);
    auto *routeGroup = new QGroupBox(tr("Connection Path Settings"), route);
    auto *routeGroupLayout = new QVBoxLayout(routeGroup);
    normalConnection = new QRadioButton(tr("Normal Connection"), routeGroup);
    normalConnection->setChecked(true);
    routeGroupLayout->addWidget(normalConnection);
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(8);
    const QString rowTitles[3] = {tr("Combined Config"), tr("Combined Consuming (O-->T)"),
                                  tr("Combined Producing (T-->O)")};
    const QString boxTitles[3] = {tr("Class ID:"), tr("Instance ID:"), tr("Attribute ID:")};
    // Starting values for class, instance and attribute, the same in each row.
    const int starts[3] = {4, 0, 3};
    // The row order config, O-->T, T-->O is shared with readPathIntoRoute and rebuildRoutePath,
    // which address the rows by number.
    for (int r = 0; r < 3; ++r) {
        routeChecks[r] = new QCheckBox(rowTitles[r], routeGroup);
        routeChecks[r]->setChecked(true);
        rows->addWidget(routeChecks[r], r, 0);
        connect(routeChecks[r], &QCheckBox::toggled, this, &EipConnectionEditDialog::rebuildRoutePath);
        for (int b = 0; b < 3; ++b) {
            // Each part of the route is limited to one byte; the box shows it in hexadecimal, so
            // 255 reads "16# ff".
            auto *box = spin(routeGroup, 0, 255, starts[b]);
            box->setDisplayIntegerBase(16);
            box->setPrefix(QStringLiteral("16# "));
            box->setMinimumHeight(26);
            routeBoxes[r][b] = box;
            rows->addWidget(new QLabel(boxTitles[b], routeGroup), r, 1 + 2 * b);
            rows->addWidget(box, r, 2 + 2 * b);
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &EipConnectionEditDialog::rebuildRoutePath);
        }
    }
    routeGroupLayout->addLayout(rows);
    auto *routePathRow = new QHBoxLayout;
    routePathEdit = new QLineEdit(routeGroup);
    routePathEdit->setReadOnly(true);
    routePathRow->addWidget(new QLabel(tr("Connection Path"), routeGroup));
    routePathRow->addWidget(routePathEdit, 1);
    routeGroupLayout->addLayout(routePathRow);
    confirmButton = new QPushButton(tr("Confirm"), routeGroup);
    routeGroupLayout->addWidget(confirmButton, 0, Qt::AlignRight);
    routeLayout->addWidget(routeGroup);
    routeLayout->addStretch();
    tabs->addTab(route, tr("Path Route"));
    // Only this click takes the route over. Until then connectionPathText still returns the former
    // path, whatever the rows show.
    connect(confirmButton, &QPushButton::clicked, this, [this] { pathEdit->setText(routePathEdit->text()); });

    // Shown for orientation only: a connection record has no place for these values, so no edit may look kept.
    for (QWidget *w : std::initializer_list<QWidget *>{timeoutMultiplierBox, inhibitBox[0], inhibitBox[1],
                                                       normalConnection})
        w->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    const QString common = QStringLiteral("min-width: 80px; min-height: 30px; border-radius: 6px; font-weight: bold;");
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #0969da; color: white; border: none; %1 }").arg(common));
    cancel->setStyleSheet(
        QStringLiteral("QPushButton { background: #f6f8fa; border: 1px solid #d0d7de; %1 }").arg(common));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the widgets loadEntry writes to have been created.
    connect(nameBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EipConnectionEditDialog::loadEntry);
    // No signal has fired so far, so the path text has to be built once by hand.
    rebuildRoutePath();
}

// Replaces the list and tries to stay on the connection of the same name. With an empty list the
// typed name is put back and the other fields keep their contents; otherwise the first entry with
// the remembered name is loaded, or entry 0 when none matches.
void EipConnectionEditDialog::setEntries(const QVector<EipConnectionEditEntry> &entries)
{
    // Read before clear(), which empties the name field too.
    const QString remembered = nameBox->currentText().trimmed();
    m_entries = entries;
    // clear() and the first addItem both change the current index; the flag makes loadEntry ignore
    // those signals while the list is half filled.
    m_loading = true;
    nameBox->clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString name = m_entries.at(i).name.trimmed();
        nameBox->addItem(name.isEmpty() ? tr("Connection %1").arg(i + 1) : name);
    }
    m_loading = false;
    if (m_entries.isEmpty()) {
        if (!remembered.isEmpty())
            nameBox->setEditText(remembered);
        return;
    }
    int current = 0;
    // The condition on remembered skips the search for an empty name, so an unnamed entry is not
    // taken for a match.
    for (int i = 0; i < m_entries.size() && !remembered.isEmpty(); ++i)
        if (m_entries.at(i).name.trimmed() == remembered) {
            current = i;
            break;
        }
    selectEntry(current);
}

// Silences the index signal and loads directly. The entry is thus loaded exactly once, also when
// index is already current and the combo box would emit nothing. An index outside the list changes
// nothing.
void EipConnectionEditDialog::selectEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_loading = true;
    nameBox->setCurrentIndex(index);
    m_loading = false;
    loadEntry(index);
}

// Fills the fields from one entry, discarding edits made to the previous one. Ranges are set along
// with the values, so the setters for RPI and sizes belong after this call. An index of -1, which
// a combo box reports when it has no current item, is ignored.
void EipConnectionEditDialog::loadEntry(int index)
{
    if (m_loading || index < 0 || index >= m_entries.size())
        return;
    m_loading = true;
    const EipConnectionEditEntry &e = m_entries.at(index);
    const QString name = e.name.trimmed();
    nameBox->setEditText(name.isEmpty() ? tr("Connection %1").arg(index + 1) : name);
    pathEdit->setText(e.path);
    // Reading the path blocks the signals of the rows, so the route text must be rebuilt
    // explicitly; pathEdit keeps the entry's own text.
    readPathIntoRoute(e.path);
    rebuildRoutePath();

    if (!e.rpiParam) {
        rpiBox->setRange(0, 1000000);
        rpiBox->setValue(0);
    } else {
        quint64 v = 0;
        int min = 0, max = 1000000;
        // The parameter counts in microseconds and the box in milliseconds. The minimum is rounded
        // up and the maximum down so that the range stays inside the limits: 1500 to 10500 becomes
        // 2 to 10. A readable minimum gives at least 1, and the maximum never falls below the
        // minimum.
        if (bounded(*e.rpiParam)) {
            min = number(e.rpiParam->MinValue, &v) ? qMax(1, toInt((v + 999) / 1000)) : 0;
            max = number(e.rpiParam->MaxValue, &v) ? qMax(qMax(min, 1), toInt(v / 1000)) : 1000000;
        }
        // Both ends are capped, so a minimum above kMaxRpiMs collapses the range to that one value
        // instead of turning it over.
        min = qMin(min, kMaxRpiMs);
        max = qMin(max, kMaxRpiMs);
        quint64 def = 0;
        if (!number(e.rpiParam->DefaultValue, &def))
            def = 0;
        def = qMin<quint64>(def, 4294967295ull);
        rpiBox->setRange(min, max);
        // A default of 50000 shows as 50; fractions of a millisecond are dropped before the value
        // is fitted into the range.
        rpiBox->setValue(qBound(min, toInt(def / 1000), max));
    }
    loadSize(o2tSizeBox, e.o2tSizeParam.get());
    loadSize(t2oSizeBox, e.t2oSizeParam.get());
    loadSize(configSizeBox, e.configSizeParam.get());

    // Both words are remembered whole, because the getters keep bits from them that no box shows.
    m_triggerTransport = e.triggerTransport;
    m_connectionParameters = e.connectionParameters;
    const quint32 tt = m_triggerTransport, cp = m_connectionParameters;
    // If several bits are set the first in table order wins, and with none set the box shows its
    // first item.
    triggerBox->setCurrentIndex((tt & kTriggerBits[0]) ? 0 : (tt & kTriggerBits[1]) ? 1 : (tt & kTriggerBits[2]) ? 2 : 0);
    transportBox->setCurrentIndex((tt & kTransportBits[0])   ? 0
                                  : (tt & kTransportBits[1]) ? 1
                                  : (tt & kTransportBits[2]) ? 2
                                                             : 0);
    const int codes[2] = {eipO2tConnectionTypeOf(cp), eipT2oConnectionTypeOf(cp)};
    for (int side = 0; side < 2; ++side) {
        // Code 1 is point to point and 2 multicast; any other code is shown as Null.
        typeBox[side]->setCurrentIndex(codes[side] == 1 ? 0 : codes[side] == 2 ? 1 : 2);
        // The priority is a four-bit field starting at bit 24 or 28: 0x02000000 gives 2 for
        // scanner to target, which is Scheduled.
        const quint32 priority = (cp >> (side == 0 ? 24 : 28)) & 0xF;
        if (priority < 4)
            priorityBox[side]->setCurrentIndex(int(priority));
        fixedBox[side]->setCurrentIndex((cp & (side == 0 ? 0x2u : 0x8u)) ? 1 : 0);
        // Looks at three bits from the base upwards, 0x700 or 0x7000. For scanner to target 0x100
        // selects item 0, 0 selects item 1, and another pattern such as 0x200 selects item 2.
        const quint32 format = cp & (kFormatBase[side] * 7);
        formatBox[side]->setCurrentIndex(format == kFormatBase[side] ? 0 : format == 0 ? 1 : 2);
    }
    m_loading = false;
}

// Spreads the entries of a path over the three rows. A path without a config entry starts at row
// 1: two entries then go to rows 1 and 2, and row 0 gets index -1 and is unchecked. A row without
// an entry keeps its numbers and only loses its check mark.
void EipConnectionEditDialog::readPathIntoRoute(const QString &path)
{
    bool carriesConfig = false;
    const QVector<EipPathEntry> entries = EipUtils::groupConnectionPath(path, &carriesConfig);
    const int firstRow = carriesConfig ? 0 : 1;
    for (int r = 0; r < 3; ++r) {
        const int e = r - firstRow;
        const bool has = e >= 0 && e < entries.size();
        // Without the blockers each change would rebuild the path from rows that are only partly
        // updated.
        const QSignalBlocker block(routeChecks[r]);
        routeChecks[r]->setChecked(has);
        if (!has)
            continue;
        // A negative attributeId is shown as 0, since the boxes begin there.
        const quint32 values[3] = {entries.at(e).classId, entries.at(e).id, quint32(qMax(0, entries.at(e).attributeId))};
        for (int b = 0; b < 3; ++b) {
            const QSignalBlocker blockBox(routeBoxes[r][b]);
            // Limited while still unsigned, because a large quint32 cast to int could turn
            // negative and end up as 0 instead of 255.
            routeBoxes[r][b]->setValue(int(qMin<quint32>(values[b], 255)));
        }
    }
}

// Composes the route text from the checked rows. O-->T and T-->O carry a flag for their presence;
// the config entry has none here, so an unchecked row 0 leaves p.config as it was constructed.
void EipConnectionEditDialog::rebuildRoutePath()
{
    EipConnectionPath p;
    p.hasO2t = routeChecks[1]->isChecked();
    p.hasT2o = routeChecks[2]->isChecked();
    EipPathEntry *targets[3] = {&p.config, &p.o2t, &p.t2o};
    for (int r = 0; r < 3; ++r)
        if (routeChecks[r]->isChecked())
            *targets[r] = {quint32(routeBoxes[r][0]->value()), quint32(routeBoxes[r][1]->value()),
                           routeBoxes[r][2]->value()};
    routePathEdit->setText(EipUtils::pathBytesToText(EipUtils::buildConnectionPath(p)));
}

// Making the box non-editable deletes its line edit, so nameBox->lineEdit() is null afterwards and
// setEditText has no effect. The name is read through currentText(), which works in both states.
void EipConnectionEditDialog::setNameEditable(bool editable)
{
    nameBox->setEditable(editable);
    nameBox->setEnabled(editable);
}

// Read-only stops typing and stepping but not setO2tSizeBytes, setT2oSizeBytes or the loading of
// an entry. The configuration size stays editable.
void EipConnectionEditDialog::setSizesEditable(bool editable)
{
    o2tSizeBox->setReadOnly(!editable);
    t2oSizeBox->setReadOnly(!editable);
}

// This and the size setters are cut to the range of the loaded entry: with a range of 2 to 10,
// setRpiMs(50) leaves 10.
void EipConnectionEditDialog::setRpiMs(int ms) { rpiBox->setValue(ms); }
int EipConnectionEditDialog::rpiMs() const { return rpiBox->value(); }
void EipConnectionEditDialog::setO2tSizeBytes(int bytes) { o2tSizeBox->setValue(bytes); }
int EipConnectionEditDialog::o2tSizeBytes() const { return o2tSizeBox->value(); }
void EipConnectionEditDialog::setT2oSizeBytes(int bytes) { t2oSizeBox->setValue(bytes); }
int EipConnectionEditDialog::t2oSizeBytes() const { return t2oSizeBox->value(); }
void EipConnectionEditDialog::setConfigSizeBytes(int bytes) { configSizeBox->setValue(bytes); }
int EipConnectionEditDialog::configSizeBytes() const { return configSizeBox->value(); }
QString EipConnectionEditDialog::connectionName() const { return nameBox->currentText().trimmed(); }
// Returns the confirmed path, not the one being composed on the route tab.
QString EipConnectionEditDialog::connectionPathText() const { return pathEdit->text(); }

// Clears bits 16 to 18 and 24 to 27 of the loaded word, then sets one trigger and one transport
// bit; all other bits pass through. A loaded 0x04020001 with State Change and Listen Only chosen
// gives 0x01020001.
quint32 EipConnectionEditDialog::triggerTransportWord() const
{
    quint32 w = m_triggerTransport & ~((0x7u << 16) | (0xFu << 24));
    // An index of -1, meaning no selection, is raised to 0 so that the table is not read out of
    // bounds.
    w |= kTriggerBits[qBound(0, triggerBox->currentIndex(), 2)];
    w |= kTransportBits[qBound(0, transportBox->currentIndex(), 2)];
    return w;
}

// Rebuilds the word from the boxes and keeps only bits 4 to 7 of the loaded one. With point to
// point, Scheduled, Fixed and the first format on both sides, scanner to target adds 0x02040101
// and target to scanner 0x20401004, together 0x22441105 plus the kept bits.
quint32 EipConnectionEditDialog::connectionParametersWord() const
{
    quint32 w = m_connectionParameters & 0xF0u;
    for (int side = 0; side < 2; ++side) {
        w |= kTypeBits[side][qBound(0, typeBox[side]->currentIndex(), 2)];
        w |= quint32(qBound(0, priorityBox[side]->currentIndex(), 3)) << (side == 0 ? 24 : 28);
        const bool variable = fixedBox[side]->currentIndex() == 1;
        // Fixed and variable have a bit each, 0x1 and 0x2 or 0x4 and 0x8, so exactly one of the
        // pair is set per direction.
        w |= side == 0 ? (variable ? 0x2u : 0x1u) : (variable ? 0x8u : 0x4u);
        const int format = formatBox[side]->currentIndex();
        w |= format == 0 ? kFormatBase[side] : format == 2 ? 2 * kFormatBase[side] : 0u;
    }
    return w;
}
