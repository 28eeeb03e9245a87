#include "ConfigXmlElement.h"

#include <cstdlib>
#include <cstring>

namespace {
bool nameMatches(const QByteArray &elementName, const char *name)
{
    return !name || !*name || elementName == name;
}
} // namespace

ConfigXmlElement *ConfigXmlElement::firstChild(const char *name) const
{
    for (const auto &child : m_children) {
        if (nameMatches(child->name(), name))
            return child.get();
    }
    return nullptr;
}

ConfigXmlElement *ConfigXmlElement::nextSibling(const char *name) const
{
    if (!m_parent)
        return nullptr;
    const auto &siblings = m_parent->m_children;
    bool passed = false;
    for (const auto &sibling : siblings) {
        if (passed && nameMatches(sibling->name(), name))
            return sibling.get();
        if (sibling.get() == this)
            passed = true;
    }
    return nullptr;
}

const char *ConfigXmlElement::attribute(const char *name, const char *fallback) const
{
    if (!name)
        return fallback;
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name)
            return attribute.second.constData();
    }
    return fallback;
}

qint32 ConfigXmlElement::intAttribute(const char *name, qint32 defaultValue) const
{
    const char *text = attribute(name);
    return text && *text ? qint32(std::strtol(text, nullptr, 10)) : defaultValue;
}

quint32 ConfigXmlElement::uintAttribute(const char *name, quint32 defaultValue) const
{
    const char *text = attribute(name);
    return text && *text ? quint32(std::strtoul(text, nullptr, 10)) : defaultValue;
}

quint64 ConfigXmlElement::uint64Attribute(const char *name, quint64 defaultValue) const
{
    const char *text = attribute(name);
    return text && *text ? quint64(std::strtoull(text, nullptr, 10)) : defaultValue;
}

void ConfigXmlElement::addAttribute(const QByteArray &name, const QByteArray &value)
{
    m_attributes.append(qMakePair(name, value));
}

ConfigXmlElement *ConfigXmlElement::appendChild(std::unique_ptr<ConfigXmlElement> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}
