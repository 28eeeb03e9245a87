#pragma once

#include <QString>

// The style sheet every dialog of the tool sets on itself.
QString styledDialogSheet();
