/*
 * Runs the address rows of a tag dialog, which are either register area, offset, bit and a
 * composed preview, or one free address line, depending on whether the schema of the chosen
 * connection lists areas. refresh() loads that schema into m_schema, refills the area list and
 * switches the rows; initialFill() relies on it and has to come after. Edits pass through the
 * signal handlers to the bit row and the preview. resolveAndCheck() turns the rows into the
 * address fields of a tag and has them validated, and a failure is explained in terms of the
 * driver and some example addresses.
 */
#include "HmiTagAddressEntry.h"

#include "HmiEditCommon.h"
#include "HmiTagEditDialog.h"

#include <tavrel/model/HmiTagAddressValidation.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Strings are looked up in this translation context; under another one their existing translations
// would not be found.
QString trm(const char *text)
{
    return QCoreApplication::translate("HmiManagerFrame", text);
}

// Written by areaItemText() and searched for by hmiSelectedAreaPrefix(), so both have to use this
// same separator.
const QString kDash = QStringLiteral(" \u2014 ");

// A prefix D with the name Data gives "D — Data". Without a name, or with one that only repeats
// the prefix, a kind of word gives "D (word)". hmiSelectedAreaPrefix() undoes both forms, so a new
// form needs a change there too.
QString areaItemText(const HmiAddressArea &area)
{
    if (!area.name.isEmpty() && area.name.compare(area.prefix, Qt::CaseInsensitive) != 0)
        return area.prefix + kDash + area.name;
    if (!area.kind.isEmpty())
        return area.prefix + QStringLiteral(" (") + area.kind + QLatin1Char(')');
    return area.prefix;
}

bool wordLikeKind(const QString &kind)
{
    const QString k = kind.toLower();
    return k == QLatin1String("word") || k == QLatin1String("byte") || k == QLatin1String("dword");
}

} // namespace

// Up to four examples from the best source there is: the schema's own syntax list, then its area
// prefixes, then a guess from the driver name.
QString hmiAddressExamples(const HmiAddressSchema &schema, const QString &driver)
{
    if (!schema.syntax.isEmpty())
        return schema.syntax.mid(0, 4).join(QStringLiteral(" / "));
    QStringList examples;
    for (const HmiAddressArea &area : schema.areas) {
        if (area.prefix.isEmpty())
            continue;
        // A prefix "hr" with the joiner ":" gives "hr:0".
        examples << area.prefix + schema.addressJoiner + QLatin1Char('0');
        if (examples.size() == 4)
            break;
    }
    if (!examples.isEmpty())
        return examples.join(QStringLiteral(" / "));
    const QString d = driver.toLower();
    if (d.contains(QLatin1String("modbus")))
        return QStringLiteral("coil:0 / di:0 / ir:0 / hr:0 / 40001");
    if (d.contains(QLatin1String("melsec")) || d.contains(QLatin1String("fx")))
        return QStringLiteral("X0 / Y0 / M0 / D0");
    return QStringLiteral("D0 / M0 / 40001");
}

// Errors are recognised by phrases in their lower-cased text, and the first match wins, so narrow
// phrases stand before wide ones. Rewording an error elsewhere can send it to the general message
// at the end, which still quotes it.
QString hmiExplainAddressError(const QString &error, const HmiAddressSchema &schema, const QString &driver,
                               const QString &connectionId)
{
    const QString r = error.trimmed();
    const QString l = r.toLower();
    const QString x = hmiAddressExamples(schema, driver);
    const QString k = connectionId.isEmpty() ? trm("(none)") : connectionId;
    const QString v = driver.isEmpty() ? trm("unknown") : driver;
    if (l.contains(QLatin1String("offset is required"))) {
        if (!schema.areas.isEmpty()) {
            const QString prefix = schema.areas.first().prefix;
            // All values go into one arg() call, which replaces the markers in a single pass, so a
            // "%1" inside a value is not replaced again.
            return trm("Offset is empty.\nSelect a register area and enter an offset.\nExample: area \"%1\", offset 0 "
                       "\u2192 %2\nConnection: %3 (%4)")
                .arg(prefix, prefix + schema.addressJoiner + QLatin1Char('0'), k, v);
        }
        return trm("Offset is empty.\nPlease enter a register offset.\nExamples: %1").arg(x);
    }
    if (l.contains(QLatin1String("device address is required")) || l.contains(QLatin1String("address is required")))
        return trm("Device address is empty.\nConnection: %1 (driver: %2)\nPlease fill Address / Register area + "
                   "Offset.\nExamples: %3")
            .arg(k, v, x);
    if (l.startsWith(QLatin1String("unknown register area")))
        return trm("Unknown register area.\n%1\nAvailable examples: %2\nConnection: %3 (%4)").arg(r, x, k, v);
    if (l.contains(QLatin1String("does not match")))
        return trm("Address does not match this driver's register areas.\nConnection: %1 (driver: %2)\nExamples: %3")
            .arg(k, v, x);
    if (l.contains(QLatin1String("not valid for type")))
        return trm("Register area is not valid for the selected type.\n%1\nChange Type or pick another register "
                   "area.\nExamples: %2")
            .arg(r, x);
    if (l.contains(QLatin1String("bit offset must be")))
        return trm("Bit number is out of range.\n%1").arg(r);
    // This wide test comes after the bit number test, because a message about a bit offset could
    // contain both words as well.
    if (l.contains(QLatin1String("offset")) && l.contains(QLatin1String("invalid")))
        return trm("Offset format is invalid.\n%1\nExamples: %2").arg(r, x);
    if (l.contains(QLatin1String("below min")) || l.contains(QLatin1String("above max")))
        return trm("Offset is out of range for this register area.\n%1").arg(r);
    return trm("Invalid device address.\n%1\nConnection: %2 (%3)\nExamples: %4").arg(r, k, v, x);
}

// Gives the bare prefix whether the user picked an item, typed a prefix or typed a whole label.
QString hmiSelectedAreaPrefix(const QComboBox *areaList)
{
    if (!areaList)
        return QString();
    QString text;
    const int i = areaList->currentIndex();
    // In an editable combo the index can stay on an old item while other text is typed. The item's
    // data counts only while its text is still the one shown.
    if (i >= 0 && areaList->itemText(i) == areaList->currentText())
        text = areaList->itemData(i).toString().trimmed();
    if (text.isEmpty())
        text = areaList->currentText().trimmed();
    // Typed labels are cut at the separator or the bracket: "D — Data" and "D (word)" both become
    // "D".
    if (text.contains(kDash))
        return text.left(text.indexOf(kDash)).trimmed();
    const int paren = text.indexOf(QLatin1Char('('));
    if (paren >= 0)
        return text.left(paren).trimmed();
    return text;
}

// Creates all the rows at once. Which of them show, and what the area list holds, is settled only
// by refresh(), since m_schema is not filled here.
HmiTagAddressSection::HmiTagAddressSection(QWidget *dialog, QFormLayout *form, const HmiTag &opening,
                                           const HmiTagEditContext &context, const QComboBox *connectionList,
                                           const QComboBox *typeList)
    : m_dialog(dialog), m_form(form), m_opening(opening), m_context(context), m_connections(connectionList),
      m_type(typeList)
{
    m_area = new QComboBox(dialog);
    m_area->setObjectName(QStringLiteral("tagArea"));
    m_area->setEditable(true);
    m_area->setInsertPolicy(QComboBox::NoInsert);
    m_offset = new QLineEdit(opening.addrOffset, dialog);
    m_offset->setObjectName(QStringLiteral("tagOffset"));
    m_bit = new QSpinBox(dialog);
    m_bit->setObjectName(QStringLiteral("tagBit"));
    // The range is set first because setValue() clamps to it. A negative bit in the tag means none
    // and shows as 0; updateBitRow() later narrows the maximum to the area.
    m_bit->setRange(0, 31);
    m_bit->setValue(opening.addrBit < 0 ? 0 : opening.addrBit);
    m_address = new QLineEdit(opening.address, dialog);
    m_address->setObjectName(QStringLiteral("tagAddress"));
    m_composed = new QLabel(dialog);
    m_composed->setObjectName(QStringLiteral("tagComposed"));
    m_composed->setStyleSheet(QStringLiteral("color: gray;"));
    form->addRow(hmiRequiredFieldLabel(trm("Register area"), dialog), m_area);
    form->addRow(hmiRequiredFieldLabel(trm("Offset"), dialog), m_offset);
    form->addRow(new QLabel(trm("Bit"), dialog), m_bit);
    form->addRow(hmiRequiredFieldLabel(trm("Address"), dialog), m_address);
    form->addRow(new QLabel(trm("Composed"), dialog), m_composed);

    // The dialog is the context object, but the lambdas use this section, so it has to live as
    // long as these widgets can send signals.
    QObject::connect(m_area, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog, [this] {
        for (QWidget *w : {static_cast<QWidget *>(m_area), static_cast<QWidget *>(m_offset),
                           static_cast<QWidget *>(m_bit), static_cast<QWidget *>(m_address)})
            hmiMarkInvalidField(w, false);
        updateBitRow();
        updatePreview();
    });
    // Typing changes the text without changing the index, so the bit row and preview need this
    // signal besides the one above.
    QObject::connect(m_area, &QComboBox::editTextChanged, dialog, [this] {
        hmiMarkInvalidField(m_area, false);
        updateBitRow();
        updatePreview();
    });
    QObject::connect(m_offset, &QLineEdit::textChanged, dialog, [this] {
        hmiMarkInvalidField(m_offset, false);
        updatePreview();
    });
    QObject::connect(m_bit, QOverload<int>::of(&QSpinBox::valueChanged), dialog, [this] {
        hmiMarkInvalidField(m_bit, false);
        updatePreview();
    });
    QObject::connect(m_address, &QLineEdit::textChanged, dialog, [this] { hmiMarkInvalidField(m_address, false); });
}

// Without a chosen id or a schema callback the result is an empty schema, which makes the form
// fall back to the free address line.
HmiAddressSchema HmiTagAddressSection::schemaOfChosenConnection() const
{
    const QString id = hmiSelectedConnectionId(m_connections);
    if (id.isEmpty() || !m_context.addressSchemaFor)
        return HmiAddressSchema();
    const int at = m_context.projectConnections ? hmiIndexOfId(*m_context.projectConnections, id) : -1;
    if (at >= 0)
        return m_context.addressSchemaFor(m_context.projectConnections->at(at));
    // An id that is not among the project's connections is still passed to the callback, in a
    // connection with nothing but the id set.
    HmiConnection temporary;
    temporary.id = id;
    return m_context.addressSchemaFor(temporary);
}

// Empty when nothing is chosen or the id is not in the project; the address examples then use
// their general fallback.
QString HmiTagAddressSection::chosenDriver() const
{
    const QString id = hmiSelectedConnectionId(m_connections);
    const int at = m_context.projectConnections && !id.isEmpty() ? hmiIndexOfId(*m_context.projectConnections, id)
                                                                 : -1;
    return at >= 0 ? m_context.projectConnections->at(at).driver : QString();
}


// Run this again when the connection or the type changes, as both decide which areas are offered.
void HmiTagAddressSection::refresh()
{
    m_schema = schemaOfChosenConnection();
    // Read before clear() drops the items, so the current area survives a refill. The opening
    // tag's area is used when no item with data is selected.
    QString wanted = m_area->currentData().toString().trimmed();
    if (wanted.isEmpty())
        wanted = m_opening.addrType.trimmed();
    const QString type = m_type->currentText();
    // Blocked so that the handlers do not run on a half-filled list; the bit row and the preview
    // are updated explicitly below.
    m_area->blockSignals(true);
    m_area->clear();
    if (!m_schema.areas.isEmpty()) {
        for (const HmiAddressArea &area : m_schema.areas) {
            if (hmiAddressAreaMatchesTagType(area, type))
                m_area->addItem(areaItemText(area), area.prefix);
        }
        int at = m_area->findData(wanted);
        // findData() wants the exact prefix. When it misses but the schema still finds the area,
        // and the type allows it, the wanted spelling is added as its own item so that it is kept.
        if (at < 0 && !wanted.isEmpty()) {
            const HmiAddressArea *found = m_schema.findArea(wanted);
            if (found && hmiAddressAreaMatchesTagType(*found, type)) {
                m_area->addItem(wanted, wanted);
                at = m_area->count() - 1;
            }
        }
        // Otherwise the first area is taken. With no area for this type the index stays at -1.
        if (at < 0 && m_area->count() > 0)
            at = 0;
        m_area->setCurrentIndex(at);
        hmiSetFormRowShown(m_form, m_area, true);
        hmiSetFormRowShown(m_form, m_offset, true);
        hmiSetFormRowShown(m_form, m_composed, true);
        hmiSetFormRowShown(m_form, m_address, false);
        m_offset->setPlaceholderText(trm("e.g. 0"));
        updateBitRow();
    } else {
        for (QWidget *w : {static_cast<QWidget *>(m_area), static_cast<QWidget *>(m_offset),
                           static_cast<QWidget *>(m_bit), static_cast<QWidget *>(m_composed)})
            hmiSetFormRowShown(m_form, w, false);
        // updateBitRow() is not called on this path, so the flag is cleared by hand; otherwise a
        // hidden bit could still count as shown.
        m_bitShown = false;
        hmiSetFormRowShown(m_form, m_address, true);
        m_address->setPlaceholderText(trm("Examples: %1").arg(hmiAddressExamples(m_schema, chosenDriver())));
        // The line is composed from the opening tag's parts only while it is empty, so text the
        // user has typed is not overwritten.
        if (m_address->text().trimmed().isEmpty()
            && (!m_opening.addrType.isEmpty() || !m_opening.addrOffset.isEmpty() || m_opening.addrBit >= 0))
            m_address->setText(Hmi::composeDeviceAddress(m_opening.addrType, m_opening.addrOffset, m_opening.addrBit,
                                                       m_schema.addressJoiner));
    }
    m_area->blockSignals(false);
    updatePreview();
}

void HmiTagAddressSection::initialFill()
{
    if (!m_schema.areas.isEmpty()) {
        QString area, offset;
        int bit = -1;
        // A tag that has only a whole address is split by the schema into the rows. If that fails,
        // the rows stay as refresh() left them.
        if (m_opening.addrOffset.isEmpty() && !m_opening.address.isEmpty()) {
            if (hmiSplitDeviceAddress(m_opening.address, m_schema, &area, &offset, &bit)) {
                const int at = m_area->findData(area);
                if (at >= 0)
                    m_area->setCurrentIndex(at);
                m_offset->setText(offset);
                // A bit of -1 means the address named none, and the spin box keeps its value.
                if (bit >= 0)
                    m_bit->setValue(bit);
            }
        } else if (!m_opening.addrType.isEmpty()) {
            // The constructor has already put the offset into its line, so only the area and the
            // bit are left to set.
            const int at = m_area->findData(m_opening.addrType);
            if (at >= 0)
                m_area->setCurrentIndex(at);
            if (m_opening.addrBit >= 0)
                m_bit->setValue(m_opening.addrBit);
        }
        // Needed even after setCurrentIndex(), which sends no signal when the index stays the
        // same.
        updateBitRow();
    }
    updatePreview();
}

void HmiTagAddressSection::updateBitRow()
{
    const HmiAddressArea *area = m_schema.findArea(hmiSelectedAreaPrefix(m_area));
    // The bit row is for a BOOL inside a larger register: the area must allow bit addressing and
    // be of a word, byte or dword kind. A true flag also proves that area is not null, which the
    // maximum below relies on.
    m_bitShown = !m_schema.areas.isEmpty() && m_type->currentText() == QLatin1String("BOOL") && area
        && area->bitAddressing && wordLikeKind(area->kind);
    hmiSetFormRowShown(m_form, m_bit, m_bitShown);
    // A width of 16 gives bits 0 to 15, and a width below 1 is treated the same way. Lowering the
    // maximum also lowers the value: 20 becomes 15.
    if (m_bitShown)
        m_bit->setMaximum(area->bitWidth < 1 ? 15 : area->bitWidth - 1);
}

// Returns -1 for no bit. The condition matches the one in resolveAndCheck(), so that the preview
// shows the address that will be stored; change both together.
int HmiTagAddressSection::previewBit() const
{
    const HmiAddressArea *area = m_schema.findArea(hmiSelectedAreaPrefix(m_area));
    if (m_type->currentText() == QLatin1String("BOOL") && area && area->bitAddressing && m_bitShown)
        return m_bit->value();
    return -1;
}

void HmiTagAddressSection::updatePreview()
{
    // Without areas the composed row is hidden and the address line itself is the whole address.
    if (m_schema.areas.isEmpty())
        return;
    m_composed->setText(Hmi::composeDeviceAddress(hmiSelectedAreaPrefix(m_area), m_offset->text().trimmed(),
                                                previewBit(), m_schema.addressJoiner));
}

void HmiTagAddressSection::clearMarks()
{
    for (QWidget *w : {static_cast<QWidget *>(m_area), static_cast<QWidget *>(m_offset),
                       static_cast<QWidget *>(m_bit), static_cast<QWidget *>(m_address)})
        hmiMarkInvalidField(w, false);
}


// The caller must have set the candidate's type already, as it decides whether a bit is stored.
// The schema passed in decides which rows are read, while m_schema tells which rows the form is
// showing. The candidate's address fields are overwritten even when the check then fails.
bool HmiTagAddressSection::resolveAndCheck(HmiTag *candidate, const HmiAddressSchema &schema, const QString &driver,
                                           const QString &connectionId)
{
    const bool areas = !schema.areas.isEmpty();
    if (areas) {
        candidate->addrType = hmiSelectedAreaPrefix(m_area);
        candidate->addrOffset = m_offset->text().trimmed();
        const HmiAddressArea *area = schema.findArea(candidate->addrType);
        candidate->addrBit = candidate->type == QLatin1String("BOOL") && area && area->bitAddressing && m_bitShown
            ? m_bit->value()
            : -1;
        candidate->address = Hmi::composeDeviceAddress(candidate->addrType, candidate->addrOffset, candidate->addrBit,
                                                     schema.addressJoiner);
    } else {
        candidate->address = m_address->text().trimmed();
        QString area, offset;
        int bit = -1;
        // A free address is also stored in parts when it can be split without a schema. If not,
        // the parts are cleared, so none from an earlier address stay beside the new one.
        if (hmiSplitDeviceAddress(candidate->address, HmiAddressSchema(), &area, &offset, &bit)) {
            candidate->addrType = area;
            candidate->addrOffset = offset;
            candidate->addrBit = bit;
        } else {
            candidate->addrType.clear();
            candidate->addrOffset.clear();
            candidate->addrBit = -1;
        }
    }
    const QString error = hmiValidateTagAddress(candidate, schema);
    const bool areaRows = !m_schema.areas.isEmpty(); // what the form shows
    if (!error.isEmpty()) {
        const QString l = error.toLower();
        // The field to point at is chosen by words in the error. While the free line is shown, it
        // stands in for both the area and the offset, whose rows are hidden.
        QWidget *field;
        if (l.contains(QLatin1String("offset")))
            field = areaRows ? static_cast<QWidget *>(m_offset) : m_address;
        else if (l.contains(QLatin1String("bit")))
            field = m_bit;
        else if (l.contains(QLatin1String("area")) || l.contains(QLatin1String("register")))
            field = areaRows ? static_cast<QWidget *>(m_area) : m_address;
        else
            field = areaRows ? static_cast<QWidget *>(m_offset) : m_address;
        return hmiRefuseField(m_dialog, field, hmiExplainAddressError(error, schema, driver, connectionId));
    }
    // On the free line an empty address is accepted only without a connection or for the drivers
    // "implicit" and "local". The text passed on is one that hmiExplainAddressError() recognises,
    // so the user gets the message about an empty address.
    const QString d = driver.toLower();
    if (!areas && !connectionId.isEmpty() && candidate->address.isEmpty() && d != QLatin1String("implicit")
        && d != QLatin1String("local"))
        return hmiRefuseField(m_dialog, m_address, hmiExplainAddressError(QStringLiteral("device address is required"), schema, driver,
                                                        connectionId));
    return true;
}
