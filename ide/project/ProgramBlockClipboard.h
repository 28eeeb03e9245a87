#pragma once

#include <QString>

class ProgramEditorFrame;
class ProjectMag;
class SubsManager;

// The block clipboard: a copied block's files and a manifest in a folder
// of the user's own, and the manifest on the system clipboard under the
// block clipboard's MIME type.
QString programBlockClipboardFolder();
void clearProgramBlockClipboard();
QString clipboardTypeName(int type);
bool copyProgramBlock(ProjectMag *project, ProgramEditorFrame *block);
// Reads and checks the manifest (system clipboard first, then the folder's
// manifest.xml). A path that could leave the folder is refused.
bool readProgramBlockClipboard(int *type, QString *name, QString *path);
bool canPasteProgramBlock(int type);
ProgramEditorFrame *pasteProgramBlock(SubsManager *manager, const QString &targetFolder);
