#pragma once

#include "ModuleBase.h"

#include <QByteArray>
#include <QDomElement>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

class ModHardForm;
class QLabel;
class ShowModuleForm;

// One position of a rack: an empty slot, the main module or an installed module.
class ModuleFrame : public QWidget, public ModuleBase
{
    Q_OBJECT
public:
    explicit ModuleFrame(QWidget *parent = nullptr);
    ModuleFrame(const QString &name, const QString &family, QWidget *parent = nullptr);
    ~ModuleFrame() override;

    int slotNumber() const { return m_slotNumber; }
    void setSlotNumber(int slot);
    void setFrameHeight(int height);
    int baseHeight() const { return m_baseHeight; }
    bool isSelected() const { return m_selected; }
    bool diagnosisMode() const { return m_diagnosisMode; }

    void select();
    void deselect();
    void setState(int state);
    // What the state means for this module, for its tip while monitored; for a simulated PLC, what the
    // simulator does with it.
    QString stateTip(int state) const;
    void setDiagnosisMode(bool on);

    void setPageTabWidget(QTabWidget *tabs) { m_pageTabs = tabs; }
    QTabWidget *pageTabWidget() const { return m_pageTabs; }
    void showPageTabs();
    void clearPageTabs();
    void addProductDiagramTab(QTabWidget *tabs);
    void restoreDefaultParameters();

    QByteArray parameterBytes() const;
    int applyParameterBytes(const QByteArray &bytes);

    void readIoMaps(const QDomElement &element);

    ShowModuleForm *diagram() const { return m_diagram; }
    ModHardForm *header() const { return m_header; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *pictureLabel() const { return m_pictureLabel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void writeIoMaps(QDomDocument &doc, QDomElement &parent) const;
    // The CPU's maps are written simplified, a sub-module's as they are.
    void writeBuildVars(QDomDocument &doc, QDomElement &parent, bool simplifyMap) const;

    ShowModuleForm *m_diagram = nullptr;

private:
    void buildFace();
    void showModuleFace();

    QPointer<QTabWidget> m_pageTabs;
    ModHardForm *m_header = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_pictureLabel = nullptr;
    int m_baseHeight = 0;
    int m_slotNumber = 0;
    bool m_selected = false;
    bool m_diagnosisMode = false;
};
