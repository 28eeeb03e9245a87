// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseSession.h>
#include <st/STPurifier.h>
#include <st/STErrorListener.h>
#include "StEditMainForm.h"

#include "PouText.h"
#include "StFormHost.h"

#include <app/StatusBarManager.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <st/editor/TreeSitterParser.h>

#include <exception>

StEditMainForm::StEditMainForm(QWidget *parent, StFormHost *host) : StPouForm(1, parent, host) {}

QString StEditMainForm::headerLine() const
{
    return QStringLiteral("PROGRAM %1\n").arg(host ? host->pouName() : QString());
}

void StEditMainForm::importText(const QString &text)
{
    TreeSitterParser repair(1);
    const QString source = repair.insertMissingSemicolons(text);
    const int start = source.indexOf(QLatin1String("PROGRAM"), 0, Qt::CaseInsensitive);
    if (start >= 0) {
        const int endAt = source.indexOf(QLatin1String("END_PROGRAM"), start, Qt::CaseInsensitive);
        const QString block = source.mid(start, endAt < 0 ? -1 : endAt + 11 - start);
        QString declarations;
        QString body;
        bool ok = false;
        splitPouText(block, QStringLiteral("END_PROGRAM"), &declarations, &body, &ok);
        if (ok) {
            applySplit(declarations, body);
            return;
        }
    }
    try {
        STPurifier purifier;
        purifier.setSource(source);
        STErrorListener listener(host ? host->pouName() : QString(), m_lineOffset);
        STParseSession session(source, &listener);
        antlr4::tree::ParseTree *tree = session.parse(&STParser::startRule);
        if (!listener.syntaxErrors.isEmpty()) {
            ModernMessageBox::critical(nullptr, tr("Import Failed"),
                                       tr("ERR:\n%1").arg(listener.syntaxErrors.join(QLatin1Char('\n'))),
                                       QMessageBox::Ok);
            return;
        }
        purifier.visit(tree);
        QStringList body = purifier.bodyLines();
        if (!body.isEmpty()
            && (body.first().startsWith(QLatin1String("PROGRAM")) || body.first().startsWith(QLatin1String("FUNCTION"))))
            body.removeFirst();
        if (!body.isEmpty()
            && (body.last().startsWith(QLatin1String("END_PROGRAM"))
                || body.last().startsWith(QLatin1String("END_FUNCTION"))))
            body.removeLast();
        setTextSilently(body.join(QLatin1Char('\n')));
        applySplit(purifier.declarationLines().join(QLatin1Char('\n')), toPlainText());
        emit StatusBarManager::instance()->statusBarMessageChanged(tr("Imported successfully"), 10000);
    } catch (const std::exception &e) {
        emit StatusBarManager::instance()->statusBarMessageChanged(
            tr("Imported error: %1").arg(QString::fromUtf8(e.what())), 10000);
    } catch (...) {
        emit StatusBarManager::instance()->statusBarMessageChanged(tr("Unknown parsing error occurred"), 10000);
    }
}
