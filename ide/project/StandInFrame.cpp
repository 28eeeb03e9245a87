#include "StandInFrame.h"

StandInFrame::StandInFrame(PLC *plc, const QString &name, const QString &title)
    : Framebase(plc)
{
    setNameAndTitle(name, title);
}

void StandInFrame::open(QDomElement &domnode)
{
    m_kept.clear();
    m_kept.appendChild(m_kept.importNode(domnode, true));
}

void StandInFrame::save(QDomDocument *domdoc, QDomElement *element)
{
    const QDomElement kept = m_kept.documentElement();
    if (kept.isNull())
        return;
    const QDomNamedNodeMap attributes = kept.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.name() != QLatin1String("name"))
            element->setAttribute(attribute.name(), attribute.value());
    }
    for (QDomNode child = kept.firstChild(); !child.isNull(); child = child.nextSibling())
        element->appendChild(domdoc->importNode(child, true));
}
