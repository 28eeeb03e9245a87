#pragma once

#include <QString>

// The style sheet every dialog of the tool sets on itself.
QString styledDialogSheet();
// The header sections of the tables of the firmware and factory dialogs.
QString headerSectionSheet();
