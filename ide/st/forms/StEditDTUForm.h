#pragma once

#include <st/TypeMemberRecord.h>
#include <st/widget/StEditForm.h>

#include <list>

class QTimer;

// The text view of one user data type: only its body (a STRUCT block or an enumeration in
// parentheses). A pasted complete declaration is cut down to its body; 300 ms after the last
// change the page hears that the type changed.
class StEditDTUForm : public StEditForm
{
    Q_OBJECT
public:
    explicit StEditDTUForm(QWidget *parent = nullptr);
    ~StEditDTUForm() override;

    QString defaultText() const override { return QStringLiteral("TYPE\nEND_TYPE\n\n"); }
    QString importText(const QString &text) override
    {
        setTextSilently(text);
        return QString();
    }
    void handleTextChanged() override;

    // The page's name of the type.
    void setTypeName(const QString &name) { typeName = name; }
    void setProjectMag(ProjectMag *project) { this->project = project; }
    std::list<TypeMemberRecord> parseTypes(bool *ok);
    QTimer *updateDelayTimer() const { return updateTimer; }

signals:
    // The page takes the changed type (in place of its updateType call).
    void typeUpdated();

public slots:
    void sltUpdateType();

private:
    QTimer *updateTimer;
    QString typeName;
    ProjectMag *project = nullptr;
};

// A declaration "TYPE name : body END_TYPE" read with the compiler grammar; false with the
// first message in *error and all of them in *errors.
bool checkTypeDeclarationText(const QString &text, const QString &name, QString *error, QStringList *errors);
// The members of a user type's text (its body, or its whole declaration) as its page reads them; *ok false
// when it does not parse, with the reason in *error (empty for a syntax error the text marks itself).
std::list<TypeMemberRecord> parseTypeMembers(ProjectMag *project, const QString &typeName, const QString &text,
                                             bool *ok, QString *error);
bool checkTypeBody(const QString &body, const QString &typeName, const QString &name, QString *error,
                   QStringList *errors);
