#!/usr/bin/env python3
"""Loads a page in headless Chromium over the DevTools protocol (pipe
transport) and prints what happened as JSON: console errors, uncaught
exceptions, error log entries, JavaScript dialogs (accepted), every request
with its headers, and the value of an expression (a promise is awaited) once
`until` holds.

usage: browserprobe.py URL UNTIL_EXPR RESULT_EXPR [TIMEOUT_S]
"""
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    url, until, result_expr = sys.argv[1], sys.argv[2], sys.argv[3]
    timeout = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("chromium is missing", file=sys.stderr)
        return 2
    profile = tempfile.mkdtemp(prefix="probe-")
    to_chrome_r, to_chrome_w = os.pipe()
    from_chrome_r, from_chrome_w = os.pipe()

    # Chromium reads commands on fd 3 and answers on fd 4.
    shell = 'exec "$0" "$@" 3<&%d 4>&%d' % (to_chrome_r, from_chrome_w)
    proc = subprocess.Popen(
        ["sh", "-c", shell, browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-extensions", "--remote-debugging-pipe", "--user-data-dir=" + profile, "about:blank"],
        pass_fds=(to_chrome_r, from_chrome_w),
        stdout=subprocess.DEVNULL, stderr=open(os.environ.get("PROBE_LOG", os.devnull), "w"))
    os.close(to_chrome_r)
    os.close(from_chrome_w)

    buffer = b""
    next_id = [0]
    events = []
    replies = {}

    def send(method, params=None, session=None):
        next_id[0] += 1
        message = {"id": next_id[0], "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(to_chrome_w, json.dumps(message).encode() + b"\0")
        return next_id[0]

    def pump(wait):
        nonlocal buffer
        ready, _, _ = select.select([from_chrome_r], [], [], wait)
        if not ready:
            return
        chunk = os.read(from_chrome_r, 1 << 20)
        if not chunk:
            raise RuntimeError("chromium closed the pipe")
        buffer += chunk
        while b"\0" in buffer:
            raw, buffer = buffer.split(b"\0", 1)
            message = json.loads(raw)
            if "id" in message:
                replies[message["id"]] = message
            else:
                events.append(message)
                # A dialog blocks the page until answered.
                if message.get("method") == "Page.javascriptDialogOpening":
                    send("Page.handleJavaScriptDialog", {"accept": True}, message.get("sessionId"))

    def call(method, params=None, session=None, limit=15.0):
        ident = send(method, params, session)
        end = time.time() + limit
        while ident not in replies:
            if time.time() > end:
                raise RuntimeError("no answer to " + method)
            pump(0.2)
        reply = replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(method + ": " + json.dumps(reply["error"]))
        return reply.get("result", {})

    out = {"console_errors": [], "exceptions": [], "log_errors": [], "dialogs": [], "requests": [],
           "result": None, "until_met": False}
    try:
        target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for method in ("Runtime.enable", "Log.enable", "Network.enable", "Page.enable"):
            call(method, session=session)
        call("Page.navigate", {"url": url}, session=session)
        end = time.time() + timeout
        while time.time() < end:
            pump(0.2)
            value = call("Runtime.evaluate", {"expression": "!!(" + until + ")", "returnByValue": True},
                         session=session).get("result", {}).get("value")
            if value:
                out["until_met"] = True
                break
        # Late requests and messages still arrive for a moment.
        settle = time.time() + 0.5
        while time.time() < settle:
            pump(0.1)
        evaluated = call("Runtime.evaluate", {"expression": result_expr, "returnByValue": True,
                                              "awaitPromise": True}, session=session, limit=timeout)
        out["result"] = evaluated.get("result", {}).get("value")
        if "exceptionDetails" in evaluated:
            out["exceptions"].append("result: " + json.dumps(evaluated["exceptionDetails"]))
        settle = time.time() + 0.3
        while time.time() < settle:
            pump(0.1)
        for event in events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                out["console_errors"].append(" ".join(str(a.get("value", a.get("description", "")))
                                                      for a in params.get("args", [])))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                out["exceptions"].append(details.get("exception", {}).get("description", details.get("text", "")))
            elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
                out["log_errors"].append(params["entry"].get("text", ""))
            elif method == "Page.javascriptDialogOpening":
                out["dialogs"].append(params.get("message", ""))
            elif method == "Network.requestWillBeSent":
                request = params.get("request", {})
                out["requests"].append({"url": request.get("url"), "method": request.get("method"),
                                        "headers": request.get("headers", {})})
        try:
            call("Browser.close", limit=5.0)
        except Exception:
            pass
    finally:
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(profile, ignore_errors=True)
    print(json.dumps(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
