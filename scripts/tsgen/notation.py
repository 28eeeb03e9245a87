"""Reader of the grammar notation.

A grammar file holds directives (lines starting with '@'), fragment and token
definitions, and rules.  A definition may continue on following lines that
start with white space.  '#' starts a comment line.

    @name structured_text
    @word identifier
    @extras inline_comment block_comment pragma
    @skip [ \\t\\n]
    @supertypes _expression statement
    @conflict case_element
    @invisible INT SINT
    @main-lexer WORD LWORD
    @ignore-case
    fragment DIGITS = /[0-9]+/
    token integer = /{DIGITS}/
    token signed_integer as integer = /[-+]?{DIGITS}/
    source_file = (definition | statement)*
    sum = prec_left(1, _expression '+' _expression)
"""

import re


class GrammarError(Exception):
    pass


class Grammar:
    def __init__(self):
        self.name = None
        self.word = None
        self.extras = []
        self.skip = None
        self.supertypes = []
        self.conflicts = []
        self.invisible = set()
        self.main_lexer = set()
        self.ignore_case = False  # words spelled in the rules match in any case
        self.fragments = {}
        self.tokens = []          # (name, public_name, regex_text) in order
        self.rules = []           # (name, ast) in order


def _logical_lines(text):
    lines = []
    for lineno, raw in enumerate(text.split('\n'), 1):
        if not raw.strip() or raw.lstrip().startswith('#'):
            continue
        if raw[0] in ' \t' and lines:
            lines[-1] = (lines[-1][0], lines[-1][1] + ' ' + raw.strip())
        else:
            lines.append((lineno, raw.strip()))
    return lines


_TOKEN_RE = re.compile(r"""
    (?P<space>\s+)
  | (?P<str>'(?:[^'\\]|\\.)*')
  | (?P<num>-?[0-9]+)
  | (?P<field>[A-Za-z_][A-Za-z0-9_]*:(?!=))
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>[()|?*+,])
""", re.VERBOSE)


def _unescape(s):
    out = []
    i = 0
    while i < len(s):
        c = s[i]
        if c == '\\' and i + 1 < len(s):
            i += 1
            c = {'n': '\n', 't': '\t', 'r': '\r'}.get(s[i], s[i])
        out.append(c)
        i += 1
    return ''.join(out)


def _lex_rule(text, lineno):
    pos = 0
    toks = []
    while pos < len(text):
        m = _TOKEN_RE.match(text, pos)
        if not m:
            raise GrammarError('line %d: cannot read rule text at "%s"' % (lineno, text[pos:pos + 20]))
        pos = m.end()
        kind = m.lastgroup
        if kind == 'space':
            continue
        val = m.group(kind)
        if kind == 'str':
            val = _unescape(val[1:-1])
        elif kind == 'field':
            val = val[:-1]
        toks.append((kind, val))
    toks.append(('eof', None))
    return toks


class _RuleParser:
    FUNCS = ('prec', 'prec_left', 'prec_right', 'prec_dynamic', 'alias')

    def __init__(self, toks, lineno):
        self.toks = toks
        self.i = 0
        self.lineno = lineno

    def peek(self):
        return self.toks[self.i]

    def take(self, kind=None, val=None):
        t = self.toks[self.i]
        if (kind and t[0] != kind) or (val is not None and t[1] != val):
            raise GrammarError('line %d: expected %s, found %r' % (self.lineno, val or kind, t[1]))
        self.i += 1
        return t

    def expr(self):
        alts = [self.seq()]
        while self.peek() == ('punct', '|'):
            self.take()
            alts.append(self.seq())
        return alts[0] if len(alts) == 1 else ('choice', alts)

    def seq(self):
        items = []
        while True:
            t = self.peek()
            if t[0] in ('str', 'name', 'field') or t == ('punct', '('):
                items.append(self.item())
            else:
                break
        if len(items) == 1:
            return items[0]
        return ('seq', items)

    def item(self):
        t = self.peek()
        if t[0] == 'field':
            self.take()
            return ('field', t[1], self.postfix())
        return self.postfix()

    def postfix(self):
        node = self.atom()
        while self.peek()[0] == 'punct' and self.peek()[1] in '?*+':
            op = self.take()[1]
            node = {'?': 'opt', '*': 'rep', '+': 'rep1'}[op], node
        return node

    def atom(self):
        t = self.take()
        if t[0] == 'str':
            return ('str', t[1])
        if t == ('punct', '('):
            e = self.expr()
            self.take('punct', ')')
            return e
        if t[0] == 'name':
            if t[1] in self.FUNCS and self.peek() == ('punct', '('):
                self.take()
                if t[1] == 'alias':
                    inner = self.expr()
                    self.take('punct', ',')
                    target = self.take('name')[1]
                    self.take('punct', ')')
                    return ('alias', inner, target)
                n = int(self.take('num')[1])
                self.take('punct', ',')
                inner = self.expr()
                self.take('punct', ')')
                return ('prec', t[1], n, inner)
            return ('sym', t[1])
        raise GrammarError('line %d: unexpected %r' % (self.lineno, t[1]))


def read_grammar(text):
    g = Grammar()
    for lineno, line in _logical_lines(text):
        if line.startswith('@'):
            parts = line[1:].split(None, 1)
            key = parts[0]
            arg = parts[1] if len(parts) > 1 else ''
            words = arg.split()
            if key == 'name':
                g.name = arg.strip()
            elif key == 'word':
                g.word = arg.strip()
            elif key == 'extras':
                g.extras = words
            elif key == 'skip':
                g.skip = arg.strip()
            elif key == 'supertypes':
                g.supertypes = words
            elif key == 'conflict':
                g.conflicts.append(set(words))
            elif key == 'invisible':
                g.invisible.update(words)
            elif key == 'main-lexer':
                g.main_lexer.update(words)
            elif key == 'ignore-case':
                g.ignore_case = True
            else:
                raise GrammarError('line %d: unknown directive @%s' % (lineno, key))
            continue
        m = re.match(r'^(fragment|token)\s+([A-Za-z_][A-Za-z0-9_]*)(?:\s+as\s+([A-Za-z_][A-Za-z0-9_]*))?\s*=\s*(.*)$', line)
        if m:
            kind, name, public, body = m.groups()
            body = body.strip()
            words = re.findall(r"'([A-Za-z_][A-Za-z0-9_]*)'", body)
            if kind == 'token' and words and re.sub(r"'[A-Za-z_][A-Za-z0-9_]*'|\||\s", '', body) == '':
                # A named token spelled as words is matched by the keyword lexer.
                g.tokens.append((name, public or name, words))
                continue
            if not (len(body) >= 2 and body[0] == '/' and body[-1] == '/'):
                raise GrammarError('line %d: a %s is written /regex/' % (lineno, kind))
            body = body[1:-1]
            if kind == 'fragment':
                g.fragments[name] = body
            else:
                g.tokens.append((name, public or name, body))
            continue
        m = re.match(r'^([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)$', line)
        if not m:
            raise GrammarError('line %d: cannot read "%s"' % (lineno, line[:40]))
        name, body = m.groups()
        p = _RuleParser(_lex_rule(body, lineno), lineno)
        ast = p.expr()
        if p.peek()[0] != 'eof':
            raise GrammarError('line %d: unexpected %r' % (lineno, p.peek()[1]))
        g.rules.append((name, ast))
    if not g.name:
        raise GrammarError('the grammar has no @name')
    if not g.rules:
        raise GrammarError('the grammar has no rules')
    return g
