#pragma once

#include "STVisitor.h"

// Sends a node to the visit function of its rule, as the node's accept() would, without the
// dynamic cast of the visitor that accept() makes at every node. Generated with the parser from
// the visitor's functions (scripts/tune-antlr-parser.py); a terminal goes to accept().
antlrcpp::Any visitByRule(STVisitor &visitor, antlr4::tree::ParseTree *tree);
