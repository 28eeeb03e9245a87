/*
 * Exports ladder networks as JSON and feeds such JSON back through the verify dialog, which
 * rebuilds the network and compares its logic skeleton. Networks are filled from an instruction
 * list or by placing single cells, then exported through their scene. For the dialog tests a
 * ModalAnswerer passes each modal window to a VerifyAnswers object, which pastes the text,
 * confirms it and keeps the report for the test to check.
 */
#include "EditorFixture.h"

#include <agent/ldbridge/LdSafeLadderBridge.h>

#include <ladder/Contacts.h>
#include <ladder/LDScene.h>

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Pastes the text into the verify dialog and presses Verify; records the
// report of the result dialog and closes it.
struct VerifyAnswers
{
    explicit VerifyAnswers(const QString &text) : paste(text) {}
    QString paste;
    QString report;
    QString reexport;
    // Runs once for each modal window and tells them apart. The title is tested first because the
    // result dialog holds a plain text edit too and would otherwise be taken for the paste dialog.
    // A dialog that is neither is simply accepted.
    void operator()(QWidget *modal)
    {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (dialog->windowTitle() == QLatin1String("Verify JSON Result")) {
            report = dialog->findChild<QLabel *>(QStringLiteral("verifyReport"))->text();
            reexport = dialog->findChild<QPlainTextEdit *>()->toPlainText();
            saveScreenshot(dialog, QStringLiteral("ladder-screenshots"), QStringLiteral("verify-json-result"));
            return dialog->accept();
        }
        if (auto *edit = dialog->findChild<QPlainTextEdit *>()) {
            edit->setPlainText(paste);
            // Clicks the dialog's own button instead of calling accept(), so whatever is connected
            // to that button runs as it does for a user.
            return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        }
        dialog->accept();
    }
};
} // namespace

class NetworkAiJson : public EditorFixture
{
protected:
    LDScene *scene(int position) const { return net(position)->ldScene(); }
    // The ASSERT leaves only this helper, not the test that called it: a failed fill is reported,
    // but the caller carries on.
    void fill(int position, const QStringList &il)
    {
        QString note;
        ASSERT_TRUE(net(position)->network()->rebuildFromIl(il, &note)) << note.toStdString();
    }
    // As a member it exists before SetUp() runs and until after TearDown(), so it spans each test
    // completely.
    ScopedLadderAiBridge bridge;
};

TEST_F(NetworkAiJson, ExportOfEmptyGappedAndBuiltNetworks)
{
    // Starts as true so that the check below proves the export itself cleared it. The later calls
    // start from false for the same reason.
    bool error = true;
    const QString empty = scene(1)->exportAiJson(&error, plc.get());
    EXPECT_FALSE(error);
    const QJsonObject object = QJsonDocument::fromJson(empty.toUtf8()).object();
    // QJsonObject returns its keys sorted, so this order says nothing about the order in the text.
    EXPECT_EQ(object.keys(), QStringList({"elements", "logic_st", "network"}));
    EXPECT_EQ(object.value("network").toString(), QStringLiteral("Network_1"));
    EXPECT_EQ(object.value("logic_st").toString(), QString());
    EXPECT_TRUE(object.value("elements").toArray().isEmpty());

    // A contact with nothing on its left leaves the rung open.
    place(2, new LdCell(2, 0));
    error = false;
    EXPECT_EQ(scene(2)->exportAiJson(&error, plc.get()), QString());
    EXPECT_TRUE(error);

    fill(3, {"LD X0", "ANI X1", "OUT Y0"});
    error = false;
    const QJsonObject built = QJsonDocument::fromJson(scene(3)->exportAiJson(&error, plc.get()).toUtf8()).object();
    EXPECT_FALSE(error);
    EXPECT_EQ(built.value("logic_st").toString(), QStringLiteral("Y0 := X0 AND NOT X1;"));
}

TEST_F(NetworkAiJson, VerifyDialogRebuildsAndComparesTheSkeletons)
{
    fill(1, {"LD X0", "MOV K5 D0"});
    bool error = false;
    const QString own = scene(1)->exportAiJson(&error, plc.get());
    ASSERT_FALSE(error);

    scene(1)->locked = true;
    {
        // This answerer only counts: a locked network has to leave the command before any dialog
        // comes up.
        ModalAnswerer answers;
        scene(1)->onImportHybridIrJsonVerify();
        EXPECT_EQ(answers.dialogs, 0);
    }
    scene(1)->locked = false;

    const struct
    {
        const char *paste;
        const char *box;
    } refusals[] = {
        {"   ", "Verify JSON|JSON text is empty."},
        {"[1, 2]", "Verify JSON|Invalid JSON: no error occurred"},
        {"{\"network\": \"Network_1\", \"logic_st\": \"Y0 := X0;\"}",
         "Verify JSON|Rebuild failed:\nJSON has neither LD AI logic_st nor Hybrid IR networks"},
        {"{\"network\": \"Network_1\", \"logic_st\": \"WHILE X0 DO END_WHILE;\", \"elements\": []}",
         "Verify JSON|Rebuild failed:\nLD-Safe ST parse error:\n[LD-Safe ST] WHILE is forbidden"},
    };
    // The second text is valid JSON but an array, not an object. That is why its refusal carries
    // Qt's "no error occurred" as the parser's message.
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.paste);
        VerifyAnswers verify{QString::fromLatin1(c.paste)};
        // The lambda holds a reference because the answerer keeps a copy of its callable; a copied
        // VerifyAnswers would keep the report to itself.
        ModalAnswerer answers([&verify](QWidget *w) { verify(w); });
        scene(1)->onImportHybridIrJsonVerify();
        EXPECT_EQ(answers.texts, QStringList{QString::fromLatin1(c.box)}) << answers.texts.join('|').toStdString();
    }

    // The network's own export is pasted back, so the skeletons must agree, and the re-export has
    // to show the same logic.
    VerifyAnswers verify{own};
    {
        ModalAnswerer answers([&verify](QWidget *w) { verify(w); });
        scene(1)->onImportHybridIrJsonVerify();
        EXPECT_TRUE(answers.texts.isEmpty());
    }
    EXPECT_EQ(verify.report, QStringLiteral("Rebuild: OK\nLogic skeleton verification: PASSED"));
    EXPECT_EQ(QJsonDocument::fromJson(verify.reexport.toUtf8()).object().value("logic_st").toString(),
              QStringLiteral("IF X0 THEN MOV(K5, D0); END_IF;"));
}
