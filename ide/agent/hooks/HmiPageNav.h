#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace AgentV2 {

// Every page of the HMI digest must be able to open another page, and a jump
// from A to B needs a way back on B: the navigation graph of the digested
// pages (gotoScreen and prevScreen actions, MenuBars of a page and of its
// template, the project navigation) as "page_nav", with its missing ways as
// findings, also appended to the list when one is given.
QJsonObject buildPageNavReport(const QJsonObject &digest, QStringList *findings = nullptr);

// The target screen ids of a navigation item list: objects by "screenId" or
// "id", or a label=value text by its values.
QStringList navTargetIds(const QJsonValue &items);
// The element's "actions": an array as it is, a single object as one.
QJsonArray hmiElementActions(const QJsonObject &element);
void appendUniqueNoCase(QStringList &list, const QString &text);

} // namespace AgentV2
