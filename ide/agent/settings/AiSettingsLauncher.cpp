/*
 * Opens the settings dialog over a local registry that outlives it; a successful login restore has
 * already loaded the settings.
 */
#include "AiSettingsLauncher.h"

#include "AiAgentSettingsDialog.h"
#include "ChartUserRegistry.h"

int showAiSettings(QWidget *parent)
{
    ChartUserRegistry registry;
    registry.applyUserPaths();
    if (!registry.restoreSavedLogin())
        registry.reloadAiSettings();
    AiAgentSettingsDialog dialog(registry.aiSettings(), registry.apiKey(), parent);
    return dialog.exec();
}
