/*
 * Builds a form over a copy of one tag, checks the input on OK and hands the edited tag back to
 * the caller. The form is filled once from the opened tag, and later changes of type, scaling or
 * connection adjust its rows. On OK a fresh copy is filled from the fields, the address part by
 * the section object, and the caller gets it only after the checks pass. The project's connection
 * list is written directly through the context instead. Labels built for that list are taken apart
 * again when the chosen id is read.
 */
#include "HmiTagEditDialog.h"

#include "HmiEditCommon.h"
#include "HmiTagAddressEntry.h"

#include <hmi-schema/HmiPackRecords.h>
#include <hmi-schema/HmiSchema.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Looks texts up under the HmiManagerFrame context, so a translation must sit there to be found;
// without one, translate returns the English text.
QString trm(const char *text)
{
    return QCoreApplication::translate("HmiManagerFrame", text);
}

// Joins id and details in a label, and hmiSelectedConnectionId cuts at it, so both must use the
// same characters, spaces included. An id like Line-1 is not cut, as it holds a plain hyphen.
const QString kDash = QStringLiteral(" \u2014 ");
// What a limit's box shows: past a DINT's range and a REAL's usual ones; its lowest is "none".
constexpr double kLimitBound = 1e12;

// The context is held by reference and must outlive the dialog; the tag is copied, so the caller's
// own stays untouched while the dialog is open.
class TagDialog : public QDialog
{
public:
    TagDialog(QWidget *parent, const HmiTag &tag, HmiTagEditContext *context)
        : QDialog(parent), m_source(tag), m_context(*context)
    {
        setWindowTitle(trm("Tag"));
        m_form = new QFormLayout(this);
        build();
        // build() must run before this, as it creates m_section. The two handlers below are
        // connected last, so filling the fields does not set them off.
        m_section->refresh();
        m_section->initialFill();
        updateTypeRows();
        connect(m_type, &QComboBox::currentTextChanged, this, [this] {
            updateTypeRows();
            m_section->refresh();
        });
        connect(m_connection, &QComboBox::currentTextChanged, this, [this] { m_section->refresh(); });
    }

    // Set just before accept(), so it holds the edited tag only once exec() has returned Accepted.
    HmiTag result;

private:
    template<typename W>
    W *named(W *w, const char *name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    void addRow(const char *caption, QWidget *field, bool required = false)
    {
        m_form->addRow(required ? hmiRequiredFieldLabel(trm(caption), this) : new QLabel(trm(caption), this), field);
    }

    QDoubleSpinBox *limitBox(const char *name, double value)
    {
        auto *box = named(new QDoubleSpinBox(this), name);
        // The range must be set before the value: a new QDoubleSpinBox spans 0 to 99.99 and would
        // clamp 250 to 99.99.
        box->setRange(-kLimitBound, kLimitBound);
        box->setDecimals(3);
        hmiFillNumberBox(box, value);
        return box;
    }

    // A limit the tag has not shows "none" (the box at its lowest), and stays none unless a number is typed.
    QDoubleSpinBox *tagLimitBox(const char *name, bool given, double value)
    {
        QDoubleSpinBox *box = limitBox(name, given ? value : -kLimitBound);
        // Qt shows the special text whenever the value equals the minimum, which is why a missing
        // limit is filled in as -kLimitBound.
        box->setSpecialValueText(trm("none"));
        return box;
    }

    // Leaves both outputs alone when the box was not changed, so a stored 0.12345 is not cut to
    // the 0.123 that three decimals can show. Otherwise the minimum means no limit: 250 gives
    // given = true and value = 250, while -1e12 gives given = false and keeps the old value.
    static void takeTagLimit(const QDoubleSpinBox *box, bool *given, double *value)
    {
        if (hmiNumberBoxLeftAsFilled(box))
            return;
        *given = box->value() > box->minimum();
        if (*given)
            *value = box->value();
    }

    // Rows appear in the order of the calls. Values are set before the handlers that depend on
    // them are connected.
    void build()
    {
        const HmiTag &t = m_source;
        auto *connectionRow = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(connectionRow);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        m_connection = named(new QComboBox(connectionRow), "tagConnection");
        m_connection->setEditable(true);
        // Without NoInsert, Enter would add typed text as a new item that carries no connection id
        // as data.
        m_connection->setInsertPolicy(QComboBox::NoInsert);
        fillConnections();
        auto *add = named(new QPushButton(trm("Add Connection"), connectionRow), "tagAddConnection");
        add->setToolTip(trm("Create connection"));
        rowLayout->addWidget(m_connection, 1);
        rowLayout->addWidget(add);
        addRow("Connection", connectionRow);
        connect(add, &QPushButton::clicked, this, [this] { addConnection(); });

        m_id = named(new QLineEdit(t.id, this), "tagId");
        addRow("Id", m_id, true);
        connect(m_id, &QLineEdit::textEdited, this, [this] { hmiMarkInvalidField(m_id, false); });
        m_type = named(new QComboBox(this), "tagType");
        m_type->addItems({QStringLiteral("BOOL"), QStringLiteral("INT"), QStringLiteral("DINT"), QStringLiteral("REAL"),
                          QStringLiteral("STRING")});
        // The designer makes tags of other types too (UINT, UDINT, LREAL for a
        // free word address); such a tag shows its own type and keeps it.
        if (!t.type.isEmpty() && m_type->findText(t.type) < 0)
            m_type->addItem(t.type);
        // After the step above only an empty type is still not found; findText then gives -1 and
        // qMax picks the first item, BOOL.
        m_type->setCurrentIndex(qMax(0, m_type->findText(t.type)));
        addRow("Type", m_type, true);

        // Must stand between Type and Min, because the constructor adds the address rows at this
        // point of the form. It also takes m_connection and m_type, so both have to exist already.
        m_section = std::make_unique<HmiTagAddressSection>(this, m_form, t, m_context, m_connection, m_type);

        m_min = tagLimitBox("tagMin", t.hasMin, t.min);
        addRow("Min", m_min);
        m_max = tagLimitBox("tagMax", t.hasMax, t.max);
        addRow("Max", m_max);
        m_decimals = named(new QSpinBox(this), "tagDecimals");
        m_decimals->setRange(0, 6);
        m_decimals->setValue(t.decimals);
        addRow("Decimals", m_decimals);
        m_unit = named(new QLineEdit(t.unit, this), "tagUnit");
        addRow("Unit", m_unit);
        m_scale = named(new QCheckBox(trm("Linear scale (raw to engineering)"), this), "tagScale");
        m_scale->setChecked(t.scaleEnabled);
        m_form->addRow(m_scale);
        // Connected after setChecked on purpose: updateTypeRows uses m_rawMin and m_rawMax, which
        // are still null at this point.
        connect(m_scale, &QCheckBox::toggled, this, [this] { updateTypeRows(); });
        m_rawMin = limitBox("tagRawMin", t.rawMin);
        addRow("Raw min", m_rawMin);
        m_rawMax = limitBox("tagRawMax", t.rawMax);
        addRow("Raw max", m_rawMax);
        m_cycle = named(new QSpinBox(this), "tagCycle");
        m_cycle->setRange(Hmi::kTagMinCycleMs, 60000);
        m_cycle->setSuffix(QStringLiteral(" ms"));
        hmiFillNumberBox(m_cycle, t.cycleMs);
        addRow("Cycle", m_cycle);
        m_access = named(new QComboBox(this), "tagAccess");
        m_access->addItems({QStringLiteral("rw"), QStringLiteral("r"), QStringLiteral("w")});
        // An access text that is not one of the three falls back to rw.
        m_access->setCurrentIndex(qMax(0, m_access->findText(t.rw)));
        addRow("Access", m_access);
        m_quality = named(new QComboBox(this), "tagQuality");
        m_quality->setEditable(true);
        m_quality->setInsertPolicy(QComboBox::NoInsert);
        // Sized by a name's length, not by measuring each of the project's tags: the dialog opens alike at 50,000.
        m_quality->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_quality->setMinimumContentsLength(24);
        m_quality->addItem(QString());
        m_quality->addItems(m_context.bindableVars);
        // On an editable box this sets the text even if the list lacks it, so a quality variable
        // that is not among bindableVars is still shown and kept.
        m_quality->setCurrentText(t.qualityVar);
        addRow("Quality variable", m_quality);
        m_confirm = named(new QCheckBox(trm("Confirm before write"), this), "tagConfirm");
        m_confirm->setChecked(t.confirmWrite);
        m_form->addRow(m_confirm);
        m_scan = named(new QCheckBox(trm("Always scan"), this), "tagScan");
        m_scan->setToolTip(trm("Collect this tag even when no screen shows it. Tags referenced by alarms, trends, "
                               "tasks, or scripts are collected automatically and do not need this."));
        m_scan->setChecked(t.scanAlways);
        m_form->addRow(m_scan);
        m_description = named(new QPlainTextEdit(t.comment, this), "tagDescription");
        m_description->setMinimumHeight(72);
        // Tab would otherwise type a tab character and hold the keyboard focus in this field.
        m_description->setTabChangesFocus(true);
        m_description->setPlaceholderText(trm("Optional description for this tag."));
        addRow("Description", m_description);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        m_form->addRow(buttons);
        // OK goes to tryAccept and not straight to accept(), so a refused field leaves the dialog
        // open.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryAccept(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // Each item shows a label and carries the plain id as data. Project connections come first; a
    // PLC name that equals one of their ids, ignoring case, is skipped, so with a connection PLC1
    // the name plc1 adds no second item.
    void fillConnections()
    {
        QStringList seen;
        m_connection->addItem(QString(), QString());
        for (const HmiConnection &c : *m_context.projectConnections) {
            if (c.id.isEmpty())
                continue;
            m_connection->addItem(hmiConnectionDisplayLabel(c), c.id);
            seen << c.id.toLower();
        }
        for (const QString &name : m_context.projectPlcNames) {
            if (name.isEmpty() || seen.contains(name.toLower()))
                continue;
            m_connection->addItem(name + kDash + trm("project PLC (implicit)"), name);
            seen << name.toLower();
        }
        // An empty connectionId finds the blank item at 0. An id that matches no item gets one of
        // its own, so opening the tag and pressing OK does not drop its connection.
        int at = m_connection->findData(m_source.connectionId);
        if (at < 0 && !m_source.connectionId.isEmpty()) {
            m_connection->addItem(m_source.connectionId, m_source.connectionId);
            at = m_connection->count() - 1;
        }
        m_connection->setCurrentIndex(qMax(0, at));
    }


    // Shows the rows that fit the type and enables the raw range only while scaling is on. Hidden
    // limits keep their contents, so changing from INT to BOOL and back loses nothing there.
    void updateTypeRows()
    {
        const QString type = m_type->currentText();
        const bool numeric = hmiTagTypeIsNumeric(type);
        const bool real = type == QLatin1String("REAL");
        for (QWidget *w : {static_cast<QWidget *>(m_min), static_cast<QWidget *>(m_max),
                           static_cast<QWidget *>(m_unit), static_cast<QWidget *>(m_rawMin),
                           static_cast<QWidget *>(m_rawMax), static_cast<QWidget *>(m_scale)})
            hmiSetFormRowShown(m_form, w, numeric);
        hmiSetFormRowShown(m_form, m_decimals, real);
        m_rawMin->setEnabled(numeric && m_scale->isChecked());
        m_rawMax->setEnabled(numeric && m_scale->isChecked());
        // Decimals do not survive such a change: REAL with 3, then INT, then REAL again starts
        // from 0.
        if (!real)
            m_decimals->setValue(0);
        // The constructor also calls this method, before the dialog is shown; the size needs
        // fitting only once it is on screen.
        if (isVisible())
            adjustSize();
    }

    // Needs both callbacks and does nothing without them. The new connection goes into the project
    // list at once, not on OK.
    void addConnection()
    {
        if (!m_context.editConnection || !m_context.uniqueConnectionId)
            return;
        HmiConnection c;
        c.id = m_context.uniqueConnectionId(QStringLiteral("Conn"));
        if (!m_context.editConnection(this, &c))
            return;
        // The id may have been edited in the connection dialog, so it is checked again and
        // replaced by a unique one on a clash.
        if (hmiIndexOfId(*m_context.projectConnections, c.id) >= 0)
            c.id = m_context.uniqueConnectionId(c.id);
        m_context.projectConnections->append(c);
        if (m_context.connectionsChanged)
            *m_context.connectionsChanged = true;
        // An item with this id can exist already, when the new connection takes the name of an
        // implicit project PLC. That item is relabelled instead of listing the id twice.
        int at = m_connection->findData(c.id);
        if (at < 0) {
            m_connection->addItem(hmiConnectionDisplayLabel(c), c.id);
            at = m_connection->count() - 1;
        } else {
            m_connection->setItemText(at, hmiConnectionDisplayLabel(c));
        }
        m_connection->setCurrentIndex(at);
        m_connection->setFocus();
    }


    // Checks the id first, then the connection and address, and stops at the first refusal.
    // accept() is reached only at the end.
    bool tryAccept()
    {
        hmiMarkInvalidField(m_id, false);
        m_section->clearMarks();
        const QString id = m_id->text().trimmed();
        if (!Hmi::isValidId(id))
            return hmiRefuseField(this, m_id, trm("Invalid id."));
        // The rule is given a whole tag: the opened one with just its id replaced.
        HmiTag named = m_source;
        named.id = id;
        const QString refused = hmiTagIdRuleError(named);
        if (!refused.isEmpty())
            return hmiRefuseField(this, m_id, refused);
        // An id that differs from the opened one only in case is not looked up, since the tag
        // would meet itself in existingTags: Pump1 to pump1 passes, Pump1 to Pump2 is searched
        // for. A null list skips the check.
        if (id.compare(m_source.id, Qt::CaseInsensitive) != 0 && m_context.existingTags
            && hmiIndexOfId(*m_context.existingTags, id) >= 0)
            return hmiRefuseField(this, m_id, trm("A tag with this id already exists."));

        // Starting from the opened tag keeps the members that have no field in the form.
        HmiTag t = m_source;
        t.id = id;
        t.type = m_type->currentText();
        t.comment = m_description->toPlainText().trimmed();
        t.cycleMs = qMax(Hmi::kTagMinCycleMs, hmiNumberBoxValue(m_cycle));
        t.rw = m_access->currentText();
        t.qualityVar = m_quality->currentText().trimmed();
        t.confirmWrite = m_confirm->isChecked();
        t.scanAlways = m_scan->isChecked();

        QVector<HmiConnection> &connections = *m_context.projectConnections;
        QString connectionId = hmiSelectedConnectionId(m_connection);
        // A project PLC has no entry in the list until a tag uses it. Choosing one appends a
        // connection with only its id set and takes over the project's spelling, so a typed plc1
        // becomes PLC1.
        if (!connectionId.isEmpty() && hmiIndexOfId(connections, connectionId) < 0) {
            for (const QString &name : m_context.projectPlcNames) {
                if (name.compare(connectionId, Qt::CaseInsensitive) != 0)
                    continue;
                connectionId = name;
                HmiConnection implicit;
                implicit.id = name;
                connections.append(implicit);
                if (m_context.connectionsChanged)
                    *m_context.connectionsChanged = true;
                break;
            }
        }
        t.connectionId = connectionId;
        HmiAddressSchema schema;
        QString driver;
        // Looked up after the append above, so a PLC just added is found. With no connection,
        // schema and driver stay empty.
        const int at = connectionId.isEmpty() ? -1 : hmiIndexOfId(connections, connectionId);
        if (at >= 0) {
            driver = connections.at(at).driver;
            if (m_context.addressSchemaFor)
                schema = m_context.addressSchemaFor(connections.at(at));
        }
        // Type and connection are already in t here; the call adds the address members.
        if (!m_section->resolveAndCheck(&t, schema, driver, connectionId))
            return false;

        if (hmiTagTypeIsNumeric(t.type)) {
            takeTagLimit(m_min, &t.hasMin, &t.min);
            takeTagLimit(m_max, &t.hasMax, &t.max);
            t.unit = m_unit->text().trimmed();
            t.scaleEnabled = m_scale->isChecked();
            t.rawMin = hmiNumberBoxValue(m_rawMin);
            t.rawMax = hmiNumberBoxValue(m_rawMax);
            t.decimals = t.type == QLatin1String("REAL") ? m_decimals->value() : 0;
        } else {
            t.min = 0;
            t.max = 100;
            t.decimals = 0;
            t.unit.clear();
            t.scaleEnabled = false;
            t.rawMin = 0;
            t.rawMax = 100;
        }
        // result must be set before accept(), because the caller reads it as soon as exec()
        // returns.
        result = t;
        accept();
        return true;
    }

    const HmiTag m_source;
    HmiTagEditContext &m_context;
    QFormLayout *m_form = nullptr;
    // Not a widget, so Qt's parent ownership does not cover it and the dialog deletes it through
    // this pointer.
    std::unique_ptr<HmiTagAddressSection> m_section;
    QComboBox *m_connection = nullptr;
    QLineEdit *m_id = nullptr;
    QComboBox *m_type = nullptr;
    QDoubleSpinBox *m_min = nullptr;
    QDoubleSpinBox *m_max = nullptr;
    QSpinBox *m_decimals = nullptr;
    QLineEdit *m_unit = nullptr;
    QCheckBox *m_scale = nullptr;
    QDoubleSpinBox *m_rawMin = nullptr;
    QDoubleSpinBox *m_rawMax = nullptr;
    QSpinBox *m_cycle = nullptr;
    QComboBox *m_access = nullptr;
    QComboBox *m_quality = nullptr;
    QCheckBox *m_confirm = nullptr;
    QCheckBox *m_scan = nullptr;
    QPlainTextEdit *m_description = nullptr;
};

} // namespace

// Joins the non-empty details with slashes after the id. Id Line1, driver modbus, link ethernet,
// host plc, port 502 and description Press give "Line1 — modbus / plc:502 / Press". With no
// details the id stands alone, and an empty link counts as the driver's default.
QString hmiConnectionDisplayLabel(const HmiConnection &c)
{
    QStringList parts;
    if (!c.driver.isEmpty())
        parts << c.driver;
    const QString link = c.link.isEmpty() ? Hmi::defaultLinkForDriver(c.driver) : c.link;
    if (link == QLatin1String("ethernet")) {
        if (!c.interfaceName.isEmpty())
            parts << c.interfaceName;
        parts << (c.host.isEmpty() ? QStringLiteral("ethernet") : c.host + QLatin1Char(':') + QString::number(c.port));
    } else if (link == QLatin1String("rs232") || link == QLatin1String("rs485")) {
        parts << link.toUpper();
        // The interface name stands in for a missing serial port, and a baud rate of 0 or less
        // shows as 9600: COM3 with 0 gives COM3@9600.
        const QString endpoint = c.serialPort.isEmpty() ? c.interfaceName : c.serialPort;
        if (!endpoint.isEmpty())
            parts << endpoint + QLatin1Char('@') + QString::number(c.baudRate > 0 ? c.baudRate : 9600);
    } else if (link == QLatin1String("inproc")) {
        parts << QStringLiteral("inproc");
    }
    const QString description = c.description.trimmed();
    if (!description.isEmpty())
        parts << description;
    return parts.isEmpty() ? c.id : c.id + kDash + parts.join(QStringLiteral(" / "));
}

// Returns the id behind the chosen item, or one read from typed text; a null list or blank text
// gives an empty string.
QString hmiSelectedConnectionId(const QComboBox *list)
{
    if (!list)
        return QString();
    const int i = list->currentIndex();
    // In an editable box the current index can still point at the old item while other text is
    // being typed, so the item's data counts only if its text is what the box shows.
    if (i >= 0 && list->itemText(i) == list->currentText()) {
        const QString value = list->itemData(i).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    QString text = list->currentText().trimmed();
    // Typed or altered label text is cut at the dash: "Line1 — modbus" gives Line1. Text without a
    // dash is taken whole.
    const int dash = text.indexOf(kDash);
    if (dash > 0)
        text = text.left(dash).trimmed();
    return text;
}

bool hmiEditTagDialog(QWidget *parent, HmiTag *tag, HmiTagEditContext *context)
{
    // The dialog dereferences projectConnections without asking, so a null list has to be stopped
    // here.
    if (!tag || !context || !context->projectConnections)
        return false;
    TagDialog dialog(parent, *tag, context);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *tag = dialog.result;
    return true;
}
