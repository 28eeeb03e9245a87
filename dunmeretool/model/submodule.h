#pragma once

#include "moduleFrame.h"

class QXmlStreamWriter;
class module;

// A sub-module in a slot of its coupler.
class submodule : public moduleFrame
{
    Q_OBJECT
public:
    submodule(const QString &name, const QString &folder, QWidget *parent = nullptr);

    // Stores the slot as text and number and shows it in the row as "<name>_<slot>".
    void setSlotNumber(const QString &text);
    // The sub-module's "submodule" element, ending with a line break.
    QString elementText() const;
    void writeElement(QXmlStreamWriter &writer) const;

    QString softwareVer;
    module *parentModule = nullptr;
    QString slotText;
};
