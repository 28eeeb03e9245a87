/*
 * Moves a POU's interface between its files and variable lists by running the panel's own table
 * model without a view. Reading loads the XML into a temporary model and copies out the lists it
 * derived; writing sets the lists into such a model, lets it produce the XML and stores the
 * declaration text beside it. A caller that already has a filled model can go straight to
 * writePouInterfaceFiles().
 */
#include "PouInterfaceFile.h"

#include "FBVarTreeModel.h"

#include <app/PathHelpers.h>
#include <foundation/files/FileBytes.h>
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>

#include <QDomDocument>

namespace {

// Stands in for the panel with a type and name fixed at construction.
class InterfaceHost : public FBVarPanelHost
{
public:
    InterfaceHost(int type, const QString &name) : m_type(type), m_name(name) {}
    int pouType() const override { return m_type; }
    QString pouName() const override { return m_name; }
    bool isTextBasedEditor() const override { return false; }

private:
    int m_type;
    QString m_name;
};

// The table a ladder block's panel shows, with no view: its sections (a function has no static variables) and,
// as the panel sets its table up, its columns, which come with the undo stack.
class PanelTable
{
public:
    PanelTable(int pouType, const QString &pouName, ProjectMag *project)
        : m_host(pouType, pouName)
        , m_model(nullptr, nullptr, project, pouType == 3 ? QList<int>{0, 1, 2, 3} : QList<int>{0, 1, 2}, &m_host)
    {
        m_model.setUndoStack(nullptr);
    }
    FBVarTreeModel &model() { return m_model; }

private:
    // Must stay declared before m_model: the model is given its address, and reverse destruction
    // keeps the host alive until the model is gone.
    InterfaceHost m_host;
    FBVarTreeModel m_model;
};

} // namespace

bool readPouInterface(const QString &file, int pouType, const QString &pouName, ProjectMag *project,
                      std::vector<PLC_VAR_PTR> *variables, QList<ExtraVarEntry> *instances)
{
    QByteArray bytes;
    QDomDocument document;
    // Failing here leaves both output lists untouched.
    if (!readFileBytes(file, bytes) || !setBoundedDomContent(document, bytes))
        return false;
    PanelTable table(pouType, pouName, project);
    table.model().readXml(document.documentElement(), QString());
    *variables = table.model().pouVariables();
    if (instances)
        *instances = table.model().fbInstanceEntries();
    return true;
}

bool writePouInterfaceFiles(const QString &base, FBVarTreeModel &model, const QString &text, QString *unwritten)
{
    const QString table = base + QStringLiteral("_var.xml");
    (void)makeDirForFile(table);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    model.writeXml(document, root, QString());
    // The tree is turned into text and parsed again, so the DOM that gets saved is the parser's,
    // not the one the model assembled.
    document.setContent(document.toString(1));
    // The table goes first; if it fails, the declaration file is not touched. The output name is
    // set only on failure and must not be null.
    if (!saveDomToFile(table, document, true)) {
        *unwritten = table;
        return false;
    }
    const QString declarations = base + QStringLiteral("_var.st");
    if (!writeFileBytes(declarations, textFileBytes(text))) {
        *unwritten = declarations;
        return false;
    }
    return true;
}

bool writePouInterface(const QString &base, int pouType, const QString &pouName, ProjectMag *project,
                       const std::vector<PLC_VAR_PTR> &variables, const QList<ExtraVarEntry> &instances,
                       QString *unwritten)
{
    PanelTable table(pouType, pouName, project);
    table.model().setVariables(variables, instances);
    // Built from the lists passed in, not from the variables the table derives.
    const QString text = buildVarDeclarationText(variables, instances);
    return writePouInterfaceFiles(base, table.model(), text.isEmpty() ? emptyPouDeclarationText() : text, unwritten);
}
