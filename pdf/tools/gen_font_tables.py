#!/usr/bin/python3
"""Generates the PDF engine's built-in font and code-page tables.

    /usr/bin/python3 pdf/tools/gen_font_tables.py [output folder, default pdf/]

writes font_metrics_data.cpp (the width tables of the standard families) and codepages_data.cpp
(five Windows code pages and the glyph names of the upper halves of all six; the Western code
page is the shared table of platform/codec.h, which the generator checks). Both outputs are
committed; run this again only when the rules below change.

Sources, all Debian packages: fonts-liberation (Liberation Serif and Sans have the advance
widths of Times New Roman and Arial, Liberation Mono those of Courier New), fonts-urw-base35
(the AFM metrics of Standard Symbols PS and D050000L, which match Adobe's Symbol and
ZapfDingbats), python3-fonttools (TrueType reading and the Adobe Glyph List), and Python's own
cp125x codecs for the code pages.

Width rules (thousandths of the font size, by byte code):
  Times:  0..31 = 333; 127 and unassigned codes = 778 (Western) / 777 (other groups);
          others the scaled advance, rounded in the four Western tables, truncated elsewhere.
  Arial:  0..31 = 272 / 311 / 259 / 311 (regular / bold / italic / bold italic);
          127 and unassigned codes = 750; others the scaled advance, rounded in the Western
          regular, bold and italic tables, truncated in the other 21.
  Symbol: 0..29 = 332; 30, 31, 127..160, 240, 255 = 600; others the AFM width at that code.
  ZapfDingbats: 0..31 = 600; 127, 142..160, 240, 255 = 0; others the AFM width at that code.
  Courier: 600 everywhere (checked here against Liberation Mono, no table is written).
"""
import math
import os
import re
import sys

from fontTools import agl
from fontTools.ttLib import TTFont

LIBERATION = '/usr/share/fonts/truetype/liberation/'
URW = '/usr/share/fonts/type1/urw-base35/'

# Group order of the tables: the index used by font_metrics.h / codepages.h.
GROUPS = [  # (name, charset, codec)
    ('Western', 0, 'cp1252'),
    ('CentralEurope', 238, 'cp1250'),
    ('Cyrillic', 204, 'cp1251'),
    ('Greek', 161, 'cp1253'),
    ('Turkish', 162, 'cp1254'),
    ('Baltic', 186, 'cp1257'),
]
STYLES = ['Regular', 'Bold', 'Italic', 'BoldItalic']


def code_page(codec):
    """Unicode value of each byte 0..255, None where the code page assigns nothing."""
    out = []
    for b in range(256):
        try:
            out.append(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            out.append(None)
    return out


def truetype_widths(path, cp, rounded, unassigned, control):
    font = TTFont(path)
    cmap = font.getBestCmap()
    hmtx = font['hmtx']
    upem = font['head'].unitsPerEm
    table = []
    for b in range(256):
        u = cp[b]
        if b < 32:
            table.append(control)
        elif b == 127 or u is None:
            table.append(unassigned)
        else:
            glyph = cmap.get(u)
            if glyph is None:
                sys.exit(f'{path}: no glyph for U+{u:04X} (code {b})')
            scaled = hmtx[glyph][0] * 1000 / upem
            table.append(math.floor(scaled + 0.5) if rounded else math.floor(scaled))
    return table


def afm_widths(path):
    widths = {}
    with open(path, encoding='latin-1') as f:
        for line in f:
            if line.startswith('C '):
                parts = [p.strip() for p in line.split(';')]
                code = int(parts[0].split()[1])
                wx = next(p for p in parts if p.startswith('WX '))
                if code >= 0:
                    widths[code] = int(wx.split()[1])
    return widths


def symbol_table():
    afm = afm_widths(URW + 'StandardSymbolsPS.afm')
    table = []
    for b in range(256):
        if b < 30:
            table.append(332)
        elif b in (30, 31, 240, 255) or 127 <= b <= 160:
            table.append(600)
        else:
            if b not in afm:
                sys.exit(f'Symbol: no glyph at code {b}')
            table.append(afm[b])
    return table


def zapf_table():
    afm = afm_widths(URW + 'D050000L.afm')
    table = []
    for b in range(256):
        if b < 32:
            table.append(600)
        elif b in (127, 240, 255) or 142 <= b <= 160:
            table.append(0)
        else:
            if b not in afm:
                sys.exit(f'ZapfDingbats: no glyph at code {b}')
            table.append(afm[b])
    return table


def check_courier():
    for style in STYLES:
        font = TTFont(LIBERATION + f'LiberationMono-{style}.ttf')
        cmap = font.getBestCmap()
        hmtx = font['hmtx']
        upem = font['head'].unitsPerEm
        for _, _, codec in GROUPS:
            for u in code_page(codec)[32:]:
                if u is None or u == 127:
                    continue
                w = math.floor(hmtx[cmap[u]][0] * 1000 / upem + 0.5)
                if w != 600:
                    sys.exit(f'Courier {style}: U+{u:04X} is {w}, not 600')


# Glyph names: the Adobe Glyph List For New Fonts where it names the character, else the
# afii or comma-accent name of the full list, with the fixed choices of the font encodings.
NAME_OVERRIDES = {
    0x00A0: 'space', 0x00AD: 'hyphen',
    0x0394: 'Delta', 0x03A9: 'Omega', 0x03BC: 'mu',
    0x00B9: 'onesuperior', 0x00B2: 'twosuperior', 0x00B3: 'threesuperior',
}


def glyph_name(u):
    if u in NAME_OVERRIDES:
        return NAME_OVERRIDES[u]
    if u in agl.UV2AGL:
        return agl.UV2AGL[u]
    legacy = sorted(n for n, uvs in agl.LEGACY_AGL2UV.items() if u in uvs)
    for pick in (lambda n: n.startswith('afii'), lambda n: n.endswith('commaaccent')):
        found = [n for n in legacy if pick(n)]
        if found:
            return found[0]
    sys.exit(f'no glyph name for U+{u:04X}')


def c_rows(values, fmt, per_row=16, indent='        '):
    rows = []
    for i in range(0, len(values), per_row):
        rows.append(indent + ', '.join(fmt(v) for v in values[i:i + per_row]) + ',')
    return '\n'.join(rows)


HEADER = '// Generated by pdf/tools/gen_font_tables.py; do not edit.\n'


def write_metrics(folder):
    out = [HEADER, '// Width tables of the standard families, thousandths of the font size.\n',
           '#include "pdf/font_metrics.h"\n\nnamespace vorn::pdf::detail {\n']
    for family, font, control, unassigned, rounded in (
            ('Times', 'Serif', [333] * 4, (778, 777), lambda g, s: g == 0),
            ('Arial', 'Sans', [272, 311, 259, 311], (750, 750), lambda g, s: g == 0 and s != 3)):
        out.append(f'\nconst std::int16_t k{family}Widths[6][4][256] = {{')
        for g, (gname, _, codec) in enumerate(GROUPS):
            cp = code_page(codec)
            out.append(f'    {{ // {gname} ({codec})')
            for s, style in enumerate(STYLES):
                table = truetype_widths(LIBERATION + f'Liberation{font}-{style}.ttf', cp,
                                        rounded(g, s), unassigned[0 if g == 0 else 1],
                                        control[s])
                out.append(f'     {{ // {style}')
                out.append(c_rows(table, str))
                out.append('     },')
            out.append('    },')
        out.append('};')
    for family, table in (('Symbol', symbol_table()), ('ZapfDingbats', zapf_table())):
        out.append(f'\nconst std::int16_t k{family}Widths[256] = {{')
        out.append(c_rows(table, str, indent='    '))
        out.append('};')
    out.append('\n} // namespace vorn::pdf::detail\n')
    with open(os.path.join(folder, 'font_metrics_data.cpp'), 'w') as f:
        f.write('\n'.join(out))


def check_shared_cp1252():
    """The Western code page is the shared one of platform/codec.h: its table must agree with
    Python's codec (the five undefined bytes hold the C1 control of their own value)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'platform',
                        'codec.h')
    text = open(path).read()
    match = re.search(r'kCp1252High = \{([^}]*)\}', text)
    if match is None:
        sys.exit(f'{path}: no kCp1252High table')
    shared = [int(v, 16) for v in re.findall(r'0x[0-9A-Fa-f]+', match.group(1))]
    expected = [b if u is None else u for b, u in zip(range(0x80, 0xA0),
                                                       code_page('cp1252')[0x80:0xA0])]
    if shared != expected:
        sys.exit(f'{path}: kCp1252High differs from the cp1252 code page')


def write_codepages(folder):
    out = [HEADER, '// Upper halves (codes 128..255) of the five Windows code pages beside the',
           '// Western one (that is platform/codec.h), and the glyph names the font encodings',
           '// give the characters of all six.\n',
           '#include "pdf/codepages.h"\n\nnamespace vorn::pdf::detail {\n',
           'const std::int32_t kCodePageHigh[5][128] = {']
    names = []
    for gname, _, codec in GROUPS:
        high = code_page(codec)[128:]
        if gname != 'Western':
            out.append(f'    {{ // {gname} ({codec})')
            out.append(c_rows([-1 if u is None else u for u in high], str, per_row=12))
            out.append('    },')
        names.append((gname, codec, [None if u is None else glyph_name(u) for u in high]))
    out.append('};\n')
    out.append('const char* const kCodePageGlyphs[6][128] = {')
    for gname, codec, table in names:
        out.append(f'    {{ // {gname} ({codec})')
        out.append(c_rows(table, lambda n: 'nullptr' if n is None else f'"{n}"', per_row=6))
        out.append('    },')
    out.append('};\n\n} // namespace vorn::pdf::detail\n')
    with open(os.path.join(folder, 'codepages_data.cpp'), 'w') as f:
        f.write('\n'.join(out))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..')
    check_courier()
    check_shared_cp1252()
    write_metrics(folder)
    write_codepages(folder)


if __name__ == '__main__':
    main()
