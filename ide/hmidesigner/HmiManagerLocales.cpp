// Languages and locale strings of the HMI project: adding and removing a
// language, the locale string dialog and the default language.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>

// Lets the user change the languages and translated strings of the HMI project through small
// dialogs. The add, edit and remove handlers first stop if the project is read-only, then collect
// input, then hand it to HmiLocaleCommands on the shared store. A command answers with a refusal
// text, which shownRefusal displays when it is not empty. No handler touches the locale table
// after a write: showProjectChange rebuilds it when locales.json is reported as written. Adding
// and editing a string share one dialog and one command, told apart by the old key they pass.
void HmiManagerFrame::addLocaleLanguageTriggered()
{
    if (refusedWhileReadOnly())
        return;
    bool ok = false;
    const QString answer = QInputDialog::getText(dialogParent(), tr("Add language"),
                                                 tr("Enter a language code (for example ja or de)."),
                                                 QLineEdit::Normal, QString(), &ok)
                               .trimmed();
    if (!ok || answer.isEmpty())
        return;
    shownRefusal(HmiLocaleCommands(store).addLanguage(answer));
}

void HmiManagerFrame::removeLocaleLanguageTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // Checked before the dialog opens: with one language left there is nothing that may be
    // removed.
    if (store.locales().languages.size() < 2) {
        showWarning(tr("Keep at least one language."));
        return;
    }
    bool ok = false;
    // The list is not editable, so the answer can only be one of the store's languages.
    const QString chosen = QInputDialog::getItem(dialogParent(), tr("Remove language"),
                                                 tr("Select a language to remove."),
                                                 store.locales().languages, 0, false, &ok);
    if (!ok || chosen.isEmpty())
        return;
    if (ModernMessageBox::question(dialogParent(), QStringLiteral("HMI"),
                                   tr("Remove language %1 from all locale strings?").arg(chosen),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    shownRefusal(HmiLocaleCommands(store).removeLanguage(chosen));
}

// Both arguments carry values in and out: they prefill the fields and are overwritten only after
// OK with a non-empty key. On false the caller's key and texts are unchanged.
bool HmiManagerFrame::execLocaleStringDialog(QString *key, HmiLocaleRow *texts)
{
    if (!key || !texts)
        return false;
    // One copy serves both loops, so fields.at(i) belongs to languages.at(i) even if the store
    // changes while the dialog is open.
    const QStringList languages = store.locales().languages;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Locale string"));
    auto *form = new QFormLayout(&dialog);
    auto *keyEdit = new QLineEdit(*key, &dialog);
    keyEdit->setObjectName(QStringLiteral("localeKey"));
    form->addRow(tr("Key"), keyEdit);
    QList<QLineEdit *> fields;
    for (const QString &language : languages) {
        auto *field = new QLineEdit(texts->value(language), &dialog);
        field->setObjectName(QStringLiteral("locale_") + language);
        form->addRow(language, field);
        fields.append(field);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString newKey = keyEdit->text().trimmed();
    // An empty key closes the dialog for good; what was typed in the language fields is dropped
    // with it.
    if (newKey.isEmpty()) {
        showWarning(tr("Invalid id."));
        return false;
    }
    *key = newKey;
    for (int i = 0; i < languages.size(); ++i)
        texts->insert(languages.at(i), fields.at(i)->text());
    return true;
}

void HmiManagerFrame::addLocaleTriggered()
{
    if (refusedWhileReadOnly())
        return;
    QString key = QStringLiteral("text");
    HmiLocaleRow texts;
    if (!execLocaleStringDialog(&key, &texts))
        return;
    // The empty old key marks a new string; editLocaleTriggered passes the existing key here
    // instead.
    shownRefusal(HmiLocaleCommands(store).writeText(QString(), key, texts));
}

namespace {

// Reads column 0, where refreshLocalesPage puts the key. The flag is separate from the result so
// that an empty key can be told from no selection, when currentRow() is -1.
QString currentLocaleKey(QTableWidget *table, bool *found)
{
    const int row = table->currentRow();
    const QTableWidgetItem *item = row >= 0 ? table->item(row, 0) : nullptr;
    *found = item != nullptr;
    return item ? item->text() : QString();
}

} // namespace

void HmiManagerFrame::editLocaleTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!localeTable)
        return;
    bool found = false;
    const QString oldKey = currentLocaleKey(localeTable, &found);
    if (!found) {
        showWarning(tr("Select a locale key first."));
        return;
    }
    // The dialog overwrites key, so oldKey stays apart to tell writeText which entry is being
    // edited or renamed.
    QString key = oldKey;
    HmiLocaleRow texts = store.locales().strings.value(oldKey);
    if (!execLocaleStringDialog(&key, &texts))
        return;
    shownRefusal(HmiLocaleCommands(store).writeText(oldKey, key, texts));
}

void HmiManagerFrame::deleteLocaleTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!localeTable)
        return;
    bool found = false;
    const QString key = currentLocaleKey(localeTable, &found);
    if (!found) {
        showWarning(tr("Select a locale key first."));
        return;
    }
    shownRefusal(HmiLocaleCommands(store).removeText(key));
}

void HmiManagerFrame::applyDefaultLangEdits()
{
    if (!defaultLanguageCombo)
        return;
    const QString language = defaultLanguageCombo->currentText().trimmed();
    // A blank choice leaves the default language as it is.
    if (language.isEmpty())
        return;
    shownRefusal(HmiLocaleCommands(store).setDefaultLanguage(language));
}
