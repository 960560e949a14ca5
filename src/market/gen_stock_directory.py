#!/usr/bin/env python3
"""Writes the bundled stock directory as C++: every Shanghai and Shenzhen stock of the stock
list, then the indices and funds, each with the pinyin initials of its name.

Usage: gen_stock_directory.py STOCK_LIST FUNDS_AND_INDICES READING_TABLE OUTPUT.cpp

READING_TABLE is a Rime dictionary (text<TAB>reading<TAB>weight lines after a "..." line),
such as pinyin_simp.dict.yaml. How a name gets its initials:
- Phrases first: from the left, the longest phrase of the table that the name goes on with
  gives its characters their readings (银行 yin hang, not the more frequent xing of 行).
- Any other Chinese character takes its most frequent single reading.
- ASCII letters and digits stand for themselves (upper case); other signs (*, -) are left out.
- A character also matches under its other single readings that weigh at least a twentieth
  of its most frequent one (行: hang and xing), so that 平安银行 is found as PAYH and PAYX.
  That keeps the choices few: a handful of letters at most for any one position.
- A character the table does not know matches any letter and shows as "?".

The pattern written for a name has one group a character: a letter alone, or in brackets the
usual letter first and the others after it ("PAY[HX]").
"""

import csv
import sys

MIN_SHARE_OF_TOP = 1 / 20
UNKNOWN = "?"


def read_table(path):
    singles = {}  # character -> {reading: weight}
    phrases = {}  # phrase -> (weight, [readings])
    in_body = False
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not in_body:
                in_body = line == "..."
                continue
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 2:
                continue
            text, reading = parts[0], parts[1].split()
            weight = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else 0
            if len(reading) != len(text) or not all(s.isalpha() and s.isascii() for s in reading):
                continue
            if len(text) == 1:
                readings = singles.setdefault(text, {})
                readings[reading[0]] = max(weight, readings.get(reading[0], 0))
            elif text not in phrases or weight > phrases[text][0]:
                phrases[text] = (weight, reading)
    longest = max((len(p) for p in phrases), default=1)
    return singles, phrases, longest


def usual_reading(singles, char):
    readings = singles.get(char)
    if not readings:
        return None
    # the heaviest; on a tie the first in alphabetical order, so the output never varies
    return min(readings.items(), key=lambda item: (-item[1], item[0]))[0]


def pattern_of(name, singles, phrases, longest, unknown):
    usual = [None] * len(name)
    i = 0
    while i < len(name):
        for length in range(min(longest, len(name) - i), 1, -1):
            phrase = phrases.get(name[i:i + length])
            if phrase:
                for k, syllable in enumerate(phrase[1]):
                    usual[i + k] = syllable
                i += length
                break
        else:
            i += 1

    groups = []
    for char, reading in zip(name, usual):
        if char.isascii():
            if char.isalnum():
                groups.append(char.upper())
            continue
        readings = singles.get(char, {})
        if reading is None:
            reading = usual_reading(singles, char)
        if reading is None:
            unknown.add(char)
            groups.append(UNKNOWN)
            continue
        letters = [reading[0].upper()]
        top = max(readings.values(), default=0)
        for other, weight in sorted(readings.items(), key=lambda item: (-item[1], item[0])):
            letter = other[0].upper()
            if weight >= top * MIN_SHARE_OF_TOP and letter not in letters:
                letters.append(letter)
        groups.append(letters[0] if len(letters) == 1 else "[" + "".join(letters) + "]")
    return "".join(groups)


def read_securities(stock_list, funds_and_indices):
    rows = []
    with open(stock_list, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            market = {".SH": "sh", ".SZ": "sz"}.get(row["ts_code"][-3:])
            if market:  # the quote service knows no Beijing codes
                rows.append((market + row["symbol"], row["name"], "S"))
    with open(funds_and_indices, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            rows.append((row["code"], row["name"], "I" if row["kind"] == "index" else "F"))
    return rows


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    stock_list, funds_and_indices, table_path, output = argv[1:]
    singles, phrases, longest = read_table(table_path)
    unknown = set()
    lines = []
    for code, name, kind in read_securities(stock_list, funds_and_indices):
        pattern = pattern_of(name, singles, phrases, longest, unknown)
        lines.append("    {%s, %s, '%s', %s}," % (c_string(code), c_string(name), kind,
                                                  c_string(pattern)))
    if unknown:
        print("gen_stock_directory: no reading for " + "".join(sorted(unknown)), file=sys.stderr)
    text = ("// Written by gen_stock_directory.py at build time; do not edit.\n"
            '#include "market/BundledDirectory.h"\n\n'
            "namespace yanlan {\n\n"
            "const BundledDirectoryRow bundledDirectoryRows[] = {\n"
            + "\n".join(lines) + "\n};\n\n"
            "const int bundledDirectoryRowCount = %d;\n\n"
            "} // namespace yanlan\n" % len(lines))
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)
