/*
 * Turns the constants saved in a project's XML into variables of the PLC. The walk goes from the
 * frame element to its tabs and from each tab to its rows, and a usable row ends in nameConstant,
 * which finds or adds the constant and then labels it. Nothing is kept here between calls; the
 * result lives in the PLC.
 */
#include "ConstTable.h"

#include <plcmodel/PLC.h>

#include <QDomElement>
#include <QDomNodeList>

namespace {

// The elements of that tag at any depth below the element, as the frame has always read its file.
std::vector<QDomElement> elementsBelow(const QDomElement &element, const QString &tag)
{
    std::vector<QDomElement> found;
    const QDomNodeList nodes = element.elementsByTagName(tag);
    for (int i = 0; i < nodes.count(); ++i)
        found.push_back(nodes.at(i).toElement());
    return found;
}

} // namespace

PLC_VAR_PTR nameConstant(PLC &plc, const QString &label, const QString &value)
{
    // The value is the lookup key, so a row whose value the PLC already holds relabels that
    // constant instead of adding a second one.
    const PLC_VAR_PTR constant = plc.findOrAddConstVar(value);
    if (!constant)
        return nullptr;
    constant->setInitialValueText(value);
    constant->setName(label);
    return constant;
}

std::vector<QDomElement> savedConstTabs(const QDomElement &frame)
{
    return elementsBelow(frame, QStringLiteral("const_var"));
}

std::vector<QDomElement> savedConstRows(const QDomElement &tab)
{
    return elementsBelow(tab, QStringLiteral("var"));
}

PLC_VAR_PTR registerSavedConstant(PLC &plc, const QDomElement &row)
{
    const QString label = row.attribute(QStringLiteral("lable"));
    const QDomElement init = row.firstChildElement(QStringLiteral("initvalue"));
    // An initvalue element that is present but empty still passes, since only a missing one is
    // null.
    if (label.isEmpty() || init.isNull())
        return nullptr;
    const PLC_VAR_PTR constant = nameConstant(plc, label, init.text());
    if (!constant)
        return nullptr;
    const QDomElement comment = row.firstChildElement(QStringLiteral("comment"));
    if (!comment.isNull())
        constant->setComment(comment.text());
    // Only direct refInfo children count, and one lacking path or pos is skipped without dropping
    // the constant.
    for (QDomElement ref = row.firstChildElement(QStringLiteral("refInfo")); !ref.isNull();
         ref = ref.nextSiblingElement(QStringLiteral("refInfo"))) {
        const QString path = ref.attribute(QStringLiteral("path"));
        const QString pos = ref.attribute(QStringLiteral("pos"));
        if (!path.isEmpty() && !pos.isEmpty())
            constant->addReference(path, pos);
    }
    return constant;
}

void registerSavedConstants(PLC &plc, const QDomElement &frame)
{
    for (const QDomElement &tab : savedConstTabs(frame)) {
        for (const QDomElement &row : savedConstRows(tab))
            (void)registerSavedConstant(plc, row);
    }
}
