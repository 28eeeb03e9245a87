/*
 * Builds small HTML pages from the input widgets or stored parameters of a configuration page and
 * lets the user preview and print them. A caller makes table HTML from form entries or a parameter
 * group, wraps it with pageHtml and passes the result to showPrintPreview, whose Print button
 * hands the browser's content to printDocument. Labels and values are read from the live widgets
 * first and from the parameter data as a fallback. The table code escapes its texts as it inserts
 * them, so its output goes into the page as finished HTML. Nothing is kept between calls.
 */
#include "HardwarePrintUtil.h"

#include <app/DigestHelpers.h>
#include <app/Global.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace HardwarePrintUtil {

QString escapeHtml(const QString &text)
{
    // The ampersand has to be replaced first, because the later replacements add ampersands of
    // their own. "a<b" becomes "a&lt;b"; with the ampersand last it would end up as "a&amp;lt;b"
    // and print the entity literally.
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

QString translate(const char *context, const char *source, const char *chinese)
{
    // Qt hands back the source text when a context has no translation, so equality with the source
    // is the test for "not translated". A translation spelled exactly like the source counts as
    // missing too.
    const QString original = QString::fromUtf8(source);
    QString result = QCoreApplication::translate(context, source);
    if (result == original) {
        // The loop does not stop at a hit: if several of these contexts translate the text, the
        // last one in the list wins. The caller's own context is skipped because it was already
        // tried.
        for (const char *other : {"AiAgentSettingsDialog", "foldinputdlg", "Hardwareconfig", "MainWindow", "StEditor"}) {
            if (qstrcmp(other, context) == 0)
                continue;
            const QString translated = QCoreApplication::translate(other, source);
            if (translated != original)
                result = translated;
        }
    }
    // Callers that leave out the Chinese text pass null here and get the source text back.
    if (result == original && chinese && Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() == 1)
        result = QString::fromUtf8(chinese);
    return result;
}

QString pageHtml(const QString &title, const QString &body)
{
    // The time is taken when the page is built, not when the user presses Print in the preview.
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The body goes in as it is, so the caller must have escaped the texts inside it. All four
    // values are given to one arg() call, which fills the places in a single pass; with chained
    // calls a title holding "%2" would be taken for a place to fill.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body><h2>%1</h2><p>%2: %3</p>%4</body></html>")
        .arg(escapeHtml(title), translate("HardwarePrintUtil", "Printed at", "打印时间"), escapeHtml(when), body);
}

void showPrintPreview(QWidget *parent, const QString &title, const QString &page)
{
    // The dialog lives on the stack and owns the browser and the buttons. The print handler may
    // hold references to it because exec() does not return until the dialog is closed.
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
    // The action role does not close the dialog, so the user can print more than once from the
    // same preview. Close carries the reject role and ends it through rejected().
    QPushButton *print = buttons->addButton(translate("HardwarePrintUtil", "Print", "打印"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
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
    // Cancelling the printer choice returns to the preview with nothing printed.
    if (chooser.exec() != QDialog::Accepted)
        return;
    // A separate document is laid out for the paper, so setting the page size does not reflow the
    // text shown in the preview. With an explicit page size the document is already split into
    // pages when print() runs.
    QTextDocument document;
    document.setHtml(browser->toHtml());
    document.setPageSize(printer.pageRect(QPrinter::Point).size());
    document.print(&printer);
}

} // namespace HardwarePrintUtil

namespace HardwarePrintUtil {

namespace {

const char *const kTableOpen = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">";

QString row(const QString &label, const QString &value)
{
    // Both texts are escaped here, so callers pass raw text; text escaped beforehand would show
    // its entities. The two-value arg() keeps a "%2" inside a label from being replaced by the
    // value.
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(escapeHtml(label), escapeHtml(value));
}

QString groupTitle(const QWidget *widget)
{
    // The walk starts at the parent, so a group box is never its own heading. Boxes with a blank
    // title are passed over and the nearest titled one further out is used; null or no such box
    // gives an empty string.
    for (const QWidget *parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (const auto *box = qobject_cast<const QGroupBox *>(parent)) {
            const QString title = box->title().trimmed();
            if (!title.isEmpty())
                return title;
        }
    }
    return QString();
}

QString labelText(QLayoutItem *item)
{
    if (!item || !item->widget())
        return QString();
    // Only a QLabel counts as a label. Spacers, nested layouts, empty grid cells and other widgets
    // give an empty string, which the callers read as "keep looking".
    if (const auto *label = qobject_cast<const QLabel *>(item->widget()))
        return label->text().trimmed();
    return QString();
}

bool layoutHolds(const QLayout *layout, const QWidget *widget)
{
    // Descends into nested layouts but not into the layouts of child widgets, so a widget inside a
    // group box is not held by the layout that holds the box. A null layout holds nothing.
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

QString gridLabel(const QGridLayout *grid, const QWidget *widget)
{
    // indexOf sees direct items only. A widget in a layout nested in the grid gives -1, and
    // searchLayout then finds it by descending.
    const int index = grid->indexOf(const_cast<QWidget *>(widget));
    if (index < 0)
        return QString();
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The cell directly to the left is tried first, then the same column upwards to the nearest
    // label. For a widget at row 2, column 3 the order is (2,2), (1,3), (0,3), which covers both
    // form rows and tables with column headings.
    if (column > 0) {
        const QString left = labelText(grid->itemAtPosition(row, column - 1));
        if (!left.isEmpty())
            return left;
    }
    for (int above = row - 1; above >= 0; --above) {
        const QString text = labelText(grid->itemAtPosition(above, column));
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// The label that goes with the widget inside a layout and its nested layouts.
QString searchLayout(const QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return QString();
    if (const auto *grid = qobject_cast<const QGridLayout *>(layout)) {
        const QString text = gridLabel(grid, widget);
        if (!text.isEmpty())
            return text;
    }
    // Holds the last label met before the widget in item order. Other widgets in between do not
    // clear it, so in the row label, spin box, combo box both fields get the same label.
    QString previous;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // In a grid the item order need not follow the visible positions, so the preceding label
        // is not trusted there; gridLabel has already looked at the real cells.
        if (item->widget() == widget)
            return qobject_cast<const QGridLayout *>(layout) ? QString() : previous;
        // A label inside the nested layout wins over one standing before it. With "Speed" followed
        // by a nested row that holds only a spin box, the inner search is empty and "Speed" is
        // used.
        if (item->layout() && layoutHolds(item->layout(), widget)) {
            const QString inner = searchLayout(item->layout(), widget);
            return inner.isEmpty() ? previous : inner;
        }
        const QString text = labelText(item);
        if (!text.isEmpty())
            previous = text;
    }
    return QString();
}

} // namespace

QString widgetValueText(const QWidget *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText().trimmed();
    // Up to 8 significant digits without trailing zeros, so 0.50 prints as "0.5". The box's own
    // decimals, prefix and suffix do not appear.
    if (const auto *doubleBox = qobject_cast<const QDoubleSpinBox *>(widget))
        return QString::number(doubleBox->value(), 'g', 8);
    if (const auto *spin = qobject_cast<const QSpinBox *>(widget))
        return QString::number(spin->value());
    if (const auto *check = qobject_cast<const QCheckBox *>(widget))
        return check->isChecked() ? QCoreApplication::translate("HardwarePrintUtil", "Yes")
                                  : QCoreApplication::translate("HardwarePrintUtil", "No");
    // An unsupported widget type, or null, gives an empty string; the callers take that as the
    // sign to read the stored parameter value.
    return QString();
}

QString widgetLabelText(const QWidget *widget)
{
    if (!widget)
        return QString();
    // A check box normally carries its own caption, so the layout is searched only when that
    // caption is blank.
    if (const auto *check = qobject_cast<const QCheckBox *>(widget)) {
        const QString text = check->text().trimmed();
        if (!text.isEmpty())
            return text;
    }
    // For these widgets the tooltip goes before any label found in the layout; for the others it
    // is used only after the layout search has failed.
    if (widget->objectName().contains(QLatin1String("Polarity"), Qt::CaseInsensitive)) {
        const QString tip = widget->toolTip().trimmed();
        if (!tip.isEmpty())
            return tip;
    }
    for (const QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QString text = searchLayout(ancestor->layout(), widget);
        if (!text.isEmpty())
            return text;
    }
    // The object name is the last resort, so the result is empty only for a null widget or one
    // that has no name either.
    const QString tip = widget->toolTip().trimmed();
    return tip.isEmpty() ? widget->objectName() : tip;
}

QString parameterLabelText(const menuparameter *parameter)
{
    if (!parameter)
        return QString();
    // The order is the visible label, then the display text, then the internal name, which is
    // returned untrimmed.
    const QString label = parameter->label ? parameter->label->text().trimmed() : QString();
    if (!label.isEmpty())
        return label;
    const QString display = parameter->displayText.trimmed();
    return display.isEmpty() ? parameter->name : display;
}

QString parameterValueText(menuparameter *parameter, int channel)
{
    if (!parameter)
        return QString();
    // constFind looks the channel up without adding an entry. A widget attached to the channel
    // comes before the stored value, so edits not yet written back are printed as the user sees
    // them.
    const auto entry = parameter->channelValues.constFind(channel);
    if (entry != parameter->channelValues.cend() && entry->widget) {
        const QString shown = widgetValueText(entry->widget);
        if (!shown.isEmpty())
            return shown;
    }
    const int value = parameter->channelValue(channel);
    // Kind 1 stores a number that stands for one of the allowed texts; a value without a text
    // falls through to the plain number. Kind 2 passes the stored 32 bits through floatFromBits
    // and prints the result with up to 8 significant digits.
    if (parameter->editorKind == 1) {
        const QString text = parameter->allowedText(value);
        if (!text.isEmpty())
            return text;
    } else if (parameter->editorKind == 2) {
        return QString::number(floatFromBits(quint32(value)), 'g', 8);
    }
    return QString::number(value);
}

QString formTableHtml(const QList<FormEntry> &entries)
{
    QString html;
    // Starts empty like the title of an ungrouped field, so leading ungrouped entries take the
    // branch that opens a table without a heading. Groups "", "A", "A", "" give three tables, of
    // which only the second has a heading.
    QString current;
    bool open = false;
    for (const FormEntry &entry : entries) {
        if (!entry.widget)
            continue;
        const QString group = groupTitle(entry.widget);
        // Only neighbouring entries are compared, and by title text. The order A, B, A therefore
        // writes A twice, while two adjacent boxes with the same title share one table.
        if (group != current) {
            if (open)
                html += QLatin1String("</table>");
            current = group;
            if (!group.isEmpty())
                html += QStringLiteral("<h4>%1</h4>").arg(escapeHtml(group));
            html += QLatin1String(kTableOpen);
            open = true;
        } else if (!open) {
            html += QLatin1String(kTableOpen);
            open = true;
        }
        QString label = widgetLabelText(entry.widget);
        if (label.isEmpty() && entry.parameter)
            label = parameterLabelText(entry.parameter);
        QString value = widgetValueText(entry.widget);
        // A form entry carries no channel, so the stored value is read from channel 0.
        if (value.isEmpty() && entry.parameter)
            value = parameterValueText(entry.parameter, 0);
        html += row(label, value);
    }
    if (open)
        html += QLatin1String("</table>");
    return html;
}

QString parameterGroupHtml(const menubase *group, int channel)
{
    if (!group || !group->data || group->data->parameters.isEmpty())
        return QString();
    // A group that reports no channels is still written once, as channel 0.
    const int count = qMax(1, group->data->channelCount);
    const bool all = channel < 0;
    QString html;
    // A negative channel runs from 0 to count - 1; channel 2 runs for c = 2 alone and is not
    // compared with the channel count.
    for (int c = all ? 0 : channel; c < (all ? count : channel + 1); ++c) {
        // Headings appear only when several channels are written. Channels count from 0 inside and
        // from 1 on paper, so c = 0 is headed "Channel 1"; the number is filled in after
        // translation, so the translated text must keep its %1.
        if (all && count > 1)
            html += QStringLiteral("<h4>%1</h4>").arg(escapeHtml(QCoreApplication::translate("HardwarePrintUtil", "Channel %1").arg(c + 1)));
        html += QLatin1String(kTableOpen);
        for (const MenuParameterPtr &parameter : group->data->parameters)
            html += row(parameterLabelText(parameter.data()), parameterValueText(parameter.data(), c));
        html += QLatin1String("</table>");
    }
    return html;
}

} // namespace HardwarePrintUtil
