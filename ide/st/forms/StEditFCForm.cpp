#include "StEditFCForm.h"

#include "PouText.h"
#include "StFormHost.h"

#include <plcmodel/TypeTable.h>
#include <st/editor/TreeSitterParser.h>
#include <variables/panel/FBVarEditForm.h>

StEditFCForm::StEditFCForm(QWidget *parent, StFormHost *host) : StPouForm(4, parent, host) {}

QString StEditFCForm::headerLine() const
{
    const QString name = host ? host->pouName() : QString();
    const int kind = host ? host->returnType() : 0xffff;
    if (kind == 0xffff)
        return QStringLiteral("FUNCTION %1\n").arg(name);
    return QStringLiteral("FUNCTION %1 : %2\n").arg(name, typeForKind(kind).toText());
}

void StEditFCForm::importText(const QString &text)
{
    TreeSitterParser repair(4);
    const QString source = repair.insertMissingSemicolons(text);
    const int start = findFunctionKeyword(source);
    if (start < 0) {
        setTextSilently(source);
        return;
    }
    const int feed = source.indexOf(QLatin1Char('\n'), start);
    const QString header = source.mid(start, feed < 0 ? -1 : feed - start);
    const int colon = header.indexOf(QLatin1Char(':'));
    if (colon >= 0 && host) {
        const QString typeName = header.mid(colon + 1).trimmed();
        if (!typeName.isEmpty() && typeName.compare(QLatin1String("VOID"), Qt::CaseInsensitive) != 0) {
            const PLC_DataType type = findTypeByName(typeName);
            if (type.kind() != 0xffff)
                host->setReturnType(type.kind());
        }
    }
    const int endAt = findEndFunctionKeyword(source, start);
    const QString block = source.mid(start, endAt < 0 ? -1 : endAt + 12 - start);
    QString declarations;
    QString body;
    bool ok = false;
    splitPouText(block, QStringLiteral("END_FUNCTION"), &declarations, &body, &ok);
    if (ok) {
        applySplit(declarations, body);
        return;
    }
    if (FBVarEditForm *panel = host ? host->varEditForm() : nullptr)
        panel->setDeclarationText(QString());
    const int lineEnd = block.indexOf(QLatin1Char('\n'), 8);
    const int from = lineEnd < 0 ? block.size() : lineEnd + 1;
    const int close = block.indexOf(QLatin1String("END_FUNCTION"), from, Qt::CaseInsensitive);
    setTextSilently(block.mid(from, close < 0 ? -1 : close - from).trimmed());
}
