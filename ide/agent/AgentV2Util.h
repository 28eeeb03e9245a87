#pragma once

#include <QString>

// Where the assistant's resource files lie: ":/AI/Agent/<language>/<file>".
namespace AgentV2Util {

// An HMI path of the AI tools split into its parts. Section kinds: 1 the root,
// 2 "index", 3/4 "screens" (with an id), 5/6 "templates", 7/8 "dialogs",
// 9 to 20 "alarms" ... "locales", 21/22 "resources" (with a file name);
// 0 not an HMI path.
struct HmiPathInfo
{
    QString root;
    QString item;      // screen id
    QString resource;  // resource file name
    int kind = 0;
    int rootForm = 0;  // 1 PLC name and "HMI", 2 stand-alone device
    bool isEmpty() const { return kind == 0; }
};

QString hmiSectionName(int kind);
bool isValidHmiResourceName(const QString &fileName);
HmiPathInfo parseHmiPath(const QString &path);

// "ENG" for the IDE language 0, "CH" otherwise (and without a parameter table).
QString agentLanguageFolder();
// The file in the IDE language's folder, else in the other one; the preferred path when neither has it.
QString agentResourcePath(const QString &relativePath);

} // namespace AgentV2Util
