#!/usr/bin/env python3
"""Checks every quoted #include of the sources against the room table in
docs/layout.md: a file of room R may include only what R's row allows.

usage: check_rooms.py SOURCE_DIR
Exits 0 when every include keeps the rules, 1 (listing each one that breaks
them, with file and line) otherwise, 2 when the table cannot be read."""
import os
import re
import sys

TABLE_ROW = re.compile(r'^\|\s*`([^`]+)`\s*\|(.*)\|\s*$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE = re.compile(r'\.(h|hpp|cpp|cc|c|rc)$')


def read_rooms(layout):
    """The rooms and what each may include, from the table's rows
    (| `room/` | `seen/` `other/` |); `*` allows every room."""
    rooms = {}
    with open(layout, encoding='utf-8') as text:
        for line in text:
            match = TABLE_ROW.match(line)
            if match and match.group(1).endswith('/'):
                rooms[match.group(1)] = re.findall(r'`([^`]+)`', match.group(2))
    return rooms


def room_of(path, rooms):
    """The longest room that holds path, or None."""
    holding = [room for room in rooms if path.startswith(room)]
    return max(holding, key=len) if holding else None


def allowed(target, seen):
    return any(room == '*' or target.startswith(room) for room in seen)


def main():
    if len(sys.argv) != 2:
        print('usage: check_rooms.py SOURCE_DIR', file=sys.stderr)
        return 2
    source = sys.argv[1]
    layout = os.path.join(source, 'docs', 'layout.md')
    try:
        rooms = read_rooms(layout)
    except OSError as error:
        print(f'check_rooms: {layout}: {error.strerror}', file=sys.stderr)
        return 2
    if not rooms:
        print(f'check_rooms: {layout} has no room table', file=sys.stderr)
        return 2
    broken = 0
    checked = 0
    for top in sorted(rooms):
        folder = os.path.join(source, top)
        for root, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if d not in ('node_modules', 'build'))
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(root, name), source).replace(os.sep, '/')
                room = room_of(path, rooms)
                if room != top:
                    continue  # a room of its own below this one
                with open(os.path.join(root, name), encoding='utf-8', errors='replace') as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match or '/' not in match.group(1):
                            continue
                        checked += 1
                        target = match.group(1)
                        if not allowed(target, rooms[room]):
                            print(f'{path}:{number}: {room} may not include "{target}"')
                            broken += 1
    print(f'{checked} includes checked, {broken} break the room rules')
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main())
