#pragma once

// Loading the downloaded code ("APP") into the idle program buffer, the
// marker scan that builds the entry tables, and clearing the program.

struct VmContext;

void loadProgramAtStart(VmContext &ctx);
[[nodiscard]] bool reloadProgram(VmContext &ctx);
void clearProgram(VmContext &ctx);
void releaseProgram(VmContext &ctx);
void clearSectionStatusBits();
void clearVolatileData(VmContext &ctx);
void resetRetainedData(VmContext &ctx);
// Builds the label, FB, FC and interrupt entry tables of the current program.
void scanProgramMarkers(VmContext &ctx);
