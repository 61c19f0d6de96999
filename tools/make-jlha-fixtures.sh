#!/bin/sh
# Makes the -lh5- fixtures of the LH5 interoperability test with jlha (jlha-utils):
# tests/lh5/fixtures/jlha/NAME.bin is an input, NAME.lzh the archive jlha made of it.
# The inputs are generated deterministically here; run once and commit the results, so
# that the tests need no Java.
set -eu
command -v jlha >/dev/null || { echo "jlha not found (apt-get install jlha-utils)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 not found" >&2; exit 1; }

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/lh5/fixtures/jlha"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
def save(name, data):
    with open(f"{work}/{name}.bin", "wb") as f:
        f.write(bytes(data))

rng = random.Random(20261216)
words = ["setup", "install", "the", "file", "directory", "program", "registry", "key",
         "value", "shortcut", "desktop", "menu", "windows", "system", "uninstall", "of", "and"]

# Prose-like text: literals and short to medium matches.
text = []
while len(text) < 24000:
    text += (rng.choice(words) + rng.choice([" ", " ", " ", ", ", ".\r\n"])).encode()
save("text", text[:24000])

# Structured binary: small-step integer tables, opcode-like bytes, some noise.
binary = bytearray()
value = 1000
while len(binary) < 16000:
    kind = rng.randrange(3)
    for _ in range(rng.randrange(50, 400)):
        if kind == 0:
            value = (value + rng.randrange(300)) & 0xFFFFFFFF
            binary += value.to_bytes(4, "little")
        elif kind == 1:
            binary.append(rng.choice([0x8B, 0x89, 0xE8, 0x83, 0xFF, 0x50, 0xC3, 0x90]))
        else:
            binary.append(rng.randrange(256))
save("binary", binary[:16000])

# Long runs and repeats: matches of 256 bytes, matches reaching far back.
runs = bytearray()
block = bytes(rng.randrange(256) for _ in range(3000))
while len(runs) < 40000:
    runs += bytes([rng.randrange(256)]) * rng.randrange(1, 700)
    runs += block[: rng.randrange(100, 3000)]
save("runs", runs[:40000])

# More than one block: over 65535 symbols of mostly literals.
many = bytearray()
while len(many) < 70000:
    many += rng.choice(words).encode() if rng.randrange(4) == 0 else bytes([rng.randrange(97, 123)])
save("many-symbols", many[:70000])

PY

for input in "$work"/*.bin; do
    name=$(basename "$input" .bin)
    (cd "$work" && rm -f "$name.lzh" && jlha cq5 "$name.lzh" "$name.bin" >/dev/null)
    cp "$input" "$out/$name.bin"
    cp "$work/$name.lzh" "$out/$name.lzh"
done
ls -l "$out"
