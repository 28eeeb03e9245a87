#pragma once

#include <hardware/rack/ModuleFrame.h>

#include <QPointer>
#include <QToolButton>

// Shows the address range of one rack slot in the I/O mapping tree; never clickable.
class IOmapButton : public QToolButton
{
    Q_OBJECT
public:
    explicit IOmapButton(QWidget *parent = nullptr) : QToolButton(parent) { setEnabled(false); }

    ModuleFrame *module() const { return m_module; }
    void setModule(ModuleFrame *module) { m_module = module; }

private:
    QPointer<ModuleFrame> m_module;
};
