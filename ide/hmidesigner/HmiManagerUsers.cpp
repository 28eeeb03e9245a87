// The operator users of the HMI project and the login settings.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiIds.h"
#include "HmiScreenEditor.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <tavrel/editor/HmiEditCommon.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// The macro only marks the text for translation; tr(kSecretRule) translates it when it is shown.
// The context named here has to be the class whose tr is called, or the lookup finds no
// translation.
const char *const kSecretRule =
    QT_TRANSLATE_NOOP("HmiManagerFrame", "PIN must be 4-8 digits. Password must be 6-32 printable ASCII characters "
                                         "without spaces.");

} // namespace

// Decides whether OK may close the user dialog. A typed secret only has to fit the chosen kind. An
// empty field is refused in one case: a stored hash that was not typed since loading, combined
// with a changed kind. openedKind must already be normalized, because only the other side of the
// comparison is normalized here.
bool HmiManagerFrame::checkUserSecretOnAccept(const QString &secret, const QString &kind, bool hadHash,
                                              bool typedSinceLoad, const QString &openedKind)
{
    if (!secret.isEmpty()) {
        if (hmiSecretLooksValid(kind, secret))
            return true;
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), tr(kSecretRule), QMessageBox::Ok);
        return false;
    }
    // Example: a user opened as pin with a stored hash is switched to password and the field is
    // left empty. hadHash is true, typedSinceLoad is false and the kinds differ, so the warning
    // follows: a hash cannot be checked against the rule for the new kind. For a secret typed
    // since loading, an empty field means removal, so the kind does not matter.
    if (!hadHash || typedSinceLoad || hmiNormalizeSecretKind(kind) == openedKind)
        return true;
    ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"),
                              tr("Enter a new PIN/password when changing the type."),
                              QMessageBox::Ok);
    return false;
}

// Works on a copy and writes to user only at the very end, so a cancel, an invalid id or a refused
// secret leaves the caller's user unchanged. It does not touch the store; the caller passes the
// result on to a command.
bool HmiManagerFrame::execUserDialog(QWidget *parent, HmiUser *user)
{
    if (!user)
        return false;
    const bool hadHash = hmiUserHasPin(*user);
    // The set holds lower-case ids, so spellings that differ only in case are one user. Membership
    // decides what an empty secret field means: removal for a user in the set, keeping the hash
    // for one outside it.
    const bool typed = typedSecretUsers.contains(user->id.toLower());
    const QString openedKind = hmiNormalizeSecretKind(user->secretKind);

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("hmiUserDialog"));
    dialog.setWindowTitle(tr("User"));
    // The dialog is the parent of the layout and the widgets and lives on the stack, so they go
    // with it on return and their values have to be read before that.
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(user->id, &dialog);
    idEdit->setObjectName(QStringLiteral("idEdit"));
    auto *nameEdit = new QLineEdit(user->name, &dialog);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    auto *descriptionEdit = new QLineEdit(user->description, &dialog);
    descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    auto *levelSpin = new QSpinBox(&dialog);
    levelSpin->setObjectName(QStringLiteral("levelSpin"));
    levelSpin->setRange(0, 9);
    // A stored level outside the range is pulled to the nearer end: 12 shows as 9 and -1 as 0.
    levelSpin->setValue(qBound(0, user->level, 9));
    auto *kindCombo = new QComboBox(&dialog);
    kindCombo->setObjectName(QStringLiteral("kindCombo"));
    kindCombo->addItem(tr("PIN (digits)"), QStringLiteral("pin"));
    kindCombo->addItem(tr("Password (letters/symbols)"), QStringLiteral("password"));
    // findData gives -1 for a kind that is not in the list; the first entry, the PIN, is shown
    // then.
    kindCombo->setCurrentIndex(qMax(0, kindCombo->findData(openedKind)));
    auto *secretEdit = new QLineEdit(&dialog);
    secretEdit->setObjectName(QStringLiteral("secretEdit"));
    secretEdit->setEchoMode(QLineEdit::Password);
    // The plain secret is never kept, so the field starts empty.
    secretEdit->setPlaceholderText(!hadHash ? tr("Optional PIN/password")
                                   : typed  ? tr("Leave empty to remove this PIN/password")
                                            : tr("Hash-only; enter a new PIN/password to replace it"));
    form->addRow(tr("Id"), idEdit);
    form->addRow(tr("Name"), nameEdit);
    form->addRow(tr("Description"), descriptionEdit);
    form->addRow(tr("Level (0-9)"), levelSpin);
    form->addRow(tr("Type"), kindCombo);
    form->addRow(tr("PIN / Password"), secretEdit);
    auto *hint = new QLabel(tr("PIN: 4-8 digits. Password: 6-32 printable ASCII characters, no spaces."), &dialog);
    hint->setWordWrap(true);
    form->addRow(hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK is not wired straight to accept: a refused secret keeps the dialog open with the input
    // still in it. Capturing by reference works because exec returns before any of these locals
    // goes away.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (checkUserSecretOnAccept(secretEdit->text(), kindCombo->currentData().toString(), hadHash, typed,
                                    openedKind))
            dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const QString id = idEdit->text().trimmed();
    if (!Hmi::isValidId(id)) {
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), tr("Invalid id."), QMessageBox::Ok);
        return false;
    }
    const QString kind = hmiNormalizeSecretKind(kindCombo->currentData().toString());
    const QString secret = secretEdit->text();
    HmiUser edited = *user;
    edited.id = id;
    // A blank name falls back to the id, so the user list has something to show.
    edited.name = nameEdit->text().trimmed().isEmpty() ? id : nameEdit->text().trimmed();
    edited.description = descriptionEdit->text().trimmed();
    edited.level = levelSpin->value();
    // A typed secret replaces the old one. An empty field removes a secret typed since loading,
    // and for a user without a hash it only records the chosen kind. The case left over, a loaded
    // hash with an empty field, changes neither hash nor kind.
    if (!secret.isEmpty()) {
        if (!hmiSetUserSecret(&edited, kind, secret)) {
            ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), tr(kSecretRule), QMessageBox::Ok);
            return false;
        }
        // Noted under the id just entered, since the user carries that one from now on.
        typedSecretUsers.insert(id.toLower());
    } else if (typed) {
        hmiSetUserSecret(&edited, kind, QString());
        // Removed under the id the dialog was opened with, because that is the one the mark was
        // looked up by.
        typedSecretUsers.remove(user->id.toLower());
    } else if (!hadHash) {
        edited.secretKind = kind;
    }
    *user = edited;
    return true;
}

void HmiManagerFrame::addUserTriggered()
{
    if (refusedWhileReadOnly())
        return;
    HmiUser user;
    user.id = newUserId(QStringLiteral("User"));
    user.name = user.id;
    user.level = 0;
    user.secretKind = QStringLiteral("pin");
    if (!execUserDialog(dialogParent(), &user))
        return;
    // The id can be retyped in the dialog, so it is compared with the stored users only now. Case
    // is ignored, so op1 clashes with OP1. A clash is settled with another id from newUserId
    // instead of sending the user back to the dialog.
    bool taken = false;
    for (const HmiUser &other : qAsConst(store.users()))
        taken = taken || other.id.compare(user.id, Qt::CaseInsensitive) == 0;
    if (taken) {
        const bool typed = typedSecretUsers.remove(user.id.toLower());
        user.id = newUserId(user.id);
        if (typed)
            typedSecretUsers.insert(user.id.toLower());
    }
    shownRefusal(HmiRowCommands<HmiUser>(store).add(user));
}

// Returns -1 when there is no usable row, after telling the user, so callers just leave. Only a
// missing table passes without a message.
int HmiManagerFrame::selectedUserRow()
{
    if (!userTable)
        return -1;
    const int row = userTable->currentRow();
    // currentRow is -1 without a current cell. The upper bound keeps a row that the store does not
    // have from being used as an index.
    if (row >= 0 && row < store.users().size())
        return row;
    ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), tr("Select a user first."), QMessageBox::Ok);
    return -1;
}

void HmiManagerFrame::editUserTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const int row = selectedUserRow();
    if (row < 0)
        return;
    HmiUser copy = store.users().at(row);
    // Kept aside because the dialog may overwrite the id in copy, while the mark and the preview
    // user are still known by the old one.
    const QString oldId = copy.id;
    if (!execUserDialog(dialogParent(), &copy))
        return;
    if (!shownRefusal(HmiRowCommands<HmiUser>(store).edit(row, copy)))
        return;
    // Moves the mark for a typed secret along with a changed id: from op1 to op2 the old entry
    // goes, and the new one is added if the user still has a secret. A change from op1 to OP1 is
    // skipped, as both have the same lower-case key. The removal sits inside the condition and
    // runs only when the ids differ.
    if (copy.id.compare(oldId, Qt::CaseInsensitive) != 0 && typedSecretUsers.remove(oldId.toLower())
        && hmiUserHasPin(copy))
        typedSecretUsers.insert(copy.id.toLower());
    // The preview follows a renamed user. This has to come before the next test, which compares
    // with the new id.
    if (previewUserId.compare(oldId, Qt::CaseInsensitive) == 0)
        previewUserId = copy.id;
    // A user left without a secret does not remain the preview user.
    if (!previewUserId.isEmpty() && previewUserId.compare(copy.id, Qt::CaseInsensitive) == 0 && !hmiUserHasPin(copy))
        setPreviewUserId(QString());
}

void HmiManagerFrame::deleteUserTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const int row = selectedUserRow();
    if (row < 0)
        return;
    // Copied before the removal, since the row is gone afterwards and its id is still needed
    // below.
    const HmiUser removed = store.users().at(row);
    if (!shownRefusal(HmiRowCommands<HmiUser>(store).remove(row)))
        return;
    // The mark goes with the user; otherwise a later user with the same id would open as if its
    // secret had been typed.
    typedSecretUsers.remove(removed.id.toLower());
    if (previewUserId.compare(removed.id, Qt::CaseInsensitive) == 0)
        setPreviewUserId(QString());
}

void HmiManagerFrame::applyUserSettingsEdits()
{
    // The settings widgets may not exist yet, and without all three there is nothing complete to
    // apply.
    if (!requireLoginCheck || !guestLevelSpin || !inactivityTimeoutSpin)
        return;
    // Read before the command runs, because afterwards the store holds the new value and the
    // change could not be seen.
    const bool before = store.userSettings().requireLogin;
    HmiUserSettings settings = store.userSettings();
    settings.requireLogin = requireLoginCheck->isChecked();
    settings.inactivityTimeoutSec = hmiNumberBoxValue(inactivityTimeoutSpin);
    settings.guestLevel = guestLevelSpin->value();
    if (!shownRefusal(HmiSettingsCommands(store).setUserSettings(settings)))
        return;
    // Only a switch of the login from off to on reaches the else branch, where the preview user is
    // cleared. Off to off, on to off and on to on refresh the users in the open editors instead.
    // The new state is read from the store, not from the check box.
    if (!store.userSettings().requireLogin || before) {
        for (HmiScreenEditor *editor : qAsConst(screenEditors)) {
            if (editor)
                editor->refreshPreviewUsers();
        }
    } else {
        setPreviewUserId(QString());
    }
}
