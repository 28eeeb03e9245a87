#pragma once

// The agent resource library: the assistant's prompt files, skill files and
// I/O kind list in English ("ENG") and Chinese ("CH"), under ":/AI/Agent".
// Loading the library registers the tree; the functions are its exports.
extern "C" {

// Registers the resource tree; a second registration changes nothing.
__attribute__((visibility("default"))) void initMurrelet();
__attribute__((visibility("default"))) void cleanupMurrelet();
// The build identifier, a static text the caller must not free or change.
__attribute__((visibility("default"))) const char *MurreletGetVersion();
}
