#!/usr/bin/env python3
"""Writes KWOUnicodeTables.cpp: the character categories and the case table of KWOUnicode.

The tables come from the Unicode Character Database 15.0.0 as Debian's package unicode-data
15.0.0-1 installs it (/usr/share/unicode). The output is committed; the build never runs this.

    python3 components/runtime/KWOUnicodeTables.py [ucd-folder] > components/runtime/KWOUnicodeTables.cpp

Categories: a first level of 256 block numbers (by the high byte of a code unit) and the
distinct 256-byte blocks (by the low byte); identical blocks are stored once.

Case table: entries (flags, upper, lower, lower2, lower3) in the order of the blocks below,
inside a block by upper-case unit, then lower-case unit. Flags:
  1  a case pair: each unit maps to the other;
  2  upper-casing only: the lower-case unit upper-cases to this upper unit, whose own
     lower-case form is another one (MICRO SIGN -> GREEK CAPITAL MU, LONG S -> S);
  8  lower-casing only: the upper-case unit lower-cases to the lower unit(s), whose own
     upper-case form is another one (KELVIN SIGN -> k, I WITH DOT ABOVE -> i + COMBINING DOT);
  4  never applied: a language- or context-dependent mapping, a full case folding (SHARP S
     -> s s, the ff ligature -> f f), or one that would change the mapping of another unit
     (the lookups use the mask 1 | 2 | 8).
"""
import os
import sys

UCD = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
UNICODE_VERSION = "15.0.0"

CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
              "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"]

# The blocks of the case table, in table order.
CASE_BLOCKS = [
    ("Basic Latin and Latin-1", 0x0000, 0x00FF),
    ("Latin Extended-A and -B", 0x0100, 0x024F),
    ("IPA and Greek", 0x0250, 0x03FF),
    ("Cyrillic", 0x0400, 0x052F),
    ("Armenian", 0x0530, 0x058F),
    ("Latin Extended Additional", 0x1E00, 0x1EFF),
    ("Greek Extended", 0x1F00, 0x1FFF),
    ("Letter-like and number forms", 0x2100, 0x218F),
    ("Enclosed alphanumerics", 0x2460, 0x24FF),
    ("Alphabetic presentation forms", 0xFB00, 0xFB4F),
    ("Full-width Latin letters", 0xFF00, 0xFFEF),
]


def read_unicode_data():
    category = ["Cn"] * 0x10000
    upper, lower = {}, {}
    first = None
    with open(os.path.join(UCD, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            cp = int(fields[0], 16)
            if cp > 0xFFFF:
                continue
            name, cat = fields[1], fields[2]
            if name.endswith(", First>"):
                first = cp
                continue
            if name.endswith(", Last>"):
                for c in range(first, cp + 1):
                    category[c] = cat
                continue
            category[cp] = cat
            if fields[12] and int(fields[12], 16) <= 0xFFFF:
                upper[cp] = int(fields[12], 16)
            if fields[13] and int(fields[13], 16) <= 0xFFFF:
                lower[cp] = int(fields[13], 16)
    return category, upper, lower


def ucd_records(name):
    """The records of a semicolon-separated file of the database, comments and blank lines left out."""
    with open(os.path.join(UCD, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if line:
                yield [x.strip() for x in line.split(";")]


def read_special_lower():
    """Unconditional lower-case mappings longer than one unit."""
    special, language = {}, []
    for fields in ucd_records("SpecialCasing.txt"):
        cp = int(fields[0], 16)
        low = [int(x, 16) for x in fields[1].split()] if fields[1] else []
        up = [int(x, 16) for x in fields[3].split()] if fields[3] else []
        condition = fields[4] if len(fields) > 4 else ""
        if condition:
            language.append((cp, low, up, condition))
        elif len(low) > 1 and len(low) <= 3:
            special[cp] = low
    return special, language


def read_full_folding():
    """Full case foldings (status F): one unit folded to two or three, as sharp s to s s or the
    ff ligature to f f."""
    folding = {}
    for fields in ucd_records("CaseFolding.txt"):
        units = [int(x, 16) for x in fields[2].split()]
        if fields[1] == "F" and 2 <= len(units) <= 3 and all(u <= 0xFFFF for u in units):
            folding[int(fields[0], 16)] = units
    return folding


def block_of(cp):
    for i, (_, lo, hi) in enumerate(CASE_BLOCKS):
        if lo <= cp <= hi:
            return i
    return None


def build_case_table(upper, lower):
    special, language = read_special_lower()
    entries = {}  # (upper, lower units) -> flags

    def add(u, lows, flags):
        key = (u, tuple(lows))
        entries[key] = entries.get(key, 0) | flags

    for cp in range(0x10000):
        if block_of(cp) is None:
            continue
        lo = lower.get(cp)
        if lo is not None and lo != cp:
            lows = special.get(cp, [lo])
            if upper.get(lo) == cp and len(lows) == 1:
                add(cp, lows, 1)
            else:
                add(cp, lows, 8)
        up = upper.get(cp)
        if up is not None and up != cp and lower.get(up) != cp:
            add(up, [cp], 2)
    # A full folding is kept beside the unit's own mapping and never applied: folding the ff
    # ligature to f f, or ALPHA WITH YPOGEGRAMMENI to alpha iota, is no lower-casing.
    for cp, units in read_full_folding().items():
        if block_of(cp) is not None and (cp, tuple(units)) not in entries:
            add(cp, units, 4)
    for cp, low, up, condition in language:
        if block_of(cp) is None:
            continue
        if len(low) == 1 and low[0] != cp and (cp, (low[0],)) not in entries:
            add(cp, low, 4)
        if len(up) == 1 and up[0] != cp and (up[0], (cp,)) not in entries:
            add(up[0], [cp], 4)

    def order(item):
        (u, lows), flags = item
        block = block_of(u) if block_of(u) is not None else block_of(lows[0])
        return (block, u, 0 if flags & 1 else 1, lows)

    table = sorted(entries.items(), key=order)
    table = [[flags, u, *lows] for (u, lows), flags in table]

    # The lookups take the first applicable entry for a key; an entry that would shadow the
    # right mapping of a unit, or map a unit that has no mapping of its own, is never applied.
    def first_by(index, key, mask=11):
        for e in table:
            if e[0] & mask and e[index] == key:
                return e
        return None

    changed = True
    while changed:
        changed = False
        for e in table:
            if not e[0] & 11:
                continue
            u, l0 = e[1], e[2]
            by_lower = first_by(2, l0)
            want_upper = upper.get(l0, l0)
            if by_lower is e and u != want_upper:
                e[0] = 4
                changed = True
                continue
            by_upper = first_by(1, u)
            want_lower = lower.get(u, u)
            if by_upper is e and l0 != want_lower:
                e[0] = 4
                changed = True
    for e in table:
        while len(e) < 5:
            e.append(0)
    return table


def build_categories(category):
    index = {name: i for i, name in enumerate(CATEGORIES)}
    blocks, first_level = [], []
    for hi in range(256):
        block = tuple(index[category[hi * 256 + lo]] for lo in range(256))
        if block not in blocks:
            blocks.append(block)
        first_level.append(blocks.index(block))
    return first_level, blocks


def main():
    category, upper, lower = read_unicode_data()
    first_level, blocks = build_categories(category)
    table = build_case_table(upper, lower)
    out = []
    out.append("// Generated by KWOUnicodeTables.py from the Unicode Character Database %s; do not edit." % UNICODE_VERSION)
    out.append('#include "components/runtime/KWOUnicodeTables.h"')
    out.append("")
    out.append("namespace kwo_unicode_tables {")
    out.append("")
    out.append("const std::uint8_t CategoryIndex[256] = {")
    for i in range(0, 256, 16):
        out.append("    " + " ".join("%d," % v for v in first_level[i:i + 16]))
    out.append("};")
    out.append("")
    out.append("const std::uint8_t CategoryBlocks[%d][256] = {" % len(blocks))
    for block in blocks:
        out.append("    {")
        for i in range(0, 256, 32):
            out.append("        " + "".join("%d," % v for v in block[i:i + 32]))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("const int CaseTableCount = %d;" % len(table))
    out.append("const std::uint16_t CaseTable[%d][5] = {" % len(table))
    for e in table:
        out.append("    {%d, 0x%04X, 0x%04X, 0x%04X, 0x%04X}," % tuple(e))
    out.append("};")
    out.append("")
    out.append("}  // namespace kwo_unicode_tables")
    print("\n".join(out))


if __name__ == "__main__":
    main()
