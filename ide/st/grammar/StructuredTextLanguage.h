#pragma once

#include <tree_sitter/api.h>

// The editor's grammar of Structured Text, generated from structured_text.tsg by
// scripts/tsgen. The language object is constant and valid for the whole process.
extern "C" const TSLanguage *tree_sitter_structured_text(void);
