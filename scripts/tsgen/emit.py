"""Writes parser.c for the tree-sitter runtime (language ABI 14)."""

from notation import GrammarError
import lexgen
from tables import is_word


def c_string(s):
    out = []
    for ch in s:
        o = ord(ch)
        if ch in '\\"':
            out.append('\\' + ch)
        elif 32 <= o < 127:
            out.append(ch)
        else:
            out.append('\\x%02x' % o if o < 256 else '?')
    return '"' + ''.join(out) + '"'


def number_array(out, declaration, values, per_line):
    """A C array of numbers; an empty one holds a single 0."""
    values = values or [0]
    out.append(declaration + ' = {')
    for i in range(0, len(values), per_line):
        out.append('  ' + ', '.join(str(v) for v in values[i:i + per_line]) + ',')
    out.append('};')
    out.append('')


class Emitter:
    def __init__(self, b, t):
        self.b = b
        self.t = t
        self.syms = b.symbols
        self.T = b.token_count

    # ------------------------------------------------------------ fields/ids
    def production_ids(self):
        b = self.b
        field_names = sorted(set(f for p in b.productions for f in p.fields if f))
        self.field_names = field_names
        fid = {n: i + 1 for i, n in enumerate(field_names)}
        hidden = lambda s: self.syms[s].kind in ('rule', 'aux') and not self.syms[s].visible
        fields_of = {}
        changed = True
        while changed:
            changed = False
            for p in b.productions:
                cur = fields_of.setdefault(p.lhs, set())
                new = set(f for f in p.fields if f)
                for i, s in enumerate(p.rhs):
                    if hidden(s) and not p.aliases[i]:
                        new |= fields_of.get(s, set())
                if not new <= cur:
                    cur |= new
                    changed = True
        ids = {(): 0}
        self.id_keys = [((), ())]
        for p in b.productions:
            entries = []
            for i, s in enumerate(p.rhs):
                if p.fields[i]:
                    entries.append((fid[p.fields[i]], i, False))
                if hidden(s) and not p.aliases[i]:
                    for f in fields_of.get(s, ()):
                        if f != p.fields[i]:
                            entries.append((fid[f], i, True))
            entries.sort()
            aliases = tuple(p.aliases) if any(p.aliases) else ()
            key = (tuple(entries), aliases)
            if key == ((), ()):
                p.production_id = 0
                continue
            if key not in ids:
                ids[key] = len(self.id_keys)
                self.id_keys.append(key)
            p.production_id = ids[key]
        self.max_alias_len = max([len(p.rhs) for p in b.productions] + [1])

    # ------------------------------------------------------------------ lex
    def build_lexers(self):
        b, g = self.b, self.b.g
        nfa = lexgen.Nfa()
        starts = {}
        priority = {}
        main_tokens = [s for s in self.syms[1:self.T] if not s.keyword]
        for s in main_tokens:
            if s.kind == 'string':
                starts[s.id] = lexgen.add_string(nfa, s.text, s.id, g.ignore_case and is_word(s.text))
                priority[s.id] = (0, s.id)
            else:
                starts[s.id] = lexgen.add_regex(nfa, s.regex, g.fragments, s.id, 'token ' + s.name)
                priority[s.id] = (1, s.id)
        skip = lexgen.parse_class(g.skip, '@skip') if g.skip else []
        dfa = lexgen.Dfa(nfa, priority)
        word = b.by_name[g.word].id if g.word else None
        extras = [b.by_name[n].id for n in g.extras]

        def lex_state_for(tokens, eof):
            return dfa.start([starts[t] for t in sorted(tokens)], skip, eof)

        self.lex_modes = []
        all_main = set(starts)
        self.lex_modes.append(lex_state_for(all_main, True))
        for st in self.order:
            acts = self.t.actions[st]
            valid = set(acts) | set(extras)
            eof = 0 in valid
            valid.discard(0)
            tokens = set()
            for s in valid:
                if self.syms[s].keyword:
                    if word is None:
                        raise GrammarError('keyword without word token')
                    tokens.add(word)
                else:
                    tokens.add(s)
            self.lex_modes.append(lex_state_for(tokens, eof))
        dfa.build()
        self.dfa = dfa
        kw = [s for s in self.syms[1:self.T] if s.keyword]
        knfa = lexgen.Nfa()
        kstarts = []
        for s in kw:
            for text in (s.words or [s.text]):
                kstarts.append(lexgen.add_string(knfa, text, s.id, g.ignore_case))
        kdfa = lexgen.Dfa(knfa, {s.id: (0, s.id) for s in kw})
        kdfa.start(kstarts, [], False)
        kdfa.build()
        self.kdfa = kdfa

    def lex_function(self, name, dfa, out):
        out.append('static bool %s(TSLexer *lexer, TSStateId state) {' % name)
        out.append('  START_LEXER();')
        out.append('  eof = lexer->eof(lexer);')
        out.append('  switch (state) {')
        eof_state = None
        if any(st['eof'] for st in dfa.states):
            eof_state = len(dfa.states)
        for sid, st in enumerate(dfa.states):
            out.append('    case %d:' % sid)
            if st['accept'] is not None:
                out.append('      ACCEPT_TOKEN(%d);' % st['accept'])
            if st['eof']:
                out.append('      if (eof) ADVANCE(%d);' % eof_state)
            if st['skip']:
                out.append('      if (%s) SKIP(%d);' % (self.cond(st['skip']), sid))
            groups = {}
            order = []
            for lo, hi, tgt in st['trans']:
                if tgt not in groups:
                    groups[tgt] = []
                    order.append(tgt)
                groups[tgt].append((lo, hi))
            for tgt in order:
                out.append('      if (%s) ADVANCE(%d);' % (self.cond(groups[tgt]), tgt))
            out.append('      END_STATE();')
        if eof_state is not None:
            out.append('    case %d:' % eof_state)
            out.append('      ACCEPT_TOKEN(ts_builtin_sym_end);')
            out.append('      END_STATE();')
        out.append('    default:')
        out.append('      return false;')
        out.append('  }')
        out.append('}')
        out.append('')

    @staticmethod
    def cond(ranges):
        parts = []
        for lo, hi in ranges:
            if lo == hi:
                parts.append('lookahead == %d' % lo)
            elif hi == lexgen.MAX_CHAR:
                parts.append('lookahead >= %d' % lo)
            else:
                parts.append('(%d <= lookahead && lookahead <= %d)' % (lo, hi))
        return ' || '.join(parts)

    # ---------------------------------------------------------------- tables
    # States with many entries go into the large table, read by direct index; the others
    # into the small table, which keeps the tables compact. State 0 is the runtime's error
    # recovery state and state 1 the start state; the large states come first.
    LARGE_STATE_ENTRIES = 48

    def order_states(self):
        extras = [self.b.by_name[n].id for n in self.b.g.extras]
        count = []
        for st, acts in enumerate(self.t.actions):
            n = len(set(acts) | set(extras)) + sum(1 for s in self.t.gotos[st] if s >= self.T)
            count.append(n)
        large = [0] + [st for st in range(1, len(count)) if count[st] > self.LARGE_STATE_ENTRIES]
        small = [st for st in range(1, len(count)) if count[st] <= self.LARGE_STATE_ENTRIES]
        self.new_id = {}
        for i, st in enumerate(large + small):
            self.new_id[st] = i + 1
        self.order = large + small
        self.large_count = 1 + len(large)

    def action_lists(self):
        self.order_states()
        extras = [self.b.by_name[n].id for n in self.b.g.extras]
        index = {}
        entries = []   # list of (count, actions)
        pos = [0]

        def intern(lst):
            key = tuple(lst)
            if key not in index:
                index[key] = pos[0]
                entries.append(key)
                pos[0] += 1 + len(key)
            return index[key]
        intern(())
        rows = []
        # error recovery state
        row = {}
        for s in range(self.T):
            row[s] = intern((('extra',),) if s in extras else (('recover',),))
        rows.append((row, {}))
        for st in self.order:
            acts = self.t.actions[st]
            row = {}
            for s, lst in acts.items():
                conv = []
                for a in lst:
                    if a[0] == 'shift':
                        conv.append(('shift', self.new_id[a[1]]))
                    elif a[0] == 'reduce':
                        conv.append(('reduce', a[1]))
                    else:
                        conv.append(a)
                row[s] = intern(tuple(conv))
            for e in extras:
                if e not in row:
                    row[e] = intern((('extra',),))
            gotos = {s: self.new_id[tgt] for s, tgt in self.t.gotos[st].items() if s >= self.T}
            rows.append((row, gotos))
        self.rows = rows
        self.entries = entries

    def action_text(self, a):
        if a[0] == 'shift':
            return 'SHIFT(%d)' % a[1]
        if a[0] == 'extra':
            return 'SHIFT_EXTRA()'
        if a[0] == 'recover':
            return 'RECOVER()'
        if a[0] == 'accept':
            return 'ACCEPT_INPUT()'
        p = self.t.prods[a[1]]
        extra = ''
        if p.dyn:
            extra += ', .dynamic_precedence = %d' % p.dyn
        if p.production_id:
            extra += ', .production_id = %d' % p.production_id
        return 'REDUCE(%d, %d%s)' % (p.lhs, len(p.rhs), extra)

    def write(self, func_name):
        self.production_ids()
        self.action_lists()
        self.build_lexers()
        syms = self.syms
        state_count = len(self.rows)
        out = []
        out.append('/* Generated by scripts/tsgen from the grammar beside this file. Do not edit. */')
        out.append('#include <tree_sitter/parser.h>')
        out.append('')
        out.append('#if defined(__GNUC__) || defined(__clang__)')
        out.append('#pragma GCC diagnostic push')
        out.append('#pragma GCC diagnostic ignored "-Wmissing-field-initializers"')
        out.append('#endif')
        out.append('')
        defs = [('LANGUAGE_VERSION', 14), ('STATE_COUNT', state_count),
                ('LARGE_STATE_COUNT', self.large_count), ('SYMBOL_COUNT', len(syms)),
                ('ALIAS_COUNT', sum(1 for s in syms if s.kind == 'alias')),
                ('TOKEN_COUNT', self.T), ('EXTERNAL_TOKEN_COUNT', 0),
                ('FIELD_COUNT', len(self.field_names)),
                ('MAX_ALIAS_SEQUENCE_LENGTH', self.max_alias_len),
                ('PRODUCTION_ID_COUNT', len(self.id_keys))]
        for k, v in defs:
            out.append('#define %s %d' % (k, v))
        out.append('')
        out.append('static const char * const ts_symbol_names[] = {')
        for s in syms:
            out.append('  [%d] = %s,' % (s.id, c_string(s.name)))
        out.append('};')
        out.append('')
        out.append('static const TSSymbol ts_symbol_map[] = {')
        for s in syms:
            out.append('  [%d] = %d,' % (s.id, s.public))
        out.append('};')
        out.append('')
        out.append('static const TSSymbolMetadata ts_symbol_metadata[] = {')
        for s in syms:
            out.append('  [%d] = {.visible = %s, .named = %s%s},  /* %s */' % (
                s.id, 'true' if s.visible else 'false', 'true' if s.named else 'false',
                ', .supertype = true' if s.supertype else '', s.name.replace('*/', '* /')))
        out.append('};')
        out.append('')
        out.append('static const char * const ts_field_names[] = {')
        out.append('  [0] = NULL,')
        for i, n in enumerate(self.field_names):
            out.append('  [%d] = %s,' % (i + 1, c_string(n)))
        out.append('};')
        out.append('')
        slices = []
        flat = []
        for entries, _ in self.id_keys:
            slices.append((len(flat), len(entries)))
            flat.extend(entries)
        out.append('static const TSFieldMapSlice ts_field_map_slices[PRODUCTION_ID_COUNT] = {')
        for i, (idx, ln) in enumerate(slices):
            if ln:
                out.append('  [%d] = {.index = %d, .length = %d},' % (i, idx, ln))
        out.append('};')
        out.append('')
        out.append('static const TSFieldMapEntry ts_field_map_entries[] = {')
        for f, c, inh in flat:
            out.append('  {%d, %d, %s},' % (f, c, 'true' if inh else 'false'))
        if not flat:
            out.append('  {0, 0, false},')
        out.append('};')
        out.append('')
        out.append('static const TSSymbol ts_alias_sequences[PRODUCTION_ID_COUNT][MAX_ALIAS_SEQUENCE_LENGTH] = {')
        for i, (_, aliases) in enumerate(self.id_keys):
            if any(aliases):
                out.append('  [%d] = {%s},' % (i, ', '.join('[%d] = %d' % (j, a) for j, a in enumerate(aliases) if a)))
        out.append('};')
        out.append('')
        out.append('static const uint16_t ts_non_terminal_alias_map[] = {')
        out.append('  0,')
        out.append('};')
        out.append('')
        number_array(out, 'static const TSStateId ts_primary_state_ids[STATE_COUNT]', list(range(state_count)), 20)
        self.lex_function('ts_lex', self.dfa, out)
        self.lex_function('ts_lex_keywords', self.kdfa, out)
        out.append('static const TSLexMode ts_lex_modes[STATE_COUNT] = {')
        for i, m in enumerate(self.lex_modes):
            out.append('  [%d] = {.lex_state = %d},' % (i, m))
        out.append('};')
        out.append('')
        out.append('static const uint16_t ts_parse_table[LARGE_STATE_COUNT][SYMBOL_COUNT] = {')
        for st, (row, gotos) in enumerate(self.rows[:self.large_count]):
            cells = sorted(list(row.items()) + list(gotos.items()))
            cells = [(s, v) for s, v in cells if v]
            out.append('  [%d] = {%s},' % (st, ', '.join('[%d] = %d' % c for c in cells)))
        out.append('};')
        out.append('')
        # Small states: groups of symbols sharing one value (an action list or a state).
        small = []
        offsets = []
        for row, gotos in self.rows[self.large_count:]:
            offsets.append(len(small))
            groups = {}
            for s_, v in sorted(list(row.items()) + list(gotos.items())):
                if v:
                    groups.setdefault(v, []).append(s_)
            small.append(len(groups))
            for v in sorted(groups, key=lambda v: (groups[v][0], v)):
                small.append(v)
                small.append(len(groups[v]))
                small.extend(groups[v])
        number_array(out, 'static const uint16_t ts_small_parse_table[]', small, 24)
        number_array(out, 'static const uint32_t ts_small_parse_table_map[]', offsets, 16)
        out.append('static const TSParseActionEntry ts_parse_actions[] = {')
        pos = 0
        for key in self.entries:
            acts = ', '.join(self.action_text(a) for a in key)
            out.append('  [%d] = {.entry = {.count = %d, .reusable = false}}%s' % (
                pos, len(key), (', ' + acts + ',') if key else ','))
            pos += 1 + len(key)
        out.append('};')
        out.append('')
        out.append('#ifdef _WIN32')
        out.append('#define TS_PUBLIC __declspec(dllexport)')
        out.append('#else')
        out.append('#define TS_PUBLIC __attribute__((visibility("default")))')
        out.append('#endif')
        out.append('')
        out.append('TS_PUBLIC const TSLanguage *%s(void) {' % func_name)
        out.append('  static const TSLanguage language = {')
        fields = [
            ('version', 'LANGUAGE_VERSION'), ('symbol_count', 'SYMBOL_COUNT'),
            ('alias_count', 'ALIAS_COUNT'), ('token_count', 'TOKEN_COUNT'),
            ('external_token_count', 'EXTERNAL_TOKEN_COUNT'), ('state_count', 'STATE_COUNT'),
            ('large_state_count', 'LARGE_STATE_COUNT'), ('production_id_count', 'PRODUCTION_ID_COUNT'),
            ('field_count', 'FIELD_COUNT'), ('max_alias_sequence_length', 'MAX_ALIAS_SEQUENCE_LENGTH'),
            ('parse_table', '&ts_parse_table[0][0]'), ('small_parse_table', 'ts_small_parse_table'),
            ('small_parse_table_map', 'ts_small_parse_table_map'), ('parse_actions', 'ts_parse_actions'),
            ('symbol_names', 'ts_symbol_names'), ('field_names', 'ts_field_names'),
            ('field_map_slices', 'ts_field_map_slices'), ('field_map_entries', 'ts_field_map_entries'),
            ('symbol_metadata', 'ts_symbol_metadata'), ('public_symbol_map', 'ts_symbol_map'),
            ('alias_map', 'ts_non_terminal_alias_map'), ('alias_sequences', '&ts_alias_sequences[0][0]'),
            ('lex_modes', 'ts_lex_modes'), ('lex_fn', 'ts_lex'),
        ]
        if self.kdfa.states and any(st['accept'] is not None for st in self.kdfa.states):
            fields.append(('keyword_lex_fn', 'ts_lex_keywords'))
            fields.append(('keyword_capture_token', '%d' % self.b.by_name[self.b.g.word].id))
        fields.append(('primary_state_ids', 'ts_primary_state_ids'))
        for k, v in fields:
            out.append('    .%s = %s,' % (k, v))
        out.append('  };')
        out.append('  return &language;')
        out.append('}')
        out.append('')
        out.append('#if defined(__GNUC__) || defined(__clang__)')
        out.append('#pragma GCC diagnostic pop')
        out.append('#endif')
        out.append('')
        return '\n'.join(out)
