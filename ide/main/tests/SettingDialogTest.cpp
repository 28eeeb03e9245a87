/*
 * Drives the settings dialog through its real buttons and editors and compares three places: the
 * dialog's own table, the live table in Global and the XML file. The fixture points the live table
 * at a file in a temporary folder and restores path and values afterwards, since the table is
 * shared by the whole process. Apply and OK carry the dialog's values into the file and, for
 * entries that need no restart, into the live table; entries bound to a restart and hidden ones
 * change in the file alone. The last test goes through the main window to show that accepted
 * settings reach the backup timer.
 */
#include <app/Global.h>
#include <app/SettingDlg.h>
#include <main/MainWindow.h>
#include <frames/tests/ModalAnswerer.h>
#include <platform/propertybrowser/QtTreePropertyBrowser.h>
#include <platform/propertybrowser/QtVariantProperty.h>

#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The form in which ModalAnswerer records a box: title, bar, text.
const QString kRestartPrompt = QStringLiteral("Prompt|Some parameters take effect after restart the software!");

// The live table reads and writes a settings file of this test; its values
// are put back afterwards.
class SettingDialog : public ::testing::Test
{
protected:
    // Path and values are remembered before the table is pointed at the test's file. Saving first
    // would write to the settings file that was in use before. The save at the end gives stored()
    // a file to load from the start.
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        Global_Param &live = Global::instance()->params;
        oldPath = live.filePath();
        for (GlobalParamItem *entry : live.items())
            oldValues.insert(entry->key, entry->value);
        live.setFilePath(settingsFile());
        ASSERT_TRUE(live.save().ok());
    }
    // The values are assigned straight to the items, which writes no file, and the old path comes
    // back last. The old settings file is therefore not touched by the test.
    void TearDown() override
    {
        Global_Param &live = Global::instance()->params;
        for (auto it = oldValues.cbegin(); it != oldValues.cend(); ++it)
            live.item(it.key())->value = it.value();
        live.setFilePath(oldPath);
    }

    QString settingsFile() const { return box.filePath(QStringLiteral("setting/global_params.xml")); }
    // Loads a fresh table from the file, so the result is what is on disk and not what the live
    // table holds. EXPECT is used because gtest's ASSERT cannot stand in a function that returns a
    // value.
    QVariant stored(const QString &key) const
    {
        Global_Param table(settingsFile());
        EXPECT_TRUE(table.load().ok());
        return table.value(key);
    }
    static QVariant live(const QString &key) { return Global::instance()->params.value(key); }

    QTemporaryDir box;
    QString oldPath;
    QMap<QString, QVariant> oldValues;
};

// Finds the widget that edits a key by asking the property browsers in turn until one has an
// editor for it. Returns null for a hidden entry, which has no property, so callers check the
// result or rely on a visible key.
QWidget *editorOf(const SettingDlg &dialog, const QString &key)
{
    QtVariantProperty *property = dialog.properties().isEmpty() ? nullptr : dialog.propertyOf(key);
    for (QtTreePropertyBrowser *browser : dialog.findChildren<QtTreePropertyBrowser *>()) {
        if (QWidget *editor = property ? browser->editor(property) : nullptr)
            return editor;
    }
    return nullptr;
}

// Buttons are found by object name, which has to match exactly, as in btnCannel.
void click(SettingDlg &dialog, const char *button)
{
    dialog.findChild<QPushButton *>(QLatin1String(button))->click();
}

TEST_F(SettingDialog, ShowsTheGroupsAsTabsWithRestartMarks)
{
    SettingDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Setting");
    EXPECT_EQ(dialog.size(), QSize(592, 517));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    QTabWidget *tabs = dialog.tabWidget();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1), tabs->tabText(2)}),
              QStringList({"Genaral", "Graphic", "St Edit"}));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::West);
    QStringList buttons;
    for (const char *name : {"btnDefault", "btnApply", "btnOK", "btnCannel"})
        buttons.append(dialog.findChild<QPushButton *>(QLatin1String(name))->text());
    EXPECT_EQ(buttons, QStringList({" Restore Default ", "Apply", "OK", "Canncel"}));
    EXPECT_TRUE(dialog.findChild<QPushButton *>("btnOK")->isDefault());

    // Goes through the whole table: a hidden entry must have no property, a visible one must have
    // one with the same value. The sum after the loop then proves that the dialog has no property
    // beyond those.
    int hidden = 0;
    for (const GlobalParamItem *entry : dialog.dialogTable().items()) {
        QtVariantProperty *property = dialog.propertyOf(entry->key);
        if (!entry->visible) {
            ++hidden;
            EXPECT_EQ(property, nullptr) << entry->key.toStdString();
            continue;
        }
        ASSERT_NE(property, nullptr) << entry->key.toStdString();
        // Compares two booleans, so a mark that is missing and a mark that is too many both fail.
        EXPECT_EQ(property->propertyName().endsWith(" (need reset)"), entry->needRestart) << entry->key.toStdString();
        EXPECT_EQ(property->value(), entry->value) << entry->key.toStdString();
    }
    EXPECT_EQ(dialog.properties().size() + hidden, dialog.dialogTable().items().size());
    EXPECT_EQ(dialog.propertyOf("STEDIT_INDENT_SIZE")->propertyName(), "Format indent size");
    EXPECT_EQ(dialog.propertyOf("STEDIT_USE_TABS")->propertyName(), "Format use tabs");
    EXPECT_EQ(dialog.propertyOf("LANGUAGE")->propertyName(), "Language (need reset)");

    auto *language = qobject_cast<QComboBox *>(editorOf(dialog, "LANGUAGE"));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->count(), 2);
    EXPECT_EQ(language->itemText(0), "English");
    EXPECT_EQ(language->itemText(1), "Simplified Chinese");
    auto *interval = qobject_cast<QSpinBox *>(editorOf(dialog, "AUTO_BACKUP_INTERVAL_MIN"));
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->minimum(), 1);
    // The interval is in minutes, so the upper bound of 1440 is one day.
    EXPECT_EQ(interval->maximum(), 1440);
    EXPECT_NE(editorOf(dialog, "CURSOR_COLOR"), nullptr);

    saveScreenshot(dialog, "setting-dialog-graphic.png");
    tabs->setCurrentIndex(0);
    saveScreenshot(dialog, "setting-dialog-general.png");
}

TEST_F(SettingDialog, ApplyPassesLiveValuesAndPromptsOnlyForRestartBoundChanges)
{
    // The starting values are read instead of assumed, and the test works with their opposites.
    const bool prompt = live("PROMPT_UPDATE").toBool();
    const int language = live("LANGUAGE").toInt();
    SettingDlg dialog;
    ModalAnswerer answerer;

    auto *promptUpdate = qobject_cast<QCheckBox *>(editorOf(dialog, "PROMPT_UPDATE"));
    ASSERT_NE(promptUpdate, nullptr);
    promptUpdate->click();
    EXPECT_EQ(live("PROMPT_UPDATE"), prompt) << "nothing changes before Apply";
    click(dialog, "btnApply");
    EXPECT_EQ(live("PROMPT_UPDATE"), !prompt);
    EXPECT_EQ(stored("PROMPT_UPDATE"), !prompt);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Counts the elements in the file: Apply writes the full table, hidden entries included, not
    // just the changed one.
    EXPECT_EQ(file.readAll().count("<Parameter "), dialog.dialogTable().items().size());
    file.close();

    auto *languages = qobject_cast<QComboBox *>(editorOf(dialog, "LANGUAGE"));
    ASSERT_NE(languages, nullptr);
    // The list index serves as the value, 0 or 1, so 1 - language picks the other entry.
    languages->setCurrentIndex(1 - language);
    click(dialog, "btnApply");
    EXPECT_EQ(answerer.texts, QStringList{kRestartPrompt});
    EXPECT_EQ(stored("LANGUAGE"), 1 - language);
    EXPECT_EQ(live("LANGUAGE"), language);
    // Nothing was edited since the last Apply, yet the prompt returns: the dialog compares with
    // the live value, not with the stored one.
    click(dialog, "btnApply");
    EXPECT_EQ(answerer.texts, QStringList({kRestartPrompt, kRestartPrompt})) << "the live value still differs";
    // Any later save of the live table (a project opened, a recent entry) keeps the stored choice.
    ASSERT_TRUE(Global::instance()->params.setValue(QStringLiteral("HIS_PROJECT"), QStringList{"/work/p/"}).ok());
    EXPECT_EQ(stored("LANGUAGE"), 1 - language);
    EXPECT_EQ(live("LANGUAGE"), language);

    languages->setCurrentIndex(language);
    click(dialog, "btnApply");
    EXPECT_EQ(answerer.texts.size(), 2) << "back at the live value: no prompt";
    EXPECT_EQ(stored("LANGUAGE"), language);
    // The same kind of save once more, now with no choice pending: the language in the file has to
    // stay at the live value.
    ASSERT_TRUE(Global::instance()->params.setValue(QStringLiteral("HIS_PROJECT"), QStringList()).ok());
    EXPECT_EQ(stored("LANGUAGE"), language);
}

TEST_F(SettingDialog, RestoreDefaultWritesHiddenDefaultsOnlyOnApply)
{
    Global_Param &table = Global::instance()->params;
    // The first two entries are hidden in the dialog, the third is shown. All are moved off their
    // defaults and saved, so that live table and file start out equal.
    table.item("HIS_PROJECT")->value = QStringList{"/work/a/", "/work/b/"};
    table.item("NAME_REMARK")->value = false;
    table.item("ELM_FONTSIZE")->value = 17;
    ASSERT_TRUE(table.save().ok());
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    ModalAnswerer answerer;
    {
        // The block ends the first dialog before the second is built, which then starts again from
        // the live values, font size 17 included.
        SettingDlg dialog;
        click(dialog, "btnDefault");
        // Both the property and its open editor have to go from 17 to 13; an editor left at 17
        // would show the user a stale number.
        EXPECT_EQ(dialog.propertyOf("ELM_FONTSIZE")->value(), 13);
        EXPECT_EQ(qobject_cast<QSpinBox *>(editorOf(dialog, "ELM_FONTSIZE"))->value(), 13);
        click(dialog, "btnCannel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "Canncel after Restore Default stores nothing";
    file.close();
    EXPECT_EQ(live("ELM_FONTSIZE"), 17);

    SettingDlg dialog;
    click(dialog, "btnDefault");
    click(dialog, "btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK writes the defaults to the file for hidden and shown entries alike. In the live table
    // just the shown font size follows, so the recent projects of the running program do not
    // vanish.
    EXPECT_EQ(stored("HIS_PROJECT"), QStringList());
    EXPECT_EQ(stored("NAME_REMARK"), true);
    EXPECT_EQ(stored("ELM_FONTSIZE"), 13);
    EXPECT_EQ(live("HIS_PROJECT"), QStringList({"/work/a/", "/work/b/"})) << "hidden entries stay live";
    EXPECT_EQ(live("NAME_REMARK"), false);
    EXPECT_EQ(live("ELM_FONTSIZE"), 13);
}

TEST_F(SettingDialog, AnUnwritableFileIsNamedInTheWarning)
{
    // The settings folder is a plain file, so nothing can be written below it (also as root).
    const QString blocked = box.filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocked + QStringLiteral("/setting/global_params.xml");
    // The path is changed after SetUp() has saved, so the failure first occurs in the dialog.
    // TearDown() puts the old path back.
    Global::instance()->params.setFilePath(path);

    SettingDlg dialog;
    ModalAnswerer answerer;
    click(dialog, "btnApply");
    EXPECT_EQ(answerer.texts, QStringList{"Prompt|Failed to save settings. Please check write permissions for:\n"
                                          + QDir::toNativeSeparators(path)});
    click(dialog, "btnOK");
    // The count covers both clicks: one warning from Apply, one from OK.
    EXPECT_EQ(answerer.texts.size(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "OK closes also after a failed save";
}

TEST_F(SettingDialog, TheSettingActionRestartsTheBackupTimerOfAnOpenProject)
{
    MainWindow window;
    const QString project = box.filePath(QStringLiteral("Plant")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(window.createProject(project));
    EXPECT_FALSE(window.autoBackupTimer()->isActive()) << "a new project starts no backups";
    ASSERT_TRUE(Global::instance()->params.setValue("AUTO_BACKUP_ENABLED", true).ok());

    int shown = 0;
    // The dialog is modal and holds up trigger() until it closes, so the callback has to operate
    // it from inside. Another modal window is closed at once, as it would otherwise block the
    // test.
    ModalAnswerer answerer([&shown](QWidget *modal) {
        auto *dialog = qobject_cast<SettingDlg *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        ++shown;
        qobject_cast<QSpinBox *>(editorOf(*dialog, "AUTO_BACKUP_INTERVAL_MIN"))->setValue(3);
        click(*dialog, "btnOK");
    });
    window.findChild<QAction *>(QStringLiteral("actionSetting"))->trigger();
    // Without this check the test could not tell a dialog that never appeared from one that was
    // accepted.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(window.autoBackupTimer()->isActive());
    // The 3 minutes entered in the dialog give 180000 milliseconds.
    EXPECT_EQ(window.autoBackupTimer()->interval(), 3 * 60000);
    EXPECT_TRUE(window.closeProject(false));
}

} // namespace
