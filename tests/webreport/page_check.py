"""Opens a migration page in headless Chromium, as a person would from a file, and checks it
through the browser's own debugging protocol (over a pipe: no port is opened): the page loads
with no script error, fits a window 1280 pixels wide without scrolling sideways, shows the lines
of text among the content's counts, "#failed" leaves only the failed rows, sorting by outcome orders them,
each converted row's pictures load, and nothing is asked for outside the page's files (the
browser's network goes to a proxy that is not there, and every request is watched).

With --crafted (a page drawn from a report whose texts hold HTML), nothing of the report's
became an element or ran. With --shown DECK:SLIDE ..., exactly those slides are shown side by
side, each in its deck's row with its two pictures (as read, as stored) loaded.

usage: page_check.py PAGE.html EXPECTED_FAILED EXPECTED_PICTURES [--crafted] [--shown DECK:SLIDE ...]"""
import json
import os
import subprocess
import sys
import tempfile
import time

page, expected_failed, expected_pictures = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
crafted = "--crafted" in sys.argv[4:]
shown = sorted(sys.argv[sys.argv.index("--shown") + 1:]) if "--shown" in sys.argv else []
url = "file://" + os.path.abspath(page)
problems = []

to_browser_read, to_browser = os.pipe()
from_browser, from_browser_write = os.pipe()
profile = tempfile.mkdtemp(prefix="page-check-")


def plumb(commands, answers):
    os.dup2(commands, 3)
    os.dup2(answers, 4)


browser = subprocess.Popen(
    ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
     "--user-data-dir=" + profile, "--remote-debugging-pipe",
     "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
     "--host-resolver-rules=MAP * ~NOTFOUND", "about:blank"],
    # The browser reads its commands from descriptor 3 and writes to 4.
    pass_fds=(3, 4), preexec_fn=lambda: plumb(os.dup(to_browser_read), os.dup(from_browser_write)),
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_browser_read)
os.close(from_browser_write)

pending = b""
events = []
next_id = [0]


def receive(deadline):
    global pending
    while b"\0" not in pending:
        if time.time() > deadline:
            raise TimeoutError("the browser did not answer")
        chunk = os.read(from_browser, 65536)
        if not chunk:
            raise EOFError("the browser ended")
        pending += chunk
    message, pending = pending.split(b"\0", 1)
    return json.loads(message)


def call(method, params=None, session=None, timeout=60):
    next_id[0] += 1
    message = {"id": next_id[0], "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser, json.dumps(message).encode() + b"\0")
    deadline = time.time() + timeout
    while True:
        answer = receive(deadline)
        if answer.get("id") == next_id[0]:
            if "error" in answer:
                raise RuntimeError("%s: %s" % (method, answer["error"]))
            return answer.get("result", {})
        events.append(answer)


def wait_for(method, timeout=60):
    deadline = time.time() + timeout
    for event in events:
        if event.get("method") == method:
            events.remove(event)
            return event
    while True:
        event = receive(deadline)
        if event.get("method") == method:
            return event
        events.append(event)


def evaluate(session, expression):
    result = call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                       "returnByValue": True}, session)
    if "exceptionDetails" in result:
        raise RuntimeError("evaluating %s: %s" % (expression, result["exceptionDetails"]))
    return result["result"].get("value")


try:
    target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Network", "Log"):
        call(domain + ".enable", {}, session)
    call("Emulation.setDeviceMetricsOverride",
         {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False}, session)
    call("Page.navigate", {"url": url + "#failed"}, session)
    wait_for("Page.loadEventFired")

    statuses = evaluate(session, """Array.from(document.querySelectorAll('#rows > tr'))
        .filter(r => !r.hidden).map(r => r.getAttribute('data-status'))""")
    if statuses != ["failed"] * expected_failed:
        problems.append("#failed shows %r" % statuses)
    hidden = evaluate(session, "document.querySelectorAll('#rows > tr[hidden]').length")
    if hidden == 0:
        problems.append("#failed hid no row")

    # Sorting by outcome, as a click on its header does; then every row, by outcome.
    evaluate(session, """location.hash = 'all';
        document.querySelector('th[data-sort=outcome] button').click();""")
    ranks = evaluate(session, """new Promise(done => setTimeout(() => done(
        Array.from(document.querySelectorAll('#rows > tr')).map(r => Number(r.getAttribute('data-rank')))), 100))""")
    if ranks != sorted(ranks) or len(set(ranks)) < 2:
        problems.append("sorted by outcome: %r" % ranks)
    if evaluate(session, "document.querySelectorAll('#rows > tr[hidden]').length") != 0:
        problems.append("#all leaves rows hidden")
    if evaluate(session, "document.querySelector('th[data-sort=outcome]').getAttribute('aria-sort')") != "ascending":
        problems.append("the outcome header does not say it sorts")

    # The whole table fits the window: names, warnings and pictures wrap or shrink.
    widths = evaluate(session, """[document.documentElement.scrollWidth,
        document.documentElement.clientWidth]""")
    if widths[0] > widths[1]:
        problems.append("at 1280 pixels the page is %d pixels wide" % widths[0])
    lines = evaluate(session, """Array.from(document.querySelectorAll('#rows table.receipt'))
        .filter(t => t.textContent.indexOf('lines of text') >= 0).length""")
    if lines == 0:
        problems.append("no content table shows the lines of text")

    # Every picture loads (they load as they come into view: all are brought in now).
    widths = evaluate(session, """Promise.all(Array.from(document.querySelectorAll('#rows img'))
        .map(img => { img.loading = 'eager'; img.scrollIntoView();
                      return img.decode().then(() => img.naturalWidth, () => 0); }))""")
    if len(widths) != expected_pictures or 0 in widths:
        problems.append("picture widths %r (expected %d pictures)" % (widths, expected_pictures))
    converted = evaluate(session, """Array.from(document.querySelectorAll(
        '#rows > tr[data-status^=converted]')).map(r => r.cells[4].querySelectorAll('img, i').length)""")
    if not converted or any(count != 2 for count in converted):
        problems.append("converted rows' pictures (or marks): %r" % converted)

    # The slides shown side by side, by deck, each with both of its pictures drawn.
    figures = evaluate(session, """Array.from(document.querySelectorAll('#rows details.shown figure'))
        .map(f => [f.closest('tr').cells[0].querySelector('a').textContent + ':' + f.getAttribute('data-slide'),
                   Array.from(f.querySelectorAll('img.read, img.stored')).map(i => i.naturalWidth)])""")
    if sorted(name for name, _ in figures) != shown:
        problems.append("slides shown side by side %r, expected %r" % (figures, shown))
    for name, drawn in figures:
        if len(drawn) != 2 or 0 in drawn:
            problems.append("%s shows pictures of widths %r" % (name, drawn))

    if crafted:
        ran = evaluate(session, "typeof window.injected === 'undefined' ? 0 : window.injected")
        if ran:
            problems.append("the report's script ran (%r)" % ran)
        foreign = evaluate(session, """Array.from(document.body.querySelectorAll(
            'img, svg, b, br, script:not(:last-of-type), [onerror], [onload]')).map(e => e.outerHTML)""")
        if foreign:
            problems.append("elements of the report's: %r" % foreign)
        # The two lines whose status no report gives are named, not drawn.
        left = evaluate(session, """Array.from(document.querySelectorAll('.left-out li'))
            .map(li => li.textContent)""")
        if [text.split(", ")[-1] for text in left] != ["line 3: no record of a source",
                                                       "line 4: no record of a source"]:
            problems.append("lines left out: %r" % left)

    # Give late requests a moment, then read what the page asked for and what went wrong.
    time.sleep(0.5)
    call("Runtime.evaluate", {"expression": "1"}, session)
    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            problems.append("script error: %s" % params["exceptionDetails"].get("text"))
        if method == "Log.entryAdded" and params["entry"].get("level") == "error":
            problems.append("logged: %s" % params["entry"].get("text"))
        if method == "Network.requestWillBeSent":
            asked = params["request"]["url"]
            if not asked.startswith(("file://", "data:", "about:")):
                problems.append("asked outside the page: %s" % asked)
except Exception as error:
    problems.append("%s: %s" % (type(error).__name__, error))
finally:
    try:
        call("Browser.close", timeout=5)
    except Exception:
        pass
    try:
        browser.wait(timeout=10)
    except subprocess.TimeoutExpired:
        browser.kill()
        browser.wait()
    subprocess.run(["rm", "-rf", profile])

for problem in problems:
    print("FAIL:", problem)
sys.exit(1 if problems else 0)
