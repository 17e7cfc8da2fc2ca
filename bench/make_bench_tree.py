#!/usr/bin/env python3
"""Writes a realistic photo-collection tree for the add benchmarks.

Folders are years, months and events with a few levels of nesting; files are
mostly pictures with real format signatures (JPEG, PNG, GIF), some videos,
sounds, text and office files, camera raw files that no category claims,
sidecar files, a thumbnail dot-folder now and then, and a few folders without
any picture. Sizes follow a long-tailed spread. The same seed gives the same
tree, so runs compare.

    bench/make_bench_tree.py TREE [--files 100000] [--folders 2000] [--mean-kb 8]
    bench/make_bench_tree.py TREE --colliding 4000 [--kb 8]

The colliding variant writes files that all have the same size and the same
catalog checksum (a fixed word, then random words each written twice, so that
the XOR of the words is the fixed one) and different bytes: the worst case of
the duplicate search.
"""

import argparse
import os
import random
import sys

SIGNATURES = {
    "jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
    "png": b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR",
    "gif": b"GIF89a\x10\x00\x10\x00",
    "mp4": b"\x00\x00\x00\x18ftypmp42\x00\x00\x00\x00",
    "mp3": b"ID3\x03\x00\x00\x00\x00\x00\x00",
    "pdf": b"%PDF-1.4\n",
    "txt": b"Notes from the trip\n",
    "cr2": b"II*\x00\x10\x00\x00\x00CR\x02\x00",
    "xmp": b"<x:xmpmeta xmlns:x='adobe:ns:meta/'>",
}
# Extension, share of files, and whether the name is upper case (cameras).
KINDS = [("jpg", 0.62, True), ("jpg", 0.08, False), ("png", 0.06, False), ("gif", 0.02, False),
         ("mp4", 0.04, True), ("mp3", 0.03, False), ("pdf", 0.03, False), ("txt", 0.03, False),
         ("cr2", 0.05, True), ("xmp", 0.04, False)]
EVENTS = ["Birthday", "Holiday", "Garden", "School Play", "Beach", "Wedding", "Hiking", "Snow",
          "Zoo", "Concert", "Family", "Party", "Trip to Paris", "Été à Lyon", "Christmas"]


def folder_names(rng, count):
    folders = []
    year = 2001
    while len(folders) < count:
        for month in range(1, 13):
            base = f"{year}/{month:02d}"
            folders.append(base)
            for _ in range(rng.randint(0, 3)):
                event = f"{base}/{rng.choice(EVENTS)} {rng.randint(1, 28)}"
                folders.append(event)
                if rng.random() < 0.2:
                    folders.append(f"{event}/selected")
            if len(folders) >= count:
                break
        year += 1
    return sorted(set(folders))[:count]


def write_colliding(tree, count, kb, rng):
    pairs = (kb * 1024 - 8) // 16
    for i in range(count):
        folder = os.path.join(tree, f"set {i // 500}")
        os.makedirs(folder, exist_ok=True)
        body = bytearray(SIGNATURES["jpg"][:8])
        for _ in range(pairs):
            word = rng.getrandbits(64).to_bytes(8, "little")
            body += word + word
        with open(os.path.join(folder, f"IMG_{i:05d}.JPG"), "wb") as f:
            f.write(body)
    print(f"{tree}: {count} colliding files of {8 + 16 * pairs} bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree")
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--folders", type=int, default=2000)
    parser.add_argument("--mean-kb", type=float, default=8.0)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--colliding", type=int, default=0)
    parser.add_argument("--kb", type=int, default=8)
    args = parser.parse_args()
    if args.colliding:
        write_colliding(args.tree, args.colliding, args.kb, random.Random(args.seed))
        return

    if os.path.exists(args.tree) and os.listdir(args.tree):
        sys.exit(f"{args.tree} exists and is not empty")
    rng = random.Random(args.seed)
    folders = folder_names(rng, args.folders)
    weights = [k[1] for k in KINDS]
    filler = bytes(rng.getrandbits(8) for _ in range(1 << 20))
    counters = {}
    written = 0
    for i in range(args.files):
        # Every folder gets at least one file.
        folder = folders[i] if i < len(folders) else rng.choice(folders)
        ext, _, upper = rng.choices(KINDS, weights)[0]
        n = counters.get(folder, 0) + 1
        counters[folder] = n
        name = f"IMG_{n:04d}.{ext.upper()}" if upper else f"{rng.choice(EVENTS).lower()} {n}.{ext}"
        size = max(64, min(int(rng.lognormvariate(0, 1.0) * args.mean_kb * 1024 / 1.65), len(filler)))
        path = os.path.join(args.tree, folder)
        os.makedirs(path, exist_ok=True)
        offset = rng.randrange(len(filler) - size + 1)
        head = SIGNATURES[ext]
        with open(os.path.join(path, name), "wb") as f:
            f.write(head + filler[offset:offset + size - len(head)])
        written += size
        if rng.random() < 0.002:
            thumbs = os.path.join(path, ".thumbnails")
            os.makedirs(thumbs, exist_ok=True)
            with open(os.path.join(thumbs, name + ".png"), "wb") as f:
                f.write(SIGNATURES["png"])
    for k in range(max(1, args.folders // 100)):
        empty = os.path.join(args.tree, "Documents", f"letters {k}")
        os.makedirs(empty, exist_ok=True)
        with open(os.path.join(empty, "letter.odt"), "wb") as f:
            f.write(b"PK\x03\x04")
    print(f"{args.tree}: {args.files} files, {len(folders)} folders, {written / 2**20:.0f} MiB")


if __name__ == "__main__":
    main()
