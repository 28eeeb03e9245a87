#include "AccessProtectionDialog.h"

#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>

namespace {

QByteArray md5Of(const QString &text)
{
    return QCryptographicHash::hash(text.trimmed().toUtf8(), QCryptographicHash::Md5);
}

// The digest of a field, or the remembered one when the field is empty.
QByteArray digestOr(const QLineEdit *field, const QByteArray &stored)
{
    return field->text().trimmed().isEmpty() ? stored : md5Of(field->text());
}

} // namespace

AccessProtectionDialog::AccessProtectionDialog(PLC_Project *plc, QWidget *parent) : QDialog(parent), m_plc(plc)
{
    buildForm();
    onAccessLevelChanged(m_level->currentIndex());
    if (m_plc)
        loadFromPlc();
}

QPushButton *AccessProtectionDialog::eyeButton(QLineEdit *field, bool swapsIcon)
{
    auto *eye = new QPushButton(this);
    eye->setFixedSize(24, 24);
    eye->setIcon(QIcon(QStringLiteral(":/ambrel/images/unlock.png")));
    connect(eye, &QPushButton::pressed, this, [field, eye, swapsIcon] {
        field->setEchoMode(QLineEdit::Normal);
        if (swapsIcon)
            eye->setIcon(QIcon(QStringLiteral(":/ambrel/images/lock.png")));
    });
    connect(eye, &QPushButton::released, this, [field, eye, swapsIcon] {
        field->setEchoMode(QLineEdit::Password);
        if (swapsIcon)
            eye->setIcon(QIcon(QStringLiteral(":/ambrel/images/unlock.png")));
    });
    return eye;
}

void AccessProtectionDialog::buildForm()
{
    ensureAppResources();
    setWindowTitle(tr("Access protection (device level)"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/fileLock.png")));
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *plcRow = new QHBoxLayout;
    plcRow->addWidget(new QLabel(tr("Current PLC:"), this));
    m_plcSelector = new QComboBox(this);
    m_plcSelector->setObjectName(QStringLiteral("plcSelector"));
    if (ProjectMag *project = m_plc ? m_plc->project : nullptr) {
        for (PLC_Project *plc : project->plcs)
            m_plcSelector->addItem(plc->name, QVariant::fromValue(static_cast<void *>(plc)));
        m_plcSelector->setCurrentIndex(m_plcSelector->findText(m_plc->name));
    }
    connect(m_plcSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AccessProtectionDialog::onPlcChanged);
    plcRow->addWidget(m_plcSelector, 1);
    layout->addLayout(plcRow);

    auto *levelGroup = new QGroupBox(tr("Access level"), this);
    auto *levelLayout = new QVBoxLayout(levelGroup);
    levelLayout->setContentsMargins(12, 16, 12, 12);
    m_level = new QComboBox(levelGroup);
    m_level->setObjectName(QStringLiteral("levelSelector"));
    const char *levels[] = {QT_TR_NOOP("No protection (read/write)"), QT_TR_NOOP("Read-only protection"),
                            QT_TR_NOOP("Write-only protection"), QT_TR_NOOP("Read/Write protection"),
                            QT_TR_NOOP("Read And Write protection")};
    for (int value = 0; value < 5; ++value)
        m_level->addItem(tr(levels[value]), value);
    levelLayout->addWidget(m_level);
    layout->addWidget(levelGroup);

    auto *passwords = new QGroupBox(tr("Passwords"), this);
    auto *form = new QFormLayout(passwords);
    form->setContentsMargins(12, 16, 12, 12);
    form->setSpacing(12);
    auto field = [this](const char *name, const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setPlaceholderText(placeholder);
        return edit;
    };
    m_read = field("readEdit", tr("Enter read password"));
    m_write = field("writeEdit", tr("Enter write password"));
    m_control = field("controlEdit", tr("Enter control password"));
    m_readEye = eyeButton(m_read, true);
    m_writeEye = eyeButton(m_write, false);
    m_controlEye = eyeButton(m_control, false);
    auto row = [](QLineEdit *edit, QPushButton *eye) {
        auto *r = new QHBoxLayout;
        r->addWidget(edit, 1);
        r->addWidget(eye);
        return r;
    };
    form->addRow(tr("Read password:"), row(m_read, m_readEye));
    form->addRow(tr("Write password:"), row(m_write, m_writeEye));
    layout->addWidget(passwords);

    auto *operations = new QGroupBox(tr("Device Operation Protection"), this);
    auto *operationLayout = new QVBoxLayout(operations);
    operationLayout->setContentsMargins(12, 16, 12, 12);
    operationLayout->setSpacing(8);
    const char *names[] = {QT_TR_NOOP("Require password for Run/Stop"), QT_TR_NOOP("Require password for Reset Cold/Warm"),
                           QT_TR_NOOP("Require password for Clear Memory"), QT_TR_NOOP("Require password for Set RTC"),
                           QT_TR_NOOP("Require password for Modify PLC IP"),
                           QT_TR_NOOP("Require password for Factory Reset")};
    for (const char *name : names) {
        auto *box = new QCheckBox(tr(name), operations);
        m_operations.append(box);
        operationLayout->addWidget(box);
    }
    operationLayout->addSpacing(8);
    m_useWriteAsControl = new QCheckBox(tr("Use Write Password as Control Password"), operations);
    m_useWriteAsControl->setObjectName(QStringLiteral("useWriteAsControl"));
    m_useWriteAsControl->setChecked(true);
    operationLayout->addWidget(m_useWriteAsControl);
    auto *controlRow = new QHBoxLayout;
    controlRow->addWidget(new QLabel(tr("Control password:"), operations));
    controlRow->addLayout(row(m_control, m_controlEye), 1);
    operationLayout->addLayout(controlRow);
    m_control->setEnabled(false);
    m_controlEye->setEnabled(false);
    layout->addWidget(operations);

    m_remember = new QCheckBox(tr("Remember current password (effective only for this run)"), this);
    m_remember->setObjectName(QStringLiteral("remember"));
    m_remember->setChecked(true);
    layout->addWidget(m_remember);
    layout->addSpacing(8);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *modify = buttons->button(QDialogButtonBox::Ok);
    modify->setText(tr("Modify"));
    modify->setObjectName(QStringLiteral("modifyButton"));
    layout->addWidget(buttons);

    connect(m_level, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AccessProtectionDialog::onAccessLevelChanged);
    connect(m_read, &QLineEdit::textChanged, this, &AccessProtectionDialog::onReadPasswordTextChanged);
    connect(modify, &QPushButton::clicked, this, &AccessProtectionDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_useWriteAsControl, &QCheckBox::toggled, this, [this](bool ticked) {
        m_control->setEnabled(!ticked);
        m_controlEye->setEnabled(!ticked);
        if (ticked)
            m_control->clear();
    });
    setStyleSheet(QStringLiteral(
        "QGroupBox { font-weight: bold; border: 1px solid palette(mid); border-radius: 6px; margin-top: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 12px; padding: 0 4px; }"
        "QComboBox, QLineEdit { min-height: 20px; padding: 4px 8px; border: 1px solid palette(mid); border-radius: 4px; }"
        "QComboBox:focus, QLineEdit:focus { border-color: palette(highlight); }"
        "QComboBox:hover, QLineEdit:hover { border-color: palette(light); }"));
}

int AccessProtectionDialog::selectedLevel() const
{
    switch (m_level->currentData().toInt()) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 4: return 3;
    default: return 0;
    }
}

void AccessProtectionDialog::onAccessLevelChanged(int)
{
    const int v = m_level->currentData().toInt();
    const QSignalBlocker readBlocker(m_read);
    const QSignalBlocker writeBlocker(m_write);
    const bool readOn = v == 1 || v == 3 || v == 4;
    const bool writeOn = v >= 2;
    m_read->setEnabled(readOn);
    m_readEye->setEnabled(readOn);
    m_read->setReadOnly(false);
    m_write->setEnabled(writeOn);
    m_writeEye->setEnabled(writeOn);
    m_write->setReadOnly(v == 3);
    if (v != 0) {
        m_read->clear();
        m_write->clear();
    }
    const bool operationsOn = v >= 2;
    for (QCheckBox *box : qAsConst(m_operations)) {
        box->setEnabled(operationsOn);
        if (!operationsOn)
            box->setChecked(false);
    }
    m_useWriteAsControl->setEnabled(operationsOn);
    const bool controlOn = operationsOn && !m_useWriteAsControl->isChecked();
    m_control->setEnabled(controlOn);
    m_controlEye->setEnabled(controlOn);
    if (!operationsOn)
        m_control->clear();
}

void AccessProtectionDialog::onReadPasswordTextChanged(const QString &text)
{
    if (m_level->currentData().toInt() != 3)
        return;
    const QSignalBlocker blocker(m_write);
    m_write->setText(text);
}

void AccessProtectionDialog::onPlcChanged(int index)
{
    if (index < 0)
        return;
    m_plc = static_cast<PLC_Project *>(m_plcSelector->itemData(index).value<void *>());
    loadFromPlc();
}

void AccessProtectionDialog::loadFromPlc()
{
    if (!m_plc)
        return;
    m_storedRead = m_plc->readPasswordCache;
    m_storedWrite = m_plc->writePasswordCache;
    m_storedControl = m_plc->controlPasswordCache;
    const int level = m_plc->accessLevel >= 0 && m_plc->accessLevel <= 3 ? m_plc->accessLevel : 0;
    {
        const QSignalBlocker blocker(m_level);
        m_level->setCurrentIndex(level);
    }
    onAccessLevelChanged(level);
    const bool flags[] = {m_plc->requirePwdForRunStop,     m_plc->requirePwdForResetWarm,
                          m_plc->requirePwdForClearMemory, m_plc->requirePwdForSetClock,
                          m_plc->requirePwdForModifyIp,    m_plc->requirePwdForResetFactory};
    for (int i = 0; i < m_operations.size(); ++i)
        m_operations[i]->setChecked((level == 2 || level == 3) && flags[i]);
}

bool AccessProtectionDialog::anyOperationTicked() const
{
    return std::any_of(m_operations.begin(), m_operations.end(), [](const QCheckBox *box) { return box->isChecked(); });
}

quint32 AccessProtectionDialog::flags() const
{
    quint32 value = quint32(selectedLevel()) & 3;
    for (int i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i]->isChecked())
            value |= 1u << (2 + i);
    }
    return value;
}

QByteArray AccessProtectionDialog::readDigest() const
{
    return digestOr(m_read, m_storedRead);
}

QByteArray AccessProtectionDialog::writeDigest() const
{
    return digestOr(m_write, m_storedWrite);
}

QByteArray AccessProtectionDialog::controlDigest() const
{
    const int level = selectedLevel();
    if ((level != 2 && level != 3) || !anyOperationTicked())
        return {};
    return digestOr(m_useWriteAsControl->isChecked() ? m_write : m_control, m_storedControl);
}

QByteArray AccessProtectionDialog::record() const
{
    QByteArray bytes(48, '\0');
    const QByteArray digests[] = {controlDigest(), writeDigest(), readDigest()};
    for (int slot = 0; slot < 3; ++slot) {
        if (digests[slot].size() == 16)
            bytes.replace(slot * 16, 16, digests[slot]);
    }
    char flagBytes[4];
    qToLittleEndian<quint32>(flags(), flagBytes);
    return bytes.append(flagBytes, sizeof flagBytes);
}

void AccessProtectionDialog::onAccepted()
{
    const int result = m_plc ? m_plc->applyAccessProtection(record()) : 2;
    if (result != 0) {
        ModernMessageBox::warning(nullptr, tr("Error"), tr("Modification failed."));
        return;
    }
    storeToPlc();
    ModernMessageBox::information(nullptr, tr("Success"), tr("Modification successful."));
}

void AccessProtectionDialog::storeToPlc()
{
    if (!m_plc)
        return;
    const int level = selectedLevel();
    m_plc->accessLevel = level;
    const bool keep = level == 2 || level == 3;
    bool *flags[] = {&m_plc->requirePwdForRunStop,     &m_plc->requirePwdForResetWarm,
                     &m_plc->requirePwdForClearMemory, &m_plc->requirePwdForSetClock,
                     &m_plc->requirePwdForModifyIp,    &m_plc->requirePwdForResetFactory};
    for (int i = 0; i < m_operations.size(); ++i)
        *flags[i] = keep && m_operations[i]->isChecked();
    if (!m_remember->isChecked()) {
        m_plc->readPasswordCache.clear();
        m_plc->writePasswordCache.clear();
        m_plc->controlPasswordCache.clear();
        return;
    }
    m_plc->readPasswordCache = level != 0 ? readDigest() : QByteArray();
    m_plc->writePasswordCache = level != 0 ? writeDigest() : QByteArray();
    m_plc->controlPasswordCache = controlDigest();
}
