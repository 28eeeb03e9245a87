/*
 * Shows and edits the address and electronic keying of one device at a time. setDevice fills the
 * fields with their signals held back, so that loading a device doesn't count as editing it. Edits
 * go the other way: a handler builds the new value, wraps it in a closure and hands that to
 * eipApplyDeviceChange, which runs it or passes it to changeRecorder. The handlers share m_device,
 * which they check before use, and m_updating marks a keying load in progress.
 */
#include "EipDevicePages.h"

#include <eip-scan-section/EipScanSection.h>
#include <ferrule/model/EipDeviceItem.h>
#include <foundation/widgets/IpAddressEdit.h>

#include <QToolTip>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace {

// The parent owns the frame and the frame owns its layout. Callers cast layout() back to
// QVBoxLayout, so that type must stay. The object name ties the frame to the QFrame#eipCard style
// rule; a rule for plain QFrame would also draw the border around labels, since QLabel is a
// QFrame.
QFrame *card(QWidget *parent, int spacing)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("eipCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(spacing);
    return frame;
}

// The keying texts and flags in the order of the five rows.
struct KeyingFields
{
    bool *check;
    QString *text;
};

// The array points into k, so k must outlive it and can't be const. loadKeying reads through the
// pointers and applyKeyingToDevice writes through them. The index is shared with keyChecks,
// keyEdits and the labels in the constructor, so a new order here must be repeated there.
std::array<KeyingFields, 5> keyingFields(EipElectronicKeying &k)
{
    return {{{&k.checkDeviceType, &k.deviceType},
             {&k.checkVendorId, &k.vendorId},
             {&k.checkProductCode, &k.productCode},
             {&k.checkMajorRevision, &k.majorRevision},
             {&k.checkMinorRevision, &k.minorRevision}}};
}

// A key as the scanner reads it (eipScanKeyingNumber): decimal digits only, no sign or separator,
// not above the field's width; empty leaves the key unsent.
class KeyingNumberValidator : public QValidator
{
public:
    KeyingNumberValidator(quint32 maximum, QObject *parent) : QValidator(parent), m_maximum(maximum) {}

    State validate(QString &input, int &) const override
    {
        // Intermediate rather than Invalid: QLineEdit refuses typing that makes the text Invalid,
        // so the last digit could not be deleted.
        if (input.isEmpty())
            return Intermediate;
        // The ASCII bounds also turn away digits of other scripts, which QChar::isDigit would
        // accept. Input such as "-1" or " 7" stops here, before any conversion.
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        quint32 value = 0;
        return eipScanKeyingNumber(input, m_maximum, &value) ? Acceptable : Invalid;
    }

private:
    quint32 m_maximum;
};

} // namespace

// All input widgets must exist before the closing setDevice(nullptr), which goes through them to
// put the page into its disabled state without a device.
EipGeneralPage::EipGeneralPage(QWidget *parent) : QWidget(parent)
{
    // The rules select by object name, so a widget renamed below loses its look without any error.
    setStyleSheet(QStringLiteral(
        "QFrame#eipCard {background-color: #ffffff;border: 1px solid #d8dee4;border-radius: 10px;}"
        "QLabel#eipSectionTitle {color: #1f2328;font-size: 14px;font-weight: 600;}"
        "QLabel#eipMuted {color: #656d76;font-size: 12px;}"
        "QLineEdit#eipKeyEdit {padding: 8px 12px;border: 1px solid #d0d7de;border-radius: 6px;"
        "background: #f6f8fa;selection-background-color: #0969da;}"
        "QLineEdit#eipKeyEdit:focus {border-color: #0969da;background: #ffffff;}"
        "QLineEdit#eipKeyEdit:disabled {color: #8c959f;background: #f6f8fa;}"
        "QPushButton#eipRestoreBtn {padding: 8px 16px;border-radius: 6px;border: 1px solid #d0d7de;"
        "background: #f6f8fa;}"
        "QPushButton#eipRestoreBtn:hover { background: #eaeef2; }"
        "QScrollArea { border: none; background: transparent; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(4, 4, 4, 8);
    contentLayout->setSpacing(14);
    scroll->setWidget(content);

    QFrame *addressCard = card(content, 12);
    auto *ipRow = new QHBoxLayout;
    ipRow->setSpacing(10);
    auto *ipLabel = new QLabel(tr("IP Address"), addressCard);
    ipLabel->setObjectName(QStringLiteral("eipMuted"));
    // A widget's own style sheet outranks its parent's: the size becomes 15px instead of the 12px
    // of eipMuted, while the colour still comes from that rule.
    ipLabel->setStyleSheet(QStringLiteral("font-size: 15px;"));
    ipLabel->setMinimumWidth(72);
    ipEdit = new IpAddressEdit(addressCard);
    ipEdit->setObjectName(QStringLiteral("eipIpEdit"));
    ipEdit->setMinimumHeight(34);
    ipEdit->setMaximumWidth(280);
    ipRow->addWidget(ipLabel);
    ipRow->addWidget(ipEdit, 1);
    ipRow->addStretch();
    static_cast<QVBoxLayout *>(addressCard->layout())->addLayout(ipRow);
    contentLayout->addWidget(addressCard);

    QFrame *keyingCard = card(content, 5);
    auto *keyingLayout = static_cast<QVBoxLayout *>(keyingCard->layout());
    auto *title = new QLabel(tr("Electronic Keying"), keyingCard);
    title->setObjectName(QStringLiteral("eipSectionTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 15px;"));
    keyingLayout->addWidget(title);
    auto *modeRow = new QHBoxLayout;
    compatibleRadio = new QRadioButton(tr("Compatible Keying"), keyingCard);
    strictRadio = new QRadioButton(tr("Strict Keying"), keyingCard);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(compatibleRadio, 0);
    group->addButton(strictRadio, 1);
    // Set before the toggled signals are connected, so no handler runs for it.
    strictRadio->setChecked(true);
    modeRow->addWidget(compatibleRadio);
    modeRow->addWidget(strictRadio);
    modeRow->addStretch();
    keyingLayout->addLayout(modeRow);
    auto *form = new QFormLayout;
    form->setSpacing(2);
    form->setHorizontalSpacing(2);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QString labels[5] = {tr("Device Type"), tr("Vendor ID"), tr("Product Code"), tr("Major Revision"),
                               tr("Minor Revision")};
    for (int i = 0; i < 5; ++i) {
        auto *row = new QWidget(keyingCard);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(5);
        keyChecks[i] = new QCheckBox(labels[i], row);
        keyEdits[i] = new QLineEdit(row);
        keyEdits[i]->setObjectName(QStringLiteral("eipKeyEdit"));
        // The scanner reads decimal keys: the revisions are bytes, the others words.
        const quint32 maximum = i >= 3 ? 0xFF : 0xFFFF;
        auto *key = new KeyingNumberValidator(maximum, keyEdits[i]);
        // Worded from the same maximum the validator enforces, so hint and limit agree: row 2
        // reads 0 to 65535, row 3 reads 0 to 255.
        key->setProperty("acceptedText", tr("a number from 0 to %1").arg(maximum));
        keyEdits[i]->setValidator(key);
        keyEdits[i]->setMaximumWidth(140);
        rowLayout->addWidget(keyChecks[i]);
        rowLayout->addWidget(keyEdits[i]);
        rowLayout->addStretch();
        form->addRow(row);
        // toggled fires for setChecked in code as well as for clicks, which is why loadKeying has
        // to hold it back.
        connect(keyChecks[i], &QCheckBox::toggled, this, &EipGeneralPage::applyKeyingToDevice);
        connect(keyEdits[i], &QLineEdit::editingFinished, this, &EipGeneralPage::applyKeyingToDevice);
    }
    keyingLayout->addLayout(form);
    restoreButton = new QPushButton(tr("Restore Defaults"), keyingCard);
    restoreButton->setObjectName(QStringLiteral("eipRestoreBtn"));
    restoreButton->setMaximumWidth(200);
    keyingLayout->addWidget(restoreButton, 0, Qt::AlignLeft);
    contentLayout->addWidget(keyingCard);
    contentLayout->addStretch();

    connect(ipEdit, &IpAddressEdit::editingFinished, this, &EipGeneralPage::onIpChanged);
    // One click toggles both radios, so applyKeyingToDevice runs twice. The new choice already
    // stands at the first call; once that edit is applied, the second call finds no difference and
    // returns.
    connect(compatibleRadio, &QRadioButton::toggled, this, &EipGeneralPage::applyKeyingToDevice);
    connect(strictRadio, &QRadioButton::toggled, this, &EipGeneralPage::applyKeyingToDevice);
    connect(restoreButton, &QPushButton::clicked, this, &EipGeneralPage::onRestoreKeyingDefaults);
    setDevice(nullptr);
}

EipDeviceItem *EipGeneralPage::device() const { return m_device; }

// Null empties the address and disables the inputs. m_device is set first because loadKeying reads
// from it. The page doesn't own the device; the QPointer turns null when the device is destroyed.
void EipGeneralPage::setDevice(EipDeviceItem *device)
{
    m_device = device;
    {
        // Keeps the loaded address from coming back through onIpChanged as an edit. The braces end
        // the blocking as soon as the field is filled.
        const QSignalBlocker block(ipEdit);
        if (device)
            ipEdit->setIP(device->ip);
        else
            ipEdit->clear();
    }
    ipEdit->setEnabled(device != nullptr);
    setKeyingEnabled(device != nullptr);
    if (device)
        loadKeying();
}

void EipGeneralPage::setKeyingEnabled(bool enabled)
{
    compatibleRadio->setEnabled(enabled);
    strictRadio->setEnabled(enabled);
    for (int i = 0; i < 5; ++i) {
        keyChecks[i]->setEnabled(enabled);
        keyEdits[i]->setEnabled(enabled);
    }
    restoreButton->setEnabled(enabled);
}

void EipGeneralPage::loadKeying()
{
    if (!m_device)
        return;
    // Second guard beside the blockers: applyKeyingToDevice reads all rows at once, so a call
    // halfway through would mix new rows with those of the previous device and write the mix to
    // this one.
    m_updating = true;
    // Twelve blockers, for two radios, five check boxes and five edits, stay alive together until
    // the clear below.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QObject *o : std::initializer_list<QObject *>{compatibleRadio, strictRadio})
        blocks.push_back(std::make_unique<QSignalBlocker>(o));
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(std::make_unique<QSignalBlocker>(keyChecks[i]));
        blocks.push_back(std::make_unique<QSignalBlocker>(keyEdits[i]));
    }
    // A copy, because keyingFields needs a non-const object; the device itself is not touched.
    // Mode 1 selects strict, any other value compatible.
    EipElectronicKeying k = m_device->keying;
    (k.mode == 1 ? strictRadio : compatibleRadio)->setChecked(true);
    const auto fields = keyingFields(k);
    for (int i = 0; i < 5; ++i) {
        keyChecks[i]->setChecked(*fields[i].check);
        keyEdits[i]->setText(*fields[i].text);
    }
    // Signals are released while m_updating is still set, so the two guards overlap to the end.
    blocks.clear();
    m_updating = false;
}

void EipGeneralPage::onIpChanged()
{
    if (!m_device)
        return;
    // An emptied address shows the adapter's address again: no empty field beside an address the adapter keeps.
    if (!ipEdit->isComplete()) {
        ipEdit->setIP(m_device->ip);
        const QString text = tr("An adapter needs its address: the field keeps %1.").arg(m_device->ip);
        // The text is also kept on the widget as a property, since the tooltip vanishes by itself.
        ipEdit->setProperty("refusal", text);
        QToolTip::showText(ipEdit->mapToGlobal(QPoint(0, ipEdit->height())), text, ipEdit);
        return;
    }
    const QString text = ipEdit->getIP();
    // An unchanged address leaves no undo entry and sends no deviceIpEdited.
    if (text == m_device->ip)
        return;
    // The recorder may keep the closure and run it later, so it holds a QPointer and does nothing
    // once the device is gone.
    QPointer<EipDeviceItem> device = m_device;
    eipApplyDeviceChange(
        m_device, changeRecorder,
        [device, text] {
            if (!device)
                return;
            device->ip = text;
            device->update();
        },
        tr("Change Device Properties"));
    // Sent after the edit is handed over: without a recorder, listeners already find the new
    // address in the device.
    emit deviceIpEdited(m_device);
}

// Slot of all the keying widgets. It rebuilds the whole keying from the page, whichever widget
// sent the signal, so one recorded edit carries all five rows and the mode.
void EipGeneralPage::applyKeyingToDevice()
{
    if (m_updating || !m_device)
        return;
    EipElectronicKeying k;
    k.mode = strictRadio->isChecked() ? 1 : 0;
    const auto fields = keyingFields(k);
    for (int i = 0; i < 5; ++i) {
        *fields[i].check = keyChecks[i]->isChecked();
        *fields[i].text = keyEdits[i]->text().trimmed();
    }
    // A field left without a change ends here: if the device holds vendor "12" and the edit still
    // reads "12", with the rest equal too, nothing is recorded.
    if (k == m_device->keying)
        return;
    QPointer<EipDeviceItem> device = m_device;
    // k is captured by value, so the recorded edit keeps the state of this moment however the page
    // changes afterwards.
    eipApplyDeviceChange(
        m_device, changeRecorder,
        [device, k] {
            if (device)
                device->keying = k;
        },
        tr("Change Device Properties"));
}

void EipGeneralPage::onRestoreKeyingDefaults()
{
    if (!m_device)
        return;
    QPointer<EipDeviceItem> device = m_device;
    // Copied now, so the edit doesn't depend on what defaultKeying holds when it runs.
    const EipElectronicKeying defaults = m_device->defaultKeying;
    eipApplyDeviceChange(
        m_device, changeRecorder,
        [device, defaults] {
            if (device)
                device->keying = defaults;
        },
        tr("Change Device Properties"));
    // The closure changes only the device, so the widgets have to be read back from it. The guards
    // in loadKeying keep this from recording another edit.
    loadKeying();
}
