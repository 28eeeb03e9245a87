#include "ShadowManager.h"

#include "PLC_Project.h"
#include "SubsManager.h"

#include <QDomDocument>

Shadow::Shadow(PLC_Project *plc, const QString &referencedPath, qint16 irqId)
    : Framebase(plc), m_referencedPath(referencedPath), m_irqId(irqId)
{
    const QString name = lastPathPart(referencedPath);
    setNameAndTitle(name, name);
    setFolderPath((plc ? plc->name : QString()) + QStringLiteral("/IRQC_SHANDOW"));
    setStoredAsWorkspaceFrame(false);
}

ShadowManager::ShadowManager(PLC_Project *plc) : m_plc(plc) {}

ShadowManager::~ShadowManager()
{
    qDeleteAll(m_shadows);
}

Shadow *ShadowManager::addShadow(const QString &programPath, qint16 irqId)
{
    if (programPath.trimmed().isEmpty())
        return nullptr;
    auto *shadow = new Shadow(m_plc, programPath, irqId);
    m_shadows.append(shadow);
    return shadow;
}

Shadow *ShadowManager::findShadow(const QString &path) const
{
    for (Shadow *shadow : m_shadows) {
        if (shadow->fullPath(true) == path)
            return shadow;
    }
    return nullptr;
}

QStringList ShadowManager::shadowNames() const
{
    QStringList names;
    for (Shadow *shadow : m_shadows)
        names.append(shadow->name());
    return names;
}

void ShadowManager::open(const QDomElement &element)
{
    for (QDomElement item = element.firstChildElement(QStringLiteral("shadow_Item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("shadow_Item")))
        addShadow(item.attribute(QStringLiteral("path")), qint16(item.attribute(QStringLiteral("IrqId")).toInt()));
}

void ShadowManager::save(QDomDocument *document, QDomElement &element) const
{
    for (Shadow *shadow : m_shadows) {
        QDomElement item = document->createElement(QStringLiteral("shadow_Item"));
        item.setAttribute(QStringLiteral("path"), shadow->referencedPath());
        item.setAttribute(QStringLiteral("IrqId"), int(shadow->irqId()));
        element.appendChild(item);
    }
}
