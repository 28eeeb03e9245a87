#pragma once

// The bits of a tool name in the tool kind table; only Write is ever tested.
namespace ToolKind {

enum : int {
    Write = 1,
    Read = 2,
    Lint = 4,
};

} // namespace ToolKind
