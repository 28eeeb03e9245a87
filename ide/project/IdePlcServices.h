#pragma once

// Gives the target model the IDE's services: device descriptions from the
// installation's device list in the user's language, problems shown in an
// information box, and the NAME_REMARK setting. Called once when the IDE
// starts, before the first project is opened.
void installIdePlcServices();
