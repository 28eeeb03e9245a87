#pragma once

#include <QString>

class QWidget;

// Opens the installed HTML manuals ("documentation" beside the program, one
// tree per language and manual) in the system's browser. Topics come from
// outside (the AI assistant's answers): only .htm and .html pages inside the
// documentation folder are ever opened.
namespace LocalHelpLauncher {

QString documentationLanguage();
// The documentation folder; tests point it at a fixture.
QString documentationRoot();
void setDocumentationRoot(const QString &folder);
QString homePagePath(bool hardware);
QString normalizeTopic(const QString &topic, QString *anchor);
QString resolveTopic(const QString &topic, QString *anchor);
bool openFile(QWidget *parent, const QString &path, const QString &anchor);
bool openTopic(QWidget *parent, const QString &topic, const QString &anchor);
bool openSoftwareManual(QWidget *parent);
bool openHardwareManual(QWidget *parent);

} // namespace LocalHelpLauncher
