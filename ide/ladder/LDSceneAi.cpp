// Where one network meets the AI assistant's LD AI JSON: its export, its
// rebuild through the ladder AI bridge and the verify dialog.
#include "LDScene.h"

#include "CallBoxRules.h"
#include "LDEditbaseForm.h"
#include <ladder/doc/LDSceneOwner.h>
#include "LadderAiBridge.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <quillon/LdAiJsonExporter.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString label(const LDSceneOwner *owner) { return owner ? owner->networkLabel() : QString(); }

QWidget *ownerWidget(const LDSceneOwner *owner) { return owner ? owner->networkWidget() : nullptr; }

// Shared by both dialogs: lines are never wrapped, and the Monospace hint picks a fixed-width
// substitute where Consolas is not installed.
QPlainTextEdit *jsonEditor(QWidget *parent, bool readOnly)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Consolas"));
    font.setStyleHint(QFont::Monospace);
    edit->setFont(font);
    edit->setReadOnly(readOnly);
    return edit;
}
} // namespace

QString LDScene::exportAiJson(bool *error, PLC *target)
{
    // Without an owner the export gets an empty label.
    return m_cells.aiJson(error, target, label(ownerForm));
}

// Rebuilds the network from pasted JSON, exports the result again and compares the logic skeletons
// of both texts. A read-only network, a cancelled dialog, empty text, bad JSON or a failed rebuild
// each end it early. The comparison comes after the rebuild and only reports: a DIFF leaves the
// rebuilt cells in place.
void LDScene::onImportHybridIrJsonVerify()
{
    if (isReadOnly())
        return;
    QWidget *parent = ownerWidget(ownerForm);
    // The dialog lives on the stack until the function returns, so its child `edit` can still be
    // read after exec().
    QDialog input(parent);
    input.setWindowTitle(QStringLiteral("LD AI JSON / Hybrid IR JSON"));
    input.resize(720, 480);
    auto *layout = new QVBoxLayout(&input);
    layout->addWidget(new QLabel(QStringLiteral("Paste or edit LD AI JSON / Hybrid IR JSON text:"), &input));
    QPlainTextEdit *edit = jsonEditor(&input, false);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &input);
    // Renaming the button keeps its accept role, so "Verify" still ends the dialog as Accepted.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Verify"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &input, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &input, &QDialog::reject);
    layout->addWidget(buttons);
    if (input.exec() != QDialog::Accepted)
        return;

    const QString text = edit->toPlainText().trimmed();
    const QString title = QStringLiteral("Verify JSON");
    if (text.isEmpty()) {
        ModernMessageBox::warning(parent, title, QStringLiteral("JSON text is empty."), QMessageBox::Ok);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Well-formed text such as [1] is refused too, because the skeleton is taken from a top-level
    // object.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        ModernMessageBox::warning(parent, title, QStringLiteral("Invalid JSON: %1").arg(parseError.errorString()),
                                  QMessageBox::Ok);
        return;
    }
    PLC *target = plc();
    QString note;
    // `note` serves both outcomes: the reason when the rebuild fails, a remark for the report when
    // it succeeds.
    if (!rebuildNetworkFromAiJson(ownerForm ? ownerForm->ladderNetwork() : nullptr, text, target, &note)) {
        ModernMessageBox::warning(parent, title, QStringLiteral("Rebuild failed:\n%1").arg(note), QMessageBox::Ok);
        return;
    }
    QString report = QStringLiteral("Rebuild: OK");
    if (!note.isEmpty())
        report += QStringLiteral("\nNote: %1").arg(note);
    checkOperands(target);
    // elementList and pointList refer to the cells' own lists, so this exports the network as the
    // rebuild left it.
    const QString reexport =
        LdAiJsonExporter::exportFromLDAsJson(elementList, pointList, target, label(ownerForm), true, pouVars());
    const QJsonDocument again = QJsonDocument::fromJson(reexport.toUtf8());
    const QStringList before = aiLogicSkeleton(document.object());
    // A re-export that is no JSON object counts as an empty skeleton, which differs from any
    // pasted text that has logic in it.
    const QStringList after = again.isObject() ? aiLogicSkeleton(again.object()) : QStringList();
    // The lists must hold the same strings in the same order to pass.
    report += before == after ? QStringLiteral("\nLogic skeleton verification: PASSED")
                              : QStringLiteral("\nLogic skeleton verification: DIFF (see re-exported JSON below)");

    QDialog result(parent);
    result.setWindowTitle(QStringLiteral("Verify JSON Result"));
    result.resize(800, 560);
    auto *resultLayout = new QVBoxLayout(&result);
    auto *reportLabel = new QLabel(report, &result);
    reportLabel->setObjectName(QStringLiteral("verifyReport"));
    reportLabel->setWordWrap(true);
    resultLayout->addWidget(reportLabel);
    QPlainTextEdit *shown = jsonEditor(&result, true);
    // The placeholder is for display only; the comparison above used the real export.
    shown->setPlainText(reexport.isEmpty() ? QStringLiteral("Re-export produced empty JSON.") : reexport);
    resultLayout->addWidget(shown);
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, &result);
    QObject::connect(ok, &QDialogButtonBox::accepted, &result, &QDialog::accept);
    resultLayout->addWidget(ok);
    result.exec();
}
