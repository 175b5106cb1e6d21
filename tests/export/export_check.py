#!/usr/bin/env python3
"""Whole runs of q7r-export, checked against the reports of q7r itself.

  export_check.py Q7R Q7R_EXPORT SOURCE_DIR CASE

CASE is one of
  example   the example competition of examples/, in several modes;
  many      a generated competition of 99 pilots with code page 437 letters
            in their names, clubs and models;
  program   the command line, the exit status, standard error and the rule
            that nothing but the output file is written;
  browser   the page opened in headless chromium, rendered to a PNG and a
            PDF, and measured in a frame of a phone's width (exit status 77,
            a skip, where chromium or pdftotext is not installed);
  sheets    the judges' sheets printed to PDF by headless chromium and read
            back with pdftotext: a sheet per page, each with every label and
            coefficient and its pilot (skipped as the browser case);
  spreadsheet  the CSV opened in LibreOffice Calc (headless, converted to a
            flat OpenDocument file and read back): texts that look like
            formulas must stay texts (exit status 77, a skip, where soffice
            is not installed, unless Q7R_REQUIRE_SPREADSHEET is set).

For the competitions q7r runs first in a scratch copy; then every place,
number and name of the CSV (both styles) and of the HTML page must equal
Ergebnis.txt, and every number of each score sheet on the page must equal
that participant's TEILN_nn.out.
"""

import csv
import html.parser
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

Q7R, EXPORT, SOURCE, CASE = sys.argv[1:5]
SKIP = 77
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


# In a cross build the programs run through the build's emulator, whose
# words the test hands over separated by ';'.
EMULATOR = [word for word in os.environ.get('Q7R_TEST_EMULATOR', '').split(';') if word]


def run(program, args, folder, stdin=subprocess.DEVNULL):
    return subprocess.run(EMULATOR + [program] + args, cwd=folder, stdin=stdin,
                          capture_output=True, timeout=60)


def crlf(text):
    return text.replace('\n', '\r\n')


def cp437(text):
    return text.encode('cp437')


# ---------------------------------------------------------------------------
# The reports of q7r, read by their columns.

def read_results_list(path):
    """Rows of Ergebnis.txt: place, start number, name, club, model (each
    field as the list cuts and pads it), build, flight, total."""
    rows = []
    lines = open(path, 'rb').read().decode('cp437').split('\r\n')
    rule = next(i for i, line in enumerate(lines) if line == '-' * 78)
    for line in lines[rule + 1:]:
        if not line:
            break
        rows.append(dict(place=line[0:3].strip(), start=line[4:7].strip(), name=line[8:26],
                         club=line[27:39], model=line[40:54], numbers=line[55:].split()))
    return rows


NUMBER = r'-?\d+(?:\.\d+)?'


def read_score_sheet(path):
    """The numbers of a TEILN_nn.out in the order the page shows them."""
    lines = open(path, 'rb').read().decode('cp437').split('\r\n')
    sheet = dict(build=[], flight=[])
    for line in lines[17:25]:
        sheet['build'].append([line[:20].strip()] + line[20:].split())
    sheet['build_sum'] = re.findall(NUMBER, lines[26][6:])
    for line in lines[33:46]:
        sheet['flight'].append([line[:20].strip()] + line[20:].split())
    sheet['round_sums'] = re.findall(NUMBER, lines[47])
    sheet['flight_line'] = re.findall(NUMBER, lines[48].split('*', 1)[1])
    sheet['total'] = re.findall(NUMBER, lines[50])
    sheet['data'] = {line[1:11].strip().rstrip(':'): line[11:].strip() for line in lines[6:12]}
    return sheet


def name_matches(exported, listed):
    """An exported text against its field in the results list: equal, or the
    list's field is full and the exported text starts with it."""
    shown = listed.strip()
    if exported == shown:
        return True
    return listed[-1] != ' ' and exported.startswith(shown)


# ---------------------------------------------------------------------------
# The exports, read back.

def read_csv(data, style):
    check(data.startswith(b'\xef\xbb\xbf'), 'CSV: no byte order mark')
    text = data[3:].decode('utf-8')
    check(text.endswith('\r\n') and '\n' not in text.replace('\r\n', ''),
          'CSV: a line end other than CR LF')
    delimiter = ';' if style == 'spreadsheet' else ','
    rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=delimiter, strict=True))
    check(rows[0][:3] == ['Platz', 'Start-Nr.', 'Name'], 'CSV: head row %r' % rows[0])
    body = rows[1:]
    if style == 'spreadsheet':
        for row in body:
            for i in [6, 7, 8, 9, 10, 11, 12]:
                check('.' not in row[i], 'CSV: decimal point in %r' % row)
                row[i] = row[i].replace(',', '.')
    return body


class Page(html.parser.HTMLParser):
    """The tables of the page, each with its caption id, rows of cell texts,
    and the texts of the score lines and data lists of every sheet."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = []
        self.sections = {}
        self.section = None
        self.cell = None
        self.row = None
        self.paragraph = None
        self.term = None
        self.note = None
        self.notes = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'section' and 'id' in attrs:
            self.section = attrs['id']
            self.sections[self.section] = dict(scores=[], data={}, tables=[])
        elif tag == 'table':
            self.tables.append(dict(section=self.section, rows=[], caption=None))
            if self.section in self.sections:
                self.sections[self.section]['tables'].append(self.tables[-1])
        elif tag == 'caption':
            self.tables[-1]['caption'] = attrs.get('id')
        elif tag == 'tr':
            self.row = []
        elif tag in ('td', 'th') and self.row is not None:
            self.cell = ''
            check(tag == 'td' or 'scope' in attrs, 'HTML: a header cell without scope')
        elif tag == 'p' and 'score' in attrs.get('class', ''):
            self.paragraph = ''
        elif tag == 'p' and attrs.get('id') == 'faktor':
            self.note = ''
        elif tag in ('dt', 'dd'):
            self.term = (tag, '')

    def handle_endtag(self, tag):
        if tag in ('td', 'th') and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None
        elif tag == 'tr':
            self.tables[-1]['rows'].append(self.row)
            self.row = None
        elif tag == 'p' and self.note is not None:
            self.notes.append(self.note)
            self.note = None
        elif tag == 'p' and self.paragraph is not None:
            self.sections[self.section]['scores'].append(self.paragraph)
            self.paragraph = None
        elif tag == 'dt':
            self.last_term = self.term[1]
            self.term = None
        elif tag == 'dd':
            self.sections[self.section]['data'][self.last_term] = self.term[1]
            self.term = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.paragraph is not None:
            self.paragraph += data
        if self.note is not None:
            self.note += data
        if self.term is not None:
            self.term = (self.term[0], self.term[1] + data)


def read_page(data):
    text = data.decode('utf-8')
    # The markup is XML as well: every element closed, every attribute
    # quoted, no reference but those XML knows.
    try:
        ElementTree.fromstring(re.sub(r'^<!DOCTYPE html>', '', text))
    except ElementTree.ParseError as error:
        check(False, 'HTML is not well-formed: %s' % error)
    for needed in ['<html lang="de">', '<meta charset="utf-8" />', 'name="viewport"', '@media print']:
        check(needed in text, 'HTML lacks %s' % needed)
    for banned in ['<script', 'src=', 'href="http', '<link', '@import', 'url(']:
        check(banned not in text, 'HTML is not self-contained: %s' % banned)
    page = Page()
    page.feed(text)
    page.close()
    return page


# ---------------------------------------------------------------------------
# A competition checked through all exports.

def export(folder, args):
    result = run(EXPORT, args, folder)
    check(result.returncode == 0, 'q7r-export %s: status %d, %r' % (args, result.returncode,
                                                                    result.stderr))
    check(result.stderr == b'', 'q7r-export %s wrote to standard error' % args)
    return result


def check_competition(source, mode, rounds, label):
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(source):
            if name.endswith('.dat') or name == 'q7r_info.txt':
                shutil.copy(os.path.join(source, name), folder)
        result = run(Q7R, [mode, rounds], folder)
        check(result.returncode == 0, '%s: q7r failed' % label)
        listed = read_results_list(os.path.join(folder, 'Ergebnis.txt'))
        check(len(listed) > 0, '%s: no rows in Ergebnis.txt' % label)
        # Each pilot's build score after the factor, by start number: the
        # score sheet's last build number (the sum, or the factored sum).
        factored = {}
        for n in range(1, len(listed) + 1):
            sheet = read_score_sheet(os.path.join(folder, 'TEILN_%02d.out' % n))
            factored[sheet['data']['Start-Nr']] = (sheet['build_sum'][-1],
                                                   len(sheet['build_sum']) > 1,
                                                   sheet['build_sum'][1:2])
        # The exporter is started elsewhere and given the folder.
        with tempfile.TemporaryDirectory() as elsewhere:
            out = os.path.join(elsewhere, 'x.csv')
            shown = export(elsewhere, ['csv', mode, rounds, folder]).stdout
            check(shown == os.path.join(folder, 'Ergebnis.csv').encode() + b'\n',
                  '%s: name shown %r' % (label, shown))
            export(elsewhere, ['csv', '--rfc4180', '-o', out, mode, rounds, folder])
            rfc = open(out, 'rb').read()
            check(sorted(os.listdir(elsewhere)) == ['x.csv'], '%s: stray files' % label)
        export(folder, ['html', mode, rounds])
        spreadsheet = open(os.path.join(folder, 'Ergebnis.csv'), 'rb').read()
        for style, data in [('spreadsheet', spreadsheet), ('rfc4180', rfc)]:
            rows = read_csv(data, style)
            check(len(rows) == len(listed), '%s: %d CSV rows for %d' % (label, len(rows),
                                                                       len(listed)))
            for row, line in zip(rows, listed):
                check(row[0] == line['place'] and row[1] == line['start'] and
                      name_matches(row[2], line['name']) and name_matches(row[3], line['club']) and
                      name_matches(row[4], line['model']) and
                      [row[6]] + row[8:10] == line['numbers'] and
                      row[7] == factored[line['start']][0],
                      '%s %s: CSV row %r against %r' % (label, style, row, line))
        page = read_page(open(os.path.join(folder, 'Ergebnis.html'), 'rb').read())
        results = page.tables[0]
        check(results['caption'] == 'ergebnisliste', '%s: first table is not the results' % label)
        body = results['rows'][1:]
        check(len(body) == len(listed), '%s: %d page rows for %d' % (label, len(body), len(listed)))
        for row, line in zip(body, listed):
            # The build score carries the factor note's sign exactly where
            # the pilot's sheet shows a factored sum.
            sign = row[5].endswith('*')
            check(sign == factored[line['start']][1], '%s: factor sign %r for %r' % (
                label, row[5], line))
            row = row[:5] + [row[5].rstrip('*')] + row[6:]
            check(row[0] == line['place'] and row[1] == line['start'] and
                  name_matches(row[2], line['name']) and name_matches(row[3], line['club']) and
                  name_matches(row[4], line['model']) and row[5:] == line['numbers'],
                  '%s: page row %r against %r' % (label, row, line))
        # One note under the table where a sign stands, naming the factor
        # the sheets show.
        factors = {float(f[2][0]) for f in factored.values() if f[1]}
        shown = {float(re.findall(NUMBER, note.split('×')[1])[0]) for note in page.notes}
        check(len(page.notes) == len(factors) and shown == factors,
              '%s: factor notes %r for %r' % (label, page.notes, factors))
        check_sheets(folder, page, len(listed), label)
        return page


def check_sheets(folder, page, count, label):
    for n in range(1, count + 1):
        sheet = read_score_sheet(os.path.join(folder, 'TEILN_%02d.out' % n))
        section = page.sections.get('teiln-%02d' % n)
        if not check(section is not None, '%s: no sheet %d on the page' % (label, n)):
            continue
        where = '%s sheet %d' % (label, n)
        build, flight = section['tables']
        data = section['data']
        for term, key in [('Verein', 'Verein'), ('Start-Nr.', 'Start-Nr'), ('Modell', 'Modell'),
                          ('Kanal', 'Kanal'), ('Geräusch', 'Geräusch')]:
            check(data.get(term) == sheet['data'][key], '%s: %s %r against %r' % (
                where, term, data.get(term), sheet['data'][key]))
        check(build['rows'][1:9] == sheet['build'], '%s: build items %r against %r' % (
            where, build['rows'][1:9], sheet['build']))
        factor_rows = build['rows'][9:]
        sums = [factor_rows[0][1]]
        if len(factor_rows) > 1:
            # "Summe × 1.500 (Faktor ...)": the factor follows the sign.
            sums += re.findall(NUMBER, factor_rows[1][0].split('×')[1])[:1] + [factor_rows[1][1]]
        check(sums == sheet['build_sum'], '%s: build sum %r against %r' % (
            where, sums, sheet['build_sum']))
        check(flight['rows'][2:15] == sheet['flight'], '%s: flight items' % where)
        check(flight['rows'][15][1:] == sheet['round_sums'], '%s: round sums %r against %r' % (
            where, flight['rows'][15][1:], sheet['round_sums']))
        flight_line, total_line = section['scores']
        check(re.findall(NUMBER, flight_line.split('×')[1]) == sheet['flight_line'],
              '%s: flight score line %r against %r' % (where, flight_line, sheet['flight_line']))
        check(re.findall(NUMBER, total_line) == sheet['total'], '%s: total' % where)


# The 99 pilots: the marks follow simple residues so that totals tie; every
# name, club and model holds code page 437 letters, some longer than the
# results list's columns.
FIRST = ['Jürgen', 'Björn', 'Günther', 'Käthe', 'Jörg', 'Ömer', 'Ülrike', 'Änne', 'Grüße']
LAST = ['Müßig', 'Schröder-Weiß', 'Häußler', 'Öztürk', 'Strauß', 'Bäumer']


def ninety_nine(folder):
    open(os.path.join(folder, 'koeff.dat'), 'wb').write(cp437(crlf(
        'Bau\n2 2 2 2 1 1 1 1\nFlug\n1 1 1 1 1 2 1 1 1 2 1 1 1\nBaufaktor\n1.25\nFlugfaktor\n0.5\n')))
    open(os.path.join(folder, 'q7r_info.txt'), 'wb').write(cp437(crlf(
        'Großer Preis von Überlingen\nFlugplatz Möhrenbühl\nDatum\n')))
    for n in range(1, 100):
        text = 'Name: %s %s %d\nVerein: MFC Süd-Ost Größenbühl %d\nStart-Nr: %d\n' % (
            FIRST[n % len(FIRST)], LAST[n % len(LAST)], n, n, 100 - n)
        text += 'Modell: Bücker Jungmeister Ä%d\nKanal: %d\nGeräusch: 80\n-----\n' % (n, n)
        for item in range(1, 9):
            text += 'Baupunkt %d: %d 5 %d\n' % (item, (n + item) % 10, 0 if n % 7 == 0 else item % 3)
        text += '\n-----\n'
        for item in range(1, 14):
            text += 'Flugfigur %d:' % item
            for r in range(1, 4):
                text += ' %d %d 7.5' % ((n * r + item) % 10, (n + r) % 10)
            text += '\n'
        open(os.path.join(folder, 'TEILN_%02d.dat' % n), 'wb').write(cp437(crlf(text)))


def case_example():
    examples = os.path.join(SOURCE, 'examples')
    for mode, rounds in [('g', '3'), ('b', '3'), ('f', '1'), ('g', '2')]:
        check_competition(examples, mode, rounds, 'example %s %s' % (mode, rounds))


def case_many():
    with tempfile.TemporaryDirectory() as source:
        ninety_nine(source)
        page = check_competition(source, 'g', '3', '99 pilots')
        check(len(page.tables[0]['rows']) == 100, '99 pilots: not every row on the page')
        check(any('Müßig' in row[2] for row in page.tables[0]['rows']), '99 pilots: umlauts')


# ---------------------------------------------------------------------------
# The program's command line and its ways out.

def files_of(folder):
    return {name: open(os.path.join(folder, name), 'rb').read() for name in os.listdir(folder)}


def timeless(page):
    """The page without the line that tells when it was made: two exports a
    second apart differ only there."""
    return b''.join(line for line in page.splitlines(keepends=True) if b' Uhr' not in line)


def check_standard_output():
    """A non-blocking pipe read slowly gets every byte: the exporter waits
    while the pipe is full. A pipe whose reader has gone is a failure named
    on standard error, never a death by signal."""
    with tempfile.TemporaryDirectory() as folder:
        ninety_nine(folder)
        expected = run(EXPORT, ['html', '-o', '-', 'g', '3'], folder).stdout
        check(len(expected) > 1 << 18, 'the page is too small to fill a pipe')
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        process = subprocess.Popen(EMULATOR + [EXPORT, 'html', '-o', '-', 'g', '3'], cwd=folder,
                                   stdin=subprocess.DEVNULL, stdout=writer,
                                   stderr=subprocess.PIPE)
        os.close(writer)
        received = []
        while True:
            time.sleep(0.002)
            piece = os.read(reader, 1 << 16)
            if not piece:
                break
            received.append(piece)
        os.close(reader)
        check(process.wait(timeout=60) == 0 and process.stderr.read() == b'' and
              timeless(b''.join(received)) == timeless(expected),
              'a slow non-blocking pipe did not get every byte')
        process.stderr.close()
        reader, writer = os.pipe()
        os.close(reader)
        result = subprocess.run(EMULATOR + [EXPORT, 'csv', '-o', '-', 'g', '3'], cwd=folder,
                                stdin=subprocess.DEVNULL, stdout=writer, stderr=subprocess.PIPE,
                                timeout=60)
        os.close(writer)
        check(result.returncode == 1 and result.stderr ==
              'q7r-export: Standardausgabe nicht geschrieben: die Ausgabe ist geschlossen '
              '(kein Programm liest sie mehr)\n'.encode(), 'closed standard output: %r' % result)
        # A full disk is named in German, as the platform names it.
        if os.path.exists('/dev/full'):
            with open('/dev/full', 'wb') as full:
                result = subprocess.run(EMULATOR + [EXPORT, 'csv', '-o', '-', 'g', '3'], cwd=folder,
                                        stdin=subprocess.DEVNULL, stdout=full,
                                        stderr=subprocess.PIPE, timeout=60)
            check(result.returncode == 1 and result.stderr ==
                  'q7r-export: Standardausgabe nicht geschrieben: kein Platz mehr auf dem '
                  'Datenträger\n'.encode(), 'standard output on a full disk: %r' % result)


def case_program():
    examples = os.path.join(SOURCE, 'examples')
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(examples):
            shutil.copy(os.path.join(examples, name), folder)
        before = files_of(folder)
        for args in [[], ['pdf', 'g', '3'], ['csv'], ['csv', 'gb', '3'], ['csv', 'g', '3', '.', 'x'],
                     ['html', '--rfc4180', 'g', '3'], ['csv', '-o'], ['csv', 'g', '3', '-o', ''],
                     # The sheets take no judging, and a count of 1 to 99.
                     ['bogen', 'g', '3'], ['bogen', '.', '.'], ['bogen', '--leer'],
                     ['bogen', '--leer', '0'], ['bogen', '--leer', '100'],
                     ['bogen', '--leer', '2x'], ['bogen', '--leer', '2', '--leer', '3'],
                     ['bogen', '--rfc4180'], ['csv', '--je-punktrichter', 'g', '3'],
                     ['html', '--leer', '2', 'g', '3']]:
            result = run(EXPORT, args, folder)
            check(result.returncode == 2 and b'Aufruf: q7r-export' in result.stderr and
                  result.stdout == b'', 'usage expected for %r: %r' % (args, result))
        check(files_of(folder) == before, 'a usage run wrote a file')

        # Only the output file is written, and its name is shown.
        result = run(EXPORT, ['html', 'g', '3'], folder)
        check(result.stdout == b'Ergebnis.html\n', 'name shown: %r' % result.stdout)
        after = files_of(folder)
        check(set(after) - set(before) == {'Ergebnis.html'} and
              all(after[name] == before[name] for name in before), 'html wrote other files')

        # To standard output: the same bytes as the file, no name.
        to_stdout = run(EXPORT, ['csv', '-o', '-', 'g', '3'], folder)
        run(EXPORT, ['csv', 'g', '3'], folder)
        check(to_stdout.returncode == 0 and
              to_stdout.stdout == open(os.path.join(folder, 'Ergebnis.csv'), 'rb').read(),
              'csv on standard output differs from the file')

        # An output that cannot be written, and one that is an input file.
        result = run(EXPORT, ['csv', '-o', os.path.join(folder, 'no', 'such.csv'), 'g', '3'], folder)
        check(result.returncode == 1 and b'nicht geschrieben' in result.stderr,
              'unwritable output: %r' % result)
        os.symlink('koeff.dat', os.path.join(folder, 'link.csv'))
        for args in [['csv', '-o', 'TEILN_03.dat', 'g', '3'], ['csv', '-o', 'link.csv', 'g', '3'],
                     ['bogen', '-o', 'q7r_info.txt'], ['bogen', '-o', 'link.csv']]:
            result = run(EXPORT, args, folder)
            check(result.returncode == 1 and b'Eingabedatei' in result.stderr,
                  'output onto an input file: %r %r' % (args, result))
        check(files_of(folder)['TEILN_03.dat'] == before['TEILN_03.dat'] and
              files_of(folder)['koeff.dat'] == before['koeff.dat'], 'an input file was changed')

        # A faulty file: what q7r evaluates is exported, standard error says
        # which file stopped it, and the status is 1.
        data = open(os.path.join(folder, 'TEILN_04.dat'), 'rb').read()
        open(os.path.join(folder, 'TEILN_04.dat'), 'wb').write(data.replace(b'8.5', b'8,5', 1))
        result = run(EXPORT, ['csv', '--rfc4180', 'g', '3'], folder)
        check(result.returncode == 1 and b'TEILN_04.dat' in result.stderr and
              result.stdout == b'Ergebnis.csv\n', 'faulty file: %r' % result)
        rows = read_csv(open(os.path.join(folder, 'Ergebnis.csv'), 'rb').read(), 'rfc4180')
        run(Q7R, ['g', '3'], folder)
        listed = read_results_list(os.path.join(folder, 'Ergebnis.txt'))
        check(len(rows) == 3 and [r[0:2] for r in rows] == [[l['place'], l['start']] for l in listed],
              'faulty file: rows %r against %r' % (rows, listed))

        # A gap in the numbering is a complete competition; no participant
        # at all gives an empty table.
        os.remove(os.path.join(folder, 'TEILN_04.dat'))
        check(run(EXPORT, ['csv', 'g', '3'], folder).returncode == 0, 'gap: status')
        os.remove(os.path.join(folder, 'TEILN_01.dat'))
        result = run(EXPORT, ['html', 'g', '3'], folder)
        page = read_page(open(os.path.join(folder, 'Ergebnis.html'), 'rb').read())
        check(result.returncode == 0 and len(page.tables) == 1 and
              len(page.tables[0]['rows']) == 2, 'no participant: %r' % result)
        # No sheets without a pilot, unless blank ones are asked for.
        result = run(EXPORT, ['bogen'], folder)
        check(result.returncode == 1 and 'kein Teilnehmer angemeldet'.encode() in result.stderr and
              not os.path.exists(os.path.join(folder, 'Bewertungsboegen.html')),
              'sheets without a pilot: %r' % result)
        result = run(EXPORT, ['bogen', '--leer', '3', '-o', '-'], folder)
        check(result.returncode == 0 and result.stdout.count(b'<section class="sheet">') == 3,
              'three blank sheets: %r' % result.returncode)

        # No coefficient file: nothing written, status 1.
        os.remove(os.path.join(folder, 'koeff.dat'))
        os.remove(os.path.join(folder, 'Ergebnis.html'))
        result = run(EXPORT, ['html', 'g', '3'], folder)
        check(result.returncode == 1 and b'koeff.dat' in result.stderr and
              not os.path.exists(os.path.join(folder, 'Ergebnis.html')), 'no koeff.dat: %r' % result)
        result = run(EXPORT, ['html', 'g', '3', os.path.join(folder, 'missing')], folder)
        check(result.returncode == 1, 'missing folder: %r' % result)
    check_standard_output()


# ---------------------------------------------------------------------------
# The page in a real browser.

def chromium_args(profile):
    args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile]
    # Chromium refuses to run as root inside its sandbox.
    if os.geteuid() == 0:
        args.append('--no-sandbox')
    return args


def render(browser, page, png, pdf, width=1000):
    with tempfile.TemporaryDirectory() as profile:
        for extra in [['--window-size=%d,1400' % width, '--screenshot=' + png],
                      ['--no-pdf-header-footer', '--print-to-pdf=' + pdf]]:
            result = subprocess.run([browser] + chromium_args(profile) + extra +
                                    ['file://' + page], capture_output=True, timeout=120)
            check(result.returncode == 0, 'chromium failed: %r' % result.stderr[-500:])


def png_pixels(path):
    """The image's size and its filtered rows, decompressed."""
    data = open(path, 'rb').read()
    if not check(data[:8] == b'\x89PNG\r\n\x1a\n', '%s is no PNG' % path):
        return None
    at, idat, size = 8, b'', None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind = data[at + 4:at + 8]
        if kind == b'IHDR':
            size = (int.from_bytes(data[at + 8:at + 12], 'big'),
                    int.from_bytes(data[at + 12:at + 16], 'big'))
        elif kind == b'IDAT':
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    return size, zlib.decompress(idat)


def case_browser():
    browser = shutil.which('chromium') or shutil.which('chromium-browser')
    if not browser or not shutil.which('pdftotext'):
        print('chromium or pdftotext not installed')
        # CI installs both and must not pass by skipping.
        return 1 if os.environ.get('Q7R_REQUIRE_BROWSER') else SKIP
    examples = os.path.join(SOURCE, 'examples')
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(examples):
            shutil.copy(os.path.join(examples, name), folder)
        run(Q7R, ['g', '3'], folder)
        export(folder, ['html', 'g', '3'])
        page = os.path.join(folder, 'Ergebnis.html')
        png, pdf = os.path.join(folder, 'page.png'), os.path.join(folder, 'page.pdf')
        render(browser, page, png, pdf)
        text = subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True,
                              check=True).stdout.decode('utf-8')
        listed = read_results_list(os.path.join(folder, 'Ergebnis.txt'))
        # The results table with its rows in place order, each row on one
        # line of the PDF's first page.
        first_page = text.split('\f')[0]
        for line in listed:
            # The build score may carry the factor note's sign.
            numbers = [r'.*' + re.escape(number) + r'\*?' for number in line['numbers']]
            pattern = r'\s+'.join([re.escape(line['place']), re.escape(line['start']),
                                   re.escape(line['name'].strip())] + numbers)
            check(re.search(pattern, first_page), 'PDF: no results row for %r' % line)
        for name in ['Klaus Übelhör', 'Günter Köhler', 'Thomas Reiß', 'Uwe Ölschläger',
                     'Bärbel Strauß', 'Anja Kämmerer']:
            check(name in first_page, 'PDF: %s is not in the results table' % name)
        # A sheet per page after the results.
        check(text.count('\f') >= 13, 'PDF: %d pages, not 13' % text.count('\f'))
        # The browser's reading of the letters: the same page with every
        # letter outside ASCII written as a character reference must give
        # the same pixels; read in any other encoding it would not.
        source = open(page, 'rb').read().decode('utf-8')
        ascii_page = os.path.join(folder, 'ascii.html')
        open(ascii_page, 'w', encoding='ascii').write(
            ''.join(ch if ord(ch) < 128 else '&#%d;' % ord(ch) for ch in source))
        wrong_page = os.path.join(folder, 'wrong.html')
        open(wrong_page, 'wb').write(source.replace('utf-8', 'windows-1252', 1).encode('utf-8'))
        images = []
        for name in ['ascii', 'wrong']:
            other_png = os.path.join(folder, name + '.png')
            render(browser, os.path.join(folder, name + '.html'), other_png,
                   os.path.join(folder, name + '.pdf'))
            images.append(png_pixels(other_png))
        shown = png_pixels(png)
        check(shown is not None and shown[0] == (1000, 1400), 'PNG size %r' % (shown and shown[0],))
        check(shown == images[0], 'PNG: the letters render unlike their references')
        check(shown != images[1], 'PNG: the check cannot tell a wrong encoding')
        check_phone_layout(browser, page, 'example')
    # Long names and clubs, 99 rows.
    with tempfile.TemporaryDirectory() as folder:
        ninety_nine(folder)
        export(folder, ['html', 'g', '3'])
        check_phone_layout(browser, os.path.join(folder, 'Ergebnis.html'), '99 pilots')


# The page on a phone: a script added to a copy of the page measures where
# the results' cells are on a 390 px wide screen and writes what it found
# into the page. Headless chromium makes no window narrower than 500 px, so
# the page is shown in a frame of a phone's size, whose host page copies
# the findings out for chromium to dump.
PHONE_SCRIPT = '''<script>
const lines = [];
const width = document.documentElement.clientWidth;
lines.push('viewport ' + width + ' ' + document.documentElement.scrollWidth);
const wrap = document.querySelector('section.results .table-wrap');
function shown(cell) {
  window.scrollTo(0, 0);
  const top = cell.getBoundingClientRect().top;
  window.scrollTo(0, window.scrollY + top - 50);
  const box = cell.getBoundingClientRect();
  if (box.left < 0 || box.right > width) return false;
  const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  return hit !== null && (hit === cell || cell.contains(hit));
}
const rows = document.querySelectorAll('table.results tbody tr');
rows.forEach((row, r) => {
  wrap.scrollLeft = 0;
  [0, 2, 7].forEach((c) => { if (!shown(row.children[c])) lines.push('hidden ' + r + ' ' + c); });
});
// Every other column can be scrolled to in its frame.
[rows[0], rows[rows.length - 1]].forEach((row) => {
  Array.from(row.children).forEach((cell, c) => {
    let seen = false;
    for (let at = 0; at <= wrap.scrollWidth && !seen; at += 4) {
      wrap.scrollLeft = at;
      seen = shown(cell);
    }
    if (!seen) lines.push('unreachable ' + c);
  });
});
lines.push('rows ' + rows.length);
const pre = document.createElement('pre');
pre.id = 'measured';
pre.textContent = lines.join('\\n');
document.body.appendChild(pre);
</script>'''


def check_phone_layout(browser, page, label):
    """Place, name and total of every row inside a 390 px screen without
    scrolling sideways; every column reachable by scrolling its table."""
    source = open(page, encoding='utf-8').read()
    measured_page = page.replace('.html', '-phone.html')
    open(measured_page, 'w', encoding='utf-8').write(source.replace('</body>', PHONE_SCRIPT +
                                                                    '</body>'))
    host = page.replace('.html', '-host.html')
    open(host, 'w', encoding='utf-8').write(
        '<!DOCTYPE html><html><body style="margin:0">'
        '<iframe id="phone" style="border:0;width:390px;height:844px" src="%s"></iframe>'
        '<script>window.addEventListener("load", () => { const p = document.createElement("pre");'
        ' p.id = "measured"; p.textContent = document.getElementById("phone").contentDocument'
        '.getElementById("measured").textContent; document.body.appendChild(p); });</script>'
        '</body></html>' % os.path.basename(measured_page))
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run([browser] + chromium_args(profile) +
                                ['--window-size=800,1000', '--hide-scrollbars',
                                 '--allow-file-access-from-files', '--virtual-time-budget=5000',
                                 '--dump-dom', 'file://' + host], capture_output=True, timeout=120)
    dom = result.stdout.decode('utf-8')
    found = re.search(r'<pre id="measured">(.*?)</pre>\s*</body>', dom, re.S)
    if not check(found is not None, '%s: the phone measurement did not run: %r' % (
            label, result.stderr[-300:])):
        return
    lines = found.group(1).split('\n')
    viewport = lines[0].split()
    check(viewport[1] == '390' and viewport[2] == '390',
          '%s: the page is %s px wide on a 390 px screen' % (label, viewport[2]))
    check(lines[1:-1] == [], '%s at 390 px: %r' % (label, lines[1:-1][:10]))
    check(lines[-1].startswith('rows ') and int(lines[-1].split()[1]) > 0,
          '%s: no results rows measured' % label)


# ---------------------------------------------------------------------------
# The judges' sheets, printed to PDF by the browser and read back.

def print_pages(browser, page):
    """The text of each printed page of the file, as pdftotext lays it out."""
    pdf = page.replace('.html', '.pdf')
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run([browser] + chromium_args(profile) +
                                ['--no-pdf-header-footer', '--print-to-pdf=' + pdf,
                                 'file://' + page], capture_output=True, timeout=120)
    check(result.returncode == 0, 'chromium failed: %r' % result.stderr[-500:])
    text = subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True,
                          check=True).stdout.decode('utf-8')
    # Every page ends with a form feed.
    return text.split('\f')[:-1]


def item_rows(sheet):
    """Label and coefficient of every build item and manoeuvre of a score
    sheet of q7r."""
    return [(row[0], row[1]) for row in sheet['build'] + sheet['flight']]


def check_sheet_page(text, where, items, pilot, judge=None):
    """One printed sheet: each item's label with its coefficient on a line
    of its own, the pilot's data, the judges' signature lines."""
    for label, coefficient in items:
        check(re.search(r'^\s*%s\s+%s\s*$' % (re.escape(label), re.escape(coefficient)), text,
                        re.M), '%s: no line "%s  %s"' % (where, label, coefficient))
    for term, value in pilot:
        check(re.search(r'%s\s+%s(\s|$)' % (re.escape(term), re.escape(value)), text),
              '%s: no %s %s' % (where, term, value))
    judges = [judge] if judge else [1, 2, 3]
    check(re.findall(r'Unterschrift Punktrichter (\d)', text) == [str(j) for j in judges],
          '%s: signature lines %r' % (where, re.findall(r'Unterschrift Punktrichter \d', text)))
    check(text.count('Durchgang') == 3, '%s: not three rounds' % where)


LONG = 'Sehr langer Text mit Umlauten äöü und Zeichen & < > " bis zum Ende der Zeile abc'[:80]


def case_sheets():
    browser = shutil.which('chromium') or shutil.which('chromium-browser')
    if not browser or not shutil.which('pdftotext'):
        print('chromium or pdftotext not installed')
        return 1 if os.environ.get('Q7R_REQUIRE_BROWSER') else SKIP
    examples = os.path.join(SOURCE, 'examples')
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(examples):
            shutil.copy(os.path.join(examples, name), folder)
        run(Q7R, ['g', '3'], folder)
        count = len(read_results_list(os.path.join(folder, 'Ergebnis.txt')))
        sheets = [read_score_sheet(os.path.join(folder, 'TEILN_%02d.out' % n))
                  for n in range(1, count + 1)]
        title = open(os.path.join(folder, 'q7r_info.txt'), 'rb').read().decode('cp437')
        title = title.split('\r\n')[0]

        def pilot_of(sheet):
            return [('Start-Nr.', sheet['data']['Start-Nr']), ('Name', sheet['data']['Name']),
                    ('Verein', sheet['data']['Verein']), ('Modell', sheet['data']['Modell']),
                    ('Kanal', sheet['data']['Kanal'])]

        # One sheet per pilot with all judges' columns, in number order.
        shown = export(folder, ['bogen']).stdout
        check(shown == b'Bewertungsboegen.html\n', 'sheets: name shown %r' % shown)
        pages = print_pages(browser, os.path.join(folder, 'Bewertungsboegen.html'))
        check(len(pages) == count, 'sheets: %d pages for %d pilots' % (len(pages), count))
        for n, (page, sheet) in enumerate(zip(pages, sheets), 1):
            check_sheet_page(page, 'sheet %d' % n, item_rows(sheet), pilot_of(sheet))
            check(page.count('PR 1') == 4 and page.count('PR 3') == 4,
                  'sheet %d: not every judge in the build and each round' % n)
            # The title line may wrap; its first words start the page.
            check(page.lstrip().startswith(' '.join(title.split()[:3])), 'sheet %d: title' % n)
        # One per pilot and judge: the three of pilot 1, then those of 2, ...
        export(folder, ['bogen', '--je-punktrichter', '-o', 'pr.html'])
        pages = print_pages(browser, os.path.join(folder, 'pr.html'))
        check(len(pages) == 3 * count, 'per judge: %d pages for %d pilots' % (len(pages), count))
        for at, page in enumerate(pages):
            sheet, judge = sheets[at // 3], at % 3 + 1
            where = 'per judge page %d' % (at + 1)
            check_sheet_page(page, where, item_rows(sheet), pilot_of(sheet), judge)
            check('Bewertungsbogen Punktrichter %d' % judge in page, '%s: heading' % where)
            check(page.count('PR %d' % judge) == 4 and
                  all('PR %d' % other not in page for other in {1, 2, 3} - {judge}),
                  '%s: judge columns' % where)

    # Blank sheets before anybody registered, the titles at their longest
    # and with characters markup gives a meaning: still one sheet a page.
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(examples, 'koeff.dat'), folder)
        open(os.path.join(folder, 'q7r_info.txt'), 'wb').write(cp437(crlf(
            LONG + '\n' + LONG + '\nDatum\n')))
        export(folder, ['bogen', '--leer', '5'])
        pages = print_pages(browser, os.path.join(folder, 'Bewertungsboegen.html'))
        check(len(pages) == 5, 'blank: %d pages for 5' % len(pages))
        for n, page in enumerate(pages, 1):
            check_sheet_page(page, 'blank %d' % n, item_rows(sheets[0]),
                             [('Start-Nr.', str(n))])
            check(re.search(r'Name\s*$', page, re.M) and 'Günter Köhler' not in page,
                  'blank %d: a name filled in' % n)
            check(' '.join(page.split()).count('Sehr langer Text mit Umlauten äöü und Zeichen & < >')
                  == 2, 'blank %d: the titles' % n)
    return None


# ---------------------------------------------------------------------------
# The CSV in a real spreadsheet program.

# Texts a spreadsheet would evaluate or convert if they were not guarded:
# formulas, a number with a sign, a range in the other programs' syntax.
FORMULA_TEXTS = [('=1+1', '=2*3', '-1'), ('+49 40 123', '@SUMME(A1)', '=B2'),
                 ('-Team-', '+1', '=HYPERLINK("http://x";"y")'), ('Anna', 'MFC', 'Ka 8')]


def case_spreadsheet():
    soffice = shutil.which('soffice') or shutil.which('libreoffice')
    if not soffice:
        print('soffice (LibreOffice Calc) not installed')
        return 1 if os.environ.get('Q7R_REQUIRE_SPREADSHEET') else SKIP
    examples = os.path.join(SOURCE, 'examples')
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(examples, 'koeff.dat'), folder)
        for n, (name, club, model) in enumerate(FORMULA_TEXTS, 1):
            text = 'Name: %s\nVerein: %s\nStart-Nr: %d\nModell: %s\nKanal: 35\nGeräusch: 80\n' % (
                name, club, n, model)
            text += '-----\n' + ''.join('Baupunkt %d: %d 5 6\n' % (i, n) for i in range(1, 9))
            text += '\n-----\n' + ''.join('Flugfigur %d: 1 2 3 4 5 6 7 8 %d\n' % (i, n)
                                          for i in range(1, 14))
            open(os.path.join(folder, 'TEILN_%02d.dat' % n), 'wb').write(cp437(crlf(text)))
        export(folder, ['csv', 'g', '3'])
        rows = read_csv(open(os.path.join(folder, 'Ergebnis.csv'), 'rb').read(), 'spreadsheet')
        check(len(rows) == len(FORMULA_TEXTS), 'spreadsheet: %d rows' % len(rows))
        # The import as a double click in German settings does it: ';',
        # UTF-8, decimal comma, and formulas evaluated.
        options = 'CSV:59,34,76,1,,1031,false,false,false,false,false,true'
        result = subprocess.run(
            [soffice, '-env:UserInstallation=file://' + os.path.join(folder, 'profile'),
             '--headless', '--infilter=' + options, '--convert-to', 'fods', '--outdir',
             os.path.join(folder, 'out'), os.path.join(folder, 'Ergebnis.csv')],
            capture_output=True, timeout=120)
        fods = os.path.join(folder, 'out', 'Ergebnis.fods')
        if not check(result.returncode == 0 and os.path.exists(fods),
                     'soffice did not convert: %r' % result):
            return None
        ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
              'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
              'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'}
        tree = ElementTree.parse(fods)
        sheet_rows = tree.findall('.//table:table/table:table-row', ns)
        formula = '{%s}formula' % ns['table']
        kind = '{%s}value-type' % ns['office']
        value = '{%s}value' % ns['office']
        cells = []  # per row of the sheet: (formula, type, value, shown text)
        for row in sheet_rows[1:len(rows) + 1]:
            line = []
            for cell in row.findall('table:table-cell', ns):
                repeat = int(cell.get('{%s}number-columns-repeated' % ns['table'], '1'))
                shown = '\n'.join(''.join(p.itertext()) for p in cell.findall('text:p', ns))
                line += [(cell.get(formula), cell.get(kind), cell.get(value), shown)] * repeat
            cells.append(line)
        check(not any(cell.get(formula) for cell in tree.iter('{%s}table-cell' % ns['table'])),
              'spreadsheet: a cell holds a formula')
        for n, texts in enumerate(FORMULA_TEXTS, 1):
            csv_row = next(r for r in rows if r[1] == str(n))
            place = int(csv_row[0])
            line = cells[place - 1]
            for column, original in zip([2, 3, 4], texts):
                guarded = ("'" if original[0] in '=+-@' else '') + original
                check(line[column][:2] == (None, 'string') and line[column][3] == guarded,
                      'spreadsheet: pilot %d column %d is %r, not the text %r' % (
                          n, column, line[column], guarded))
            # The numbers stay numbers, with the CSV's values.
            for column in [0, 1, 5, 6, 7, 8, 9, 10, 11, 12]:
                check(line[column][1] == 'float' and
                      float(line[column][2]) == float(csv_row[column].replace(',', '.')),
                      'spreadsheet: pilot %d column %d is %r, not the number %s' % (
                          n, column, line[column], csv_row[column]))
    return None


CASES = dict(example=case_example, many=case_many, program=case_program, browser=case_browser,
             sheets=case_sheets, spreadsheet=case_spreadsheet)
status = CASES[CASE]()
for failure in failures[:50]:
    print('FAIL:', failure)
if status:
    sys.exit(status)
sys.exit(1 if failures else 0)
