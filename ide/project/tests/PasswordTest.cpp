/*
 * Tests the password dialogs field by field and the prompt that repeats a device call until its
 * password is right. The dialog tests fill the fields by object name, press OK through the slot
 * and compare the result, the stored password and the warnings shown. The prompt tests replace the
 * device with a lambda that compares digests, and PromptAnswers supplies what the user would type.
 * The retry contract rests on three things checked together: the return code, the number of device
 * calls, and whether the digest ends up in the cache.
 */
#include "ProjectFixture.h"

#include <frames/tests/ModalAnswerer.h>
#include <project/PasswordDialogs.h>
#include <project/PasswordPrompt.h>

#include <app/DigestHelpers.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

QLineEdit *field(QDialog &dialog, const char *name)
{
    // Gives null when no line edit has that name; the tests use the result unchecked, so a renamed
    // field crashes them.
    return dialog.findChild<QLineEdit *>(name);
}

TEST(PasswordDialogs, EncryptDialogChecksItsFields)
{
    struct Case
    {
        // A non-empty current password turns the dialog into a change: the old password field
        // shows and must match. With hash set, this value and the resulting password are MD5 hex
        // texts.
        const char *current;
        bool hash;
        const char *oldText, *newText, *again;
        const char *warning;  // empty when the dialog accepts
        const char *password;
    };
    const QString storedHash = md5Hex("abc123");
    // The field limit shows in the two punctuation rows: the first types 21 characters and loses
    // the final slash, the second has exactly 20 and is kept whole. Blanks around a password are
    // trimmed, blanks inside it refused. Leaving both new fields empty is accepted and gives an
    // empty password, even where one was set.
    const Case cases[] = {
        {"", false, "", "", "", "", ""},
        {"", false, "", "  abc123 ", "abc123", "", "abc123"},
        {"", false, "", "abc123", "abc124", "The passwords are inconsistent twice!", ""},
        {"", false, "", "abc 123", "abc 123",
         "A password holds at most 20 characters: English letters, digits and punctuation, no blanks and no other "
         "characters!", ""},
        {"", false, "", "S-HEAD-1!#$%&'()*+,./", "S-HEAD-1!#$%&'()*+,./", "", "S-HEAD-1!#$%&'()*+,."},
        {"", false, "", "a-b:c;<=>?@[\\]^`{|}~", "a-b:c;<=>?@[\\]^`{|}~", "", "a-b:c;<=>?@[\\]^`{|}~"},
        {"", false, "", "p\u00e4sswort", "p\u00e4sswort",
         "A password holds at most 20 characters: English letters, digits and punctuation, no blanks and no other "
         "characters!", ""},
        {"secret", false, "", "new1", "new1", "The old password is incorrect!", ""},
        {"secret", false, "secret", "new1", "new1", "", "new1"},
        {"", true, "", "abc123", "abc123", "", "e99a18c428cb38d5f260853678922e03"},
        {"e99a18c428cb38d5f260853678922e03", true, " abc123", "", "", "", ""},
    };
    for (const Case &c : cases) {
        encryptDialog dialog(c.current, c.hash, nullptr, " Ada ", "v1");
        EXPECT_EQ(dialog.windowTitle(), QString(c.current).isEmpty() ? "Input password" : "Modify password");
        // The dialog is never shown here, so isVisible() would be false for any field;
        // isVisibleTo() tells whether it would appear along with the dialog.
        EXPECT_EQ(field(dialog, "lineEditOldPassword")->isVisibleTo(&dialog), !QString(c.current).isEmpty());
        EXPECT_EQ(field(dialog, "lineEditInput")->maxLength(), 20);
        field(dialog, "lineEditOldPassword")->setText(c.oldText);
        field(dialog, "lineEditInput")->setText(c.newText);
        field(dialog, "lineEditInputAgain")->setText(c.again);
        // Must exist before OK is pressed, to take the warning box a refused input brings up.
        ModalAnswerer answerer;
        dialog.on_btnOK_clicked();
        QCoreApplication::processEvents();
        const QString warning = QString(c.warning);
        if (warning.isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.newText;
            EXPECT_EQ(dialog.password, c.password);
            EXPECT_EQ(dialog.author(), "Ada");
            EXPECT_TRUE(answerer.texts.isEmpty());
        } else {
            EXPECT_EQ(answerer.texts, QStringList({"Warning|" + warning})) << c.newText;
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
    // Ties md5Hex to the literal digest that the hash rows of the table spell out.
    EXPECT_EQ(storedHash, "e99a18c428cb38d5f260853678922e03");

    // No 21st character, and one eye shows all three fields.
    encryptDialog dialog("x", false, nullptr, "", "");
    QLineEdit *input = field(dialog, "lineEditInput");
    input->setText(QString(25, 'a'));
    EXPECT_EQ(input->text().size(), 20);
    dialog.findChild<QPushButton *>("btnShowNewPassword")->setChecked(true);
    EXPECT_EQ(field(dialog, "lineEditOldPassword")->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(dialog.findChild<QPushButton *>("btnShowNewPasswordAgain")->isChecked());
}

// Tab goes from field to field, as the user types: the eye buttons beside the fields are for the mouse.
TEST(PasswordDialogs, TabGoesFromFieldToFieldPastTheEyes)
{
    encryptDialog dialog("old", false, nullptr, "", "");
    dialog.show();
    // Qt reports a focus widget only for the active window, so the dialog is made active before
    // the focus is set and read.
    QApplication::setActiveWindow(&dialog);
    const QStringList chain{"lineEditOldPassword", "lineEditInput", "lineEditInputAgain", "lineEditAuthor", "lineEditVersionDesc"};
    field(dialog, "lineEditOldPassword")->setFocus();
    QStringList visited{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
    // The first name is recorded before the loop, so four Tab presses complete the five names.
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(visited, chain);
    unEncryptDlg decrypt;
    decrypt.show();
    QApplication::setActiveWindow(&decrypt);
    field(decrypt, "lineEditInput")->setFocus();
    QTest::keyClick(field(decrypt, "lineEditInput"), Qt::Key_Tab);
    // Only the eye button is ruled out; where the focus goes instead is left open.
    EXPECT_NE(QApplication::focusWidget(), decrypt.findChild<QWidget *>("btnShowPassWord"));
}

TEST(PasswordDialogs, DecryptDialogShowsPublishInformation)
{
    unEncryptDlg dialog;
    EXPECT_FALSE(dialog.checkBoxRememberPassword->isEnabled());
    // An invalid date leaves its line empty after the label. The two blanks before "Ada" belong to
    // the label, as the unpadded "v2" has them too; the author's own blanks are trimmed.
    dialog.setMetaInfo(" Ada ", "v2", QDate());
    EXPECT_EQ(dialog.metaInfoText(), "Author:  Ada\nVersion description:  v2\nEncrypt date:  ");
    field(dialog, "lineEditInput")->setText(" pw");
    EXPECT_EQ(dialog.password(), "pw");
    EXPECT_NE(dialog.passwordHash(), md5Hex("pw"));
    // password() trims, but the hash is taken over the text as typed, with its leading blank.
    EXPECT_EQ(dialog.passwordHash(), md5Hex(" pw"));
}

QByteArray digest(const char *password)
{
    // The raw 16 bytes, unlike md5Hex, which gives 32 hex characters.
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5);
}

TEST(PasswordPrompt, RetriesWithTheTypedPasswords)
{
    const QByteArray right = digest("ctl");
    int runs = 0;
    auto device = [&](const QByteArray &password) {
        ++runs;
        // 10 stands for a wrong password here and is also passed to the prompt as the code that
        // makes it ask.
        return password == right ? 0 : 10;
    };
    struct Case
    {
        QStringList typed;
        bool remember;
        int result, runs, prompts;
        bool cached;
    };
    // The device is first called with the empty cache, then once after each password typed: "a",
    // "b", "ctl" make 3 prompts and 4 calls. Three wrong ones end with -1, and so does a prompt
    // with nothing typed, after a single call.
    const Case cases[] = {
        {{"ctl"}, true, 0, 2, 1, true},
        {{"ctl"}, false, 0, 2, 1, false},
        {{"a", "b", "ctl"}, true, 0, 4, 3, true},
        {{"a", "b", "c"}, true, -1, 4, 3, false},
        {{}, true, -1, 1, 1, false},
    };
    for (const Case &c : cases) {
        QByteArray cache;
        runs = 0;
        PromptAnswers answers;
        answers.passwords = c.typed;
        answers.remember = c.remember;
        EXPECT_EQ(execWithPasswordPrompt(device, cache, 10), c.result) << c.typed.join(",").toStdString();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(answers.prompts, c.prompts);
        // The digest is kept only if it was right and the user asked to remember it.
        EXPECT_EQ(cache == right, c.cached);
    }

    // A right cache runs once; another failure returns at once.
    QByteArray cache = right;
    runs = 0;
    EXPECT_EQ(execWithPasswordPrompt(device, cache, 10), 0);
    EXPECT_EQ(runs, 1);
    QByteArray empty;
    PromptAnswers none;
    // Code 3 isn't the wrong-password code, so it comes straight back without a prompt.
    EXPECT_EQ(execWithPasswordPrompt([](const QByteArray &) { return 3; }, empty, 10), 3);
    EXPECT_EQ(none.prompts, 0);
}

TEST(PasswordPrompt, WorkerThreadsAskOnTheGuiThread)
{
    const QByteArray right = digest("ctl");
    QByteArray cache;
    // 99 is a value neither the device nor the prompt returns, so a 0 at the end was written by
    // the worker.
    int result = 99;
    PromptAnswers answers;
    answers.passwords = QStringList{"ctl"};
    QThread *worker = QThread::create([&] {
        result = execWithPasswordPrompt(
            [&](const QByteArray &password) {
                return password == right ? 0 : 10;
            },
            cache, 10);
    });
    worker->start();
    // The worker's prompt needs this thread's event loop. One long wait() would block both threads
    // for good, so it waits 10 ms at a time and handles events in between.
    while (!worker->wait(10))
        QCoreApplication::processEvents();
    // The caller owns a thread from QThread::create, and may delete it only once it has finished,
    // which the loop ensures.
    delete worker;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(answers.prompts, 1);
    EXPECT_EQ(cache, right);
}

} // namespace
