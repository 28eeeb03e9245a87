#pragma once

#include <QString>

class ProjectMag;

// The user's rule files of the open project, gathered for the agent's
// system prompt: the files of ".corvid/rules", then those of ".cursor/rules".
QString loadProjectRules(const ProjectMag *project);
// The "*.md" and "*.mdc" files of one folder, by name, each headed by its
// file name in square brackets; empty files add nothing.
QString loadRulesFolder(const QString &folder);
