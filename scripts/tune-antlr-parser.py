#!/usr/bin/env python3
"""Tunes the C++ parser the ANTLR tool generated, keeping what every rule does and returns.

The runtime's accessors find a child with two dynamic casts per child they pass; a compile
calls them for nearly every node. The rewritten ones ask sttree (ide/st/grammar/StTree.h),
which knows the kind of each node type after meeting it once, and return the same children.
The rules' own code asks for the parser's simulator with a dynamic cast at every prediction;
a parser's interpreter is always a parser simulator, so a static cast gives the same one.
Each rule leaves through antlrcpp::finally, which wraps its lambda in std::function twice;
sttree::onExit runs the same lambda at the same moment, held by value.
A context's children vector grows from one place to two and four as the rule adds them; room
for three from the start takes the same smallest heap block as room for one and saves the
moves for the usual two or three children.

usage: tune-antlr-parser.py <Parser.cpp> <parser class>
"""
import re
import sys


def rule_name(context):
    # STParser::PowerExprContext -> RulePowerExpr
    base = context[:-len("Context")]
    return "Rule" + base[0].upper() + base[1:]


def main():
    path, parser = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as f:
        text = f.read()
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
    text, n7 = re.subn(r"(  : ParserRuleContext\(parent, invokingState\) \{\n)\}",
                       "\\1  children.reserve(3);\n}", text)
    leftover = re.findall(r"getRuleContexts?<|getTokens?\(", text)
    if not (n1 and n3 and n5 and n6 and n7) or leftover or "finally(" in text:
        sys.exit("%s: accessors not in the expected form (%d left)" % (path, len(leftover)))
    anchor = '#include "%s.h"\n' % parser
    if anchor not in text:
        sys.exit("%s: no include of %s.h" % (path, parser))
    text = text.replace(anchor, anchor + "#include <st/grammar/StTree.h>\n", 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
