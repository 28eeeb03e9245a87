#!/usr/bin/env python3
"""Table generator for the tree-sitter runtime.

Usage: tsgen.py GRAMMAR -o parser.c [--function NAME]

Reads a grammar in the notation of notation.py and writes parser.c for the
runtime's language ABI 14. A conflict that the grammar neither resolves by
precedence nor declares stops the generator with the items involved."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from notation import GrammarError, read_grammar  # noqa: E402
from tables import Builder, Tables  # noqa: E402
from emit import Emitter  # noqa: E402


def generate(text):
    g = read_grammar(text)
    b = Builder(g)
    b.build_symbols()
    b.build_productions()
    t = Tables(b)
    t.build_lr0()
    t.build_lookaheads()
    t.build_actions()
    return Emitter(b, t).write('tree_sitter_' + g.name)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('grammar')
    ap.add_argument('-o', '--output', required=True)
    args = ap.parse_args(argv)
    try:
        with open(args.grammar, encoding='utf-8') as f:
            text = f.read()
        c = generate(text)
    except GrammarError as e:
        sys.stderr.write('%s: %s\n' % (args.grammar, e))
        return 1
    except OSError as e:
        sys.stderr.write('%s\n' % e)
        return 1
    tmp = args.output + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write(c)
    os.replace(tmp, args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
