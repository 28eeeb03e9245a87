#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>

#include <vector>

// The program block part of an editor frame (function block, function, sub-program):
// what compilers and lookups read of a block without its editor. Holds only what the
// callers so far need; the frame classes add the editor around it.
class userfunbase
{
public:
    userfunbase(const QString &name, const QString &folderPath, int programType);
    virtual ~userfunbase();

    QString name() const { return m_name; }
    QString folderPath() const { return m_folderPath; }
    QString fullPath() const;
    int programType() const { return m_programType; }

    // Parameters, return value and locals in declaration order, each with kind and number.
    std::vector<PLC_VAR_PTR> variables() const { return m_variables; }
    void setVariables(const std::vector<PLC_VAR_PTR> &variables) { m_variables = variables; }

private:
    QString m_name;
    QString m_folderPath;
    int m_programType;
    std::vector<PLC_VAR_PTR> m_variables;
};
