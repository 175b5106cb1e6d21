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
            field. Exit status 77 (a skip) without chromium, chromedriver or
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

    def __init__(self, folder, args):
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        env.pop('WAYLAND_DISPLAY', None)
        self.started = time.monotonic()
        self.process = subprocess.Popen([WEB, '--no-browser'] + args + [folder],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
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
                             (['--port', 'acht'], 2), (['a', 'b'], 2),
                             ([os.path.join(folder, 'fehlt')], 1)):
            run = subprocess.run([WEB, '--no-browser'] + args, capture_output=True, timeout=30)
            check(run.returncode == status, '%s: exit %d, not %d' % (args, run.returncode, status))
            check(run.stderr.decode('utf-8').startswith('q7r-web: '), '%s: no message' % args)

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


def browser_case():
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    driver_path = shutil.which('chromedriver')
    try:
        from selenium import webdriver
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        from selenium.webdriver.common.action_chains import ActionChains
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
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                         '--disable-dev-shm-usage'):
            options.add_argument(argument)
        from selenium.webdriver.chrome.service import Service
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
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


def main():
    result = {'program': program_case, 'browser': browser_case}[CASE]()
    if result is not None and result != 0:
        return result
    for failure in failures:
        print('FEHLER: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
