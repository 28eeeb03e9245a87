#pragma once

// Settings of the IDE: no program but the IDE may see them.
struct Settings
{
};
