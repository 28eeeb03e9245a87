#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

// The print pages of the configuration frames: an HTML page under a title
// with the time it was printed, shown in a preview from which it is printed.
namespace HardwarePrintUtil {

QString escapeHtml(const QString &text);
// Translated in "HardwarePrintUtil", then in the contexts the suite's other
// print pages use; the Chinese text when nothing translates it and the
// interface language is Chinese.
QString translate(const char *context, const char *source, const char *chinese = nullptr);
QString pageHtml(const QString &title, const QString &body);
// Modal; returns when the preview is closed.
void showPrintPreview(QWidget *parent, const QString &title, const QString &page);
void printDocument(QTextBrowser *browser, const QString &title, QWidget *dialog);

} // namespace HardwarePrintUtil
