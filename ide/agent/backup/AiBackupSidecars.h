#pragma once

#include <QJsonObject>

class ProjectMag;

// The AI views of a project at snapshot time: the ladder blocks as the Read
// tool gives them ({"schema_version": 1, "kind": "ai_ld_backup", "frames"})
// and the JSON-shaped frames with one entry per visible user variable tab
// ("ai_json_backup"). Password-protected blocks are left out: their files
// stay encrypted in the archive and are read from there.
QJsonObject buildAiLdSidecar(ProjectMag *project);
QJsonObject buildAiJsonSidecar(ProjectMag *project);
