#!/usr/bin/env python3
"""The layers of src/: a file includes headers of its own layer or of lower
ones, never of a layer above (docs/design-notes.md, "Layers").

    tests/scripts/layers.py <repository>

Fails on every upward include that tests/scripts/layer-exceptions.txt does
not list, and on every listed exception that no longer occurs (so that the
list only shrinks). A line of that file is `<file> <header>  # reason`, both
paths relative to src/.
"""
import os
import re
import sys

LAYERS = {
    'platform': 1,
    'foundation': 2, 'prefs': 2, 'bridges': 2, 'codecs': 2, 'records': 2,
    'metadata': 3, 'formats': 3, 'processing': 3,
    'windows': 4, 'tools': 4, 'effects': 4, 'fileio': 4,
    'browser': 5, 'slideshow': 5, 'batch': 5, 'scripting': 5, 'printing': 5,
    'shell': 6,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def upward_includes(src):
    found = set()
    for folder, _, names in os.walk(src):
        for name in names:
            if not name.endswith(('.h', '.cpp', '.inc', '.hpp')):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src)
            top = rel.split('/')[0]
            if top not in LAYERS:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                target = header.split('/')[0]
                if target in LAYERS and LAYERS[target] > LAYERS[top]:
                    found.add((rel, header))
    return found


def exceptions(path):
    listed = {}
    if not os.path.exists(path):
        return listed
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            text = line.split('#', 1)[0].split()
            if not text:
                continue
            if len(text) != 2 or '#' not in line:
                sys.exit(f'{path}:{number}: expected "<file> <header>  # reason"')
            listed[(text[0], text[1])] = number
    return listed


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else '.'
    src = os.path.join(repo, 'src')
    listed = exceptions(os.path.join(repo, 'tests', 'scripts', 'layer-exceptions.txt'))
    found = upward_includes(src)
    status = 0
    new = sorted(found - listed.keys())
    if new:
        status = 1
        print('includes of a higher layer (src/<file> -> <header>):')
        for rel, header in new:
            print(f'  {rel} -> {header}  (layer {LAYERS[rel.split("/")[0]]} includes layer {LAYERS[header.split("/")[0]]})')
    gone = sorted(listed.keys() - found)
    if gone:
        status = 1
        print('listed in tests/scripts/layer-exceptions.txt but no longer included: remove the lines')
        for rel, header in gone:
            print(f'  line {listed[(rel, header)]}: {rel} {header}')
    if status == 0:
        print(f'layers hold ({len(found)} listed exceptions)')
    return status


if __name__ == '__main__':
    sys.exit(main())
