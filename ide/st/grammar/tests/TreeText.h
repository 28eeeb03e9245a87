/*
 * Wraps the tree-sitter C API so that a test gets from a language to a comparable string:
 * parserFor makes the parser, and treeText parses with it, prints the root node and frees the
 * tree.
 */
#pragma once

#include <tree_sitter/api.h>

#include <cstdlib>
#include <memory>
#include <string>

// Owning handles and the S-expression of a tree, for the grammar tests.
struct ParserDeleter
{
    void operator()(TSParser *p) const { ts_parser_delete(p); }
};
struct TreeDeleter
{
    void operator()(TSTree *t) const { ts_tree_delete(t); }
};
using ParserHandle = std::unique_ptr<TSParser, ParserDeleter>;
using TreeHandle = std::unique_ptr<TSTree, TreeDeleter>;

inline ParserHandle parserFor(const TSLanguage *language)
{
    ParserHandle parser(ts_parser_new());
    // The runtime refuses a language with an incompatible ABI version; the caller then gets an
    // empty handle to assert on.
    if (!ts_parser_set_language(parser.get(), language))
        parser.reset();
    return parser;
}

inline TreeHandle parseText(TSParser *parser, const std::string &text, TSTree *old = nullptr)
{
    return TreeHandle(ts_parser_parse_string(parser, old, text.data(), static_cast<uint32_t>(text.size())));
}

inline std::string nodeText(TSNode node)
{
    // The string is allocated by the runtime and must be freed by the caller, hence the copy.
    char *s = ts_node_string(node);
    std::string out(s);
    std::free(s);
    return out;
}

inline std::string treeText(TSParser *parser, const std::string &text)
{
    TreeHandle tree = parseText(parser, text);
    return nodeText(ts_tree_root_node(tree.get()));
}
