#!/usr/bin/env python3
"""Screenshots of the desk's page for doc/web.md, made with headless chromium.

  desk_screenshots.py Q7R_WEB OUTPUT_FOLDER

Starts q7r-web on a copy of examples/ and writes desk-<view>-<width>.png for
the widths 1280 and 390: "eingabe" (pilot 3 and the marks), "fassungen"
(the history after two changes, a hand edit shown), "fehler" (a faulty
file). Needs chromium, chromedriver and python3-selenium.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

WEB, OUTPUT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'examples')


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def desk(folder):
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    process = subprocess.Popen([WEB, '--no-browser', '--port', str(free_port()), folder],
                               stdout=subprocess.PIPE, env=env)
    line = process.stdout.readline().decode('utf-8')
    return process, re.search(r'http://\S+', line).group(0)


def browser(width):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or shutil.which('chromium-browser')
    for argument in ('--headless=new', '--disable-gpu', '--hide-scrollbars',
                     '--disable-dev-shm-usage', '--window-size=%d,900' % width, '--lang=de'):
        options.add_argument(argument)
    if os.getuid() == 0:
        options.add_argument('--no-sandbox')  # chromium's sandbox refuses root
    return webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)


def shoot(driver, name, width):
    time.sleep(0.8)
    height = driver.execute_script('return document.documentElement.scrollHeight')
    driver.set_window_size(width, min(height + 140, 6000))
    time.sleep(0.3)
    path = os.path.join(OUTPUT, 'desk-%s-%d.png' % (name, width))
    driver.save_screenshot(path)
    print(path)


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    for width in (1280, 390):
        with tempfile.TemporaryDirectory() as folder:
            for name in os.listdir(EXAMPLES):
                shutil.copy(os.path.join(EXAMPLES, name), folder)
            process, url = desk(folder)
            driver = browser(width)
            try:
                driver.get(url)
                time.sleep(0.8)
                driver.find_elements(By.CSS_SELECTOR, '#pilots tbody tr')[2].click()
                shoot(driver, 'eingabe', width)
                for name, value in (('b-1-2', '9'), ('f-5-2-3', '7,5')):
                    field = driver.find_element(By.NAME, name)
                    field.click()
                    field.send_keys(Keys.CONTROL, 'a')
                    field.send_keys(value, Keys.TAB)
                    time.sleep(1.1)  # versions a second apart
                with open(os.path.join(folder, 'TEILN_07.dat'), 'ab') as out:
                    out.write(b'\r\n')
                driver.find_element(By.ID, 'show-history').click()
                time.sleep(2.5)  # the page's next look at the files
                shoot(driver, 'fassungen', width)
                with open(os.path.join(folder, 'TEILN_05.dat'), 'wb') as out:
                    out.write(b'Name: kaputt\r\n')
                driver.find_element(By.ID, 'reload-changed').click()
                shoot(driver, 'fehler', width)
            finally:
                driver.quit()
                process.send_signal(signal.SIGTERM)
                process.wait()


if __name__ == '__main__':
    main()
