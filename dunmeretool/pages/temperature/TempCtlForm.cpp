/*
 * Builds the settings page of the temperature controller and moves its two parameter blocks
 * between the tables, the module and a JSON file. moduleScanned creates both tables on the first
 * coupler entry; until then download, upload, import and export stop at their first check.
 * Download and upload take the blocks in the same order, I/O first and PID second, with a pause
 * between them, and end at the first failure. Export stores the bytes a download would send, and
 * import hands them back to the tables as an upload would. The curve and manual windows are
 * created on demand, tracked through QPointer and given the page's attachedModule.
 */
#include "TempCtlForm.h"

#include "TempCurveDialog.h"
#include "TempTables.h"
#include "Tempctl_Manual_Dialog.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/ExportFile.h>

#include <foundation/files/FileBytes.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Milliseconds waited between the I/O block and the PID block, in both directions.
constexpr int kPauseMs = 100;
// Exact sizes in bytes that an imported file must decode to: 272 for I/O and 192 for PID, which is
// 544 and 384 hex digits in the file.
constexpr int kIoBlockSize = 272;
constexpr int kPidBlockSize = 192;
// Export and import share these JSON keys. A file written under another key is refused, because
// the missing value decodes to an empty block.
const char *const kIoKey = "io_settings";
const char *const kPidKey = "pid_parameters";

// The object name is functional: connectSlotsByName pairs a button called X with the slot
// on_X_clicked, so a changed name silently loses its handler.
QPushButton *pageButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(100, 40);
    return button;
}

} // namespace

TempCtlForm::TempCtlForm(QWidget *parent)
    : menubase(parent),
      tabWidget(new QTabWidget(this)),
      pushButton(pageButton("pushButton", tr("曲线"), this)),
      pushButton_manual(pageButton("pushButton_manual", tr("手动模式"), this)),
      pushButton_import(pageButton("pushButton_import", tr("导入参数"), this)),
      pushButton_export(pageButton("pushButton_export", tr("导出参数"), this)),
      pushButton_5(pageButton("pushButton_5", tr("上传参数"), this)),
      pushButton_4(pageButton("pushButton_4", tr("下载参数"), this))
{
    setObjectName(QStringLiteral("TempCtlForm"));
    resize(940, 683);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    for (QPushButton *button : {pushButton, pushButton_manual, pushButton_import, pushButton_export})
        buttons->addWidget(button);
    // The stretch takes the spare height, so the two transfer buttons sit at the bottom and the
    // others stay at the top.
    buttons->addStretch();
    buttons->addWidget(pushButton_5);
    buttons->addWidget(pushButton_4);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tabWidget, 1);
    layout->addLayout(buttons);
    retranslatePage(0);
    // Shown with the tables they move.
    pushButton_import->hide();
    pushButton_export->hide();
    // Has to follow the creation and naming of the buttons, since it searches the page's children
    // by object name.
    QMetaObject::connectSlotsByName(this);
}

// Both windows hold the page's module: they go with the page.
TempCtlForm::~TempCtlForm()
{
    // Closing emits closeDialog, so the disconnect comes first to keep that signal out of a page
    // being destroyed. With WA_DeleteOnClose, close() only schedules the deletion; the explicit
    // delete ends the window at once, and Qt drops the pending request.
    for (QDialog *window : {static_cast<QDialog *>(curveDialog), static_cast<QDialog *>(manualDialog)})
        if (window) {
            disconnect(window, nullptr, this, nullptr);
            window->close();
            delete window;
        }
}

TempCurveDialog *TempCtlForm::curveWindow() const
{
    return curveDialog;
}

Tempctl_Manual_Dialog *TempCtlForm::manualWindow() const
{
    return manualDialog;
}

void TempCtlForm::activatePage()
{
    // openWindow disabled this button when it showed the curve window, and deactivatePage may have
    // hidden that window since. Without enabling it here the hidden window could not be brought
    // back.
    pushButton->setEnabled(true);
}

// A hidden curve window keeps running; the next press shows it again.
void TempCtlForm::deactivatePage()
{
    if (curveDialog)
        curveDialog->hide();
}

// Shows the existing window if there is one, otherwise creates it for the attached module. The
// button stays disabled while the window is open; the slot passed as closed enables it again once
// the window emits closeDialog.
template <typename Window>
void TempCtlForm::openWindow(QPointer<Window> &window, QPushButton *button, void (TempCtlForm::*closed)())
{
    if (window) {
        window->show();
        button->setEnabled(false);
        return;
    }
    // The tool's own window: under a modal tool any other window is out of the user's reach.
    window = new Window(attachedModule, this->window());
    window->setTargetModule(attachedModule);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    connect(window, &Window::closeDialog, this, closed);
    window->show();
    button->setEnabled(false);
}

// A closed window is deleted a little later, so the pointer is cleared at once: a press in between
// builds a new window instead of showing the dying one. The disconnect keeps a late signal of the
// old window from making the page forget the new one.
template <typename Window> void TempCtlForm::forgetWindow(QPointer<Window> &window, QPushButton *button)
{
    if (window)
        disconnect(window, nullptr, this, nullptr);
    window = nullptr;
    button->setEnabled(true);
}

void TempCtlForm::on_pushButton_clicked() { openWindow(curveDialog, pushButton, &TempCtlForm::colse_curvedialogs); }
void TempCtlForm::on_pushButton_manual_clicked()
{
    openWindow(manualDialog, pushButton_manual, &TempCtlForm::colse_manualdialogs);
}
void TempCtlForm::colse_curvedialogs() { forgetWindow(curveDialog, pushButton); }
void TempCtlForm::colse_manualdialogs() { forgetWindow(manualDialog, pushButton_manual); }

void TempCtlForm::retranslatePage(int)
{
    title = tr("PID设置");
}

// The tables are built once, for a coupler; a later scan refreshes the channel choices.
void TempCtlForm::moduleScanned(modulebase *entry)
{
    // The cast to module further down relies on this kind check, so it must stay ahead of it.
    if (!entry || entry->kind != 0)
        return;
    // inputForm stands for both tables. They are created together in this branch, which is why
    // other methods test inputForm alone before they use pidForm.
    if (!inputForm) {
        inputForm = new Tempctl_input_Form(entry, tabWidget);
        tabWidget->addTab(inputForm, tr("输入输出设置"));
        pidForm = new Tempctl_PID_Form(entry, tabWidget);
        tabWidget->addTab(pidForm, tr("PID参数设置"));
        pushButton_import->show();
        pushButton_export->show();
    }
    inputForm->fillChannelOptions(*static_cast<module *>(entry));
}

// Transfers need the tables, a module and a network connection. Both transfer slots check this
// before downloadParameters or uploadParameters runs, as those use the tables unchecked.
bool TempCtlForm::ready() const
{
    return inputForm && attachedModule && attachedModule->connesttype == modulebase::CONNEST_NET;
}

QString TempCtlForm::address() const
{
    return attachedModule ? attachedModule->connAddr : QString();
}

// The text must contain %1, which is replaced by the module's address.
void TempCtlForm::fail(const QString &title, const QString &text)
{
    QMessageBox::critical(this, title, text.arg(address()), QMessageBox::Ok);
}

// A negative result counts as failure. If the second block fails, the first has already been sent
// and is not taken back.
bool TempCtlForm::downloadParameters()
{
    TCPThread link;
    if (link.DownPlugConfig(address(), kPlug, kIoBlock, inputForm->settingsData()) < 0) {
        fail(tr("下载错误"), tr("下载PID的输入输出设置错误 IP:%1"));
        return false;
    }
    waitMs(kPauseMs);
    if (link.DownPlugConfig(address(), kPlug, kPidBlock, pidForm->pidData()) < 0) {
        fail(tr("下载错误"), tr("下载PID参数错误 IP:%1"));
        return false;
    }
    return true;
}

bool TempCtlForm::uploadParameters()
{
    TCPThread link;
    QByteArray io;
    if (link.UploadPlugConfig(address(), kPlug, kIoBlock, io) < 0) {
        fail(tr("上传失败"), tr("上传输入输出设置错误 IP:%1"));
        return false;
    }
    // Applied before the PID block is requested, so a failure there leaves the I/O table with the
    // uploaded values and the PID table as it was.
    inputForm->applySettingsData(io);
    waitMs(kPauseMs);
    QByteArray pid;
    if (link.UploadPlugConfig(address(), kPlug, kPidBlock, pid) < 0) {
        fail(tr("上传失败"), tr("上传PID参数错误 IP:%1"));
        return false;
    }
    pidForm->applyPidData(pid);
    return true;
}

// A serial module or a page without tables has nothing to exchange: it says so.
void TempCtlForm::on_pushButton_4_clicked()
{
    if (!ready()) {
        QMessageBox::warning(this, tr("下载错误"), tr("温控参数只能通过以太网传输"), QMessageBox::Ok);
        return;
    }
    if (downloadParameters())
        QMessageBox::information(this, tr("下载完成"), tr("下载PID参数与报警配置完成 IP:%1").arg(address()),
                                 QMessageBox::Ok);
}

void TempCtlForm::on_pushButton_5_clicked()
{
    if (!ready()) {
        QMessageBox::warning(this, tr("上传失败"), tr("温控参数只能通过以太网传输"), QMessageBox::Ok);
        return;
    }
    if (uploadParameters())
        QMessageBox::information(this, tr("读取完成"), tr("读取PID参数与报警配置完成 IP:%1").arg(address()),
                                 QMessageBox::Ok);
}

// Returns an empty text on success, otherwise the message to show. The size is checked first, so
// an oversized file is never loaded.
QString TempCtlForm::readSettingsFile(const QString &path, QByteArray &io, QByteArray &pid) const
{
    QByteArray bytes;
    if (QFileInfo(path).size() > kLargestSettingsFile || !readFileBytes(path, bytes))
        return tr("文件“%1”无法读取").arg(path);
    // Malformed JSON needs no branch of its own: it yields an empty object, both values become
    // empty arrays, and the size comparison below refuses the file.
    const QJsonObject settings = QJsonDocument::fromJson(bytes).object();
    io = QByteArray::fromHex(settings.value(QLatin1String(kIoKey)).toString().toLatin1());
    pid = QByteArray::fromHex(settings.value(QLatin1String(kPidKey)).toString().toLatin1());
    if (io.size() != kIoBlockSize || pid.size() != kPidBlockSize)
        return tr("文件“%1”不是温控参数文件").arg(path);
    return {};
}

// The two blocks the download would send, as hexadecimal text.
void TempCtlForm::on_pushButton_export_clicked()
{
    if (!inputForm)
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, tr("导出参数"), QString(), tr("温控参数 (*.json)"));
    // The path is empty when the user cancels the dialog.
    if (path.isEmpty())
        return;
    QJsonObject settings;
    settings.insert(QLatin1String(kIoKey), QString::fromLatin1(inputForm->settingsData().toHex()));
    settings.insert(QLatin1String(kPidKey), QString::fromLatin1(pidForm->pidData().toHex()));
    saveExportFile(this, path, QJsonDocument(settings).toJson());
}

// Either both tables take the file or neither changes.
void TempCtlForm::on_pushButton_import_clicked()
{
    if (!inputForm)
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("导入参数"), QString(), tr("温控参数 (*.json)"));
    if (path.isEmpty())
        return;
    QByteArray io;
    QByteArray pid;
    // Both blocks are decoded and measured here before a table is touched, which is what keeps a
    // bad file from changing just one of them.
    const QString refusal = readSettingsFile(path, io, pid);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, tr("导入失败"), refusal, QMessageBox::Ok);
        return;
    }
    inputForm->applySettingsData(io);
    pidForm->applyPidData(pid);
}
