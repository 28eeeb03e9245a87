#!/usr/bin/env python3
"""Tunes the C++ parser the ANTLR tool generated, keeping what every rule does and returns.

The runtime's accessors find a child with two dynamic casts per child they pass; a compile
calls them for nearly every node. The rewritten ones ask sttree (ide/st/grammar/StTree.h),
which knows the kind of each node type after meeting it once, and return the same children.
The rules' own code asks for the parser's simulator with a dynamic cast at every prediction;
a parser's interpreter is always a parser simulator, so a static cast gives the same one.
Each rule leaves through antlrcpp::finally, which wraps its lambda in std::function twice;
sttree::onExit runs the same lambda at the same moment, held by value. The lambda's
Parser::exitRule() returns to the parent context through a dynamic cast; the parent of a
context the parser made is always one of its rule contexts, so the steps of exitRule are
written out with a static cast (runtime 4.9: stop token, exit listeners, state, parent).

Rule contexts are made through sttree::createNode (ide/st/grammar/StArena.h): in the parser's
node arena when a subclass gives it one, through the runtime's tracker otherwise, and with room
for three children from the start; the header gets the protected member _nodeArena (null) for it.

It also writes <grammar>Dispatch.cpp beside the parser: visitByRule() sends a node to the
visit function of its rule, as the node's accept() would, without casting the visitor.

The generated code deserialises the parser's and the lexer's ATNs while the program starts,
before main; here that moves into the recognizer's constructor, once (a function-local static,
so the first of several threads does it and the others wait): a program that never parses does
not pay for them at its start, and a parse on a worker thread takes them off the main thread.
The runtime then checks each one's consistency, a walk with dynamic casts over every state. The
ATNs are the tool's own output, read by the grammar tests, so the check is left out: the same
ATNs, a third of a millisecond sooner. The ATN and the prediction caches built on it
(every DFA state a parse has met) live as long as the program; they are made on the heap and
never destroyed, so that the program's exit does not spend a millisecond taking them apart.

usage: tune-antlr-parser.py <Parser.cpp> <parser class> <runtime version> [<Lexer.cpp>]
"""
import os
import re
import sys


def rule_name(context):
    # STParser::PowerExprContext -> RulePowerExpr
    base = context[:-len("Context")]
    return "Rule" + base[0].upper() + base[1:]


def initialized_at_first_use(text, path, header, recognizer, base, stream):
    with open(header, encoding="utf-8") as f:
        declared = f.read()
    declaration = "  static Initializer _init;\n"
    definition = "%s::Initializer %s::_init;\n" % (recognizer, recognizer)
    constructor = "%s::%s(%s *input) : %s(input) {\n" % (recognizer, recognizer, stream, base)
    if declared.count(declaration) != 1 or text.count(definition) != 1 or text.count(constructor) != 1:
        sys.exit("%s: %s's initializer not in the expected form" % (path, recognizer))
    with open(header, "w", encoding="utf-8") as f:
        f.write(declared.replace(declaration, "", 1))
    text = text.replace(definition, "", 1)
    return text.replace(constructor, constructor + "  static const Initializer once;\n  (void)once;\n", 1)


def without_atn_check(text, path):
    made = "  atn::ATNDeserializer deserializer;\n"
    if text.count(made) != 1:
        sys.exit("%s: ATN deserialisation not in the expected form" % path)
    return text.replace(made, "  atn::ATNDeserializationOptions options;\n"
                              "  options.setVerifyATN(false);\n"
                              "  atn::ATNDeserializer deserializer(options);\n", 1)


# The static members of a recognizer that hold its ATN and prediction caches, as declared in its
# header and defined in its source.
LASTING = (("std::vector<antlr4::dfa::DFA>", "std::vector<dfa::DFA>", "_decisionToDFA"),
           ("antlr4::atn::PredictionContextCache", "atn::PredictionContextCache", "_sharedContextCache"),
           ("antlr4::atn::ATN", "atn::ATN", "_atn"))


def lasting_statics(text, path, header, recognizer):
    with open(header, encoding="utf-8") as f:
        declared = f.read()
    for declared_type, defined_type, name in LASTING:
        declaration = "  static %s %s;\n" % (declared_type, name)
        definition = "%s %s::%s;\n" % (defined_type, recognizer, name)
        if declared.count(declaration) != 1 or text.count(definition) != 1:
            sys.exit("%s: %s::%s not in the expected form" % (path, recognizer, name))
        declared = declared.replace(declaration, "  static %s &%s;\n" % (declared_type, name), 1)
        text = text.replace(definition, "%s &%s::%s = *new %s;\n" % (defined_type, recognizer, name, defined_type), 1)
    with open(header, "w", encoding="utf-8") as f:
        f.write(declared)
    return text


def tune_lexer(path):
    recognizer = os.path.splitext(os.path.basename(path))[0]
    with open(path, encoding="utf-8") as f:
        text = without_atn_check(f.read(), path)
    text = lasting_statics(text, path, os.path.splitext(path)[0] + ".h", recognizer)
    text = initialized_at_first_use(text, path, os.path.splitext(path)[0] + ".h", recognizer, "Lexer", "CharStream")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    path, parser, runtime = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(path, encoding="utf-8") as f:
        text = without_atn_check(f.read(), path)
    one = re.compile(r"return getRuleContext<%s::(\w+Context)>\((\w+)\);" % parser)
    many = re.compile(r"return getRuleContexts<%s::(\w+Context)>\(\);" % parser)
    token = re.compile(r"return getToken\((%s::\w+), (\w+)\);" % parser)
    tokens = re.compile(r"return getTokens\((%s::\w+)\);" % parser)
    text, n1 = one.subn(
        lambda m: "return sttree::ruleChild<%s::%s>(this, %s::%s, %s);"
        % (parser, m.group(1), parser, rule_name(m.group(1)), m.group(2)), text)
    text, n2 = many.subn(
        lambda m: "return sttree::ruleChildren<%s::%s>(this, %s::%s);"
        % (parser, m.group(1), parser, rule_name(m.group(1))), text)
    text, n3 = token.subn(lambda m: "return sttree::tokenChild(this, %s, %s);" % (m.group(1), m.group(2)), text)
    text, n4 = tokens.subn(lambda m: "return sttree::tokenChildren(this, %s);" % m.group(1), text)
    text, n5 = re.subn(r"getInterpreter<atn::ParserATNSimulator>\(\)",
                       "static_cast<atn::ParserATNSimulator *>(_interpreter)", text)
    text, n6 = re.subn(r"auto onExit = finally\(\[=\] \{", "auto onExit = sttree::onExit([=] {", text)
    exit_rule = ("  auto onExit = sttree::onExit([=] {\n"
                 "    exitRule();\n"
                 "  });\n")
    leave = ("  auto onExit = sttree::onExit([=] {\n"
             "    _ctx->stop = _input->LT(_matchedEOF ? 1 : -1);\n"
             "    if (!_parseListeners.empty())\n"
             "      triggerExitRuleEvent();\n"
             "    setState(_ctx->invokingState);\n"
             "    _ctx = static_cast<ParserRuleContext *>(_ctx->parent);\n"
             "  });\n")
    # Written out only for the runtime whose exitRule these steps are.
    written_out = runtime.split(".")[:2] == ["4", "9"]
    n8 = text.count(exit_rule) if written_out else 1
    if written_out:
        text = text.replace(exit_rule, leave)
    text, n9 = re.subn(r"_tracker\.createInstance<(\w+Context)>\(",
                       "sttree::createNode<\\1>(_tracker, _nodeArena, ", text)
    leftover = re.findall(r"getRuleContexts?<|getTokens?\(|_tracker\.createInstance", text)
    untouched = leftover or "finally(" in text or (written_out and "exitRule()" in text)
    if not (n1 and n3 and n5 and n6 and n8 and n9) or untouched:
        sys.exit("%s: generated code not in the expected form" % path)
    anchor = '#include "%s.h"\n' % parser
    if anchor not in text:
        sys.exit("%s: no include of %s.h" % (path, parser))
    text = text.replace(anchor, anchor + "#include <st/grammar/StArena.h>\n#include <st/grammar/StTree.h>\n", 1)
    text = lasting_statics(text, path, os.path.join(os.path.dirname(path), parser + ".h"), parser)
    text = initialized_at_first_use(text, path, os.path.join(os.path.dirname(path), parser + ".h"), parser, "Parser",
                                    "TokenStream")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    add_arena_member(os.path.join(os.path.dirname(path), parser + ".h"), parser)
    write_dispatch(os.path.dirname(path), parser)
    if len(sys.argv) > 4:
        tune_lexer(sys.argv[4])


def add_arena_member(header, parser):
    with open(header, encoding="utf-8") as f:
        text = f.read()
    opening = "class  %s : public antlr4::Parser {\npublic:\n" % parser
    if text.count(opening) != 1 or "_nodeArena" in text:
        sys.exit("%s: class %s not in the expected form" % (header, parser))
    text = text.replace(opening, "namespace sttree {\nclass NodeArena;\n}\n\nclass  %s : public antlr4::Parser {\n"
                        "protected:\n  sttree::NodeArena *_nodeArena = nullptr;\n\npublic:\n" % parser, 1)
    with open(header, "w", encoding="utf-8") as f:
        f.write(text)


def write_dispatch(folder, parser):
    grammar = parser[:-len("Parser")]
    with open(os.path.join(folder, grammar + "Visitor.h"), encoding="utf-8") as f:
        visits = re.findall(r"virtual antlrcpp::Any visit(\w+)\(%s::(\w+)Context \*" % parser, f.read())
    if not visits or any(name != context for name, context in visits):
        sys.exit("%sVisitor.h: visit functions not in the expected form" % grammar)
    cases = "".join("    case %s::Rule%s:\n        return visitor.visit%s(static_cast<%s::%sContext *>(tree));\n"
                    % (parser, name, name, parser, name) for name, _ in visits)
    with open(os.path.join(folder, grammar + "Dispatch.cpp"), "w", encoding="utf-8") as f:
        f.write('#include <st/grammar/StDispatch.h>\n#include <st/grammar/StTree.h>\n\n'
                "antlrcpp::Any visitByRule(%sVisitor &visitor, antlr4::tree::ParseTree *tree)\n{\n"
                "    switch (sttree::ruleIndex(tree)) {\n%s"
                "    default:\n        return tree->accept(&visitor);\n    }\n}\n" % (grammar, cases))


if __name__ == "__main__":
    main()
