#pragma once

#include "ModuleFrame.h"

#include <QList>
#include <QMap>

#include <functional>

class SubModule;

// The main module of a PLC: its rack of slots and the diagram that shows them.
class Module : public ModuleFrame
{
    Q_OBJECT
public:
    Module(const QString &name, const QString &family);
    ~Module() override;

    QList<SubModule *> rightSubModules() const { return m_right; }
    QList<SubModule *> leftSubModules() const { return m_left; }
    QMap<quint32, QString> extensionTable;

    SubModule *installSubModule(const QString &name, const QString &family, int slot);
    SubModule *installLeftSubModule(const QString &name, const QString &family, int slot);
    ModuleFrame *removeSubModule(ModuleFrame *frame);
    ModuleFrame *frameAtSlot(int slot) const;
    ModuleFrame *frameAt(const QPoint &point) const;
    // Empties both lists, each slot showing an empty frame again.
    void clearSubModules();

    QByteArray collectParameterBlock() const;
    void applyParameterBlock(const QByteArray &block);
    void setRackDiagnosisMode(bool on);

    void writeConfigElement(QDomDocument &doc, QDomNode &parent) const;
    void writeBuildElement(QDomDocument &doc, QDomNode &parent) const;
    // Installs the modules of a "module" element and reads their maps and
    // parameters; shown is told of each right module before its maps are read.
    void readConfigElement(const QDomElement &moduleElement, const std::function<void(SubModule *)> &shown = {});

private:
    void buildRack();
    SubModule *install(QList<SubModule *> &list, const QString &name, const QString &family, int slot);
    void placeInDiagram(ModuleFrame *frame, int slot);
    ModuleFrame *newEmptySlot(int slot, int frameHeight);

    QList<SubModule *> m_right;
    QList<SubModule *> m_left;
};
