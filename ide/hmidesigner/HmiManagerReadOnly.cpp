/*
 * Keeps an HMI that could not be read whole from being edited. A single text drives it:
 * readOnlyText gives the reason, or an empty string when everything was read, and the other two
 * methods act on whether it is empty. An editing action asks refusedWhileReadOnly first and stops
 * on true, while showReadOnlyState puts the reason in the banner, hands it to the screen editors
 * and disables the editing controls on the tabs.
 */
#include "HmiManagerFrame.h"

#include "HmiReadOnlyBanner.h"
#include "HmiScreenEditor.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

QString HmiManagerFrame::readOnlyText() const
{
    if (!contentUnread())
        return QString();
    return tr("Read-only: this HMI could not be read whole (%1). It shows what could be read; its files are kept "
              "as they are and no save writes over them.")
        .arg(failedLoadError);
}

bool HmiManagerFrame::refusedWhileReadOnly()
{
    const QString why = readOnlyText();
    if (why.isEmpty())
        return false;
    ModernMessageBox::information(dialogParent(), QStringLiteral("HMI"), tr("Not changed. %1").arg(why),
                                  QMessageBox::Ok);
    return true;
}

void HmiManagerFrame::showReadOnlyState()
{
    const QString why = readOnlyText();
    hmiShowInBanner(readOnlyBanner, why);
    for (HmiScreenEditor *editor : qAsConst(screenEditors)) {
        if (editor)
            editor->setReadOnly(why);
    }
    if (why.isEmpty()) {
        // The list holds just what the lock below disabled, so controls that were off for another
        // reason stay off. A control deleted since then reads as null.
        for (const QPointer<QWidget> &control : qAsConst(readOnlyControls)) {
            if (control)
                control->setEnabled(true);
        }
        readOnlyControls.clear();
        return;
    }
    // Until the pages are built nothing is locked, so the state has to be shown again after that.
    if (!readOnlyControls.isEmpty() || !pagesBuilt)
        return;
    // What only shows, finds or carries out stays usable: opening, previews, exports, prints, the search bars.
    const QStringList viewing = {tr("Open"), tr("Export"), tr("Print"), tr("Preview from startup")};
    QSet<QWidget *> finding = {showPlcMappedCheck};
    for (const SearchBar &bar : qAsConst(searchBars))
        finding.insert(bar.edit);
    for (int i = 0; i < tabs->count(); ++i) {
        for (QWidget *control : tabs->widget(i)->findChildren<QWidget *>()) {
            if (finding.contains(control) || !control->isEnabled())
                continue;
            const auto *button = qobject_cast<QPushButton *>(control);
            // Buttons are told apart by their translated text, so a new viewing button has to be
            // added to the list above. The line edit inside a combo or spin box is skipped, as
            // disabling its parent disables it too.
            const bool edits = button ? !viewing.contains(button->text())
                                      : qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control)
                                            || qobject_cast<QCheckBox *>(control) || control == navTable
                                            || (qobject_cast<QLineEdit *>(control)
                                                && !qobject_cast<QComboBox *>(control->parentWidget())
                                                && !qobject_cast<QAbstractSpinBox *>(control->parentWidget()));
            if (!edits)
                continue;
            control->setEnabled(false);
            readOnlyControls.append(control);
        }
    }
}
