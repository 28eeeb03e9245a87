/*
 * Gives a tree row for a sub-module its slot label and writes it out as one XML element.
 */
#include "submodule.h"

#include <QXmlStreamWriter>

submodule::submodule(const QString &moduleName, const QString &moduleFolder, QWidget *parent)
    : moduleFrame(moduleName, moduleFolder, parent)
{
    kind = 1;
    setFlags(flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

void submodule::setSlotNumber(const QString &text)
{
    setText(0, QStringLiteral("%1_%2").arg(showName, text));
    moduleFrame::setSlotNumber(text);
    // Reads the number back from the base class, so it must follow the base call that stores it.
    showBandNumber(slotNumber());
    slotText = text;
}

void submodule::writeElement(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(QStringLiteral("submodule"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("slot"), slotText);
    writer.writeAttribute(QStringLiteral("softwareVer"), softwareVer);
    // The writer leaves an empty element open for attributes until the next write; this line break
    // closes it, so elementText() returns a finished element.
    writer.writeCharacters(QStringLiteral("\n"));
}

QString submodule::elementText() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writeElement(writer);
    return text;
}
