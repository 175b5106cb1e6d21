#!/usr/bin/env python3
"""Takes the pictures of the live results for doc/web.md with headless
chromium (through selenium), on a copy of the example competition:

  live_screenshots.py Q7R_WEB SOURCE_DIR [OUTPUT_DIR]

  live-phone.png           the live page as a phone 390 px wide shows it,
                           a mark open (so "vorläufig" shows)
  results-factor-note.png  the desk's results with the factor note

OUTPUT_DIR is doc/images of SOURCE_DIR unless given.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import json

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def browser(width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or shutil.which('chromium-browser')
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                     '--disable-dev-shm-usage', '--hide-scrollbars'):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
    driver.set_window_size(width, height)
    inner = driver.execute_script('return window.innerWidth')
    if inner != width:
        driver.set_window_size(2 * width - inner, height)
    return driver


def main():
    web, source = sys.argv[1], sys.argv[2]
    output = os.path.abspath(sys.argv[3] if len(sys.argv) > 3
                             else os.path.join(source, 'doc', 'images'))
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        examples = os.path.join(source, 'examples')
        for name in os.listdir(examples):
            shutil.copy(os.path.join(examples, name), folder)
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        env.pop('WAYLAND_DISPLAY', None)
        process = subprocess.Popen([web, '--no-browser', folder], stdout=subprocess.PIPE,
                                   env=env)
        try:
            line = process.stdout.readline().decode('utf-8')
            url = re.search(r'http://127\.0\.0\.1:\d+/', line).group(0)
            page = urllib.request.urlopen(url).read().decode('utf-8')
            token = re.search(r'name="q7r-token" content="([0-9a-f]{32})"', page).group(1)
            # One flight mark of the last pilot still open: the results are
            # provisional, as they are while the marks come in.
            request = urllib.request.Request(
                url + 'api/mark', method='POST',
                data=json.dumps({'pilot': 12, 'table': 'flight', 'item': 13, 'round': 3,
                                 'judge': 3, 'value': ''}).encode('utf-8'),
                headers={'Content-Type': 'application/json', 'X-Q7R-Token': token,
                         'Origin': url.rstrip('/')})
            urllib.request.urlopen(request).read()

            phone = browser(390, 844)
            try:
                phone.get(url + 'live')
                time.sleep(1.5)
                phone.save_screenshot(os.path.join(output, 'live-phone.png'))
            finally:
                phone.quit()

            desk = browser(1100, 900)
            try:
                desk.get(url)
                time.sleep(1.5)
                results = desk.find_element(By.ID, 'results')
                desk.execute_script('arguments[0].scrollIntoView()', results)
                results.screenshot(os.path.join(output, 'results-factor-note.png'))
            finally:
                desk.quit()
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
            process.stdout.close()
    print(output)


if __name__ == '__main__':
    main()
