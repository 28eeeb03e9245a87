/*
 * Drives the users page of the HMI designer through its real dialogs and checks what ends up in
 * the store. A UserDialogScript holds the answers for one run of the user dialog, and the
 * fixture's add and edit hand its handler to a ModalAnswerer before they trigger the page's
 * action. They return the texts the answerer gathered, so an empty list means the dialog was
 * accepted without a warning. Some tests put users or settings straight into the store to reach
 * states the dialog would not produce.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <foundation/zip/ZipHelper.h>
#include <frames/tests/ModalAnswerer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <foundation/widgets/ModernMessageBox.h>

namespace {

// Compared whole with an entry of the answerer's texts, so a change of wording fails the test. A
// bad PIN and a bad password are expected to raise this same message.
const QString kRule =
    QStringLiteral("HMI|PIN must be 4-8 digits. Password must be 6-32 printable ASCII characters without spaces.");

// Fills the user dialog the first time it shows and presses OK; when it comes
// back after a warning it is cancelled.
struct UserDialogScript
{
    // A null id leaves the dialog's own suggestion in the field.
    QString id;
    QString kind;
    QString secret;
    // Any negative level leaves the spin box as the dialog filled it.
    int level = -1;
    QString name;
    // Needed because an empty name is itself a case to test: true with the default name clears the
    // field, false leaves it alone.
    bool touchName = false;
    int shown = 0;
    QString placeholder;

    // The returned function keeps a pointer to this script and writes shown and placeholder back
    // into it, so the script must outlive the answerer that calls it.
    std::function<void(QWidget *)> handler()
    {
        return [this](QWidget *widget) {
            if (qobject_cast<ModernMessageBox *>(widget)) {
                widget->close();
                return;
            }
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || dialog->objectName() != QLatin1String("hmiUserDialog"))
                return;
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            // A second showing means the first answers were refused. Cancelling ends the run,
            // where the same answers would be refused again and again.
            if (++shown > 1) {
                QTimer::singleShot(0, buttons->button(QDialogButtonBox::Cancel), &QAbstractButton::click);
                return;
            }
            auto *secretEdit = dialog->findChild<QLineEdit *>(QStringLiteral("secretEdit"));
            // Read on the first showing, before anything is typed, so it tells how the dialog sees
            // the user's stored secret.
            placeholder = secretEdit->placeholderText();
            if (!id.isNull())
                dialog->findChild<QLineEdit *>(QStringLiteral("idEdit"))->setText(id);
            if (touchName)
                dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(name);
            auto *kindCombo = dialog->findChild<QComboBox *>(QStringLiteral("kindCombo"));
            // Looked up by item data such as "pin", not by the visible label.
            if (!kind.isEmpty())
                kindCombo->setCurrentIndex(kindCombo->findData(kind));
            if (level >= 0)
                dialog->findChild<QSpinBox *>(QStringLiteral("levelSpin"))->setValue(level);
            // Written even when the script has no secret, so a blank script empties the field. The
            // tests for keeping and removing a secret rest on this.
            secretEdit->setText(secret);
            // Later, so that a warning the click raises is answered by the next poll.
            QTimer::singleShot(0, buttons->button(QDialogButtonBox::Ok), &QAbstractButton::click);
        };
    }
};

} // namespace

class HmiUsersTest : public HmiDesignerFixture
{
protected:
    // Adds a user through the page's Add with the script; the answerer's texts.
    QStringList add(UserDialogScript script)
    {
        // The answerer must exist before the action is triggered, because the dialog is answered
        // while that call is still running. It is a local and the script a parameter, so it is
        // gone before the script it points to.
        ModalAnswerer answerer(script.handler());
        frame()->addUserTriggered();
        lastPlaceholder = script.placeholder;
        return answerer.texts;
    }
    QStringList edit(int row, UserDialogScript script)
    {
        // Tests append users directly to the store, so the table is rebuilt before a row is
        // picked.
        frame()->refreshUsersPage();
        frame()->userTable->setCurrentCell(row, 0);
        ModalAnswerer answerer(script.handler());
        frame()->editUserTriggered();
        // Taken after the call, since the handler fills it in while the dialog is open.
        lastPlaceholder = script.placeholder;
        return answerer.texts;
    }
    QStringList ids() const
    {
        QStringList list;
        for (const HmiUser &user : frame()->store.users())
            list.append(user.id);
        return list;
    }
    QString lastPlaceholder;
};

TEST_F(HmiUsersTest, NewUsersGetFreshIdsAndSecretsFollowTheRules)
{
    EXPECT_TRUE(add({}).isEmpty());
    EXPECT_TRUE(add({}).isEmpty());
    EXPECT_EQ(ids(), (QStringList{"User", "User_2"}));
    EXPECT_EQ(lastPlaceholder, "Optional PIN/password");
    // An existing id given in the dialog is stored with the next suffix.
    UserDialogScript taken;
    taken.id = QStringLiteral("User");
    EXPECT_TRUE(add(taken).isEmpty());
    // "User" and "User_2" are taken by then, so the typed "User" becomes "User_3" without a
    // warning.
    EXPECT_EQ(ids().last(), "User_3");

    struct Case
    {
        const char *kind;
        const char *secret;
        bool accepted;
    };
    // The lengths sit on both sides of each limit: 3 and 9 digits fail where 4 and 8 pass, 5
    // characters fail where 6 pass, and the two long runs differ by the one character that goes
    // past 32.
    const Case cases[] = {{"pin", "123", false},         {"pin", "123456789", false}, {"pin", "12a4", false},
                          {"password", "abcde", false},  {"password", "abc def", false},
                          {"password", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
                          {"pin", "1234", true},         {"pin", "12345678", true},   {"password", "abcdef", true},
                          {"password", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true}};
    for (const Case &c : cases) {
        const int before = frame()->store.users().size();
        UserDialogScript script;
        script.kind = QLatin1String(c.kind);
        script.secret = QLatin1String(c.secret);
        const QStringList texts = add(script);
        EXPECT_EQ(frame()->store.users().size(), before + (c.accepted ? 1 : 0)) << c.secret;
        // A refusal gives exactly one message; the cancelled second showing adds none.
        EXPECT_EQ(texts, c.accepted ? QStringList() : QStringList{kRule}) << c.secret;
        if (c.accepted) {
            const HmiUser &user = hmiTestContent(frame()->store).users.last();
            EXPECT_EQ(user.secretKind, QLatin1String(c.kind));
            EXPECT_TRUE(hmiVerifyUserPin(user, QLatin1String(c.secret))) << c.secret;
            // The secret can be verified although the plain field is empty, so it is not kept in
            // readable form there.
            EXPECT_TRUE(user.pin.isEmpty());
        }
    }
}

TEST_F(HmiUsersTest, TypeChangesOfHashOnlyUsersNeedANewSecret)
{
    HmiUser loaded;
    loaded.id = QStringLiteral("Op");
    loaded.name = QStringLiteral("Op");
    // Above the 9 the dialog stores at most, which shows whether an edit was saved: the refused
    // one leaves 12, the accepted one brings it to 9.
    loaded.level = 12;
    // Set on the user directly instead of through the dialog, so the dialog treats it as a secret
    // known only by its hash.
    ASSERT_TRUE(hmiSetUserSecret(&loaded, QStringLiteral("pin"), QStringLiteral("4321")));
    hmiTestContent(frame()->store).users.append(loaded);

    UserDialogScript toPassword;
    toPassword.kind = QStringLiteral("password");
    // A hash cannot be checked against the rules of another kind, so a new kind with an empty
    // secret field is refused.
    EXPECT_EQ(edit(0, toPassword), QStringList{"HMI|Enter a new PIN/password when changing the type."});
    EXPECT_EQ(lastPlaceholder, "Hash-only; enter a new PIN/password to replace it");
    EXPECT_EQ(frame()->store.users().first().secretKind, "pin");
    EXPECT_EQ(frame()->store.users().first().level, 12);

    // The kind left as it was: the hash stays, the level is stored within range.
    UserDialogScript same;
    same.kind = QStringLiteral("pin");
    EXPECT_TRUE(edit(0, same).isEmpty());
    EXPECT_TRUE(hmiVerifyUserPin(frame()->store.users().first(), QStringLiteral("4321")));
    EXPECT_EQ(frame()->store.users().first().level, 9);

    // A secret typed in this session: clearing the field removes it.
    UserDialogScript typed;
    typed.secret = QStringLiteral("5555");
    EXPECT_TRUE(edit(0, typed).isEmpty());
    // The same empty field kept the hash two edits earlier. After "5555" was typed in the dialog,
    // it means removal.
    UserDialogScript cleared;
    EXPECT_TRUE(edit(0, cleared).isEmpty());
    EXPECT_EQ(lastPlaceholder, "Leave empty to remove this PIN/password");
    EXPECT_FALSE(hmiUserHasPin(frame()->store.users().first()));

    // An empty name becomes the id; another user's id in another case is refused.
    HmiUser other;
    other.id = QStringLiteral("Other");
    hmiTestContent(frame()->store).users.append(other);
    UserDialogScript clash;
    // Differs from "Other" only in its first letter's case, and row 0 is still "Op", so the clash
    // is with the second user.
    clash.id = QStringLiteral("other");
    EXPECT_EQ(edit(0, clash), QStringList{"HMI|A user with this id already exists."});
    EXPECT_EQ(ids(), (QStringList{"Op", "Other"}));
    UserDialogScript unnamed;
    unnamed.touchName = true;
    EXPECT_TRUE(edit(0, unnamed).isEmpty());
    EXPECT_EQ(frame()->store.users().first().name, "Op");
}

TEST_F(HmiUsersTest, ThePreviewUserFollowsRenamesDeletionsAndTheLoginSwitch)
{
    HmiUser user;
    user.id = QStringLiteral("Op");
    ASSERT_TRUE(hmiSetUserSecret(&user, QStringLiteral("pin"), QStringLiteral("1234")));
    hmiTestContent(frame()->store).users.append(user);
    frame()->setPreviewUserId(QStringLiteral("Op"));

    UserDialogScript rename;
    rename.id = QStringLiteral("Boss");
    EXPECT_TRUE(edit(0, rename).isEmpty());
    EXPECT_EQ(frame()->previewUser(), "Boss");

    // Requiring a login clears the preview user, as nobody has logged in yet.
    frame()->requireLoginCheck->setChecked(true);
    EXPECT_TRUE(frame()->store.userSettings().requireLogin);
    EXPECT_TRUE(frame()->previewUser().isEmpty());
    // Set again because the switch cleared it; the check after the next line then shows that
    // dropping the login keeps the user.
    frame()->setPreviewUserId(QStringLiteral("Boss"));
    frame()->requireLoginCheck->setChecked(false);
    EXPECT_EQ(frame()->previewUser(), "Boss");
    frame()->guestLevelSpin->setValue(3);
    EXPECT_EQ(frame()->store.userSettings().guestLevel, 3);

    frame()->refreshUsersPage();
    // Deleting acts on the current row, so one has to be chosen first.
    frame()->userTable->setCurrentCell(0, 0);
    frame()->deleteUserTriggered();
    EXPECT_TRUE(frame()->store.users().isEmpty());
    EXPECT_TRUE(frame()->previewUser().isEmpty());
    // With the last user gone there is no row to delete and a message comes up, so an answerer has
    // to be ready before the call.
    ModalAnswerer answerer;
    frame()->deleteUserTriggered();
    EXPECT_EQ(answerer.texts, QStringList{"HMI|Select a user first."});
}

// An inactivity timeout past what the page's box shows (over a day) stays as users.json gives it while another
// setting of the page is changed; set, the box's value is taken.
TEST_F(HmiUsersTest, ATimeoutPastThePagesBoxStaysWhileAnotherSettingChanges)
{
    // A day is 86400 seconds, so this is 13600 more than the box can show.
    hmiTestContent(frame()->store).userSettings.inactivityTimeoutSec = 100000;
    frame()->syncUserSettingsControls();
    frame()->guestLevelSpin->setValue(2);
    EXPECT_EQ(frame()->store.userSettings().guestLevel, 2);
    // Writing every control back on each change would replace the 100000 with the box's smaller
    // value.
    EXPECT_EQ(frame()->store.userSettings().inactivityTimeoutSec, 100000);
    frame()->inactivityTimeoutSpin->setValue(600);
    EXPECT_EQ(frame()->store.userSettings().inactivityTimeoutSec, 600);
}

TEST_F(HmiUsersTest, TheLoginGateOfTheSimulationNeedsAUserWithASecret)
{
    frame()->requireLoginCheck->setChecked(true);
    QString error;
    // True means the simulation is blocked, with the reason in error. The login is required here
    // while no user exists.
    ASSERT_TRUE(frame()->simulationContractBlocks(&error));
    EXPECT_TRUE(error.contains("LOG-001")) << error.toStdString();
    // No kind is given, so this relies on the dialog starting with the PIN: four digits would be
    // too short for a password.
    UserDialogScript script;
    script.secret = QStringLiteral("1234");
    EXPECT_TRUE(add(script).isEmpty());
    EXPECT_FALSE(frame()->simulationContractBlocks(&error)) << error.toStdString();
    // The pack carries the salted hash only.
    ASSERT_TRUE(frame()->preparePack(&error)) << error.toStdString();
    ZipHelper zip;
    ASSERT_TRUE(zip.open(frame()->preparedPack()));
    QByteArray users;
    ASSERT_TRUE(zip.readEntry(zip.findEntry(QStringLiteral("users.json")), users));
    EXPECT_TRUE(users.contains("pinHash")) << users.constData();
    // As a whole value: the salted hash may hold the four digits by chance.
    EXPECT_FALSE(users.contains("\"1234\"")) << users.constData();
    // Searches the other JSON entries as well, so a copy of the PIN outside users.json would also
    // be found.
    for (int i = 0; i < zip.entryCount(); ++i) {
        QByteArray data;
        if (zip.entryName(i).endsWith(QLatin1String(".json")) && zip.readEntry(i, data)) {
            EXPECT_FALSE(data.contains("\"1234\"")) << zip.entryName(i).toStdString();
        }
    }
}
