#!/usr/bin/env python3
"""The live results of q7r-web for the other devices of the network.

  live_check.py Q7R_WEB SOURCE_DIR CASE

CASE is one of
  lan       in a network namespace of its own (unshare -n, a second address
            10.77.0.1 on its loopback interface, no real network): without
            --lan nothing answers on that address; with --lan a peer other
            than 127.0.0.1 gets the live results and a 403 for every change
            and every desk route, whatever headers it sends, while the same
            change from 127.0.0.1 is saved. Skipped (77) where no namespace
            can be made.
  qr        in such a namespace, the desk's page in headless chromium: the
            QR code it draws decodes (zbarimg) to the address it names (and
            codes of every version its drawer has to their texts), and
            a browser coming from that address gets the live page, not the
            desk.
  update    two browser sessions: a mark typed into the desk shows on the
            live page within 2 s, with "vorläufig" and the time while a mark
            is open; a faulty folder read again empties the table.
  layout    at 390 px: place, name and total of every row inside the
            viewport on the live page and in the desk's results, the other
            columns reachable.
  factor    the factor note and the build score's mark on both pages exactly
            where the missing-judge factor made the total, gone once it
            does not.
The browser cases exit with 77 (a skip) without chromium, chromedriver or
python3-selenium (and zbarimg for qr), unless Q7R_REQUIRE_BROWSER is set.
"""

import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

WEB, SOURCE = [os.path.abspath(a) for a in sys.argv[1:3]]
CASE = sys.argv[3]
SKIP = 77
LAN_ADDRESS = '10.77.0.1'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def copy_examples(folder):
    examples = os.path.join(SOURCE, 'examples')
    for name in os.listdir(examples):
        shutil.copy(os.path.join(examples, name), folder)


class Desk:
    """q7r-web running on a folder until stopped."""

    LINE = re.compile(r'q7r-web: (http://127\.0\.0\.1:(\d+)/) \(Strg\+C beendet\)'
                      r'(?:, Ergebnisse im lokalen Netz: (http://[0-9.]+:\d+/))?')

    def __init__(self, folder, args):
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        env.pop('WAYLAND_DISPLAY', None)
        self.process = subprocess.Popen([WEB, '--no-browser', '--port', str(free_port())] + args +
                                        [folder], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env)
        self.line = self.process.stdout.readline().decode('utf-8').rstrip('\n')
        found = self.LINE.fullmatch(self.line)
        if not found:
            self.stop()
            raise RuntimeError('unexpected first line: ' + repr(self.line))
        self.url = found.group(1)
        self.port = int(found.group(2))
        self.lan_url = found.group(3)

    def request(self, method, path, body=None, headers=None, source='127.0.0.1', host=None):
        """(status, text) of a request from the source address."""
        connection = http.client.HTTPConnection(host or source, self.port, timeout=10,
                                                source_address=(source, 0))
        try:
            data = json.dumps(body).encode('utf-8') if body is not None else None
            all_headers = {'Content-Type': 'application/json'} if data else {}
            all_headers.update(headers or {})
            connection.request(method, path, body=data, headers=all_headers)
            response = connection.getresponse()
            return response.status, response.read().decode('utf-8')
        finally:
            connection.close()

    def own_headers(self):
        """The headers the desk's own page sends with a change."""
        _, page = self.request('GET', '/')
        token = re.search(r'name="q7r-token" content="([0-9a-f]{32})"', page).group(1)
        own = '127.0.0.1:%d' % self.port
        return {'Host': own, 'Origin': 'http://' + own, 'X-Q7R-Token': token}

    def post(self, path, body):
        status, text = self.request('POST', path, body, self.own_headers())
        return status, json.loads(text)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=10)
        finally:
            self.process.stdout.close()
            self.process.stderr.close()


def in_namespace(case):
    """Runs the case again inside a network namespace of its own; None when
    no namespace can be made here."""
    unshare = shutil.which('unshare')
    ip = shutil.which('ip') or next((p for p in ('/usr/sbin/ip', '/sbin/ip')
                                     if os.path.exists(p)), None)
    if not unshare or not ip:
        print('unshare or ip not installed: no network namespace for this test')
        return None
    probe = subprocess.run([unshare, '-n', ip, 'link', 'set', 'lo', 'up'],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if probe.returncode != 0:
        print('no network namespace here (unshare -n: %s)'
              % probe.stderr.decode('utf-8', 'replace').strip())
        return None
    setup = '%s link set lo up && %s addr add %s/32 dev lo && exec "$@"' % (ip, ip, LAN_ADDRESS)
    return subprocess.run([unshare, '-n', 'sh', '-c', setup, 'sh', sys.executable,
                           os.path.abspath(__file__), WEB, SOURCE, case]).returncode


def lan_inside():
    mark = {'pilot': 3, 'table': 'build', 'item': 1, 'judge': 1, 'value': '4'}
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        before = open(os.path.join(folder, 'TEILN_03.dat'), 'rb').read()

        desk = Desk(folder, [])
        try:
            check(desk.lan_url is None, 'without --lan the line names a LAN address: ' + desk.line)
            try:
                desk.request('GET', '/live', source=LAN_ADDRESS)
                check(False, 'without --lan the desk answers on ' + LAN_ADDRESS)
            except ConnectionRefusedError:
                pass
        finally:
            check(desk.stop() == 0, 'the desk without --lan did not end cleanly')

        desk = Desk(folder, ['--lan'])
        try:
            check(desk.lan_url == 'http://%s:%d/' % (LAN_ADDRESS, desk.port),
                  'the line does not name the LAN address: ' + desk.line)
            own = desk.own_headers()
            # From the other address: the live results, read only.
            status, page = desk.request('GET', '/', source=LAN_ADDRESS)
            check(status == 200 and '/live.js' in page and 'q7r-token' not in page,
                  'another device does not get the live page at /: %d' % status)
            status, text = desk.request('GET', '/api/live', source=LAN_ADDRESS)
            check(status == 200 and json.loads(text)['rows'][0]['name'] == 'Sabine Vogt',
                  'another device does not get the live results: %d' % status)
            refused = [
                ('POST', '/api/mark', mark, own),
                ('POST', '/api/mark', mark, dict(own, **{'X-Forwarded-For': '127.0.0.1'})),
                ('POST', '/api/reload', {}, own),
                ('POST', '/api/live', {}, own),
                ('GET', '/api/competition', None, own),
                ('GET', '/desk.js', None, own),
                ('GET', '/api/lan', None, own),
                ('DELETE', '/api/live', None, own),
            ]
            for method, path, body, headers in refused:
                status, text = desk.request(method, path, body, headers, source=LAN_ADDRESS)
                check(status == 403, '%s %s from %s: %d, not 403' % (method, path, LAN_ADDRESS,
                                                                     status))
                check('Peter' not in text and own['X-Q7R-Token'] not in text,
                      '%s %s from %s shows the desk' % (method, path, LAN_ADDRESS))
            check(open(os.path.join(folder, 'TEILN_03.dat'), 'rb').read() == before,
                  'a change from another device reached the file')
            # The same change from this machine is saved: the peer decided.
            status, state = desk.post('/api/mark', mark)
            check(status == 200 and state['ok'], 'the change from 127.0.0.1 was refused')
            check(open(os.path.join(folder, 'TEILN_03.dat'), 'rb').read() != before,
                  'the change from 127.0.0.1 did not reach the file')
            status, text = desk.request('GET', '/api/lan', headers={'Host': own['Host']})
            check(status == 200 and desk.lan_url in json.loads(text)['addresses'],
                  'the desk does not offer the LAN address: ' + text)
        finally:
            check(desk.stop() == 0, 'the desk with --lan did not end cleanly')


def selenium_or_skip(extra_tools=()):
    """The webdriver module and a function that opens a browser, or an exit
    status: a skip, a failure where the browser is required, or the status
    of this script run by the system's interpreter."""
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    driver_path = shutil.which('chromedriver')
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        webdriver = None
        # Debian's python3-selenium belongs to the system's interpreter,
        # which need not be the one that runs the tests.
        system = '/usr/bin/python3'
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            return None, subprocess.run([system, os.path.abspath(__file__)] +
                                        sys.argv[1:]).returncode
    missing = [tool for tool in extra_tools if not shutil.which(tool)]
    if not chromium or not driver_path or webdriver is None or missing:
        print('chromium, chromedriver, python3-selenium or %s not installed'
              % ', '.join(extra_tools or ['-']))
        return None, 1 if os.environ.get('Q7R_REQUIRE_BROWSER') else SKIP

    def open_browser(width=1200, height=900):
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                         '--disable-dev-shm-usage', '--hide-scrollbars'):
            options.add_argument(argument)
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
        driver.set_window_size(width, height)
        inner = driver.execute_script('return window.innerWidth')
        if inner != width:
            driver.set_window_size(2 * width - inner, height)
        return driver

    return open_browser, None


def wait_for(condition, seconds):
    """The seconds until condition() held, or None when it did not in time."""
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        if condition():
            return time.monotonic() - start
        time.sleep(0.05)
    return None


def live_rows(driver):
    """The live table's rows as lists of cell texts."""
    return driver.execute_script(
        'return Array.from(document.querySelectorAll("#live-table tbody tr"))'
        '.map((tr) => Array.from(tr.cells).map((td) => td.textContent));')


def qr_reading(driver, picture, expected):
    """What zbarimg reads from a screenshot of the page's QR code. A busy
    machine may hand over a frame from before the code was drawn, so the
    code is shot again for up to three seconds until it reads as expected."""
    from selenium.webdriver.common.by import By
    decoded = []

    def read():
        canvas = driver.find_element(By.ID, 'lan-qr')
        driver.execute_script('arguments[0].scrollIntoView({block: "center"});', canvas)
        canvas.screenshot(picture)
        result = subprocess.run(['zbarimg', '-q', '--raw', picture], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        decoded[:] = [result.stdout.decode('utf-8').rstrip('\n')]
        return decoded[0] == expected

    wait_for(read, 3)
    return decoded[0]


def qr_inside():
    open_browser, status = selenium_or_skip(['zbarimg'])
    if open_browser is None:
        return status
    from selenium.webdriver.common.by import By
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        desk = Desk(folder, ['--lan'])
        driver = open_browser()
        try:
            driver.get(desk.url)
            shown = wait_for(lambda: driver.execute_script(
                'return !document.getElementById("lan").hidden'), 5)
            check(shown is not None, 'the desk shows no LAN box')
            addresses = [li.get_attribute('textContent')
                         for li in driver.find_elements(By.CSS_SELECTOR, '#lan-addresses li')]
            check(desk.lan_url in addresses, 'the desk names %s' % addresses)
            picture = os.path.join(folder, 'qr.png')
            decoded = qr_reading(driver, picture, desk.lan_url)
            check(decoded == desk.lan_url, 'the QR code reads %r, not %r' % (decoded, desk.lan_url))

            # Every version the drawer has, 1 to 6 (up to 106 bytes), with
            # the one, two and four blocks of its error correction.
            for length in (10, 20, 40, 60, 80, 106):
                # ASCII, as an address is: a reader guesses the character
                # set of other bytes, the code has no word for it.
                text = ('http://10.0.0.1:8437/' + 'x0-' * 40)[:length]
                driver.execute_script(
                    'const c = document.getElementById("lan-qr");'
                    'Q7rQr.draw(c, arguments[0], 4);', text)
                decoded = qr_reading(driver, picture, text)
                check(decoded == text, 'a code of %d bytes reads %r' % (length, decoded))
            check(driver.execute_script('return Q7rQr.matrix("x".repeat(107))') is None,
                  'the drawer takes a text too long for it')

            # What a phone on the network sees at the address it typed.
            driver.get(desk.lan_url)
            filled = wait_for(lambda: len(live_rows(driver)) == 12, 5)
            check(filled is not None, 'the live page at the LAN address shows no results')
            check(driver.execute_script('return document.querySelector(\'meta[name="q7r-token"]\')')
                  is None, 'the page at the LAN address is the desk')
        finally:
            driver.quit()
            check(desk.stop() == 0, 'did not end cleanly')


def update_case():
    open_browser, status = selenium_or_skip()
    if open_browser is None:
        return status
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        desk = Desk(folder, [])
        scorer = open_browser()
        phone = open_browser(390, 844)
        try:
            scorer.get(desk.url)
            phone.get(desk.url + 'live')
            check(wait_for(lambda: len(live_rows(phone)) == 12, 5) is not None,
                  'the live page shows no results')
            # The desk opens on file 1, Günter Köhler, 2164.6 in the examples.
            wait_for(lambda: scorer.execute_script(
                'return document.querySelector(\'input[name="b-1-1"]\') !== null'), 5)

            def total():
                rows = [row for row in live_rows(phone) if row[1] == 'Günter Köhler']
                return rows[0][2] if rows else None

            def typed(name, value):
                field = scorer.find_element(By.CSS_SELECTOR, 'input[name="%s"]' % name)
                field.click()
                field.send_keys(Keys.CONTROL, 'a')
                field.send_keys(Keys.BACKSPACE)
                if value:
                    field.send_keys(value)
                field.send_keys(Keys.TAB)

            check(total() == '2164.6', 'the live total is %r before the change' % total())
            # 8 -> 10 for judge 1 on an item of coefficient 10: 20 points more.
            typed('b-1-1', '10')
            took = wait_for(lambda: total() == '2184.6', 2.0)
            check(took is not None, 'the live page did not show the new total within 2 s: %r'
                  % total())
            if took is not None:
                print('the live page showed the mark after %.2f s' % took)
            check(phone.execute_script('return document.getElementById("live-provisional").hidden'),
                  'the live page says vorläufig with every mark given')

            typed('b-1-2', '')
            opened = wait_for(lambda: not phone.execute_script(
                'return document.getElementById("live-provisional").hidden'), 2.0)
            check(opened is not None, 'an open mark does not make the live page say vorläufig')
            stamp = phone.find_element(By.ID, 'live-time').text
            check(re.fullmatch(r'Stand \d\d:\d\d:\d\d', stamp) is not None,
                  'the live page shows no time of the last change: %r' % stamp)
            check(total() == '2104.6', 'the open mark does not count 0: %r' % total())

            # A file spoilt by hand and read again: the phone shows no
            # results rather than the old ones.
            with open(os.path.join(folder, 'TEILN_05.dat'), 'wb') as spoilt:
                spoilt.write(b'kein Pilot\r\n')
            status, _ = desk.post('/api/reload', {})
            check(status == 200, 'the reload was refused: %d' % status)
            emptied = wait_for(lambda: live_rows(phone) == [] and 'berichtigt' in
                               phone.find_element(By.ID, 'live-message').text, 2.0)
            check(emptied is not None, 'the live page keeps results of a faulty folder: %d rows'
                  % len(live_rows(phone)))
        finally:
            scorer.quit()
            phone.quit()
            check(desk.stop() == 0, 'did not end cleanly')


def inside_viewport(driver, selector):
    """The cells of selector that lie sideways outside the viewport."""
    return driver.execute_script(
        'const width = document.documentElement.clientWidth;'
        'return Array.from(document.querySelectorAll(arguments[0])).filter((cell) => {'
        '  const box = cell.getBoundingClientRect();'
        '  return box.width === 0 || box.left < 0 || box.right > width;'
        '}).map((cell) => cell.textContent + " " + cell.getBoundingClientRect().right);',
        selector)


def layout_case():
    open_browser, status = selenium_or_skip()
    if open_browser is None:
        return status
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        desk = Desk(folder, [])
        phone = open_browser(390, 844)
        try:
            check(phone.execute_script('return window.innerWidth') == 390, 'not 390 px wide')
            phone.get(desk.url + 'live')
            check(wait_for(lambda: len(live_rows(phone)) == 12, 5) is not None,
                  'the live page shows no results')
            for column in (1, 2, 3):
                outside = inside_viewport(phone, '#live-table td:nth-child(%d)' % column)
                check(not outside, 'live page, column %d outside 390 px: %s' % (column, outside))
            check(phone.execute_script(
                'return document.documentElement.scrollWidth <= window.innerWidth'),
                'the live page scrolls sideways as a whole')
            # The other columns: reached by scrolling the table alone.
            phone.execute_script('const s = document.querySelector(".scroll");'
                                 's.scrollLeft = s.scrollWidth;')
            outside = inside_viewport(phone, '#live-table td:nth-child(8)')
            check(not outside, 'live page, the model column is not reachable: %s' % outside)

            phone.get(desk.url)
            check(wait_for(lambda: phone.execute_script(
                'return document.querySelectorAll("#results-table tbody tr").length') == 12, 5)
                  is not None, 'the desk shows no results')
            for column, what in ((1, 'place'), (3, 'name'), (6, 'total'), (4, 'build'),
                                 (5, 'flight'), (2, 'start number')):
                outside = inside_viewport(phone, '#results-table td:nth-child(%d)' % column)
                check(not outside, 'desk, the %s outside 390 px: %s' % (what, outside))
        finally:
            phone.quit()
            check(desk.stop() == 0, 'did not end cleanly')


def factor_case():
    open_browser, status = selenium_or_skip()
    if open_browser is None:
        return status
    from selenium.webdriver.common.by import By
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        desk = Desk(folder, [])
        driver = open_browser()

        def marked(table):
            """The names whose build score is marked, and the note's text."""
            rows = driver.execute_script(
                'return Array.from(document.querySelectorAll(arguments[0] + " tbody tr"))'
                '.map((tr) => [tr.cells[arguments[1]].textContent,'
                '              tr.cells[arguments[2]].classList.contains("factored")]);',
                table['table'], table['name'], table['build'])
            note = driver.find_element(By.ID, table['note'])
            return ([name for name, factored in rows if factored], len(rows),
                    note.text if note.is_displayed() else None)

        pages = [{'url': desk.url, 'table': '#results-table', 'name': 2, 'build': 3,
                  'note': 'factor-note'},
                 {'url': desk.url + 'live', 'table': '#live-table', 'name': 1, 'build': 3,
                  'note': 'live-factor-note'}]
        try:
            for page in pages:
                driver.get(page['url'])
                wait_for(lambda: marked(page)[1] == 12, 5)
                names, count, note = marked(page)
                check(names == ['Anja Kämmerer'], '%s marks %s' % (page['url'], names))
                check(note is not None and '× 1.5' in note,
                      '%s: the note is %r' % (page['url'], note))
            # Judge 3's build marks given for her too: the factor applies to
            # nobody, and neither page marks or notes anything.
            status, state = desk.post('/api/mark', {'pilot': 6, 'table': 'build', 'item': 1,
                                                    'judge': 3, 'value': '7'})
            check(status == 200, 'the mark was not saved')
            for page in pages:
                driver.get(page['url'])
                wait_for(lambda: marked(page)[1] == 12, 5)
                names, count, note = marked(page)
                check(count == 12 and names == [] and note is None,
                      '%s without the factor: marks %s, note %r' % (page['url'], names, note))
        finally:
            driver.quit()
            check(desk.stop() == 0, 'did not end cleanly')


def main():
    inside = {'lan-inside': lan_inside, 'qr-inside': qr_inside}
    outside = {'update': update_case, 'layout': layout_case, 'factor': factor_case}
    if CASE in ('lan', 'qr'):
        result = in_namespace(CASE + '-inside')
        if result is None:
            print('SKIP: the test needs a network namespace of its own')
            return SKIP
        return result
    result = (inside.get(CASE) or outside[CASE])()
    if result is not None and result != 0:
        return result
    for failure in failures:
        print('FEHLER: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
