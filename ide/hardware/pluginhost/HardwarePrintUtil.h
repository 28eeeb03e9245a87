#pragma once

#include <QString>

#include <QList>

class QTextBrowser;
class QWidget;
class menubase;
class menuparameter;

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

// An input field of a configuration page and the parameter it edits, if any.
struct FormEntry
{
    QWidget *widget = nullptr;
    menuparameter *parameter = nullptr;
};
// Label/value tables, a new table under a heading wherever the group box changes.
QString formTableHtml(const QList<FormEntry> &entries);
// One table per channel; channel -1 writes every channel.
QString parameterGroupHtml(const menubase *group, int channel);
QString widgetLabelText(const QWidget *widget);
QString widgetValueText(const QWidget *widget);
QString parameterLabelText(const menuparameter *parameter);
QString parameterValueText(menuparameter *parameter, int channel);

} // namespace HardwarePrintUtil
