/*
 * The preview of the HMI screen editor is run here without a person at the screen: actions,
 * scripts, ticks and logins go in, and the table of preview values, the boxes shown and the
 * logged-in user are checked. Message boxes and keypads would block a test, so PreviewAnswers is
 * hooked into a ModalAnswerer, which must exist before a call that opens a box. Tags, users and
 * settings are put straight into the frame's store, while one test builds an editor with no frame
 * at all. Values stay in the table from step to step, so later expectations within a test build on
 * earlier ones.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

namespace {

// Answers the preview's boxes and keypads: message boxes get `reply` and are
// recorded as "title|text"; a keypad gets the next queued answer typed into
// it (a null answer cancels it) after `keypadHook` has seen it.
struct PreviewAnswers
{
    // Keypads leave no entry here; they are counted in `keypads`. The tests clear the list between
    // cases, so a comparison sees just the boxes of one case.
    QStringList seen;
    // A box that lacks this button is rejected instead, so plain notices close too, whatever the
    // reply is.
    QMessageBox::StandardButton reply = QMessageBox::No;
    // Used from the front. A list that has run out gives a null string, which cancels the keypad
    // just as a queued null answer does.
    QStringList keypadAnswers;
    std::function<void(QDialog *)> keypadHook;
    int keypads = 0;

    // Runs while the modal is open and has to close it, or the call under test would not return.
    // Message boxes are handled first because QMessageBox is itself a QDialog and would otherwise
    // match the second cast.
    void answer(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.append(box->windowTitle() + QLatin1Char('|') + box->text());
            if (QAbstractButton *button = box->button(reply))
                button->click();
            else
                box->reject();
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            return;
        // The object name of the line edit tells a keypad from other dialogs; those are rejected
        // and not counted.
        QLineEdit *edit = dialog->findChild<QLineEdit *>(QStringLiteral("keypadEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        // Counted before the answer is looked at, so cancelled keypads are included in the total.
        ++keypads;
        if (keypadHook)
            keypadHook(dialog);
        const QString typed = keypadAnswers.isEmpty() ? QString() : keypadAnswers.takeFirst();
        // Null and empty differ here: QString() cancels, while an empty but non-null string would
        // be entered and accepted.
        if (typed.isNull()) {
            dialog->reject();
            return;
        }
        // Replaces whatever the hook has typed by clicking keys, so a hook may try the keys
        // without spoiling the answer.
        edit->setText(typed);
        dialog->accept();
    }
};

// The match is exact and case-sensitive, so "Q" and "q" are different keys. A null result is
// useful in itself: the tests take a missing "Q" as the sign of a numeric pad.
QPushButton *keyLabelled(QDialog *dialog, const QString &label)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

// Leaves the event at its default, which the preview treats as a click; tests that need press or
// release set it afterwards. Without a value the action carries a JSON null.
HmiAction action(const char *cmd, const char *var, const QJsonValue &value = QJsonValue())
{
    HmiAction a;
    a.cmd = QString::fromUtf8(cmd);
    a.var = QString::fromUtf8(var);
    a.value = value;
    return a;
}

// The default range of 0 to 100 without decimals matters to the cases: writing -5 to a tag made
// with it ends as "0".
HmiTag tag(const char *id, const char *type, double min = 0, double max = 100, int decimals = 0)
{
    HmiTag t;
    t.id = QString::fromUtf8(id);
    t.type = QString::fromUtf8(type);
    t.min = min;
    t.max = max;
    t.decimals = decimals;
    return t;
}

// The salted digest as an independent implementation (Python's hashlib) makes it.
QString pythonHash(const QString &secret)
{
    // The result is "sha256$", the salt in hex, "$" and the digest in hex, taken over the raw salt
    // bytes followed by the secret. The secret goes in as an argument of its own, so its
    // characters need no quoting, and end='' keeps a newline out of the hash.
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import hashlib,os,sys;s=os.urandom(8);print('sha256$'+s.hex()+'$'+"
                                  "hashlib.sha256(s+sys.argv[1].encode()).hexdigest(),end='')"),
                   secret});
    // Also false when the interpreter cannot be started; the caller stops on the empty result.
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class HmiPreviewTest : public HmiDesignerFixture
{
};

TEST_F(HmiPreviewTest, GuardedWritesActionsAndScriptsChangeThePreviewValues)
{
    // Lower-case "r" makes a tag read-only. The upper-case "R" of the next tag does not: its write
    // of 5 is expected to go through.
    HmiTag readOnly = tag("Ro", "INT");
    readOnly.rw = QStringLiteral("r");
    HmiTag upperRw = tag("RwUpper", "INT");
    upperRw.rw = QStringLiteral("R");
    HmiTag offline = tag("Remote", "INT");
    // The connection below is spelled "PLC2" and is disabled. The write must still be refused as
    // offline, and the message shows the id as the tag spells it.
    offline.connectionId = QStringLiteral("plc2");
    HmiTag guarded = tag("Guarded", "INT");
    guarded.qualityVar = QStringLiteral("GuardedOk");
    HmiTag confirmed = tag("Confirmed", "INT");
    confirmed.confirmWrite = true;
    HmiConnection down;
    down.id = QStringLiteral("PLC2");
    down.enabled = false;
    hmiTestContent(frame()->store).connections.append(down);
    hmiTestContent(frame()->store).tags = {tag("Level", "REAL", 0, 100, 1), tag("Count", "DINT"), readOnly, upperRw, offline, guarded,
                           confirmed};
    HmiScreenEditor *editor = editorWith({});
    PreviewAnswers answers;
    ModalAnswerer answerer([&answers](QWidget *modal) { answers.answer(modal); });

    // Rows run in order on one editor. Toggle takes "TRUE" as on and gives "0", but takes "2" as
    // off and gives "1". An untagged number keeps six significant digits. For Level, 150 is
    // clamped to 100 and shown with one decimal as "100.0", while the text "high" is stored as it
    // is. An add or sub amount of 0 counts as 1.
    const struct
    {
        HmiAction action;
        const char *start; // value before the action; nullptr: none
        const char *var;
        const char *expected;  // nullptr: stays as it was
        const char *message;   // the box shown, "" for none
        QMessageBox::StandardButton reply;
    } cases[] = {
        {action("toggle", "Flag"), "TRUE", "Flag", "0", "", QMessageBox::No},
        {action("toggle", "Flag"), "2", "Flag", "1", "", QMessageBox::No},
        {action("write", "Plain", 3.14159265), nullptr, "Plain", "3.14159", "", QMessageBox::No},
        {action("write", "Plain", true), nullptr, "Plain", "true", "", QMessageBox::No},
        {action("add", "Step", 0), nullptr, "Step", "1", "", QMessageBox::No},
        {action("sub", "Step", QStringLiteral("2.5")), "10", "Step", "7.5", "", QMessageBox::No},
        {action("write", "Level", 150), nullptr, "Level", "100.0", "", QMessageBox::No},
        {action("write", "Level", QStringLiteral("high")), nullptr, "Level", "high", "", QMessageBox::No},
        {action("write", "Count", -5), nullptr, "Count", "0", "", QMessageBox::No},
        {action("write", "Ro", 5), "1", "Ro", nullptr, "HMI|Variable Ro is read-only.", QMessageBox::No},
        {action("write", "RwUpper", 5), nullptr, "RwUpper", "5", "", QMessageBox::No},
        {action("write", "Remote", 5), "1", "Remote", nullptr, "HMI|Connection plc2 is offline.", QMessageBox::No},
        {action("write", "Guarded", 5), "1", "Guarded", nullptr, "HMI|Variable Guarded has bad quality.",
         QMessageBox::No},
        {action("write", "Confirmed", 5), "1", "Confirmed", nullptr, "Confirm|Write Confirmed = 5?", QMessageBox::No},
        {action("write", "Confirmed", 7), "1", "Confirmed", "7", "Confirm|Write Confirmed = 7?", QMessageBox::Yes},
        {action("hide", "Flag"), "1", "Flag", nullptr, "", QMessageBox::No},
    };
    // Zero in its quality variable is what makes Guarded refuse the write, so this has to be set
    // before the rows run.
    editor->onPreviewValueEdited(QStringLiteral("GuardedOk"), QStringLiteral("0"));
    for (const auto &c : cases) {
        const QString var = QString::fromUtf8(c.var);
        if (c.start)
            editor->onPreviewValueEdited(var, QString::fromUtf8(c.start));
        // Read after the start value is set: a row with a null `expected` then demands that the
        // action leaves exactly this value.
        const QString before = editor->previewValueTable().value(var);
        answers.seen.clear();
        answers.reply = c.reply;
        editor->executePreviewAction(c.action);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : before;
        EXPECT_EQ(editor->previewValueTable().value(var), expected) << c.action.cmd.toStdString() << " " << c.var;
        EXPECT_EQ(answers.seen.join(QLatin1Char('\n')), QString::fromUtf8(c.message)) << c.var;
    }

    // The line commands: comments, empty lines and unknown commands do nothing.
    answers.seen.clear();
    // Runs of spaces count as one, so Note becomes "two words". "write Half" has no value and must
    // not even create the name. "add Step" without a number adds 1 to the 7.5 left by the table,
    // and Flag goes from 1 to 0.
    editor->runPreviewScript(QStringLiteral("# write Note ignored\n\n  write   Note two  words \nfrobnicate Note x\n"
                                            "write Half\nadd Step\nsub Count 0\ntoggle Flag"));
    EXPECT_EQ(editor->previewValueTable().value("Note"), QStringLiteral("two words"));
    EXPECT_EQ(editor->previewValueTable().value("Step"), QStringLiteral("8.5"));
    EXPECT_EQ(editor->previewValueTable().value("Count"), QStringLiteral("0")); // -1 clamped to the minimum
    EXPECT_EQ(editor->previewValueTable().value("Flag"), QStringLiteral("0"));
    EXPECT_FALSE(editor->previewValueTable().contains("Half"));
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(QLatin1Char('\n')).toStdString();
}

// With no frame behind it, the editor has to handle the element's actions, the question and the
// scripts itself. One button carries a press, a click and a release action, so a single press and
// release shows which of them the confirmation holds back.
TEST_F(HmiPreviewTest, WithoutTheFrameTheEditorRunsPressReleaseConfirmationAndScreenScripts)
{
    HmiElement button = testElement("Btn", "NoRendererHere", 40, 40, 120, 48);
    // The property is text, and upper-case "TRUE" has to switch the question on.
    button.props.insert(QStringLiteral("confirm"), QStringLiteral("TRUE"));
    HmiAction press = action("momentary", "Jog");
    // Written with a capital on purpose of the check: it must still count as a press, or Jog would
    // wait for the confirmation like the click does.
    press.event = QStringLiteral("Press");
    HmiAction click = action("write", "Speed", 5);
    HmiAction release = action("add", "Releases", 1);
    release.event = QStringLiteral("release");
    button.actions = {press, click, release};
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Solo"), 640, 400);
    document.elements = {button};
    HmiScript opened;
    opened.event = QStringLiteral("onOpen");
    opened.source = QStringLiteral("write Opened yes");
    HmiScript ticked;
    ticked.event = QStringLiteral("onTick");
    ticked.source = QStringLiteral("add Ticks");
    document.scripts = {opened, ticked};

    HmiScreenEditor editor(plc, nullptr, nullptr);
    editor.resize(1000, 700);
    editor.setDocument(document);
    PreviewAnswers answers;
    ModalAnswerer answerer([&answers](QWidget *modal) { answers.answer(modal); });
    // Switching the preview on runs the onOpen script, so the document with its scripts has to be
    // set before this.
    editor.previewCheckBox()->setChecked(true);
    // The test counts the ticks it gives; the canvas' own timer would add more while a question is open.
    QObject::disconnect(editor.canvasView(), &HmiCanvasView::previewTick, &editor, nullptr);
    EXPECT_EQ(editor.previewValueTable().value("Opened"), QStringLiteral("yes"));

    // Names the actions and scripts use start at "1" like bound ones.
    EXPECT_EQ(editor.previewValueTable().value("Speed"), QStringLiteral("1"));
    // Both are put to "0" so that the changes show: the press takes Jog to "1" and the release
    // takes it back, while Releases goes from "0" to "1".
    editor.onPreviewValueEdited(QStringLiteral("Jog"), QStringLiteral("0"));
    editor.onPreviewValueEdited(QStringLiteral("Releases"), QStringLiteral("0"));
    // The id is given in lower case and must still find "Btn". The reply is still No, so the click
    // action is turned down.
    editor.onPreviewInteract(QStringLiteral("btn"), QPointF(5, 5));
    EXPECT_EQ(editor.previewValueTable().value("Jog"), QStringLiteral("1")) << "press actions ask nothing";
    EXPECT_EQ(editor.previewValueTable().value("Speed"), QStringLiteral("1")) << "the click needed a Yes";
    EXPECT_EQ(answers.seen, QStringList{QStringLiteral("Confirm|Apply this action?")});
    // The reply is No here as well; Releases reaching "1" shows that release actions are not held
    // back by the confirmation.
    editor.onPreviewReleased(QStringLiteral("Btn"));
    EXPECT_EQ(editor.previewValueTable().value("Jog"), QStringLiteral("0"));
    EXPECT_EQ(editor.previewValueTable().value("Releases"), QStringLiteral("1"));

    answers.reply = QMessageBox::Yes;
    editor.onPreviewInteract(QStringLiteral("Btn"), QPointF(5, 5));
    EXPECT_EQ(editor.previewValueTable().value("Speed"), QStringLiteral("5"));
    // An id that is not in the document has to be passed over quietly.
    editor.onPreviewInteract(QStringLiteral("NoSuchElement"), QPointF(5, 5));

    // The onTick script runs on the fifth tick, not on the first four. Until then Ticks is missing
    // from the table, and "add Ticks" creates it as "1".
    for (int tick = 0; tick < 4; ++tick)
        editor.onPreviewTick();
    EXPECT_FALSE(editor.previewValueTable().contains("Ticks"));
    editor.onPreviewTick();
    EXPECT_EQ(editor.previewValueTable().value("Ticks"), QStringLiteral("1"));
    EXPECT_FALSE(editor.previewLogin(QString())) << "no frame, no login";

    // Five more ticks would be enough for another run of the script, so an unchanged "1" shows
    // that ticks do nothing once the preview is off.
    editor.previewCheckBox()->setChecked(false);
    for (int tick = 0; tick < 5; ++tick)
        editor.onPreviewTick();
    EXPECT_EQ(editor.previewValueTable().value("Ticks"), QStringLiteral("1"));
}

TEST_F(HmiPreviewTest, AnIdleUserIsLoggedOutOnTheFirstTickAfterTheTimeoutAndTheStartupScreenOpens)
{
    addScreen(QStringLiteral("Home"));
    ASSERT_TRUE(frame()->setStartupScreen(QStringLiteral("Home")));
    HmiUser user;
    user.id = QStringLiteral("op");
    user.pinHash = hmiMakeSecretHash(QStringLiteral("1234"));
    hmiTestContent(frame()->store).users = {user};
    hmiTestContent(frame()->store).userSettings.inactivityTimeoutSec = 30;
    // The preview runs in this editor and not in Home's, so that Home starting to run can be put
    // down to the logout.
    HmiScreenEditor *editor = editorWith({});
    editor->setPreviewOn(true);
    frame()->setPreviewUserId(QStringLiteral("op"));
    HmiScreenEditor *home = frame()->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(home);
    ASSERT_FALSE(home->previewRunning());

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // 25 of the 30 allowed seconds: the user stays, as long as the test itself does not take
    // another five seconds to get to the tick.
    frame()->setPreviewActivityTime(now - 25000);
    editor->onPreviewTick();
    EXPECT_EQ(frame()->previewUser(), QStringLiteral("op"));
    // `now` was taken earlier, so at least 30 seconds have passed when the tick looks. Reaching
    // the limit is enough for a logout.
    frame()->setPreviewActivityTime(now - 30000);
    editor->onPreviewTick();
    EXPECT_TRUE(frame()->previewUser().isEmpty());
    EXPECT_TRUE(home->previewRunning());
}

// The users are saved without a secret, the hashes from Python are written into users.json, and
// the project is loaded again. The login is thereby checked against a hash that came from disk and
// was not made by the program's own hashing.
TEST_F(HmiPreviewTest, LoginAsksTheKeypadAndChecksTheSecretOfAUserLoadedFromTheProjectFolder)
{
    HmiUser op;
    op.id = QStringLiteral("op");
    op.level = 2;
    HmiUser engineer;
    engineer.id = QStringLiteral("eng");
    engineer.secretKind = QStringLiteral("password");
    engineer.level = 5;
    hmiTestContent(frame()->store).users = {op, engineer};
    const QString folder = temp.filePath(QStringLiteral("fixture"));
    QString error;
    ASSERT_TRUE(frame()->saveProject(folder, &error, true)) << error.toStdString();
    const QString usersPath = folder + QStringLiteral("/PLC_1/HMI/users.json");
    QFile file(usersPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << usersPath.toStdString();
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray users = root.value(QLatin1String("users")).toArray();
    ASSERT_EQ(users.size(), 2);
    const QString secrets[] = {QStringLiteral("1234"), QStringLiteral("Secret#9")};
    for (int i = 0; i < 2; ++i) {
        QJsonObject user = users.at(i).toObject();
        const QString hash = pythonHash(secrets[i]);
        ASSERT_FALSE(hash.isEmpty());
        user.insert(QStringLiteral("pinHash"), hash);
        // QJsonArray and QJsonObject hand out copies, so the changed user has to be put back into
        // the array, and the array into the root object below.
        users.replace(i, user);
    }
    root.insert(QStringLiteral("users"), users);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    file.close();
    // Has to come after the file is closed, so that the written hashes are complete on disk when
    // they are read.
    ASSERT_TRUE(frame()->loadProject(folder, &error)) << error.toStdString();

    HmiScreenEditor *editor = editorWith({});
    PreviewAnswers answers;
    ModalAnswerer answerer([&answers](QWidget *modal) { answers.answer(modal); });
    editor->setPreviewOn(true);
    EXPECT_TRUE(editor->previewUserCombo()->isEnabled());

    bool numericPad = false;
    answers.keypadHook = [&numericPad](QDialog *pad) {
        // Digits present and letters absent: this user has no secretKind set and is asked for a
        // PIN.
        numericPad = keyLabelled(pad, QStringLiteral("7")) && !keyLabelled(pad, QStringLiteral("Q"));
        EXPECT_EQ(pad->windowTitle(), QStringLiteral("PIN"));
        EXPECT_EQ(pad->findChild<QLineEdit *>(QStringLiteral("keypadEdit"))->echoMode(), QLineEdit::Password);
    };
    // The first entry is too short and gets the message about the format; the second has a valid
    // form but is wrong and gets a different one. Cancelling shows no box and logs nobody in.
    const struct
    {
        QString typed;
        const char *message;
        bool loggedIn;
    } pins[] = {
        {QStringLiteral("123"),
         "HMI|PIN must be 4-8 digits. Password must be 6-32 printable ASCII characters without spaces.", false},
        {QStringLiteral("9999"), "HMI|Incorrect PIN.", false},
        {QString(), "", false},
        {QStringLiteral("1234"), "", true},
    };
    for (const auto &pin : pins) {
        answers.seen.clear();
        answers.keypadAnswers = QStringList{pin.typed};
        // Logs out before each attempt, so the user found afterwards comes from this attempt
        // alone.
        frame()->setPreviewUserId(QString());
        EXPECT_EQ(editor->previewLogin(QStringLiteral("op")), pin.loggedIn) << pin.typed.toStdString();
        EXPECT_EQ(answers.seen.join(QLatin1Char('\n')), QString::fromUtf8(pin.message)) << pin.typed.toStdString();
        EXPECT_EQ(frame()->previewUser(), pin.loggedIn ? QStringLiteral("op") : QString());
    }
    EXPECT_TRUE(numericPad);

    // A password user gets the letters; "ABC" switches to lower case.
    QString afterShift;
    // An ASSERT in here leaves just the hook, not the test; the keypad is still answered
    // afterwards. The typed letter is copied out now because the queued answer then overwrites the
    // field.
    answers.keypadHook = [&afterShift](QDialog *pad) {
        QPushButton *shift = keyLabelled(pad, QStringLiteral("ABC"));
        ASSERT_TRUE(shift);
        shift->click();
        EXPECT_EQ(shift->text(), QStringLiteral("abc"));
        ASSERT_TRUE(keyLabelled(pad, QStringLiteral("q")));
        keyLabelled(pad, QStringLiteral("q"))->click();
        afterShift = pad->findChild<QLineEdit *>(QStringLiteral("keypadEdit"))->text();
        // No folder means no picture is wanted, and the grab is skipped.
        const QString shots = QuorvantisTest::screenshotFolder();
        if (!shots.isEmpty())
            pad->grab().save(shots + QStringLiteral("/hmi-preview-keypad.png"));
    };
    answers.keypadAnswers = QStringList{QStringLiteral("Secret#9")};
    EXPECT_TRUE(editor->previewLogin(QStringLiteral("eng")));
    EXPECT_EQ(afterShift, QStringLiteral("q"));
    EXPECT_EQ(frame()->previewUser(), QStringLiteral("eng"));
    editor->executePreviewAction(action("logout", ""));
    EXPECT_TRUE(frame()->previewUser().isEmpty());

    // A session prompt without the text marker is numeric even when masked.
    hmiTestContent(frame()->store).runtime.keyboard = QStringLiteral("alphanumeric");
    // The session prompts are told apart by the missing "Q" alone, which sets the flag both ways:
    // true for the masked prompt, false for the unmasked one.
    answers.keypadHook = [&numericPad](QDialog *pad) { numericPad = !keyLabelled(pad, QStringLiteral("Q")); };
    answers.keypadAnswers = QStringList{QStringLiteral("42")};
    EXPECT_EQ(editor->sessionPrompt(QStringLiteral("7"), true), QStringLiteral("42"));
    EXPECT_TRUE(numericPad);
    answers.keypadAnswers = QStringList{QStringLiteral("abc")};
    EXPECT_EQ(editor->sessionPrompt(QStringLiteral("7"), false), QStringLiteral("abc"));
    EXPECT_FALSE(numericPad) << "the project's keyboard setting gives letters to an unmasked prompt";

    hmiTestContent(frame()->store).userSettings.requireLogin = true;
    // The preview is switched off and on again so that it starts with the login now required; the
    // user can then no longer be picked from the combo box.
    editor->setPreviewOn(false);
    editor->setPreviewOn(true);
    EXPECT_FALSE(editor->previewUserCombo()->isEnabled());
    // Four PIN attempts including the cancelled one, one password and two session prompts.
    // Restarting the preview with a required login has opened no keypad by this point.
    EXPECT_EQ(answers.keypads, 7);
}
