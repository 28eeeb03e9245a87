#pragma once

#include <QStringList>

// Gives the target model the IDE's services: device descriptions from the
// installation's device list in the user's language, problems shown in an
// information box, and the NAME_REMARK setting. Called once when the IDE
// starts, before the first project is opened.
void installIdePlcServices();

// Loads the installation's instruction catalogue (InstructionCatalogue::load):
// the device list folder of the user's language and the English one beside it.
[[nodiscard]] QStringList loadInstalledCatalogue();
