// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseSession.h>
#include <st/ILCodeGenerator.h>
#include <st/STErrorListener.h>
#include "StEditDTUForm.h"

#include "TypeDeclText.h"

#include <app/StatusBarManager.h>
#include <project/ProjectMag.h>

#include <QTimer>

#include <exception>

namespace {

constexpr int kUpdateDelayMs = 300;
constexpr int kStatusMs = 10000;

QString tr_(const char *text)
{
    return QCoreApplication::translate("StEditDTUForm", text);
}

// The body begins on the second line of the result, after "TYPE name:".
QString declarationOf(const QString &name, const QString &body)
{
    return QStringLiteral("TYPE ") + name.trimmed() + QStringLiteral(":\n") + body + QStringLiteral("\nEND_TYPE;");
}

} // namespace

// Exceptions from the parser end here as false with a text in *error. *errors then stays empty, as
// only syntax errors fill it.
bool checkTypeDeclarationText(const QString &text, const QString &name, QString *error, QStringList *errors)
{
    error->clear();
    errors->clear();
    try {
        // Declared before the session, which gets its address, so the listener is destroyed after
        // it.
        STErrorListener listener(name, 0);
        STParseSession session(text, &listener);
        session.parse(&STParser::typeDecl);
        if (listener.syntaxErrors.isEmpty())
            return true;
        *errors = listener.syntaxErrors;
        *error = errors->first();
    } catch (const std::exception &e) {
        *error = tr_("Typedef parsing error: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        *error = tr_("Unknown typedef parsing error");
    }
    return false;
}

// Takes a body without its TYPE frame. A missing name fails before parsing, and a blank body
// passes. Both early returns leave *errors as the caller had it, and the blank body leaves *error
// too.
bool checkTypeBody(const QString &body, const QString &typeName, const QString &name, QString *error,
                   QStringList *errors)
{
    if (typeName.trimmed().isEmpty()) {
        *error = tr_("Type name is required");
        return false;
    }
    if (body.trimmed().isEmpty())
        return true;
    return checkTypeDeclarationText(declarationOf(typeName, body), name, error, errors);
}

StEditDTUForm::StEditDTUForm(QWidget *parent) : StEditForm(8, parent), updateTimer(new QTimer(this))
{
    // Single shot, so that one pause in typing gives one sltUpdateType call.
    updateTimer->setSingleShot(true);
    connect(updateTimer, &QTimer::timeout, this, &StEditDTUForm::sltUpdateType);
}

StEditDTUForm::~StEditDTUForm()
{
    updateTimer->stop();
}

void StEditDTUForm::handleTextChanged()
{
    StEditForm::handleTextChanged();
    const QString text = toPlainText();
    const int type = text.indexOf(QLatin1String("TYPE"));
    const int endType = text.indexOf(QLatin1String("END_TYPE"));
    const int colon = text.indexOf(QLatin1Char(':'));
    const int structAt = text.indexOf(QLatin1String("STRUCT"));
    const int endStruct = text.indexOf(QLatin1String("END_STRUCT"));
    QString cut;
    // The marks must come in the order of a declaration. With "TYPE p:", "STRUCT", "  x: INT;",
    // "END_STRUCT" and "END_TYPE" on five lines the positions are 0, 6, 8, 25 and 36, so 27
    // characters from 8 on are kept. Text without TYPE gives -1 here and stays as it is.
    if (type >= 0 && type < colon && colon < structAt && structAt < endStruct && endStruct < endType) {
        cut = text.mid(structAt, endStruct + 10 - structAt);
    } else {
        // The enumeration form runs from the first parenthesis to the last ");", whose 2
        // characters are kept.
        const int open = text.indexOf(QLatin1Char('('));
        const int close = text.lastIndexOf(QLatin1String(");"));
        if (open >= 0 && open < close && type >= 0 && type < colon && colon < open && close < endType)
            cut = text.mid(open, close + 2 - open);
    }
    if (!cut.isEmpty()) {
        QStringList lines = cut.split(QLatin1Char('\n'));
        // Takes two leading blanks off the lines that have them, as the body loses its outer
        // level.
        for (QString &line : lines)
            if (line.startsWith(QLatin1String("  ")))
                line.remove(0, 2);
        const bool blocked = blockSignals(true);
        setTextSilently(lines.join(QLatin1Char('\n')));
        blockSignals(blocked);
    }
    // Starting a running timer begins its 300 ms again, so a quick run of changes gives one
    // typeUpdated.
    updateTimer->start(kUpdateDelayMs);
}

void StEditDTUForm::sltUpdateType()
{
    emit typeUpdated();
}

std::list<TypeMemberRecord> parseTypeMembers(ProjectMag *project, const QString &typeName, const QString &text,
                                             bool *ok, QString *error)
{
    *ok = false;
    error->clear();
    // The text may be a bare body or a whole declaration; declarationOf below puts either into the
    // same frame.
    const QString body = stripTypeWrapper(text, typeName);
    // A type without members, as a new project writes it ("( )", "STRUCT END_STRUCT"), is no declaration the
    // grammar takes, and lacks nothing.
    if (body.isEmpty() || hasNoTypeMembers(text, typeName)) {
        *ok = true;
        return {};
    }
    QStringList errors;
    const bool checked = typeName.trimmed().isEmpty()
                             ? (*error = tr_("Type name is required"), false)
                             : checkTypeDeclarationText(declarationOf(typeName, body), typeName, error, &errors);
    if (!checked) {
        if (error->isEmpty())
            *error = tr_("User data type declaration section parsing error");
        return {};
    }
    try {
        // The text is parsed again, as the check above keeps no tree. Tree and tokens come from
        // this session, so the visit and the reading of the members stay inside its scope.
        STErrorListener listener(typeName, 0);
        STParseSession session(declarationOf(typeName, body), &listener);
        antlr4::tree::ParseTree *tree = session.parse(&STParser::typeDecl);
        if (!listener.syntaxErrors.isEmpty())
            return {};
        ILCodeGenerator generator(project, nullptr, typeName, 0, false);
        generator.programType = 8;
        generator.setTokenStream(&session.tokens());
        generator.visit(tree);
        *ok = true;
        return generator.structMembers();
    } catch (const std::exception &e) {
        *error = tr_("variable section parsing error: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        *error = tr_("Unknown parsing error occurred");
    }
    return {};
}

// Parses the current text under the page's type name. On failure *ok is false, and the reason,
// when there is one, goes to the status bar with a time of 10 seconds.
std::list<TypeMemberRecord> StEditDTUForm::parseTypes(bool *ok)
{
    *ok = false;
    if (editorMode() != 8)
        return {};
    QString error;
    std::list<TypeMemberRecord> members = parseTypeMembers(project, typeName, toPlainText(), ok, &error);
    if (!error.isEmpty())
        emit StatusBarManager::instance()->statusBarMessageChanged(error, kStatusMs);
    return members;
}
