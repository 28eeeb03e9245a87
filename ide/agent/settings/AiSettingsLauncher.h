#pragma once

class QWidget;

// "AI Settings" for the user of the saved login (or the default user): the
// dialog over that user's settings, run modally. The dialog's result.
int showAiSettings(QWidget *parent);
