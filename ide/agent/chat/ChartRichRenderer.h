#pragma once

#include <agent/knowledge/manual/IdeManual.h>

#include <QString>
#include <QStringList>
#include <QVector>

class QRegularExpression;
class QUrl;
class QWidget;

// The chat's small markdown dialect and the agent's plan texts as HTML
// fragments for a read-only QTextBrowser, and the opening of the links in
// them. Stateless; every pattern is compiled once.
namespace ChartRichRenderer {

QString markdownToHtml(const QString &text);
bool looksLikeMarkdown(const QString &text);
QString escapeHtml(const QString &text);
// Inline images, links, code spans and bold in a text that is already escaped.
QString renderInlineMarkdown(const QString &escaped);
QStringList splitTableRow(const QString &line);
const QRegularExpression &tableSeparatorPattern();
// A manual image reference as a file URL; empty when no file is found.
QString resolveManualImage(const QString &reference);

// ---- Links ----

// The files and folders a "file:" link of a reply may open besides the
// installed manual: the project folder and the chat's attachments.
struct RichLinkScope
{
    QStringList allowedPaths;
};
// A reply's text can be steered by attached documents: "file:" links open
// only existing, non-executable files inside the scope or the manual (an
// executable one shows its folder), "http"/"https" targets are shown and
// opened only when the user agrees.
void openRichLink(QWidget *parent, const QUrl &url, const RichLinkScope &scope = {});
bool parseManualUrl(const QUrl &url, QString *page, QString *anchor);
ManualHit lookupManualTarget(const QUrl &url);

// ---- Plan texts ----

struct PlanStep
{
    QString mark;
    int number = 0;
    QString text;
};
QVector<PlanStep> parsePlanSteps(const QString &planText);
bool isExecutionPlanText(const QString &text);
bool isPlanBlockText(const QString &text);
QString planStepColor(const QString &mark);
QString renderPlanProgressHtml(const QString &planText);

} // namespace ChartRichRenderer
