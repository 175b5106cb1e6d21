#!/usr/bin/env python3
"""q7r-web as a process, and its page in a browser.

  web_check.py [--emulator WORDS | --wine WORDS] Q7R Q7R_WEB SOURCE_DIR CASE

CASE is one of
  program   the command line, the exit statuses, the line it prints, the
            ports, a change through the JSON interface landing in the file,
            and a clean end on SIGINT, SIGTERM and SIGHUP;
  browser   the page in headless chromium driven by selenium: three pilots
            typed with the keyboard alone give files that q7r scores like
            the same pilots written by hand, and a "€" is refused at the
            field;
  sessions  in the browser: a file edited by hand while the page is open is
            shown and not written over, the later of two windows on one pilot
            is refused, an earlier version is restored, a label is edited;
  safety    in the browser: examples/TEILN_03.dat typed from a blank pilot is
            byte-identical, the results page shows the numbers of
            Ergebnis.txt, and the server killed with SIGKILL while marks are
            typed leaves every file whole.
The browser cases exit with 77 (a skip) without chromium, chromedriver or
python3-selenium, unless Q7R_REQUIRE_BROWSER is set.

A cross build's programs are started through its emulator, whose words
(separated by ';') follow --emulator (qemu-user) or --wine (a Windows
build): the programs then start as on the machine they were built for.
Under Wine a Windows program's lines end in CR LF, and Wine hands the
program only SIGINT, as Ctrl+C: every ending signal is sent as that.
"""

import atexit
import json
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

LAUNCHER, WINE, ARGS = [], False, sys.argv[1:]
if ARGS and ARGS[0] in ('--emulator', '--wine'):
    LAUNCHER, WINE, ARGS = [w for w in ARGS[1].split(';') if w], ARGS[0] == '--wine', ARGS[2:]
Q7R, WEB, SOURCE, CASE = [os.path.abspath(a) for a in ARGS[0:3]] + [ARGS[3]]
LINE_END = '\r\n' if WINE else '\n'


def launched(program):
    """The program, or a script that starts it through the launcher (as the
    same process, so that signals reach it)."""
    if not LAUNCHER:
        return program
    folder = tempfile.mkdtemp(prefix='q7r-web-launcher-')
    atexit.register(shutil.rmtree, folder, True)
    script = os.path.join(folder, os.path.basename(program))
    with open(script, 'w') as out:
        words = ' '.join(shlex.quote(word) for word in LAUNCHER + [program])
        out.write('#!/bin/sh\nexec %s "$@"\n' % words)
    os.chmod(script, 0o755)
    return script


Q7R, WEB = launched(Q7R), launched(WEB)
SKIP = 77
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

    def __init__(self, folder, args, cwd=None):
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        env.pop('WAYLAND_DISPLAY', None)
        self.started = time.monotonic()
        self.process = subprocess.Popen([WEB, '--no-browser'] + args + [folder],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                        cwd=cwd)
        self.line = self.process.stdout.readline().decode('utf-8').removesuffix(LINE_END)
        found = re.fullmatch(r'q7r-web: (http://127\.0\.0\.1:(\d+)/) \(Strg\+C beendet\)', self.line)
        self.url = found.group(1) if found else None
        self.port = int(found.group(2)) if found else None

    def get(self, path):
        with urllib.request.urlopen(self.url + path.lstrip('/'), timeout=10) as response:
            return response.read().decode('utf-8')

    def post(self, path, body, token):
        request = urllib.request.Request(
            self.url + path.lstrip('/'), data=json.dumps(body).encode('utf-8'), method='POST',
            headers={'Content-Type': 'application/json', 'X-Q7R-Token': token,
                     'Origin': self.url.rstrip('/')})
        try:
            with urllib.request.urlopen(request, timeout=30) as response:
                return response.status, json.loads(response.read())
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read())

    def token(self):
        found = re.search(r'name="q7r-token" content="([0-9a-f]{32})"', self.get('/'))
        return found.group(1) if found else ''

    def memory_kib(self):
        with open('/proc/%d/status' % self.process.pid) as status:
            for line in status:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
        return 0

    def stop(self, sig=signal.SIGTERM):
        if WINE and sig in (signal.SIGTERM, signal.SIGHUP):
            sig = signal.SIGINT
        self.process.send_signal(sig)
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def program_case():
    with tempfile.TemporaryDirectory() as folder:
        for args, status in ((['--bogus'], 2), (['--port'], 2), (['--port', '0'], 2),
                             (['--port', 'acht'], 2), (['a', 'b'], 2), (['--serie'], 2),
                             (['--serie', folder, '--serie', folder], 2),
                             ([os.path.join(folder, 'fehlt')], 1), (['--serie', folder], 1)):
            run = subprocess.run([WEB, '--no-browser'] + args, capture_output=True, timeout=30)
            check(run.returncode == status, '%s: exit %d, not %d' % (args, run.returncode, status))
            check(run.stderr.decode('utf-8').startswith('q7r-web: '), '%s: no message' % args)

        run = subprocess.run([WEB, '--no-browser', '--serie', folder, folder],
                             capture_output=True, timeout=30)
        check('keine serienwertung.txt' in run.stderr.decode('utf-8'),
              'no series file: %r' % run.stderr)

        # Asked for, the usage goes to standard output, and the request is met.
        run = subprocess.run([WEB, '--help'], capture_output=True, timeout=30)
        check(run.returncode == 0, '--help: exit %d' % run.returncode)
        check(run.stdout.decode('utf-8').startswith('Aufruf: q7r-web [--port N]'),
              '--help: %r' % run.stdout)

        copy_examples(folder)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            port = free_port()
            desk = Desk(folder, ['--port', str(port)])
            if not check(desk.port == port, 'printed %r' % desk.line):
                desk.stop(signal.SIGKILL)
                continue
            page = desk.get('/')
            started = time.monotonic() - desk.started
            if sig == signal.SIGINT:
                print('start-up until the page was served: %.0f ms, memory %d KiB'
                      % (started * 1000, desk.memory_kib()))
                check('<html lang="de">' in page, 'no page')
                status, state = desk.post('/api/mark', {'pilot': 3, 'table': 'build', 'item': 1,
                                                       'judge': 2, 'value': '9,5'}, desk.token())
                check(status == 200 and state['ok'], 'mark refused: %r' % state.get('error'))
                with open(os.path.join(folder, 'TEILN_03.dat'), 'rb') as data:
                    check(b'Seitenansicht:       5.5   9.5     7\r\n' in data.read(),
                          'the mark is not in the file')
                check(any(name.endswith('_TEILN_03.dat')
                          for name in os.listdir(os.path.join(folder, 'q7r-web'))),
                      'no previous version kept')
                status, _ = desk.post('/api/mark', {'pilot': 3, 'table': 'build', 'item': 1,
                                                    'judge': 2, 'value': '1'}, 'f' * 32)
                check(status == 403, 'a wrong token gave %d' % status)
            ended = desk.stop(sig)
            check(ended == 0, 'ended on signal %d with %r' % (sig, ended))

        # A series folder named from where the program starts, not from the
        # competition's folder.
        with tempfile.TemporaryDirectory() as series:
            os.mkdir(os.path.join(series, 'lauf1'))
            copy_examples(os.path.join(series, 'lauf1'))
            with open(os.path.join(series, 'serienwertung.txt'), 'w', encoding='utf-8') as text:
                text.write('Titel: Pokal am See\nWettbewerb: lauf1 g 3\nPunkte: Promille\n')
            desk = Desk(os.path.join(series, 'lauf1'), ['--port', str(free_port()), '--serie', '.'],
                        cwd=series)
            if check(desk.port is not None, 'with a series: printed %r' % desk.line):
                check('Pokal am See' in desk.get('/serie'), 'no series page')
                check('data-series="ja"' in desk.get('/'), 'no series link')
            check(desk.stop() == 0, 'with a series: did not end cleanly')

        # A port that is taken: named, the program fails; the default, the next one.
        with socket.socket() as holder:
            holder.bind(('127.0.0.1', 0))
            holder.listen()
            taken = holder.getsockname()[1]
            run = subprocess.run([WEB, '--no-browser', '--port', str(taken), folder],
                                 capture_output=True, timeout=30)
            check(run.returncode == 1, 'taken port: exit %d' % run.returncode)
        with socket.socket() as holder:
            try:
                holder.bind(('127.0.0.1', 8437))
                holder.listen()
            except OSError:
                holder = None
            if holder is not None:
                desk = Desk(folder, [])
                check(desk.port is not None and desk.port > 8437,
                      'default port taken: printed %r' % desk.line)
                check(desk.stop() == 0, 'did not end cleanly')


def browser_tools():
    """selenium's parts and a function that starts headless chromium, or the
    exit status to end with (a skip, or the system interpreter's run)."""
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    driver_path = shutil.which('chromedriver')
    try:
        from selenium import webdriver
    except ImportError:
        webdriver = None
        # Debian's python3-selenium belongs to the system's interpreter,
        # which need not be the one that runs the tests.
        system = '/usr/bin/python3'
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            return subprocess.run([system] + sys.argv).returncode
    if not chromium or not driver_path or webdriver is None:
        print('chromium, chromedriver or python3-selenium not installed')
        return 1 if os.environ.get('Q7R_REQUIRE_BROWSER') else SKIP
    from selenium.webdriver.chrome.service import Service

    def start(width=1280, height=900):
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                         '--disable-dev-shm-usage', '--window-size=%d,%d' % (width, height)):
            options.add_argument(argument)
        return webdriver.Chrome(service=Service(driver_path), options=options)
    return start


def wait_for(condition, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            if condition():
                return True
        except Exception:  # an element not there yet
            pass
        time.sleep(0.1)
    return False


def read(path):
    with open(path, 'rb') as data:
        return data.read()


def sheet_marks(data):
    """The marks of a participant file in the order the sheet is read."""
    marks = []
    for line in data.decode('cp437').split('\r\n'):
        found = re.fullmatch(r'[^:]+:((?:\s+[0-9.]+){3}|(?:\s+[0-9.]+){9})', line)
        if found:
            marks += found.group(1).split()
    return marks


def browser_case():
    start = browser_tools()
    if not callable(start):
        return start
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.action_chains import ActionChains

    pilots = [('Anna Über', 'MFG Moorn', 'Zeisig', 61), ('Bernd Groß', 'LSG Quell', 'Pirol', 62),
              ('Carla Näf', 'FSC Fürn', 'Häher', 63)]

    def build_mark(p, item, judge):
        return 5 + (item + judge + p) % 5 + (0.5 if (item + judge) % 2 else 0)

    def flight_mark(p, item, rnd, judge):
        return 6 + (item * rnd + judge + p) % 5

    def typed(value):
        text = ('%g' % value)
        return text.replace('.', ',') if int(value) % 2 else text

    with tempfile.TemporaryDirectory() as typed_folder, \
            tempfile.TemporaryDirectory() as hand_folder:
        desk = Desk(typed_folder, ['--port', str(free_port())])
        driver = start()
        try:
            driver.get(desk.url)
            time.sleep(0.5)
            keys = ActionChains(driver)
            for p, (name, club, model, channel) in enumerate(pilots, start=1):
                # The first Tab of the page reaches "Pilot hinzufügen".
                if p == 1:
                    keys.send_keys(Keys.TAB)
                keys.send_keys(Keys.ENTER).pause(0.5)
                keys.send_keys(name, Keys.TAB, club, Keys.TAB, Keys.TAB, model, Keys.TAB,
                               str(channel), Keys.TAB, '80', Keys.TAB, Keys.TAB)
                for item in range(1, 9):
                    for judge in range(1, 4):
                        keys.send_keys(typed(build_mark(p, item, judge)), Keys.ENTER)
                for item in range(1, 14):
                    for rnd in range(1, 4):
                        for judge in range(1, 4):
                            keys.send_keys(typed(flight_mark(p, item, rnd, judge)), Keys.ENTER)
                keys.perform()
                keys = ActionChains(driver)
                deadline = time.time() + 60
                while time.time() < deadline:
                    state = json.loads(desk.get('/api/competition'))
                    if len(state['pilots']) == p and state['openMarks'] == 0 and \
                            state['pilots'][p - 1]['noise'] == 80:
                        break
                    time.sleep(0.2)
            # A "€" is refused at the field and never reaches the file.
            model = driver.find_element(By.NAME, 'model')
            model.click()
            ActionChains(driver).send_keys(' €', Keys.TAB).perform()
            time.sleep(1)
            status = driver.find_element(By.ID, 'status').text
            check('€' in status and 'Codepage 437' in status, 'status after €: %r' % status)
            check('bad' in model.get_attribute('class'), 'the € field is not marked')
            check(driver.find_element(By.ID, 'open-count').text == '0', 'open marks shown')
        finally:
            driver.quit()
            check(desk.stop() == 0, 'did not end cleanly')

        # The same three pilots as a scorer would write them by hand.
        shutil.copy(os.path.join(SOURCE, 'examples', 'koeff.dat'), hand_folder)
        for p, (name, club, model, channel) in enumerate(pilots, start=1):
            lines = ['Name: ' + name, 'Verein: ' + club, 'Start-Nr: %d' % p, 'Modell: ' + model,
                     'Kanal: %d' % channel, 'Geräusch: 80', '----']
            for item in range(1, 9):
                lines.append('B%d: %s' % (item, ' '.join(
                    '%g' % build_mark(p, item, j) for j in range(1, 4))))
            lines += ['', '----']
            for item in range(1, 14):
                lines.append('F%d: %s' % (item, ' '.join(
                    '%g' % flight_mark(p, item, r, j) for r in range(1, 4) for j in range(1, 4))))
            with open(os.path.join(hand_folder, 'TEILN_%02d.dat' % p), 'wb') as out:
                out.write(('\r\n'.join(lines) + '\r\n').encode('cp437'))
        typed_files = sorted(n for n in os.listdir(typed_folder) if n.endswith('.dat'))
        check(typed_files == ['TEILN_01.dat', 'TEILN_02.dat', 'TEILN_03.dat', 'koeff.dat'],
              'files typed: %r' % typed_files)
        with open(os.path.join(typed_folder, 'TEILN_01.dat'), 'rb') as data:
            check('€'.encode('utf-8') not in data.read(), 'the € reached the file')
        for folder in (typed_folder, hand_folder):
            if os.path.exists(os.path.join(folder, 'q7r_info.txt')):
                os.remove(os.path.join(folder, 'q7r_info.txt'))
            run = subprocess.run([Q7R, 'g', '3'], cwd=folder, capture_output=True,
                                 stdin=subprocess.DEVNULL, timeout=60)
            check(run.returncode == 0, 'q7r in %s: exit %d' % (folder, run.returncode))
        for report in ('Ergebnis.txt', 'TN_Liste.txt'):
            with open(os.path.join(typed_folder, report), 'rb') as a, \
                    open(os.path.join(hand_folder, report), 'rb') as b:
                typed_text, hand_text = a.read(), b.read()
            # The time of the run may differ by a second between the two.
            strip = lambda text: re.sub(rb'\d\d:\d\d:\d\d', b'', text)
            check(strip(typed_text) == strip(hand_text), report + ' differs')


def select_pilot(driver, number):
    from selenium.webdriver.common.by import By
    driver.find_elements(By.CSS_SELECTOR, '#pilots tbody tr')[number - 1].click()
    return wait_for(lambda: driver.find_element(By.ID, 'pilot-heading').text.startswith(
        'Pilot %d ' % number))


def type_into(driver, name, text):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.action_chains import ActionChains
    field = driver.find_element(By.NAME, name)
    field.click()
    field.send_keys(Keys.CONTROL, 'a')
    ActionChains(driver).send_keys(text, Keys.TAB).perform()
    return field


def sessions_case():
    start = browser_tools()
    if not callable(start):
        return start
    from selenium.webdriver.common.by import By

    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        desk = Desk(folder, ['--port', str(free_port())])
        driver = start()
        status = lambda: driver.find_element(By.ID, 'status').text
        try:
            driver.get(desk.url)
            first = driver.current_window_handle
            check(wait_for(lambda: select_pilot(driver, 5)), 'pilot 5 not shown')

            # A hand edit while the page is open: shown, never written over.
            teiln05 = os.path.join(folder, 'TEILN_05.dat')
            by_hand = read(teiln05).replace(b'Name: ', b'Name: Von Hand ', 1)
            with open(teiln05, 'wb') as out:
                out.write(by_hand)
            check(wait_for(lambda: driver.find_element(By.ID, 'changed').is_displayed() and
                           'TEILN_05.dat' in driver.find_element(By.ID, 'changed-files').text),
                  'the hand edit is not shown')
            type_into(driver, 'b-1-1', '9')
            check(wait_for(lambda: 'TEILN_05.dat wurde außerhalb' in status()),
                  'a save over the hand edit: %r' % status())
            check(read(teiln05) == by_hand, 'the hand edit was written over')
            driver.find_element(By.ID, 'reload-changed').click()
            check(wait_for(lambda: not driver.find_element(By.ID, 'changed').is_displayed()),
                  'still shown after "Neu laden"')
            check(wait_for(lambda: select_pilot(driver, 5) and driver.find_element(
                By.NAME, 'name').get_attribute('value').startswith('Von Hand')),
                  'the hand edit is not shown after reading anew')

            # Two windows on pilot 2: the later save is refused, the first kept.
            driver.switch_to.new_window('window')
            second = driver.current_window_handle
            driver.get(desk.url)
            check(wait_for(lambda: select_pilot(driver, 2)), 'window 2: pilot 2 not shown')
            driver.switch_to.window(first)
            check(select_pilot(driver, 2), 'window 1: pilot 2 not shown')
            teiln02 = os.path.join(folder, 'TEILN_02.dat')
            original02 = read(teiln02)
            type_into(driver, 'name', 'Erstes Fenster')
            check(wait_for(lambda: b'Name: Erstes Fenster\r\n' in read(teiln02)),
                  'window 1 not saved')
            driver.switch_to.window(second)
            type_into(driver, 'model', 'Zweites')
            check(wait_for(lambda: 'in einem anderen Fenster' in status()),
                  'window 2 not refused: %r' % status())
            data = read(teiln02)
            check(b'Name: Erstes Fenster\r\n' in data and b'Zweites' not in data,
                  'the first window\'s change was lost')
            check(wait_for(lambda: driver.find_element(By.NAME, 'name').get_attribute('value') ==
                           'Erstes Fenster'), 'window 2 does not show the saved state')
            # Now that it shows the state, the second window saves.
            type_into(driver, 'model', 'Zweites')
            check(wait_for(lambda: b'Modell: Zweites\r\n' in read(teiln02)),
                  'window 2 not saved after the refusal')
            # A mark in window 1 on another pilot: its answer carries only
            # that pilot, yet window 1 then shows window 2's change as well.
            driver.switch_to.window(first)
            check(select_pilot(driver, 3), 'window 1: pilot 3 not shown')
            type_into(driver, 'b-1-1', '0,5')
            check(wait_for(lambda: b'Seitenansicht:       0.5     6     7\r\n' in
                           read(os.path.join(folder, 'TEILN_03.dat'))),
                  'window 1: the mark is not saved')
            check(wait_for(lambda: select_pilot(driver, 2) and driver.find_element(
                By.NAME, 'model').get_attribute('value') == 'Zweites'),
                  'window 1 does not show the change of window 2 after its own mark')
            driver.switch_to.window(second)

            # The earlier version of pilot 2 restored from the history list.
            driver.find_element(By.ID, 'show-history').click()
            check(wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, '.restore-pilot')),
                  'no versions listed')
            # The latest change first: the model; before it, the name.
            buttons = [b for b in driver.find_elements(By.CSS_SELECTOR, '.restore-pilot')
                       if b.text == 'nur TEILN_02.dat']
            check(len(buttons) == 2, 'versions of TEILN_02.dat: %d' % len(buttons))
            if len(buttons) == 2:
                buttons[1].click()
                driver.switch_to.alert.accept()
                check(wait_for(lambda: read(teiln02) == original02),
                      'TEILN_02.dat not restored')
                name = original02.split(b'\r\n')[0][len(b'Name: '):].decode('cp437')
                check(wait_for(lambda: select_pilot(driver, 2) and driver.find_element(
                    By.NAME, 'name').get_attribute('value') == name),
                      'the page does not show the restored pilot')
                check(wait_for(lambda: len([b for b in driver.find_elements(
                    By.CSS_SELECTOR, '.restore-pilot') if b.text == 'nur TEILN_02.dat']) == 3),
                      'the restore is not itself a version')

            # A label, the same in every pilot file.
            type_into(driver, 'label-b-8', 'Details außen')
            check(wait_for(lambda: all(
                'Details außen:'.encode('cp437') in read(os.path.join(folder, 'TEILN_%02d.dat' % n))
                for n in range(1, 13))), 'the label is not in every file')
            check(wait_for(lambda: driver.find_element(
                By.CSS_SELECTOR, '#build-grid td[data-label="b-7"]').text == 'Details außen'),
                'the grid does not show the label')
        finally:
            driver.quit()
            check(desk.stop() == 0, 'did not end cleanly')
        run = subprocess.run([os.path.join(os.path.dirname(Q7R), 'q7r-check'), folder],
                             capture_output=True, timeout=60)
        check(run.returncode == 0, 'q7r-check: %r' % run.stdout)


def safety_case():
    start = browser_tools()
    if not callable(start):
        return start
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.action_chains import ActionChains
    examples = os.path.join(SOURCE, 'examples')
    check_program = os.path.join(os.path.dirname(Q7R), 'q7r-check')

    # examples/TEILN_03.dat typed from a blank pilot gives the same bytes.
    with tempfile.TemporaryDirectory() as folder:
        for name in ('koeff.dat', 'q7r_info.txt'):
            shutil.copy(os.path.join(examples, name), folder)
        # Two pilots before it, with start numbers that leave its own free.
        for n, number in ((1, b'1'), (2, b'3')):
            data = re.sub(rb'Start-Nr: \d+', b'Start-Nr: ' + number,
                          read(os.path.join(examples, 'TEILN_%02d.dat' % n)))
            with open(os.path.join(folder, 'TEILN_%02d.dat' % n), 'wb') as out:
                out.write(data)
        wanted = read(os.path.join(examples, 'TEILN_03.dat'))
        head = dict(line.split(': ', 1) for line in wanted.decode('cp437').split('\r\n')[:6])
        desk = Desk(folder, ['--port', str(free_port())])
        driver = start()
        try:
            driver.get(desk.url)
            check(wait_for(lambda: driver.find_element(By.ID, 'add-pilot').is_displayed()),
                  'no page')
            driver.find_element(By.ID, 'add-pilot').click()
            check(wait_for(lambda: driver.find_element(By.ID, 'pilot-heading').text.startswith(
                'Pilot 3 ')), 'the new pilot is not shown')
            keys = ActionChains(driver)
            keys.send_keys(head['Name'], Keys.TAB, head['Verein'], Keys.TAB, head['Start-Nr'],
                           Keys.TAB, head['Modell'], Keys.TAB, head['Kanal'], Keys.TAB,
                           head['Geräusch'], Keys.TAB, Keys.TAB)
            for mark in sheet_marks(wanted):
                keys.send_keys(mark.replace('.', ','), Keys.ENTER)
            keys.perform()
            typed_file = os.path.join(folder, 'TEILN_03.dat')
            if not check(wait_for(lambda: read(typed_file) == wanted, 60),
                         'TEILN_03.dat typed differs from the example'):
                print(read(typed_file).decode('cp437'))
        finally:
            driver.quit()
            check(desk.stop() == 0, 'did not end cleanly')

    # The results page shows the numbers that q7r g 3 writes.
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        desk = Desk(folder, ['--port', str(free_port())])
        driver = start()
        try:
            driver.get(desk.url)
            rows = lambda: driver.find_elements(By.CSS_SELECTOR, '#results-table tbody tr')
            check(wait_for(lambda: len(rows()) == 12), 'results not shown')
            shown = []
            for row in rows():
                cells = [cell.text for cell in row.find_elements(By.TAG_NAME, 'td')]
                shown.append((cells[0].rstrip('.'), cells[1], cells[3], cells[4], cells[5]))
        finally:
            driver.quit()
            check(desk.stop() == 0, 'did not end cleanly')
        run = subprocess.run([Q7R, 'g', '3'], cwd=folder, capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=60)
        check(run.returncode == 0, 'q7r g 3: exit %d' % run.returncode)
        listed = []
        for line in read(os.path.join(folder, 'Ergebnis.txt')).decode('cp437').split('\r\n'):
            found = re.match(r'\s*(\d+)\.\s+(\d+)\s.*?\s([\d.]+)\s+([\d.]+)\s+([\d.]+)$', line)
            if found:
                listed.append(found.groups())
        check(len(listed) == 12 and shown == listed,
              'results page %r, Ergebnis.txt %r' % (shown, listed))

    # SIGKILL while marks are typed: every file whole, nothing but the marks
    # in flight lost, and the marks saved are the first ones typed.
    with tempfile.TemporaryDirectory() as folder:
        copy_examples(folder)
        before = read(os.path.join(folder, 'TEILN_04.dat'))
        original = sheet_marks(before)
        typed = ['10' if mark != '10' else '0' for mark in original]
        desk = Desk(folder, ['--port', str(free_port())])
        driver = start()
        try:
            driver.get(desk.url)
            check(wait_for(lambda: select_pilot(driver, 4)), 'pilot 4 not shown')
            first = driver.find_element(By.NAME, 'b-1-1')
            first.click()
            first.send_keys(Keys.CONTROL, 'a')  # as Enter and Tab select the next field
            keys = ActionChains(driver)
            for mark in typed:
                keys.send_keys(mark, Keys.ENTER).pause(0.03)
            killer = threading.Timer(1.5, lambda: desk.process.send_signal(signal.SIGKILL))
            killer.start()
            keys.perform()
            killer.join()
            desk.process.wait(timeout=10)
        finally:
            driver.quit()
        after = read(os.path.join(folder, 'TEILN_04.dat'))
        saved = sheet_marks(after)
        count = next((i for i, (a, b) in enumerate(zip(saved, typed)) if a != b), len(saved))
        check(len(saved) == len(original), 'TEILN_04.dat is not whole')
        check(0 < count < len(typed), 'marks saved before the kill: %d' % count)
        check(saved[count:] == original[count:],
              'marks after the first one not saved are not the old ones')
        # A replacement written but not yet renamed may stay beside its file
        # (the desk removes it before its next write); the checker reads the
        # competition's own files.
        leftovers = [name for name in os.listdir(folder) if name.endswith('.neu')]
        run = subprocess.run([check_program, folder], capture_output=True, timeout=60)
        check(run.returncode == 0 and b' 0 Fehler, 0 Warnungen' in run.stdout,
              'q7r-check after the kill: %r' % run.stdout)
        print('SIGKILL after %d of %d marks; left over: %r' % (count, len(typed), leftovers))


def main():
    result = {'program': program_case, 'browser': browser_case, 'sessions': sessions_case,
              'safety': safety_case}[CASE]()
    if result is not None and result != 0:
        return result
    for failure in failures:
        print('FEHLER: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
