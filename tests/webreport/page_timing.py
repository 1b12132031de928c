"""How long a migration page takes in headless Chromium, opened from a file: until its first
screen is drawn (the summary, the folder table and the first page of decks), then until
"#failed" is applied. Prints "first-screen SECONDS" and "failed SECONDS".

usage: page_timing.py PAGE.html"""
import os
import sys
import time

from devtools import Browser

browser = Browser()
try:
    start = time.time()
    browser.call("Page.navigate", {"url": "file://" + os.path.abspath(sys.argv[1])},
                 browser.session)
    browser.wait_until("document.body && document.body.getAttribute('data-applied') !== null", 120)
    first = time.time() - start
    start = time.time()
    browser.evaluate("location.hash = 'failed'; 1")
    browser.wait_until("document.body.getAttribute('data-applied') === '#failed'", 120)
    failed = time.time() - start
    problems = browser.problems()
finally:
    browser.close()
print("first-screen %.3f" % first)
print("failed %.3f" % failed)
for problem in problems:
    print("problem:", problem)
