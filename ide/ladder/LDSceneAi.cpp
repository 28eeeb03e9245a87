// Where one network meets the AI assistant's LD AI JSON: its export, its
// rebuild through the ladder AI bridge and the verify dialog.
#include "LDScene.h"

#include "CallBoxRules.h"
#include "LDEditbaseForm.h"
#include <ladder/doc/LDSceneOwner.h>
#include "LadderCommands.h"
#include "LadderAiBridge.h"
#include <ladder/doc/LadderIlImport.h>
#include <ladder/doc/NetworkFragment.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <quillon/LdAiJsonExporter.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString label(const LDSceneOwner *owner) { return owner ? owner->networkLabel() : QString(); }

QWidget *ownerWidget(const LDSceneOwner *owner) { return owner ? owner->networkWidget() : nullptr; }

QString trText(const char *text) { return QCoreApplication::translate("LDScene", text); }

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
    return m_cells.aiJson(error, target, label(ownerForm));
}

bool LDScene::rebuildFromAiJson(const QString &json, PLC *target, QString *message)
{
    return rebuildNetworkFromAiJson(this, json, target, message);
}

bool LDScene::rebuildFromIl(const QStringList &lines, QString *message)
{
    if (isReadOnly()) {
        *message = trText("Current network is read-only");
        return false;
    }
    LadderProgram *program = ladderProgram();
    if (!program) {
        *message = trText("No ladder editor context");
        return false;
    }
    LadderIlImport import = shownIlImport(*program);
    QList<NetworkFragment *> fragments = import.fragments(lines, false);
    if (!import.errors().isEmpty()) {
        *message = import.errors().join(QLatin1Char('\n'));
        return false;
    }
    // Each group of cells starts two rows below the last row the previous
    // group occupies, so that rungs never share a row.
    QList<Element *> cells;
    int start = 0;
    int rows = 0;
    for (NetworkFragment *fragment : fragments) {
        int last = -1;
        for (Element *e : fragment->takeCells()) {
            if (NetworkCells::isImportOnly(e)) {
                delete e;
                continue;
            }
            e->setGridPos(e->col, start + e->row);
            last = std::max(last, int(e->row + e->heightCells - 1));
            cells << e;
        }
        if (last >= 0) {
            rows = last + 1;
            start = last + 2;
        }
    }
    qDeleteAll(fragments);
    if (cells.isEmpty()) {
        *message = trText("Failed to build ladder from generated IL");
        return false;
    }
    const QList<Element *> old = elementList;
    for (Element *e : old)
        removeElement(e);
    if (rows > rowCount) {
        insertEmptyRows(rowCount, rows - rowCount);
    } else if (rows < rowCount) {
        QList<int> spare;
        for (int r = rows; r < rowCount; ++r)
            spare << r;
        removeRows(spare);
    }
    showLoadedCells(m_cells.load(cells));
    resetWiring();
    message->clear();
    if (!buildWiring())
        *message = trText("Rebuilt, but some wiring may be logically incomplete; please review the rungs");
    return true;
}

void LDScene::onImportHybridIrJsonVerify()
{
    if (isReadOnly())
        return;
    QWidget *parent = ownerWidget(ownerForm);
    QDialog input(parent);
    input.setWindowTitle(QStringLiteral("LD AI JSON / Hybrid IR JSON"));
    input.resize(720, 480);
    auto *layout = new QVBoxLayout(&input);
    layout->addWidget(new QLabel(QStringLiteral("Paste or edit LD AI JSON / Hybrid IR JSON text:"), &input));
    QPlainTextEdit *edit = jsonEditor(&input, false);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &input);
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
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        ModernMessageBox::warning(parent, title, QStringLiteral("Invalid JSON: %1").arg(parseError.errorString()),
                                  QMessageBox::Ok);
        return;
    }
    PLC *target = plc();
    QString note;
    if (!rebuildNetworkFromAiJson(this, text, target, &note)) {
        ModernMessageBox::warning(parent, title, QStringLiteral("Rebuild failed:\n%1").arg(note), QMessageBox::Ok);
        return;
    }
    QString report = QStringLiteral("Rebuild: OK");
    if (!note.isEmpty())
        report += QStringLiteral("\nNote: %1").arg(note);
    checkOperands(target);
    const QString reexport =
        LdAiJsonExporter::exportFromLDAsJson(elementList, pointList, target, label(ownerForm), true, pouVars());
    const QJsonDocument again = QJsonDocument::fromJson(reexport.toUtf8());
    const QStringList before = aiLogicSkeleton(document.object());
    const QStringList after = again.isObject() ? aiLogicSkeleton(again.object()) : QStringList();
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
    shown->setPlainText(reexport.isEmpty() ? QStringLiteral("Re-export produced empty JSON.") : reexport);
    resultLayout->addWidget(shown);
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, &result);
    QObject::connect(ok, &QDialogButtonBox::accepted, &result, &QDialog::accept);
    resultLayout->addWidget(ok);
    result.exec();
}
