#include "PouInterfaceFile.h"

#include "FBVarTreeModel.h"

#include <foundation/files/FileBytes.h>
#include <foundation/xml/DomReader.h>

#include <QDomDocument>

namespace {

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

} // namespace

bool readPouInterface(const QString &file, int pouType, const QString &pouName, ProjectMag *project,
                      std::vector<PLC_VAR_PTR> *variables)
{
    QByteArray bytes;
    QDomDocument document;
    if (!readFileBytes(file, bytes) || !setBoundedDomContent(document, bytes))
        return false;
    InterfaceHost host(pouType, pouName);
    // The sections a ladder block's panel shows: a function has no static variables.
    const QList<int> kinds = pouType == 3 ? QList<int>{0, 1, 2, 3} : QList<int>{0, 1, 2};
    FBVarTreeModel model(nullptr, nullptr, project, kinds, &host);
    // As the panel sets its table up: the columns come with the undo stack.
    model.setUndoStack(nullptr);
    model.readXml(document.documentElement(), QString());
    *variables = model.pouVariables();
    return true;
}
