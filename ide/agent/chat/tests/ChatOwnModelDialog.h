/*
 * Adds a model of the user's own by driving the AI Settings dialog with mouse and keyboard. The
 * answerer is armed first, then the account menu's action opens the modal dialog; the callback
 * fills it in and presses OK, after which trigger() returns and the function reports whether the
 * dialog was met.
 */
#pragma once

#include <agent/chat/ChartAccountArea.h>
#include <agent/settings/AiAgentSettingsDialog.h>
#include <frames/tests/ModalAnswerer.h>

#include <TestScreenshots.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// AI Settings from the account menu, a model of one's own added and made active with the dialog's own widgets
// (Add, the typed fields, the active-model combo, OK); false when the dialog did not show.
inline bool addOwnModelInSettings(ChartAccountArea *area, const QString &baseUrl, const QString &apiKey,
                                  const QString &screenshot)
{
    bool seen = false;
    ModalAnswerer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<AiAgentSettingsDialog *>(modal);
        if (!dialog) {
            // Another modal window is closed, so that it cannot hang the test; seen stays false
            // then.
            modal->close();
            return;
        }
        seen = true;
        QTest::mouseClick(dialog->findChild<QPushButton *>("addModelButton"), Qt::LeftButton);
        const std::pair<const char *, QString> fields[] = {{"displayNameEdit", QStringLiteral("My model")},
                                                           {"baseUrlEdit", baseUrl},
                                                           {"modelIdEdit", QStringLiteral("kestrel-code")},
                                                           {"apiKeyEdit", apiKey}};
        for (const auto &field : fields) {
            auto *edit = dialog->findChild<QLineEdit *>(field.first);
            // Cleared first, because typed text would be added to whatever the field already
            // holds.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, field.second);
        }
        auto *active = dialog->findChild<QComboBox *>("activeModelCombo");
        QTest::mouseClick(active, Qt::LeftButton);
        // The popup is hidden so that End goes to the combo itself, where it picks the last entry,
        // the model just added.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
        active->setFocus();
        QTest::keyClick(active, Qt::Key_End);
        QuorvantisTest::keepScreenshot(dialog, screenshot);
        QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    area->settingsAction()->trigger();
    return seen;
}
