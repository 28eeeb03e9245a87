#pragma once

// How long an MCP plug-in call may wait, in milliseconds.
struct McpTimeouts
{
    int startMs = 15000;
    int responseMs = 120000;
    int writeMs = 5000;
    int stopMs = 3000;
};
