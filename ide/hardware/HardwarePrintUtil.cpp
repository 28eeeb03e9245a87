/*
 * Builds a small HTML report and lets the user look at it before printing. Callers make the page
 * with pageHtml, which escapes the title and stamps the current time, then hand it to
 * showPrintPreview. Its Print button passes the browser's content to printDocument, and labels go
 * through translate.
 */
#include "HardwarePrintUtil.h"

#include <app/Global.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace HardwarePrintUtil {

QString escapeHtml(const QString &text)
{
    QString out = text;
    // The ampersand goes first; done last, it would turn the "&lt;" made from "<" into "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

QString translate(const char *context, const char *source, const char *chinese)
{
    const QString original = QString::fromUtf8(source);
    QString result = QCoreApplication::translate(context, source);
    // An unchanged text counts as untranslated. The loop does not stop at a hit, so when several
    // contexts know the source, the last one in the list wins.
    if (result == original) {
        for (const char *other : {"AiAgentSettingsDialog", "foldinputdlg", "Hardwareconfig", "MainWindow", "StEditor"}) {
            if (qstrcmp(other, context) == 0)
                continue;
            const QString translated = QCoreApplication::translate(other, source);
            if (translated != original)
                result = translated;
        }
    }
    if (result == original && chinese && Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() == 1)
        result = QString::fromUtf8(chinese);
    return result;
}

// The body is inserted as markup, so callers escape plain text themselves. All four values go into
// one arg call, so a "%1" inside a title is not taken for a placeholder.
QString pageHtml(const QString &title, const QString &body)
{
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body><h2>%1</h2><p>%2: %3</p>%4</body></html>")
        .arg(escapeHtml(title), translate("HardwarePrintUtil", "Printed at", "打印时间"), escapeHtml(when), body);
}

void showPrintPreview(QWidget *parent, const QString &title, const QString &page)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title.isEmpty() ? translate("HardwarePrintUtil", "Print Preview", "打印预览") : title);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.resize(900, 700);
    auto *layout = new QVBoxLayout(&dialog);
    auto *browser = new QTextBrowser(&dialog);
    browser->setReadOnly(true);
    browser->setOpenExternalLinks(false);
    browser->setHtml(page);
    layout->addWidget(browser);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *print = buttons->addButton(translate("HardwarePrintUtil", "Print", "打印"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    // The captured pointers stay valid because exec blocks until the dialog closes, and the
    // browser is the dialog's child.
    QObject::connect(print, &QPushButton::clicked, &dialog, [browser, title, &dialog] { printDocument(browser, title, &dialog); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
}

void printDocument(QTextBrowser *browser, const QString &title, QWidget *dialog)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!title.isEmpty())
        printer.setDocName(title);
    QPrintDialog chooser(&printer, dialog);
    chooser.setWindowTitle(translate("HardwarePrintUtil", "Print", "打印"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    // The page size is set on a second document, which leaves the layout of the preview alone.
    QTextDocument document;
    document.setHtml(browser->toHtml());
    document.setPageSize(printer.pageRect(QPrinter::Point).size());
    document.print(&printer);
}

} // namespace HardwarePrintUtil
