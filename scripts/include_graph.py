#!/usr/bin/env python3
"""Reads the #include lines of the program's sources and reports what breaks the floor order.

  - folder circles among pure files: a pure file (no Windows header, directly or through our
    headers) of folder A includes one of folder B, and B reaches A back the same way;
  - file circles in any layer: a source and its own header count as one file, and two such
    files include each other, directly or through others;
  - files out of their floor: a Win32 file of a subsystem stands in its `win32/` folder (only
    `platform/`, the seam, holds both kinds), and a `win32/` folder holds nothing pure, so a path
    says which build a file belongs to. Pure files cannot include from a `win32/` folder: that
    would make them Win32.

Prints every edge that lies on a circle and exits with 1 when there is one; `--list` also
prints which files are pure and which are Win32. Tests and benchmarks stand above the
program and are not read.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["platform", "driverdata", "network", "engine", "player", "measure", "shell", "store", "resources"]
# The one folder that holds both kinds.
SEAM = "platform"

# System headers that only exist on Windows. A file including one of them is a Win32 file.
WINDOWS_HEADERS = {
    "windows.h", "windowsx.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h", "objbase.h",
    "combaseapi.h", "mmdeviceapi.h", "audioclient.h", "audiopolicy.h", "avrt.h", "dwmapi.h",
    "mmsystem.h", "mmreg.h", "ks.h", "ksmedia.h", "initguid.h", "functiondiscoverykeys_devpkey.h",
    "propsys.h", "propidl.h", "winspool.h", "wingdi.h", "winuser.h", "process.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def sources():
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT).replace(os.sep, "/")


def read_includes(path):
    ours, system = [], []
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if not m:
                continue
            if m.group(1) == '"':
                target = m.group(2)
                if not os.path.exists(os.path.join(ROOT, target)):
                    target = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
                ours.append(target)
            else:
                system.append(m.group(2).lower())
    return ours, system


def in_win32_folder(path):
    return "/win32/" in path


def unit(path):
    """A source and its own header are one file."""
    return os.path.splitext(path)[0]


def folder(path):
    return path.split("/", 1)[0]


def strongly_connected(nodes, edges):
    """Tarjan's components; returns the component index of every node."""
    index, low, comp, stack, on_stack = {}, {}, {}, [], set()
    counter = [0]

    def visit(v):
        work = [(v, iter(sorted(edges.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(edges.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp[w] = node
                    if w == node:
                        break

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return comp


def edges_on_circles(edges):
    nodes = set(edges) | {w for targets in edges.values() for w in targets}
    comp = strongly_connected(nodes, edges)
    return sorted((a, b) for a, targets in edges.items() for b in targets if a != b and comp[a] == comp[b])


def main():
    files = list(sources())
    includes = {}
    missing = []
    for path in files:
        ours, system = read_includes(path)
        includes[path] = (ours, system)
        missing += [(path, t) for t in ours if t not in includes and not os.path.exists(os.path.join(ROOT, t))]

    # Win32: a Windows header directly, or any of our headers that is Win32.
    win32 = {p for p, (_, system) in includes.items() if WINDOWS_HEADERS & set(system)}
    changed = True
    while changed:
        changed = False
        for path, (ours, _) in includes.items():
            if path not in win32 and any(t in win32 for t in ours):
                win32.add(path)
                changed = True
    pure = [p for p in files if p not in win32]

    folder_edges = {}
    for path in pure:
        for target in includes[path][0]:
            if folder(target) != folder(path):
                folder_edges.setdefault(folder(path), set()).add(folder(target))
    file_edges = {}
    for path in files:
        for target in includes[path][0]:
            if unit(target) != unit(path):
                file_edges.setdefault(unit(path), set()).add(unit(target))

    if "--list" in sys.argv:
        print("pure:  " + " ".join(pure))
        print("win32: " + " ".join(sorted(win32)))
        print()

    misplaced = [p for p in sorted(win32) if folder(p) != SEAM and not in_win32_folder(p)]
    misplaced += [p for p in pure if in_win32_folder(p)]

    folder_circles = edges_on_circles(folder_edges)
    file_circles = edges_on_circles(file_edges)
    for path, target in missing:
        print(f"missing include: {path} -> {target}")
    for a, b in folder_circles:
        witnesses = [p for p in pure for t in includes[p][0] if folder(p) == a and folder(t) == b]
        print(f"folder circle among pure files: {a} -> {b} (e.g. {witnesses[0]})")
    for a, b in file_circles:
        print(f"file circle: {a} -> {b}")
    for path in misplaced:
        kind = "Win32" if path in win32 else "pure"
        print(f"{kind} file out of its floor: {path}")
    print(f"{len(pure)} pure and {len(win32)} Win32 files; "
          f"{len(folder_circles)} folder edges and {len(file_circles)} file edges on circles; "
          f"{len(misplaced)} files out of their floor")
    return 1 if folder_circles or file_circles or missing or misplaced else 0


if __name__ == "__main__":
    sys.exit(main())
