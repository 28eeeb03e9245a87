#pragma once

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

class IProgramEditor;
class PLC;
class ProjectMag;

// The program block part of a frame: what compilers, lookups and managers
// read of a block without its editor. A catalogue block is a plain
// userfunbase; a program block frame derives from it.
class userfunbase
{
public:
    userfunbase(const QString &name, const QString &folderPath, int programType);
    virtual ~userfunbase();

    // Parameters, return value and locals in declaration order, each with kind and number.
    virtual std::vector<PLC_VAR_PTR> variables() const { return ownVariables; }
    virtual QList<BlockCall> blockCalls() const { return {}; }
    virtual QString compile(bool *error);
    // Why no call binds to this block yet: its declarations leave a parameter without a type (the
    // nameless one of declarations that do not parse), so its other parameters are not those a call
    // binds. Empty while its interface is whole.
    QString callRefusal() const;
    virtual void setFolderPath(const QString &path);
    virtual QString fullPath(bool withName = true) const;
    virtual QString name() const { return m_name; }
    virtual QString title() const { return m_name; }
    virtual void setName(const QString &text) { m_name = text; }

    QString folderPath() const { return m_folderPath; }
    int programType() const { return m_programType; }
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }
    void setVariables(const std::vector<PLC_VAR_PTR> &variables) { ownVariables = variables; }
    PLC *plc() const { return m_plc; }
    ProjectMag *projectMag() const { return m_projectMag; }

    // The publish information as compact JSON with the keys in alphabetical order.
    QString publishInfoJson() const;
    void readPublishInfo(const QString &json);
    void clearPublishInfo();

    QString comment;
    // The block's password record (a salted verifier; older blocks: an MD5
    // text), set and checked by the frames; empty when the block has no password.
    QString passwordHash;
    QString author;
    QString publish;
    QDate publishDate;

protected:
    std::vector<PLC_VAR_PTR> ownVariables;
    QString m_folderPath;
    QString m_name;
    int m_language = 255;
    int m_programType;
    PLC *m_plc = nullptr;
    ProjectMag *m_projectMag = nullptr;
};
