#!/usr/bin/env python3
"""A real browser sends a replay through the board's page: headless Chromium, driven through
chromedriver's WebDriver API, opens the board, picks the replay file in the form, gives a name
(the page made the key), sends it, and waits until the submission's page says "verified". Then it
takes a screenshot of the board with the new entry.

usage: browser_test.py ZANDRELLE_BOARD REPLAY SCREENSHOT.png
Skips (status 77) when chromium or chromedriver is missing. Loopback only; every wait is bounded.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


class WebDriver:
    def __init__(self, port):
        self.base = "http://127.0.0.1:%d" % port
        self.session = None

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError("%s %s: %s" % (method, path, error.read().decode()))

    def start(self, profile):
        options = {"binary": shutil.which("chromium") or "/usr/bin/chromium",
                   "args": ["--headless", "--no-sandbox", "--disable-gpu",
                            "--disable-background-networking", "--disable-component-update",
                            "--disable-sync", "--no-first-run", "--user-data-dir=" + profile,
                            "--window-size=900,1100"]}
        value = self.call("POST", "/session",
                          {"capabilities": {"alwaysMatch": {"goog:chromeOptions": options}}})
        self.session = "/session/" + value["sessionId"]

    def go(self, url):
        self.call("POST", self.session + "/url", {"url": url})

    def find(self, css):
        value = self.call("POST", self.session + "/element", {"using": "css selector", "value": css})
        return next(iter(value.values()))

    def type(self, element, text):
        self.call("POST", self.session + "/element/%s/value" % element, {"text": text})

    def click(self, element):
        self.call("POST", self.session + "/element/%s/click" % element, {})

    def text(self, css):
        try:
            return self.call("GET", self.session + "/element/%s/text" % self.find(css))
        except AssertionError:
            return ""

    def attribute(self, element, name):
        return self.call("GET", self.session + "/element/%s/property/%s" % (element, name))

    def screenshot(self, path):
        import base64
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.call("GET", self.session + "/screenshot")))

    def quit(self):
        if self.session:
            try:
                self.call("DELETE", self.session)
            except Exception:
                pass


def main():
    board_binary, replay, shot = sys.argv[1:4]
    chromedriver = shutil.which("chromedriver")
    if not chromedriver or not (shutil.which("chromium") or os.path.exists("/usr/bin/chromium")):
        print("SKIP: chromium and chromedriver (Debian's chromium-driver) are needed")
        return SKIP
    work = tempfile.mkdtemp(prefix="zandrelle-board-browser-")
    processes = []
    driver = None
    try:
        log = open(os.path.join(work, "board.log"), "w")
        board = subprocess.Popen([board_binary, "--data", os.path.join(work, "data"), "--port", "0",
                                  "--poll-ms", "100"], stdout=subprocess.PIPE, stderr=log, text=True)
        processes.append(board)
        line = board.stdout.readline()
        assert "127.0.0.1:" in line, "the board did not start: " + line
        port = int(line.split("127.0.0.1:")[1].split("/")[0])
        url = "http://127.0.0.1:%d/" % port

        driver_port = free_port()
        processes.append(subprocess.Popen([chromedriver, "--port=%d" % driver_port],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        driver = WebDriver(driver_port)

        def driver_up():
            try:
                with urllib.request.urlopen(driver.base + "/status", timeout=2) as answer:
                    return json.loads(answer.read())["value"]["ready"]
            except OSError:
                return False
        wait_for("chromedriver", driver_up, 30)
        driver.start(os.path.join(work, "profile"))

        driver.go(url)
        key = driver.find("#key")
        wait_for("the page to make a key", lambda: len(driver.attribute(key, "value")) == 64, 10)
        driver.type(driver.find("#replay"), os.path.abspath(replay))
        driver.type(driver.find("#name"), "BROWSER")
        driver.click(driver.find("#send"))
        state = wait_for("the submission to be decided",
                         lambda: (lambda t: t if t.startswith(("verified", "refused")) else "")(
                             driver.text("#state")), 120)
        assert state == "verified", "the page says " + state + ": " + driver.text("#message")

        driver.go(url)
        page = driver.text("table")
        assert "BROWSER" in page, page
        os.makedirs(os.path.dirname(os.path.abspath(shot)), exist_ok=True)
        driver.screenshot(shot)
        print("verified through the page; screenshot in " + shot)
        return 0
    finally:
        if driver:
            driver.quit()
        for p in reversed(processes):
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
