#pragma once

#include <frames/Framebase.h>

#include <QList>
#include <QString>
#include <QStringList>

class PLC_Project;
class QDomDocument;
class QDomElement;

// A PLC's reference to a global interrupt program, with its own interrupt id.
class Shadow : public Framebase
{
    Q_OBJECT
public:
    Shadow(PLC_Project *plc, const QString &referencedPath, qint16 irqId);
    QString referencedPath() const { return m_referencedPath; }
    qint16 irqId() const { return m_irqId; }

private:
    QString m_referencedPath;
    qint16 m_irqId;
};

// The interrupt shadows of a PLC.
class ShadowManager
{
public:
    explicit ShadowManager(PLC_Project *plc);
    ~ShadowManager();
    ShadowManager(const ShadowManager &) = delete;
    ShadowManager &operator=(const ShadowManager &) = delete;

    Shadow *addShadow(const QString &programPath, qint16 irqId);
    Shadow *findShadow(const QString &path) const;
    QList<Shadow *> shadows() const { return m_shadows; }
    QStringList shadowNames() const;
    void open(const QDomElement &element);
    void save(QDomDocument *document, QDomElement &element) const;
    void refresh() {}

private:
    PLC_Project *m_plc;
    QList<Shadow *> m_shadows;
};
