/*
 * Fills a form with PLC models from an XML list and with card roots, then acts on the chosen pair:
 * one slot builds a reset package and writes it to the card, another formats the card with an
 * external tool. Both combo boxes carry the real value as item data (product id, root path), and
 * the slots read that, not the shown text. Construction runs in a fixed order: the form first,
 * then lookups by object name, model loading and slot connection. Formatting keeps the event loop
 * turning while the tool runs.
 */
#include "SDToolDialog.h"

#include "FirmwarePkgBuilder.h"
#include "RemovableDrives.h"
#include "SdCard.h"

#include <app/PathHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/WorkerWait.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFormatStartMs = 30000;
// A card of a few dozen gigabytes formats in well under this; a tool that
// hangs past it is ended rather than holding the dialog for ever.
constexpr int kFormatTimeoutMs = 10 * 60 * 1000;

// A missing attribute gives an empty string; simplified() also trims the ends and folds inner runs
// of white space into one blank.
QString simplifiedAttribute(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)).simplified();
}

} // namespace

// The drive list is taken once, here; the dialog does not refresh it while it is open.
SDToolDialog::SDToolDialog(QWidget *parent) : SDToolDialog(parent, deviceListDir(), listRemovableDriveRoots()) {}

SDToolDialog::SDToolDialog(QWidget *parent, const QString &deviceListFolder, const QStringList &driveRoots)
    : QDialog(parent)
{
    // Has to come first: the findChild lookups below go by the object names set there, and
    // loadPlcModels needs m_models.
    buildForm();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_options = findChild<QGroupBox *>(QStringLiteral("groupBox"));
    m_oneTime = findChild<QCheckBox *>(QStringLiteral("checkBox"));
    m_retainNetwork = findChild<QCheckBox *>(QStringLiteral("checkBox_retain_network"));
    m_clearRetain = findChild<QCheckBox *>(QStringLiteral("checkBox_clear_retain_data"));
    setStyleSheet(QStringLiteral(
        "QGroupBox { font-weight: bold; border: 1px solid palette(mid); border-radius: 6px; margin-top: 10px;"
        " padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 12px; padding: 0 6px;"
        " background-color: palette(window); }"
        "QComboBox { min-height: 20px; padding: 4px 8px; border: 1px solid palette(mid); border-radius: 4px; }"
        "QComboBox:focus { border-color: palette(highlight); }"
        "QComboBox:hover { border-color: palette(light); }"));
    loadPlcModels(deviceListFolder);
    for (const QString &root : driveRoots)
        m_drives->addItem(root, root);
    // Connects on_pushButton_clicked and its siblings by object name, so it must follow the
    // creation of the buttons, and renaming a button without its slot cuts the link.
    QMetaObject::connectSlotsByName(this);
}

void SDToolDialog::buildForm()
{
    setWindowTitle(tr("SD Factory Reset Tool"));
    resize(460, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *plcRow = new QHBoxLayout;
    plcRow->setObjectName(QStringLiteral("layoutPlcSelect"));
    auto *plcLabel = new QLabel(tr("PLC model:"), this);
    plcLabel->setObjectName(QStringLiteral("label_plcModel"));
    m_models = new QComboBox(this);
    m_models->setObjectName(QStringLiteral("comboBox_plcModel"));
    plcRow->addWidget(plcLabel);
    plcRow->addWidget(m_models, 1);
    layout->addLayout(plcRow);

    auto *sdRow = new QHBoxLayout;
    sdRow->setObjectName(QStringLiteral("layoutSdSelect"));
    auto *sdLabel = new QLabel(tr("SD drive:"), this);
    sdLabel->setObjectName(QStringLiteral("label"));
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("comboBox"));
    auto *format = new QPushButton(tr("Format..."), this);
    format->setObjectName(QStringLiteral("pushButton_format"));
    sdRow->addWidget(sdLabel);
    sdRow->addWidget(m_drives, 1);
    sdRow->addWidget(format);
    layout->addLayout(sdRow);

    auto *group = new QGroupBox(tr("Factory reset options"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    // Unticking the group disables the boxes inside it and also makes on_pushButton_clicked refuse
    // to write.
    group->setCheckable(true);
    group->setChecked(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("groupLayout"));
    groupLayout->setSpacing(8);
    groupLayout->setContentsMargins(12, 12, 12, 12);
    // The names must match the findChild calls in the constructor. QT_TR_NOOP only marks the texts
    // for translation; tr() in the loop below does the lookup.
    const struct {
        const char *name;
        const char *text;
        bool checked;
    } boxes[] = {
        {"checkBox", QT_TR_NOOP("Use once only (one-time reset)"), false},
        {"checkBox_retain_network", QT_TR_NOOP("Retain network configuration"), true},
        {"checkBox_clear_retain_data", QT_TR_NOOP("Clear retain data area"), true},
    };
    for (const auto &b : boxes) {
        auto *box = new QCheckBox(tr(b.text), group);
        box->setObjectName(QLatin1String(b.name));
        box->setChecked(b.checked);
        groupLayout->addWidget(box);
    }
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("layoutButtons"));
    buttons->addStretch();
    auto *write = new QPushButton(tr("Write to SD"), this);
    write->setObjectName(QStringLiteral("pushButton"));
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pushButton_2"));
    buttons->addWidget(write);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void SDToolDialog::loadPlcModels(const QString &deviceListFolder)
{
    m_models->clear();
    // Leaves one message entry with id 0 in a disabled box. The write slot tests for both, so a
    // message can never be taken for a model.
    auto single = [this](const QString &text) {
        m_models->addItem(text, 0u);
        m_models->setEnabled(false);
    };
    QFile file(deviceListFolder + QStringLiteral("/Devicelist.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return single(tr("Devicelist.xml not found"));
    QDomDocument document;
    if (!document.setContent(&file))
        return single(tr("Invalid Devicelist.xml"));
    for (QDomElement group = document.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        // Groups of kind HMI are passed over whatever their letter case; a group without a
        // DeviceKind is kept.
        if (simplifiedAttribute(group, "DeviceKind").compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0)
            continue;
        const QString family = simplifiedAttribute(group, "Family");
        for (QDomElement model = group.firstChildElement(); !model.isNull(); model = model.nextSiblingElement()) {
            const QString name = simplifiedAttribute(model, "name");
            bool ok = false;
            // Base 0 lets the prefix choose the number system: "0x10" and "16" both give 16, while
            // "010" is octal and gives 8.
            const uint id = simplifiedAttribute(model, "Module_id").toUInt(&ok, 0);
            // Id 0 is kept for the message entries, so a model with it is dropped like one without
            // a name or with an unreadable id.
            if (name.isEmpty() || !ok || id == 0)
                continue;
            m_models->addItem(family.isEmpty() ? tr("%1 (ID:0x%2)").arg(name, formatProductId(id))
                                               : tr("%1 / %2 (ID:0x%3)").arg(family, name, formatProductId(id)),
                              id);
        }
    }
    // Reached with an empty box when the XML is well formed but no entry passed the tests above.
    if (m_models->count() == 0)
        single(tr("No PLC model found in Devicelist.xml"));
}

bool SDToolDialog::isChecked(const QCheckBox *box)
{
    // Tolerates null, so a box that findChild did not find counts as unticked.
    return box && box->isChecked();
}

void SDToolDialog::on_pushButton_clicked()
{
    const QString title = tr("Write SD");
    const QString root = m_drives->currentData().toString();
    if (root.isEmpty()) {
        ModernMessageBox::warning(this, title, tr("Please select a SD drive first."));
        return;
    }
    const quint32 id = m_models->currentData().toUInt();
    // Catches the message entry left by loadPlcModels as well as an empty box.
    if (!m_models->isEnabled() || m_models->count() == 0 || id == 0) {
        ModernMessageBox::warning(this, title, tr("Please select a valid PLC model first."));
        return;
    }
    if (!m_options || !m_options->isChecked()) {
        ModernMessageBox::warning(this, title, tr("Please enable factory reset option first."));
        return;
    }
    QString reason;
    const QByteArray package = FirmwarePkgBuilder::buildFactoryResetPackage(
        {id, isChecked(m_oneTime), isChecked(m_retainNetwork), isChecked(m_clearRetain)}, &reason);
    // An empty package is the sign of failure; the general text stands in when the builder gave no
    // reason.
    if (package.isEmpty()) {
        ModernMessageBox::critical(this, title, reason.isEmpty() ? tr("Failed to build factory reset package.") : reason);
        return;
    }
    const SdCard::WriteResult result = SdCard::writeRootFile(root, QStringLiteral("FIRMWARE.PKG"), package);
    // Only a failed open is reported at once; success and an incomplete write are both reported
    // from the timer below.
    if (result == SdCard::WriteResult::OpenFailed) {
        ModernMessageBox::critical(this, title, tr("Failed to open file on SD card."));
        return;
    }
    // With this as context object the call is dropped if the dialog is destroyed within the 100
    // ms. The values are captured by copy because the locals are gone by then.
    QTimer::singleShot(100, this, [this, title, id, result] {
        if (result == SdCard::WriteResult::Written)
            ModernMessageBox::information(this, title,
                                          tr("FIRMWARE.PKG (product_id=0x%1) has been written to SD card.\nInsert the "
                                             "card and power-cycle the PLC to apply factory reset.")
                                              .arg(formatProductId(id)));
        else
            ModernMessageBox::critical(this, title, tr("Failed to write full data to SD card."));
    });
}

void SDToolDialog::on_pushButton_format_clicked()
{
    const QString title = tr("Format SD");
    QString root = m_drives->currentData().toString();
    if (root.isEmpty()) {
        ModernMessageBox::warning(this, title, tr("Please select a SD drive first."));
        return;
    }
    // No is the default button, so pressing Enter by reflex does not erase the card.
    if (ModernMessageBox::warning(this, tr("Warning"),
                                  tr("All data on \"%1\" will be ERASED.\nDo you really want to format it to FAT "
                                     "file system?")
                                      .arg(root),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Mount folders are listed with a trailing separator, which is cut here: "/media/card/"
    // becomes "/media/card", and "/dev/sdb1" stays as it is.
    if (root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\')))
        root.chop(1);
    // With a folder list given, findExecutable searches just these folders and not PATH, which
    // often lacks the sbin folders for ordinary users.
    const QString tool = QStandardPaths::findExecutable(
        QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
    if (tool.isEmpty()) {
        ModernMessageBox::critical(this, title, tr("mkfs.vfat not found."));
        return;
    }
    // The tool runs beside the event loop, bounded in time; its one argument
    // is the drive the user chose and confirmed.
    QProcess process;
    // The root is passed as one list element without a shell, so blanks in a path do not split it.
    process.start(tool, {root});
    if (!process.waitForStarted(kFormatStartMs)) {
        ModernMessageBox::critical(this, title, tr("Failed to start mkfs.vfat."));
        return;
    }
    // Closes the tool's standard input, so that a question from it meets end of file instead of
    // waiting for an answer nobody can give.
    process.closeWriteChannel();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop wait;
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &wait, &QEventLoop::quit);
    // The timer is bound to the local loop and goes away with it, so a quick format leaves no late
    // timeout behind.
    QTimer::singleShot(kFormatTimeoutMs, &wait, &QEventLoop::quit);
    // A fast tool may already have ended during waitForStarted, before finished was connected.
    // Without this test the loop would then sit until the timeout.
    if (process.state() != QProcess::NotRunning)
        WorkerWait(title, tr("Formatting \"%1\"…").arg(root)).exec(wait);
    // The loop ends either by finished or by the timer; a process that still runs here means the
    // time limit was reached.
    const bool timedOut = process.state() != QProcess::NotRunning;
    if (timedOut) {
        process.kill();
        // Gives the killed process up to five seconds to end before its output is collected.
        process.waitForFinished(5000);
    }
    QApplication::restoreOverrideCursor();
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    // The exit code means something only after a normal exit, so the exit status is tested before
    // it.
    if (timedOut || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Standard output comes first and errors after it, so the message shows what the tool was
        // doing when it failed.
        const QString details = errors.isEmpty() ? output : output + QLatin1Char('\n') + errors;
        ModernMessageBox::critical(this, title, tr("Format failed:\n%1").arg(details.trimmed()));
        return;
    }
    ModernMessageBox::information(this, title, tr("Format completed successfully."));
}

void SDToolDialog::on_pushButton_2_clicked()
{
    reject();
}
