#include "StEditFBForm.h"

#include "PouText.h"
#include "StFormHost.h"

#include <st/editor/TreeSitterParser.h>
#include <variables/panel/FBVarEditForm.h>

StEditFBForm::StEditFBForm(QWidget *parent, StFormHost *host) : StPouForm(3, parent, host) {}

QString StEditFBForm::headerLine() const
{
    return QStringLiteral("FUNCTION_BLOCK %1\n").arg(host ? host->pouName() : QString());
}

void StEditFBForm::importText(const QString &text)
{
    TreeSitterParser repair(3);
    const QString source = repair.insertMissingSemicolons(text);
    static const QString keyword = QStringLiteral("FUNCTION_BLOCK");
    static const QString endKeyword = QStringLiteral("END_FUNCTION_BLOCK");
    const int start = source.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (start < 0) {
        setTextSilently(source);
        return;
    }
    const int endAt = source.indexOf(endKeyword, start, Qt::CaseInsensitive);
    const QString block = source.mid(start, endAt < 0 ? -1 : endAt + endKeyword.size() - start);
    QString declarations;
    QString body;
    bool ok = false;
    splitPouText(block, endKeyword, &declarations, &body, &ok);
    if (ok) {
        applySplit(declarations, body);
        return;
    }
    if (FBVarEditForm *panel = host ? host->varEditForm() : nullptr)
        panel->setDeclarationText(QString());
    const QString prefix = source.left(start).trimmed();
    const int mark = block.lastIndexOf(endKeyword, -1, Qt::CaseInsensitive);
    const QString after = source.mid(start + block.size());
    const bool alone = mark >= 0 && block.mid(mark + endKeyword.size()).trimmed().isEmpty() && after.trimmed().isEmpty();
    QString cut;
    if (!prefix.isEmpty() && !alone) {
        cut = block;
    } else {
        int from = 0;
        if (prefix.isEmpty()) {
            const int feed = block.indexOf(QLatin1Char('\n'), 14);
            from = feed < 0 ? 14 : feed + 1;
        }
        const int to = alone ? mark : block.size();
        cut = to > from ? block.mid(from, to - from) : block.mid(from);
    }
    setTextSilently(cut.trimmed());
}
