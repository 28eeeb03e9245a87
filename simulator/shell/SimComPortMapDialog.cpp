/*
 * Fills one combo box per logical port with the local serial ports and writes the chosen pairs
 * back to the COM-port map under the PLC's name. The constructor builds the rows and calls
 * onRefreshPorts, which later runs again for the refresh button. Nothing is stored until
 * onAccepted runs, which then asks the instance to apply the new mappings. The instance may be
 * deleted while the dialog is open, so it is checked before use.
 */
#include "SimComPortMapDialog.h"

#include "ComPortMap.h"
#include "PLCInstance.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SimComPortMapDialog::SimComPortMapDialog(PLCInstance *instance, const QStringList &logicalPorts, QWidget *parent)
    : SimStyledDialog(parent), m_instance(instance), m_logicalPorts(logicalPorts)
{
    setWindowTitle(tr("COM 口映射"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 220);
    auto *hint = new QLabel(tr("将工程里的 PLC 逻辑口（如 com0）映射到本机 Windows COM。未映射时不创建 RTU 线程。默认 9600 8N1。"),
                            this);
    hint->setWordWrap(true);
    // A wrapped label does not make its window taller: reserve the height of
    // its lines at the dialog's width, or the hint is cut off.
    const QMargins outer = layout()->contentsMargins(), inner = contentLayout()->contentsMargins();
    // The resize above must come first, because width() feeds this sum: 420 - 8 - 8 - 12 - 12
    // leaves 380 pixels for the text.
    hint->setMinimumHeight(
        hint->heightForWidth(width() - outer.left() - outer.right() - inner.left() - inner.right()));
    contentLayout()->addWidget(hint);
    auto *form = new QFormLayout;
    for (const QString &port : qAsConst(m_logicalPorts)) {
        auto *combo = new QComboBox(this);
        combo->setEditable(false);
        combo->setMaxVisibleItems(16);
        form->addRow(port, combo);
        m_combos.insert(port, combo);
    }
    contentLayout()->addLayout(form);
    auto *refresh = new QPushButton(tr("刷新本机 COM"), this);
    contentLayout()->addWidget(refresh, 0, Qt::AlignLeft);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    contentLayout()->addWidget(buttons);
    connect(refresh, &QPushButton::clicked, this, &SimComPortMapDialog::onRefreshPorts);
    connect(buttons, &QDialogButtonBox::accepted, this, &SimComPortMapDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    onRefreshPorts();
}

// Empty once the instance has been deleted; onAccepted tests the pointer first, so it stores
// nothing under that empty name.
QString SimComPortMapDialog::plcName() const
{
    return m_instance ? m_instance->name() : QString();
}

// Rebuilds each list from scratch and selects the stored mapping, so a choice not yet accepted is
// replaced by the stored one.
void SimComPortMapDialog::onRefreshPorts()
{
    const QString plc = plcName();
    const QStringList ports = listSerialPorts();
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it) {
        QComboBox *combo = it.value();
        const QString mapped = comPortMapLookup(plc, it.key());
        combo->clear();
        combo->addItem(tr("未映射"), QString());
        for (const QString &port : ports)
            combo->addItem(port, port);
        // A mapped port that is absent right now stays selectable.
        if (!mapped.isEmpty() && combo->findData(mapped, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo->addItem(mapped, mapped);
        // With COM1 and COM3 present and COM3 stored, the index is 2, as entry 0 is the unmapped
        // one. A failed search gives -1, which qMax turns into that entry.
        combo->setCurrentIndex(qMax(0, combo->findData(mapped, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)));
    }
}

void SimComPortMapDialog::onAccepted()
{
    if (!m_instance) {
        accept();
        return;
    }
    const QString plc = plcName();
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it) {
        QString choice = it.value()->currentData().toString().trimmed();
        // The unmapped entry carries empty data, so its label is read here and then cleared below:
        // an empty choice is what gets stored for it.
        if (choice.isEmpty())
            choice = it.value()->currentText().trimmed();
        if (choice == tr("未映射"))
            choice.clear();
        comPortMapStore(plc, it.key(), choice);
    }
    // Queued, so the instance applies the mappings from its own thread's event loop, after the
    // loop above has stored them all.
    QMetaObject::invokeMethod(m_instance, "applyComPortMappings", Qt::QueuedConnection);
    accept();
}
