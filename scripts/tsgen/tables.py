"""Grammar flattening and LR(1) parse tables (LALR merging of LR(0) cores)."""

from notation import GrammarError

WORD_RE_CHARS = set('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_')


def is_word(text):
    return bool(text) and (text[0].isalpha() or text[0] == '_') and all(c in WORD_RE_CHARS for c in text)


class Symbol:
    def __init__(self, sid, name, kind, visible, named, supertype=False):
        self.id = sid
        self.name = name
        self.kind = kind          # 'end', 'token', 'string', 'rule', 'aux', 'alias'
        self.visible = visible
        self.named = named
        self.supertype = supertype
        self.public = sid
        self.regex = None
        self.text = None
        self.keyword = False
        self.words = None
        self.parent_rule = None   # for aux symbols: the rule they were made for
        self.order = 0


class Production:
    def __init__(self, lhs, rhs, fields, aliases, prec, assoc, dyn):
        self.lhs = lhs
        self.rhs = rhs            # symbol ids
        self.fields = fields      # per position: field name or None
        self.aliases = aliases    # per position: alias symbol id or 0
        self.prec = prec
        self.assoc = assoc
        self.dyn = dyn
        self.index = -1
        self.production_id = 0


class Builder:
    def __init__(self, g):
        self.g = g
        self.symbols = []
        self.by_name = {}
        self.strings = {}
        self.productions = []
        self.aux_count = {}

    # ---------------------------------------------------------------- symbols
    def build_symbols(self):
        g = self.g
        rule_names = [n for n, _ in g.rules]
        if len(set(rule_names)) != len(rule_names):
            raise GrammarError('a rule is defined twice')
        token_names = [n for n, _, _ in g.tokens]
        for n in token_names:
            if n in rule_names:
                raise GrammarError('"%s" is both a rule and a token' % n)
        # Strings in rule order, first appearance.
        strings = []

        def walk(node):
            k = node[0]
            if k == 'str':
                if node[1] not in strings:
                    strings.append(node[1])
            elif k == 'sym':
                if node[1] not in rule_names and node[1] not in token_names:
                    raise GrammarError('unknown name "%s"' % node[1])
            elif k in ('seq', 'choice'):
                for c in node[1]:
                    walk(c)
            elif k in ('opt', 'rep', 'rep1'):
                walk(node[1])
            elif k == 'field':
                walk(node[2])
            elif k == 'alias':
                walk(node[1])
            elif k == 'prec':
                walk(node[3])
        for _, ast in g.rules:
            walk(ast)

        end = Symbol(0, 'end', 'end', False, True)
        self.symbols.append(end)
        public_of = {}
        for name, public, regex in g.tokens:
            hidden = name.startswith('_') or name in g.invisible
            s = Symbol(len(self.symbols), public, 'token', not hidden, not hidden)
            if isinstance(regex, list):
                if not g.word:
                    raise GrammarError('token "%s" is spelled as words but there is no @word' % name)
                s.words = regex
                s.keyword = True
            else:
                s.regex = regex
            self.symbols.append(s)
            self.by_name[name] = s
            if public != name:
                public_of[s.id] = public
        for text in strings:
            hidden = text in g.invisible
            s = Symbol(len(self.symbols), text, 'string', not hidden, False)
            s.text = text
            s.keyword = bool(g.word) and is_word(text) and text not in g.main_lexer
            self.symbols.append(s)
            self.strings[text] = s
        self.token_count = len(self.symbols)
        for s_id, public in public_of.items():
            if public not in self.by_name:
                raise GrammarError('token shown as unknown "%s"' % public)
            self.symbols[s_id].public = self.by_name[public].id
        for name in rule_names:
            hidden = name.startswith('_') or name in g.supertypes
            s = Symbol(len(self.symbols), name, 'rule', not hidden, True, name in g.supertypes)
            self.symbols.append(s)
            self.by_name[name] = s
        for n in g.extras:
            if n not in self.by_name or self.by_name[n].kind != 'token':
                raise GrammarError('extra "%s" is no token' % n)
        if g.word and (g.word not in self.by_name or self.by_name[g.word].kind != 'token'):
            raise GrammarError('word token "%s" is no token' % g.word)
        self.aliases = {}

    def sym(self, name):
        return self.by_name[name]

    def alias_symbol(self, name):
        if name in self.aliases:
            return self.aliases[name]
        s = Symbol(-1, name, 'alias', True, True)
        self.aliases[name] = s
        return s

    def new_aux(self, rule):
        n = self.aux_count.get(rule, 0) + 1
        self.aux_count[rule] = n
        s = Symbol(len(self.symbols), '%s_repeat%d' % (rule, n), 'aux', False, True)
        s.parent_rule = rule
        self.symbols.append(s)
        return s

    # ------------------------------------------------------------- flattening
    # An alternative is (elements, prec, assoc, dyn); an element is
    # [symbol id, field, alias symbol].
    def flatten(self, node, rule):
        k = node[0]
        if k == 'str':
            return [([[self.strings[node[1]].id, None, None]], None, None, None)]
        if k == 'sym':
            return [([[self.by_name[node[1]].id, None, None]], None, None, None)]
        if k == 'seq':
            alts = [([], None, None, None)]
            for child in node[1]:
                calts = self.flatten(child, rule)
                out = []
                for a in alts:
                    for c in calts:
                        out.append((a[0] + [list(e) for e in c[0]],
                                    c[1] if c[1] is not None else a[1],
                                    c[2] if c[2] is not None else a[2],
                                    c[3] if c[3] is not None else a[3]))
                alts = out
                if len(alts) > 4096:
                    raise GrammarError('rule "%s" expands to too many alternatives' % rule)
            return alts
        if k == 'choice':
            out = []
            for c in node[1]:
                out.extend(self.flatten(c, rule))
            return out
        if k == 'opt':
            return [([], None, None, None)] + self.flatten(node[1], rule)
        if k in ('rep', 'rep1'):
            aux = self.new_aux(rule)
            for elems, prec, assoc, dyn in self.flatten(node[1], rule):
                self.add_production(aux.id, elems, prec, assoc, dyn)
                self.add_production(aux.id, [[aux.id, None, None]] + [list(e) for e in elems], prec, assoc, dyn)
            one = ([[aux.id, None, None]], None, None, None)
            return [one] if k == 'rep1' else [([], None, None, None), one]
        if k == 'field':
            out = []
            for elems, p, a, d in self.flatten(node[2], rule):
                for e in elems:
                    e[1] = node[1]
                out.append((elems, p, a, d))
            return out
        if k == 'alias':
            target = self.alias_symbol(node[2])
            out = []
            for elems, p, a, d in self.flatten(node[1], rule):
                if len(elems) != 1:
                    raise GrammarError('rule "%s": an alias names one symbol' % rule)
                elems[0][2] = target
                out.append((elems, p, a, d))
            return out
        if k == 'prec':
            kind, n = node[1], node[2]
            out = []
            for elems, p, a, d in self.flatten(node[3], rule):
                if kind == 'prec_dynamic':
                    d = n
                else:
                    p = n
                    a = {'prec': None, 'prec_left': 'left', 'prec_right': 'right'}[kind]
                out.append((elems, p, a, d))
            return out
        raise GrammarError('rule "%s": cannot expand %r' % (rule, k))

    def add_production(self, lhs, elems, prec, assoc, dyn):
        p = Production(lhs, [e[0] for e in elems], [e[1] for e in elems],
                       [e[2] for e in elems], prec or 0, assoc, dyn or 0)
        self.productions.append(p)
        return p

    def build_productions(self):
        for name, ast in self.g.rules:
            lhs = self.by_name[name].id
            for elems, prec, assoc, dyn in self.flatten(ast, name):
                self.add_production(lhs, elems, prec, assoc, dyn)
        # Alias symbols come after every other symbol.
        for name, s in sorted(self.aliases.items(), key=lambda kv: kv[0]):
            s.id = len(self.symbols)
            self.symbols.append(s)
        for p in self.productions:
            p.aliases = [a.id if a is not None else 0 for a in p.aliases]
        for i, p in enumerate(self.productions):
            p.index = i
        has = set(p.lhs for p in self.productions)
        for s in self.symbols:
            if s.kind in ('rule', 'aux') and s.id not in has:
                raise GrammarError('rule "%s" has no production' % s.name)

    def rule_of(self, sid):
        s = self.symbols[sid]
        return s.parent_rule if s.kind == 'aux' else s.name


class Tables:
    """LR(0) automaton with LALR(1) lookaheads, actions and conflict checks."""

    def __init__(self, b):
        self.b = b
        self.syms = b.symbols
        self.T = b.token_count
        self.HASH = 1 << len(self.syms)     # the propagation marker
        start_sym = b.by_name[b.g.rules[0][0]].id
        self.start_sym = start_sym
        self.prods = list(b.productions)
        aug = Production(-1, [start_sym], [None], [0], 0, None, 0)
        aug.index = len(self.prods)
        self.prods.append(aug)
        self.aug = aug.index
        self.by_lhs = {}
        for p in self.prods:
            self.by_lhs.setdefault(p.lhs, []).append(p)
        self.compute_first()

    def is_nt(self, s):
        return s >= self.T

    def compute_first(self):
        nullable = set()
        first = {}
        for s in range(len(self.syms)):
            first[s] = (1 << s) if s < self.T else 0
        changed = True
        while changed:
            changed = False
            for p in self.prods:
                if p.lhs < 0:
                    continue
                f = first[p.lhs]
                all_null = True
                for s in p.rhs:
                    f |= first[s]
                    if s not in nullable:
                        all_null = False
                        break
                if f != first[p.lhs]:
                    first[p.lhs] = f
                    changed = True
                if all_null and p.lhs not in nullable:
                    nullable.add(p.lhs)
                    changed = True
        self.nullable = nullable
        self.first = first

    def first_of(self, seq):
        f = 0
        for s in seq:
            f |= self.first[s]
            if s not in self.nullable:
                return f, False
        return f, True

    def closure0(self, kernel):
        items = list(kernel)
        seen = set(kernel)
        nts = set()
        i = 0
        while i < len(items):
            pi, dot = items[i]
            i += 1
            rhs = self.prods[pi].rhs
            if dot < len(rhs) and self.is_nt(rhs[dot]) and rhs[dot] not in nts:
                nts.add(rhs[dot])
                for p in self.by_lhs[rhs[dot]]:
                    it = (p.index, 0)
                    if it not in seen:
                        seen.add(it)
                        items.append(it)
        return items, nts

    def build_lr0(self):
        start = frozenset([(self.aug, 0)])
        self.kernels = [start]
        self.kindex = {start: 0}
        self.gotos = []
        self.closures = []
        i = 0
        while i < len(self.kernels):
            items, nts = self.closure0(sorted(self.kernels[i]))
            self.closures.append(items)
            moves = {}
            for pi, dot in items:
                rhs = self.prods[pi].rhs
                if dot < len(rhs):
                    moves.setdefault(rhs[dot], []).append((pi, dot + 1))
            g = {}
            for s in sorted(moves):
                k = frozenset(moves[s])
                if k not in self.kindex:
                    self.kindex[k] = len(self.kernels)
                    self.kernels.append(k)
                g[s] = self.kindex[k]
            self.gotos.append(g)
            i += 1

    def build_lookaheads(self):
        # Nodes: (state, item) for kernel items and for empty productions of
        # the closure; each gets a lookahead bitset.
        edges_first = {}
        for nt, ps in self.by_lhs.items():
            lst = []
            for p in ps:
                if p.rhs and self.is_nt(p.rhs[0]):
                    f, n = self.first_of(p.rhs[1:])
                    lst.append((p.rhs[0], f, n))
            edges_first[nt] = lst
        la = {}
        prop = {}
        for st, kernel in enumerate(self.kernels):
            for k in kernel:
                la.setdefault((st, k), 0)
        la[(0, (self.aug, 0))] = 1 << 0
        for st, kernel in enumerate(self.kernels):
            g = self.gotos[st]
            for k in sorted(kernel):
                pi, dot = k
                rhs = self.prods[pi].rhs
                if dot >= len(rhs):
                    continue
                # the kernel item itself moves on
                tgt = (g[rhs[dot]], (pi, dot + 1))
                prop.setdefault((st, k), set()).add(tgt)
                if not self.is_nt(rhs[dot]):
                    continue
                f, n = self.first_of(rhs[dot + 1:])
                look = {rhs[dot]: f | (self.HASH if n else 0)}
                work = [rhs[dot]]
                while work:
                    b = work.pop()
                    lb = look[b]
                    for c, fc, nc in edges_first[b]:
                        new = fc | (lb if nc else 0)
                        old = look.get(c, 0)
                        if new | old != old:
                            look[c] = new | old
                            work.append(c)
                for b, lb in look.items():
                    for p in self.by_lhs[b]:
                        if p.rhs:
                            node = (g[p.rhs[0]], (p.index, 1))
                        else:
                            node = (st, (p.index, 0))
                        la[node] = la.get(node, 0) | (lb & ~self.HASH)
                        if lb & self.HASH:
                            prop.setdefault((st, k), set()).add(node)
        work = list(la.keys())
        inwork = set(work)
        while work:
            node = work.pop()
            inwork.discard(node)
            v = la[node]
            for t in prop.get(node, ()):
                old = la.get(t, 0)
                if v | old != old:
                    la[t] = v | old
                    if t not in inwork:
                        inwork.add(t)
                        work.append(t)
        self.la = la

    def item_text(self, pi, dot, look=None):
        p = self.prods[pi]
        name = self.syms[p.lhs].name if p.lhs >= 0 else "START"
        parts = []
        for i, s in enumerate(p.rhs):
            if i == dot:
                parts.append('•')
            sy = self.syms[s]
            parts.append("'%s'" % sy.name if sy.kind == 'string' else sy.name)
        if dot == len(p.rhs):
            parts.append('•')
        txt = '%s -> %s' % (name, ' '.join(parts))
        if p.prec:
            txt += '  (precedence %d%s)' % (p.prec, ', ' + p.assoc if p.assoc else '')
        if look is not None:
            txt += '  [lookahead %s]' % look
        return txt

    def build_actions(self):
        b = self.b
        declared = b.g.conflicts
        self.actions = []      # per LR state: {terminal: [action]}
        self.conflicts_used = set()
        errors = []
        for st, items in enumerate(self.closures):
            acts = {}
            reduces = {}
            for pi, dot in items:
                p = self.prods[pi]
                if dot == len(p.rhs):
                    lookset = self.la.get((st, (pi, dot)), 0)
                    t = 0
                    while lookset:
                        if lookset & 1:
                            reduces.setdefault(t, []).append(pi)
                        lookset >>= 1
                        t += 1
            shifts = {}
            for pi, dot in items:
                p = self.prods[pi]
                if dot < len(p.rhs) and p.rhs[dot] < self.T:
                    shifts.setdefault(p.rhs[dot], []).append((pi, dot))
            for t in sorted(set(reduces) | set(shifts)):
                rs = reduces.get(t, [])
                sh = shifts.get(t, [])
                if len(rs) == 1 and self.prods[rs[0]].lhs < 0:
                    acts[t] = [('accept',)]
                    continue
                chosen_r = list(rs)
                do_shift = bool(sh)
                if len(chosen_r) > 1:
                    top = max(self.prods[r].prec for r in chosen_r)
                    chosen_r = [r for r in chosen_r if self.prods[r].prec == top]
                if chosen_r and do_shift:
                    rp = max(self.prods[r].prec for r in chosen_r)
                    sp = [self.prods[pi].prec for pi, _ in sh]
                    if rp > max(sp):
                        do_shift = False
                    elif rp < min(sp):
                        chosen_r = []
                    elif rp == min(sp) == max(sp) and len(chosen_r) == 1:
                        assoc = self.prods[chosen_r[0]].assoc
                        if assoc == 'left':
                            do_shift = False
                        elif assoc == 'right':
                            chosen_r = []
                n_choices = len(chosen_r) + (1 if do_shift else 0)
                if n_choices > 1:
                    rules = set(b.rule_of(self.prods[r].lhs) for r in chosen_r)
                    ok = [i for i, c in enumerate(declared) if rules <= c]
                    if ok:
                        self.conflicts_used.add(ok[0])
                    else:
                        lines = ['conflict in state %d on %s:' % (st, self.syms[t].name)]
                        for r in chosen_r:
                            lines.append('  reduce  ' + self.item_text(r, len(self.prods[r].rhs)))
                        if do_shift:
                            for pi, dot in sh:
                                lines.append('  shift   ' + self.item_text(pi, dot))
                        lines.append('  declare @conflict %s to keep every reading, or give a precedence'
                                     % ' '.join(sorted(rules)))
                        errors.append('\n'.join(lines))
                        continue
                lst = [('reduce', r) for r in sorted(chosen_r)]
                if do_shift:
                    lst.append(('shift', self.gotos[st][t]))
                if lst:
                    acts[t] = lst
            self.actions.append(acts)
        if errors:
            raise GrammarError('\n\n'.join(errors[:10]) +
                               ('\n\n... and %d more' % (len(errors) - 10) if len(errors) > 10 else ''))
        unused = [i for i in range(len(declared)) if i not in self.conflicts_used]
        if unused:
            raise GrammarError('declared conflict %s never arises' %
                               ' '.join(sorted(declared[unused[0]])))
