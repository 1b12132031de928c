"""Headless Chromium driven through its own debugging protocol, over a pipe (no port is
opened), with the network sent to a proxy that is not there so that nothing outside the page's
files loads; every request and error is kept in `events` for the caller to read."""
import json
import sys
import os
import subprocess
import tempfile
import time


class Browser:
    def __init__(self, width=1280, height=900):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        self.profile = tempfile.mkdtemp(prefix="page-check-")

        def plumb():
            # The browser reads its commands from descriptor 3 and writes to 4.
            commands, answers = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
             "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
             "--host-resolver-rules=MAP * ~NOTFOUND", "about:blank"],
            pass_fds=(3, 4), preexec_fn=plumb,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.pending = b""
        self.events = []
        self.next_id = 0
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Network", "Log"):
            self.call(domain + ".enable", {}, self.session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
                  self.session)

    def receive(self, deadline):
        while b"\0" not in self.pending:
            if time.time() > deadline:
                raise TimeoutError("the browser did not answer")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise EOFError("the browser ended")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            answer = self.receive(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method, timeout=60):
        deadline = time.time() + timeout
        for event in self.events:
            if event.get("method") == method:
                self.events.remove(event)
                return event
        while True:
            event = self.receive(deadline)
            if event.get("method") == method:
                return event
            self.events.append(event)

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, self.session, timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("evaluating %s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url):
        self.call("Page.navigate", {"url": url}, self.session)
        self.wait_for("Page.loadEventFired")

    def wait_until(self, condition, timeout=60):
        """Waits until the expression is true in the page; the seconds it took."""
        start = time.time()
        if not self.evaluate("""new Promise(done => { const start = performance.now();
            (function look() { if (%s) done(true); else if (performance.now() - start > %d)
                done(false); else requestAnimationFrame(look); })(); })""" % (condition, timeout * 1000),
                             timeout + 5):
            raise TimeoutError("waited %d s for %s" % (timeout, condition))
        return time.time() - start

    def problems(self):
        """Script errors, logged errors and requests outside the page's files, so far."""
        time.sleep(0.5)
        self.call("Runtime.evaluate", {"expression": "1"}, self.session)
        found = []
        for event in self.events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.exceptionThrown":
                found.append("script error: %s" % params["exceptionDetails"])
            if method == "Log.entryAdded" and params["entry"].get("level") == "error":
                found.append("logged: %s" % params["entry"].get("text"))
            if method == "Network.requestWillBeSent":
                asked = params["request"]["url"]
                if not asked.startswith(("file://", "data:", "about:")):
                    found.append("asked outside the page: %s" % asked)
        return found

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        subprocess.run(["rm", "-rf", self.profile])


def run_checks(browser, checks, problems):
    """Runs the checks, which add to the problems, then adds the browser's own (script errors,
    requests outside the page), closes the browser, prints each problem found and ends: status
    1 when there is any."""
    try:
        checks()
        problems += browser.problems()
    except Exception as error:
        problems.append("%s: %s" % (type(error).__name__, error))
    finally:
        browser.close()
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)
