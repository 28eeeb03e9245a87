#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>
#include <vector>

// One element of a parsed configuration file; owns its children.
class ConfigXmlElement
{
public:
    explicit ConfigXmlElement(const QByteArray &name) : m_name(name) {}

    const QByteArray &name() const { return m_name; }
    ConfigXmlElement *parent() const { return m_parent; }

    // The first child (of that name, or any when the name is empty), or none.
    ConfigXmlElement *firstChild(const char *name = nullptr) const;
    // The next element after this one in its parent of that name (any when empty), or none.
    ConfigXmlElement *nextSibling(const char *name = nullptr) const;

    // The attribute's value text, or the fallback when absent.
    const char *attribute(const char *name, const char *fallback = nullptr) const;
    qint32 intAttribute(const char *name, qint32 defaultValue) const;
    quint32 uintAttribute(const char *name, quint32 defaultValue) const;
    quint64 uint64Attribute(const char *name, quint64 defaultValue) const;

    void addAttribute(const QByteArray &name, const QByteArray &value);
    ConfigXmlElement *appendChild(std::unique_ptr<ConfigXmlElement> child);

private:
    QByteArray m_name;
    QList<QPair<QByteArray, QByteArray>> m_attributes;
    std::vector<std::unique_ptr<ConfigXmlElement>> m_children;
    ConfigXmlElement *m_parent = nullptr;
};
