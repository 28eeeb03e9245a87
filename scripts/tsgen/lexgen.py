"""Regular expressions to NFAs to DFAs for the generated lexers."""

import re

from notation import GrammarError

MAX_CHAR = 0x10FFFF


def _normalize(ranges):
    out = []
    for lo, hi in sorted(ranges):
        if out and lo <= out[-1][1] + 1:
            out[-1] = (out[-1][0], max(out[-1][1], hi))
        else:
            out.append((lo, hi))
    return out


def _negate(ranges):
    # The lexer reads code point 0 at the end of the text: no class matches it.
    out = []
    prev = 1
    for lo, hi in _normalize(ranges):
        if lo > prev:
            out.append((prev, lo - 1))
        prev = max(prev, hi + 1)
    if prev <= MAX_CHAR:
        out.append((prev, MAX_CHAR))
    return out


_ESC = {'n': 10, 't': 9, 'r': 13, 'v': 11, 'f': 12, '0': 0}


class Nfa:
    def __init__(self):
        self.eps = []      # state -> [state]
        self.trans = []    # state -> [(ranges, state)]
        self.accept = {}   # state -> token index

    def new(self):
        self.eps.append([])
        self.trans.append([])
        return len(self.eps) - 1


class _RegexParser:
    def __init__(self, text, fragments, nfa, where):
        self.text = self._expand(text, fragments, where)
        self.i = 0
        self.nfa = nfa
        self.where = where

    @staticmethod
    def _expand(text, fragments, where, depth=0):
        if depth > 20:
            raise GrammarError('%s: fragments nest too deep' % where)

        def rep(m):
            name = m.group(1)
            if name not in fragments:
                raise GrammarError('%s: unknown fragment {%s}' % (where, name))
            return '(' + _RegexParser._expand(fragments[name], fragments, where, depth + 1) + ')'
        return re.sub(r'\{([A-Za-z_][A-Za-z0-9_]*)\}', rep, text)

    def error(self, msg):
        raise GrammarError('%s: %s at offset %d of /%s/' % (self.where, msg, self.i, self.text))

    def parse(self):
        frag = self.alt()
        if self.i != len(self.text):
            self.error('unexpected "%s"' % self.text[self.i])
        return frag

    # A fragment is (start, end) of a piece of NFA.
    def alt(self):
        frags = [self.concat()]
        while self.i < len(self.text) and self.text[self.i] == '|':
            self.i += 1
            frags.append(self.concat())
        if len(frags) == 1:
            return frags[0]
        s, e = self.nfa.new(), self.nfa.new()
        for fs, fe in frags:
            self.nfa.eps[s].append(fs)
            self.nfa.eps[fe].append(e)
        return s, e

    def concat(self):
        s = self.nfa.new()
        cur = s
        while self.i < len(self.text) and self.text[self.i] not in '|)':
            fs, fe = self.postfix()
            self.nfa.eps[cur].append(fs)
            cur = fe
        return s, cur

    def postfix(self):
        fs, fe = self.atom()
        while self.i < len(self.text) and self.text[self.i] in '*+?':
            op = self.text[self.i]
            self.i += 1
            s, e = self.nfa.new(), self.nfa.new()
            self.nfa.eps[s].append(fs)
            self.nfa.eps[fe].append(e)
            if op in '*?':
                self.nfa.eps[s].append(e)
            if op in '*+':
                self.nfa.eps[fe].append(fs)
            fs, fe = s, e
        return fs, fe

    def char(self):
        c = self.text[self.i]
        self.i += 1
        if c == '\\':
            if self.i >= len(self.text):
                self.error('dangling escape')
            c = self.text[self.i]
            self.i += 1
            if c in _ESC:
                return _ESC[c]
        return ord(c)

    def atom(self):
        if self.i >= len(self.text):
            self.error('missing operand')
        c = self.text[self.i]
        if c == '(':
            self.i += 1
            frag = self.alt()
            if self.i >= len(self.text) or self.text[self.i] != ')':
                self.error('missing )')
            self.i += 1
            return frag
        if c == '[':
            self.i += 1
            neg = False
            if self.i < len(self.text) and self.text[self.i] == '^':
                neg = True
                self.i += 1
            ranges = []
            first = True
            while self.i < len(self.text) and (self.text[self.i] != ']' or first):
                first = False
                lo = self.char()
                hi = lo
                if self.i + 1 < len(self.text) and self.text[self.i] == '-' and self.text[self.i + 1] != ']':
                    self.i += 1
                    hi = self.char()
                ranges.append((lo, hi))
            if self.i >= len(self.text):
                self.error('missing ]')
            self.i += 1
            ranges = _negate(ranges) if neg else _normalize(ranges)
        elif c == '.':
            self.i += 1
            ranges = _negate([(10, 10)])
        elif c in '*+?':
            self.error('nothing to repeat')
        else:
            ch = self.char()
            ranges = [(ch, ch)]
        s, e = self.nfa.new(), self.nfa.new()
        self.nfa.trans[s].append((ranges, e))
        return s, e


def add_regex(nfa, text, fragments, token_index, where):
    s, e = _RegexParser(text, fragments, nfa, where).parse()
    nfa.accept[e] = token_index
    return s


def add_string(nfa, text, token_index, ignore_case=False):
    s = nfa.new()
    cur = s
    for ch in text:
        n = nfa.new()
        spellings = {ch, ch.upper(), ch.lower()} if ignore_case and ch.isascii() else {ch}
        nfa.trans[cur].append((_normalize([(ord(c), ord(c)) for c in spellings]), n))
        cur = n
    nfa.accept[cur] = token_index
    return s


def parse_class(text, where):
    nfa = Nfa()
    add_regex(nfa, text, {}, 0, where)
    ranges = []
    for tr in nfa.trans:
        for r, _ in tr:
            ranges.extend(r)
    return _normalize(ranges)


class Dfa:
    """Subset construction over one NFA for many start sets.

    States are shared between start sets whenever they hold the same NFA
    states, so the lexers of all parse states become one table."""

    def __init__(self, nfa, priority):
        self.nfa = nfa
        self.priority = priority          # token index -> sort key (lower wins)
        self.states = []                  # list of dicts
        self.index = {}

    def closure(self, states):
        seen = set(states)
        stack = list(states)
        while stack:
            s = stack.pop()
            for t in self.nfa.eps[s]:
                if t not in seen:
                    seen.add(t)
                    stack.append(t)
        return frozenset(seen)

    def _accept(self, nset):
        best = None
        for s in nset:
            tok = self.nfa.accept.get(s)
            if tok is not None and (best is None or self.priority[tok] < self.priority[best]):
                best = tok
        return best

    def state_for(self, key, nset, skip=None, eof=False):
        if key in self.index:
            return self.index[key]
        sid = len(self.states)
        self.index[key] = sid
        st = {'nset': nset, 'accept': self._accept(nset), 'skip': skip or [], 'eof': eof, 'trans': None}
        self.states.append(st)
        return sid

    def start(self, starts, skip, eof):
        nset = self.closure(starts)
        key = ('start', nset, tuple(skip), eof)
        return self.state_for(key, nset, skip, eof)

    def build(self):
        i = 0
        while i < len(self.states):
            st = self.states[i]
            if st['trans'] is None:
                st['trans'] = self._transitions(st['nset'])
            i += 1

    def _transitions(self, nset):
        edges = []
        for s in nset:
            for ranges, t in self.nfa.trans[s]:
                for lo, hi in ranges:
                    edges.append((lo, hi, t))
        if not edges:
            return []
        points = set()
        for lo, hi, _ in edges:
            points.add(lo)
            points.add(hi + 1)
        points = sorted(points)
        out = []
        for a, b in zip(points, points[1:]):
            targets = frozenset(t for lo, hi, t in edges if lo <= a and b - 1 <= hi)
            if not targets:
                continue
            nset2 = self.closure(targets)
            sid = self.state_for(nset2, nset2)
            if out and out[-1][2] == sid and out[-1][1] == a - 1:
                out[-1] = (out[-1][0], b - 1, sid)
            else:
                out.append((a, b - 1, sid))
        return out
