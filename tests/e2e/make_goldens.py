#!/usr/bin/env python3
"""Works out the golden files of the end-to-end tests from the written rules
of the formats, independently of the program: exact rational arithmetic for
the extended and 6-byte real rounding, its own readers for the input files
and its own layout of the console and every report.

    python3 tests/e2e/make_goldens.py [golden folder]

rewrites tests/e2e/golden/<case>/ (input/, expected/, console.txt) for the
hand-made cases, the 99-participant case and the example competition in
examples/. The date and time of the reports' date line stand as <<CLOCK>>.
Read every changed golden file before relying on it.
"""
import math
import os
import shutil
import sys
from fractions import Fraction as F

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, '..', '..', 'examples')

# ---- arithmetic

def _round_bits(x, bits, mode):
    if x == 0: return F(0)
    s = -1 if x < 0 else 1
    a = abs(x)
    e = math.floor(math.log2(a.numerator) - math.log2(a.denominator))
    # fix e so that 2^e <= a < 2^(e+1)
    while F(2)**e > a: e -= 1
    while F(2)**(e+1) <= a: e += 1
    scale = F(2)**(bits-1-e)
    m = a*scale
    fl = math.floor(m)
    rem = m - fl
    if mode == 'even':
        if rem > F(1,2) or (rem == F(1,2) and fl % 2 == 1): fl += 1
    else:  # first dropped bit decides
        if rem >= F(1,2): fl += 1
    return s*F(fl)/scale

def ext(x): return _round_bits(F(x), 64, 'even')

class Overflow(Exception): pass

def store(x):
    x = F(x)
    if abs(x) < F(2)**-128: return F(0)
    r = _round_bits(x, 40, 'away')
    if abs(r) >= F(2)**127: raise Overflow()
    return r

TABLE = [ext(F(10)**(8*2**i)) for i in range(11)]

def parse_real(tok):
    sign = 1
    if tok[0] in '+-':
        if tok[0] == '-': sign = -1
        tok = tok[1:]
    exp = 0
    if 'e' in tok.lower():
        i = tok.lower().index('e'); exp = int(tok[i+1:]); tok = tok[:i]
    if '.' in tok: ip, fp = tok.split('.')
    else: ip, fp = tok, ''
    n = F(0)
    for d in ip+fp: n = ext(ext(n*10) + int(d))
    k = exp - len(fp)
    q = abs(k)
    p = F(10)**(q % 8)
    q //= 8; i = 0
    while q:
        if q & 1: p = ext(p*TABLE[i])
        q >>= 1; i += 1
    v = ext(n*p) if k >= 0 else ext(n/p)
    return sign*v

def digits18(v):
    a = abs(F(v))
    E = 0
    while F(10)**E > a: E -= 1
    while F(10)**(E+1) <= a: E += 1
    m = a / F(10)**(E-17)
    fl = math.floor(m); rem = m - fl
    if rem > F(1,2) or (rem == F(1,2) and fl % 2 == 1): fl += 1
    if fl == 10**18: fl = 10**17; E += 1
    return str(fl), E

def score_field(v, w, d, negzero=False):
    v = F(v)
    neg = v < 0 or negzero
    if v == 0: ds, E = '', 0
    else: ds, E = digits18(v)
    if E >= 36:
        t = ('-' if neg else ' ') + ds[0] + '.' + ds[1:] + 'E+%04d' % E
        return t.rjust(w)
    dl = list(ds)
    k = E + 1 + d
    if k < 0: dl = []
    elif k <= 17:
        dk = int(dl[k]) if k < len(dl) else 0
        dl = dl[:k]
        if dk >= 5:
            i = k-1
            while i >= 0:
                if dl[i] == '9': dl[i] = '0'; i -= 1
                else: dl[i] = str(int(dl[i])+1); break
            if i < 0: dl = ['1']; E += 1
    def dig(i): return dl[i] if 0 <= i < len(dl) else '0'
    t = '-' if neg else ''
    if E >= 0: t += ''.join(dig(i) for i in range(E+1))
    else: t += '0'
    if d > 0:
        frac = ''
        if E < 0:
            z = min(-E-1, d); frac = '0'*z
            i = 0
            while len(frac) < d: frac += dig(i); i += 1
        else:
            i = E+1
            while len(frac) < d: frac += dig(i); i += 1
        t += '.' + frac
    return t.rjust(w)


# ---- input readers
# Readers of the input files, following the written byte rules (well-formed
# files: no key-press waits are modelled).
END = '\x1a'

class Text:
    def __init__(self, data): self.d = data; self.p = 0
    def peek(self): return self.d[self.p] if self.p < len(self.d) else None
    def char(self):
        if self.p < len(self.d): c = self.d[self.p]; self.p += 1; return c
        return END
    def line(self, n):
        t = ''
        while len(t) < n and self.p < len(self.d) and self.d[self.p] not in '\r\x1a':
            t += self.d[self.p]; self.p += 1
        return t
    def skip(self):
        while self.p < len(self.d):
            c = self.d[self.p]
            if c == END: return
            self.p += 1
            if c == '\r':
                if self.p < len(self.d) and self.d[self.p] == '\n': self.p += 1
                return
    def token(self, n):
        while self.p < len(self.d) and self.d[self.p] != END and ord(self.d[self.p]) <= 0x20: self.p += 1
        if self.p >= len(self.d) or self.d[self.p] == END: return '0'
        t = ''
        while len(t) < n and self.p < len(self.d) and ord(self.d[self.p]) > 0x20:
            t += self.d[self.p]; self.p += 1
        return t

def read_koeff(data):
    f = Text(data)
    f.line(255); f.skip()
    b = [f.token(64) for _ in range(8)]
    f.line(255); f.skip(); f.line(255); f.skip()
    fl = [f.token(64) for _ in range(13)]
    f.line(255); f.skip(); f.line(255); f.skip()
    bf = f.token(64); f.skip(); f.line(255); f.skip()
    ff = f.token(64)
    return dict(build=b, flight=fl, bf=bf, ff=ff)

def read_participant(data):
    f = Text(data)
    def colon():
        while True:
            c = f.char()
            if c == ':': return
            assert c != END, 'faulty'
    def text():
        colon(); v = f.char() + f.line(80); f.skip(); return v[:80]
    def integer(skip):
        colon(); v = f.token(32); int(v)
        if skip: f.skip()
        return v
    p = {}
    p['name'] = text(); p['club'] = text(); p['start'] = integer(True); p['model'] = text()
    p['channel'] = integer(True); p['noise'] = integer(False)
    def separator():
        while True:
            f.skip(); c = f.char()
            if c == '-': f.skip(); return
            assert c != END, 'faulty'
    def item(n):
        lab = ''
        while True:
            c = f.char()
            assert c != END
            if c == ':': break
            if len(lab) < 80: lab += c
        marks = [f.token(64) for _ in range(n)]
        f.skip()
        return (lab, marks)
    separator()
    p['build'] = [item(3) for _ in range(8)]
    separator()
    p['flight'] = [item(9) for _ in range(13)]
    return p

# ---- layouts
# Builds inputs and the expected outputs of an end-to-end case from the
# written rules, independently of the program (reference for the goldens).

CLOCK = '<<CLOCK>>'
FOOT = [' --- Datenauswerteprogramm Q7R-B ---', ' --- Q7R-B Entwicklerteam, freie Software ---',
        ' --- Quelltext und Anleitung liegen dem Programm bei ---']
BANNER = ['---------- Datenauswerteprogramm Q7R-B  V1.00 ----------',
          '-------------- (c) Q7R-B Entwicklerteam 2026 -----------']
USAGE = [' Aufuf: Q7R <b|f|g> <n>', ' b: nur Baubewertung', ' f: nur Flugwertung', ' g: Gesamtwertung',
         ' n: Anzahl Flugdurchg\x84nge', ' Teilnehmerdaten in den Dateien TEIL_nn.DAT']

def crlf(lines): return ''.join(l + '\r\n' for l in lines)
def intf(v, w): return str(v).rjust(w)
def padded(t, n): return ''.join((t[i] if t[i] != '\0' else ' ') if i < len(t) else ' ' for i in range(n))
def centred(t):
    L = t.index('\0') if '\0' in t else len(t)
    b = int((75 - L) / 2)
    return ((' ' * b if b >= 1 else '') + t)[:80]
def dateline(label): return (' ' + label + ' ' + CLOCK)  # the clock part is filled in by the test
def i16(v): v &= 0xFFFF; return v - 0x10000 if v >= 0x8000 else v

def header(info, withdate):
    l = ['', centred(info[0]), centred(info[1]), '']
    if withdate: l += [dateline(info[2]), '']
    return l

def dat_file(p):
    l = ['Name:' + p['name'], 'Verein:' + p['club'], 'Start-Nr: ' + p['start'], 'Modell:' + p['model'],
         'Kanal: ' + p['channel'], 'Ger\x84usch: ' + p['noise'],
         '1. Baubewertung          Punktrichter 1    2    3', '-' * 49]
    for lab, marks in p['build']:
        l.append(lab + ':' + ' ' * max(1, 24 - len(lab)) + '  '.join(marks))
    l += ['', '2. Flugbewertung', '             1. Durchgang   2. Durchgang   3. Durchgang', '-' * 55]
    for lab, marks in p['flight']:
        l.append(lab + ':' + ' ' * max(1, 16 - len(lab)) + '  '.join(' '.join(marks[3*r:3*r+3]) for r in range(3)))
    return crlf(l)

def koeff_file(k):
    return crlf(['Baukoeffizienten', ' '.join(k['build']), 'Flugkoeffizienten', ' '.join(k['flight'][:7]),
                 ' '.join(k['flight'][7:]) + ' Ende der Flugkoeffizienten', 'Baufaktor', k['bf'] + ' (dritter Punktrichter fehlt)',
                 'Flugfaktor', k['ff']])

def msum(a, b, c): return ext(ext(a + b) + c)

def evaluate(k, p, mode, rc):
    jb, jf = mode in 'BG', mode in 'FG'
    bc = [store(parse_real(t)) if jb else F(0) for t in k['build']]
    fc = [store(parse_real(t)) if jf else F(0) for t in k['flight']]
    bf, ff = store(parse_real(k['bf'])), store(parse_real(k['ff']))
    bm = [[store(parse_real(t)) for t in m] for _, m in p['build']]
    fm = [[store(parse_real(t)) for t in m] for _, m in p['flight']]
    S = F(0); j3 = F(0)
    for i in range(8):
        S = store(ext(S + ext(bc[i] * msum(*bm[i]))))
        j3 = store(ext(j3 + bm[i][2]))
    unscaled = S
    build = S if j3 > 0 else store(ext(S * bf))
    sums, scores = [], []
    for r in range(3):
        s = F(0)
        for i in range(13):
            s = store(ext(s + ext(fc[i] * msum(*fm[i][3*r:3*r+3]))))
        sums.append(s); scores.append(store(ext(s * ff)))
    R1, R2, R3 = scores
    if rc <= 1: flight = R1
    elif rc == 2: flight = R2 if R1 < R2 else R1
    else:
        if R1 < R2: a, b = R2, (R3 if R1 < R3 else R1)
        else: a, b = R1, (R3 if R2 < R3 else R2)
        flight = store(store(ext(a + b)) / 2)
    total = store(ext(flight + build))
    return dict(bc=bc, fc=fc, bf=bf, ff=ff, bm=bm, fm=fm, unscaled=unscaled, build=build, sums=sums,
                flight=flight, total=total, name=p['name'][:80], club=p['club'][:80], model=p['model'][:80],
                start=i16(int(p['start'])), channel=i16(int(p['channel'])), noise=i16(int(p['noise'])),
                blabels=[lab[:80] for lab, _ in p['build']], flabels=[lab[:80] for lab, _ in p['flight']])

def sheet(e, info, rc):
    l = header(info, True)
    l += [' Name:     ' + e['name'], ' Verein:   ' + e['club'], ' Start-Nr: ' + intf(e['start'], 2),
          ' Modell:   ' + e['model'], ' Kanal:    ' + intf(e['channel'], 4), ' Ger\x84usch: ' + intf(e['noise'], 2), '',
          ' 1. Baubewertung', ' ' * 26 + ' Koeff.      Note         Pkte', '        Punktrichter               1     2     3',
          '-' * 74]
    for i in range(8):
        m = e['bm'][i]
        pts = ext(e['bc'][i] * msum(*m))
        negzero = pts == 0 and ((e['bc'][i] == 0 and msum(*m) < 0) or (e['bc'][i] < 0 and msum(*m) == 0))  # IEEE sign of a zero product
        l.append(e['blabels'][i].rjust(20) + score_field(e['bc'][i], 11, 0) + ''.join(score_field(x, 6, 1) for x in m)
                 + score_field(pts, 7, 1, negzero))
    l.append('-' * 74)
    s = ' Summe' + ' ' * 44 + score_field(e['unscaled'], 6, 1)
    if e['build'] != e['unscaled']:
        s += ' *' + score_field(e['bf'], 7, 3) + ' =' + score_field(e['build'], 6, 1)
    l += [s, '', ' 2. Flugbewertung', ' ' * 35 + '1.Durchgang    2.Durchgang    3.Durchgang',
          ' ' * 26 + ' Koeff.      Note           Note           Note',
          '        Punktrichter' + '               1    2    3    1    2    3    1    2    3', '-' * 77]
    for i in range(13):
        l.append(e['flabels'][i].rjust(20) + score_field(e['fc'][i], 11, 0) + ' ' + ''.join(score_field(x, 5, 1) for x in e['fm'][i]))
    l.append('-' * 77)
    l.append('              Summe:            ' + ''.join(score_field(x, 15, 1) for x in e['sums']))
    if rc == 1: t = ' Flugwertung aus einem Durchgang *'
    else: t = ' Flugwertung aus ' + intf(rc, 1) + ' Durchg\x84ngen *'
    l.append(t + score_field(e['ff'], 7, 4) + ': ' + score_field(e['flight'], 6, 1))
    l += ['', ' Gesamtpunktzahl aus Bau- und Flugbewertung:' + score_field(e['total'], 8, 1), '',
          ' Auf Wiedersehen bis zum n\x84chsten Jahr', '            Eure VQTN', ''] + FOOT
    return crlf(l)

def results(es, info, mode, rc):
    jb, jf = mode in 'BG', mode in 'FG'
    l = header(info, True)
    rp = ' nach ' + intf(rc, 1) + (' Flugdurchgang !' if rc == 1 else ' Flugdurchg\x84ngen !')
    if jb and jf: l += [' Gesamtwertung' + rp, '']
    elif jb: l += [' Nur Baubewertung !', '', '']
    elif jf: l += [' Nur Flugbewertung' + rp, '']
    else: l += ['', '']
    l += [' Pl  Nr  Name               Verein       Modell          Bau    Flug   Gesamt', '-' * 78]
    n = len(es)
    def ahead(k, j):
        a, b = es[k], es[j]
        if a['total'] != b['total']: return a['total'] > b['total']
        if a['flight'] != b['flight']: return a['flight'] > b['flight']
        return k < j
    places = [1 + sum(1 for k in range(n) if k != j and ahead(k, j)) for j in range(n)]
    for pl in range(1, n + 1):
        for q in range(n):
            if places[q] == pl:
                e = es[q]
                l.append(intf(pl, 3) + '.' + intf(e['start'], 3) + ' ' + padded(e['name'], 18) + ' ' + padded(e['club'], 12)
                         + ' ' + padded(e['model'], 14) + ' ' + score_field(e['unscaled'], 7, 1)
                         + score_field(e['flight'], 7, 1) + score_field(e['total'], 8, 1))
    l += [''] + FOOT
    return crlf(l)

def startlist(es, info):
    l = header(info, False) + [' Startnr. und Kanalbelegung', '', ' Nr.' + ' Name               ' + '  Modell            ' + ' KANAL', '-' * 78]
    n = len(es)
    for s in range(1, n + 1):
        for e in es:
            if e['start'] == s:
                l.append(intf(s, 3) + ' ' + padded(e['name'], 20) + ' ' + padded(e['model'], 20) + ' ' + intf(e['channel'], 3))
    return crlf(l)

CP437 = bytes(range(128)).decode('latin-1') + '\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0'
assert len(CP437) == 256
def console_utf8(text): return ''.join(CP437[ord(c)] for c in text).encode('utf-8')

def run_case(args, koeff=None, participants={}, info_text=None, faulty=set()):
    """participants: n -> dict or raw text. Returns (inputs, outputs, console) with latin-1 strings."""
    inputs, outputs = {}, {}
    if koeff is not None: inputs['koeff.dat'] = koeff_file(koeff) if isinstance(koeff, dict) else koeff
    for n, p in participants.items():
        inputs['TEILN_%02d.dat' % n] = p if isinstance(p, str) else dat_file(p)
    if info_text is not None: inputs['q7r_info.txt'] = info_text
    con = ''
    if len(args) < 1 or len(args[0].encode('latin-1')) != 1:
        return inputs, outputs, crlf(USAGE).replace('\r\n', '\n')
    mode = args[0].upper() if 'a' <= args[0] <= 'z' else args[0]
    rc = 0
    if len(args) > 1 and len(args[1]) == 1: rc = max(0, min(3, ord(args[1]) - 48))
    con += '\n'.join(BANNER) + '\n'
    if koeff is None:
        return inputs, outputs, con + ' Koeffizientendatei existiert nicht !\n'
    es = []; info = ['', '', '']
    for n in range(1, 100):
        if n not in participants: break
        con += 'TEILN_%02d.dat' % n
        if n in faulty: con += 'Dateien fehlerhaft'; break
        e = evaluate(koeff, participants[n], mode, rc)
        con += padded(e['name'], 15) + ' ' + padded(e['club'], 10) + ' ' + padded(e['model'], 14) + ' ' + intf(e['channel'], 3) + ' '
        con += score_field(e['build'], 7, 1) + score_field(e['flight'], 7, 1) + score_field(e['total'], 7, 1) + '\n'
        if info_text is None: info = ['Semi-Scale Q7R-B Wettbewerb', '', 'Datum ']
        else:
            # three lines, CR LF ends, each cut to 80
            ls = info_text.split('\r\n') + ['', '', '']
            info = [x[:80] for x in ls[:3]]
        outputs['TEILN_%02d.out' % n] = sheet(e, info, rc)
        es.append(e)
    outputs['Ergebnis.txt'] = results(es, info, mode, rc)
    con += ' Endergebnisse im File Ergebnis.txt !\n'
    outputs['TN_Liste.txt'] = startlist(es, info)
    con += ' Teilnehmer und Kanalbelegung in File TN_Liste.txt\n'
    return inputs, outputs, con

def write_case(root, inputs, outputs, con):
    for sub, files in (('input', inputs), ('expected', outputs)):
        if not files: continue
        d = os.path.join(root, sub); os.makedirs(d, exist_ok=True)
        for name, text in files.items(): open(os.path.join(d, name), 'wb').write(text.encode('latin-1'))
    open(os.path.join(root, 'console.txt'), 'wb').write(console_utf8(con))

# ---- cases

def flights(rows):  # rows: list of 13 strings of 9 marks
    return [('Flugfigur %d' % (i + 1), rows[i].split()) for i in range(13)]

K = dict(build='2 2 1.5 1.5 1 1 1 1'.split(), flight='7 9 7 7 7 11 7 7 7 11 7 7 5'.split(), bf='1.5', ff='0.5')

P1 = dict(name=' Anna Berger', club=' MFV Musterstadt', start='2', model=' Piper J-3 Cub', channel='35', noise='82',
          build=[('Baupunkt %d' % (i + 1), m.split()) for i, m in enumerate(
              ['7 7.5 8', '6 6 6.5', '8 8.3 7', '5 5.5 6', '7 7 7', '9 8 8.5', '6 6 6', '7 8 7'])],
          flight=flights(['7 7 8  8 7 7  6 7 7', '6 6.5 7  7 7 7  5 6 6', '8 8 8  8 8 9  7 7 7',
                          '7 7 7  7 7.5 7  6 6 6', '5 6 5  6 6 6  4 5 5', '8 7 8  8 8 8  7 7 8',
                          '6 6 6  7 6 6  5 5 5', '7 7 7  7 7 7  6 6 6', '9 8 9  9 9 9  8 8 8',
                          '7 7.5 7  8 7 7  6 6 6', '6 6 6  6 6 6  6 6 6', '7 7 8  7 8 7  6 7 6',
                          '8 8 8  8 8 8  7 7 7']))
P2 = dict(name=' Bernd Christiansen-Oberkirch', club=' Luftsportgruppe Nordheide', start='1', model=' Fieseler Storch Fi 156',
          channel='1000', noise='100',
          build=[('Gesamteindruck des Modells', '8 8 0'.split())] + [('Baupunkt %d' % (i + 2), m.split()) for i, m in enumerate(
              ['7 7 0', '6 6.5 0', '8 7 0', '9 9 0', '7 8 0', '6 6 0', '7 7 0'])],
          flight=flights(['8 8 8  7 7 7  9 9 9'] * 6 + ['7 7 7  8 8 8  6 6 6'] * 7))
P3 = dict(name=' Carla Dietz', club=' FSV Hochtal', start='3', model=' Spitfire Mk IX', channel='-5', noise='79',
          build=[('Baupunkt %d' % (i + 1), m.split()) for i, m in enumerate(
              ['9 9 9', '8.5 8 9', '9 9 8', '8 8 8', '9 9.5 9', '8 8 8', '9 9 9', '8 8.5 8'])],
          flight=flights(['5 5 5  9 9 9  7 7 7'] * 13))
INFO = 'Offene Landesmeisterschaft Semi-Scale 2026\r\nFlugplatz Am Heidberg\r\nDatum:\r\n'

def faulty_text(p):
    t = dat_file(p)
    r = t.replace('Flugfigur 4:     5 5 5', 'Flugfigur 4:     5 5,5 5', 1); assert r != t; return r

def ninety_nine():
    ps = {}
    for n in range(1, 100):
        build = [('Baupunkt %d' % i, ['%d' % ((n + i) % 10), '5', '0' if n % 7 == 0 else '%d' % (i % 3)]) for i in range(1, 9)]
        flight = [('Flugfigur %d' % i, [('%d' % ((n * r + i) % 10)) if j == 0 else ('%d' % ((n + r) % 10)) if j == 1 else '7.5'
                                        for r in range(1, 4) for j in range(3)]) for i in range(1, 14)]
        ps[n] = dict(name=' Teilnehmer %d' % n, club=' Verein %d' % n, start='%d' % (100 - n), model=' Modell %d' % n,
                     channel='%d' % n, noise='80', build=build, flight=flight)
    return ps
K99 = dict(build='2 2 2 2 1 1 1 1'.split(), flight='1 1 1 1 1 2 1 1 1 2 1 1 1'.split(), bf='1.25', ff='0.5')

CASES = {
    'no_argument': ([], dict(koeff=K, participants={1: P1})),
    'koeff_missing': (['g', '3'], dict(participants={1: P1, 2: P2}, info_text=INFO)),
    'first_missing': (['b', '2'], dict(koeff=K, participants={2: P2}, info_text=INFO)),
    'gap': (['g', '3'], dict(koeff=K, participants={1: P1, 2: P2, 3: P3, 5: P1}, info_text=INFO)),
    'faulty_second': (['f', '1'], dict(koeff=K, participants={1: P1, 2: P3, 3: P2}, faulty={2})),
}

def build_all(root):
    for name in list(CASES) + ['participants_99']:
        shutil.rmtree(os.path.join(root, name), ignore_errors=True)
    for name, (args, kw) in CASES.items():
        kw = dict(kw)
        parts = dict(kw.get('participants', {}))
        if name == 'faulty_second': parts[2] = faulty_text(parts[2])
        kw['participants'] = parts
        # The walk stops at the first missing or faulty file, so file 05 of
        # the gap case and file 03 of the faulty case are never read.
        inputs, outputs, con = run_case(args, **kw)
        write_case(os.path.join(root, name), inputs, outputs, con)
    ps = ninety_nine()
    inputs, outputs, con = run_case(['g', '2'], koeff=K99, participants=ps)
    # The test writes the 99 participant files itself, from the same rule.
    inputs = {k: v for k, v in inputs.items() if k == 'koeff.dat'}
    keep = {'TEILN_01.out', 'TEILN_99.out', 'Ergebnis.txt', 'TN_Liste.txt'}
    write_case(os.path.join(root, 'participants_99'), inputs, {k: v for k, v in outputs.items() if k in keep}, con)


def build_examples(root):
    def rd(n): return open(os.path.join(EXAMPLES, n), 'rb').read().decode('latin-1')
    k = read_koeff(rd('koeff.dat'))
    ps = {}
    for n in range(1, 100):
        name = 'TEILN_%02d.dat' % n
        if not os.path.exists(os.path.join(EXAMPLES, name)): break
        ps[n] = read_participant(rd(name))
    info = rd('q7r_info.txt')
    for mode, rc in [('b', '3'), ('f', '3'), ('x', '3'), ('g', '0'), ('g', '1'), ('g', '2'), ('g', '3')]:
        inputs, outputs, con = run_case([mode, rc], koeff=k, participants=ps, info_text=info)
        d = os.path.join(root, 'example_' + mode + rc)
        shutil.rmtree(d, ignore_errors=True)
        write_case(d, {}, outputs, con)


if __name__ == '__main__':
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'golden')
    build_all(root)
    build_examples(root)
