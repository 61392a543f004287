"""q7ls at the protocol level, as a separate process: framing, the errors of
bad messages, the life cycle, document sync and the end of a session.

protocol_test.py Q7LS LIBRARY_DIR SCRATCH
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import unittest

SERVER, LIBRARIES, SCRATCH = sys.argv[1:4]
del sys.argv[1:4]

# Long enough for any answer; only a hang runs into it.
PATIENCE = 20


def too_late(signum, frame):
    raise TimeoutError("the server did not answer")


signal.signal(signal.SIGALRM, too_late)


def uri(path):
    return "file://" + path


class Session:
    """One q7ls process and the framed messages to and from it."""

    def __init__(self, folder, options=None):
        self.folder = folder
        self.process = subprocess.Popen([SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=folder)
        self.next_id = 1
        self.options = options

    def send_bytes(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_bytes(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def read(self):
        signal.alarm(PATIENCE)
        try:
            return self.read_now()
        finally:
            signal.alarm(0)

    def read_now(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise EOFError("the server closed its output")
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode().partition(":")
            if name.strip().lower() == "content-length":
                length = int(value)
        return json.loads(self.process.stdout.read(length))

    def request(self, method, params=None):
        ident = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": ident, "method": method, "params": params or {}})
        return self.reply_to(ident)

    def reply_to(self, ident):
        while True:
            message = self.read()
            if message.get("id") == ident and "method" not in message:
                return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def initialize(self):
        params = {"processId": None, "rootUri": uri(self.folder), "capabilities": {}}
        params["initializationOptions"] = dict(self.options or {}, debounce=0)
        reply = self.request("initialize", params)
        self.notify("initialized", {})
        return reply

    def diagnostics_for(self, path):
        while True:
            message = self.read()
            if message.get("method") == "textDocument/publishDiagnostics" and message["params"]["uri"] == uri(path):
                return message["params"]["diagnostics"]

    def end(self):
        """The exit status once the server has ended by itself."""
        try:
            return self.process.wait(PATIENCE)
        finally:
            if self.process.poll() is None:
                self.process.kill()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            stream.close()


class ProtocolTest(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(SCRATCH, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        with open(os.path.join(self.folder, "q7x86.cfg"), "w") as cfg:
            cfg.write("library\n%s\n" % LIBRARIES)
        self.session = Session(self.folder)
        self.addCleanup(self.session.close)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def open(self, path, text):
        self.open_in(self.session, path, text)

    @staticmethod
    def open_in(session, path, text):
        session.notify("textDocument/didOpen",
                       {"textDocument": {"uri": uri(path), "languageId": "q7", "version": 1, "text": text}})

    def assert_error(self, reply, code):
        self.assertIn("error", reply, reply)
        self.assertEqual(reply["error"]["code"], code, reply)

    def test_bad_messages_get_an_error_reply_and_the_session_goes_on(self):
        session = self.session
        session.initialize()
        def framed(body):
            return b"Content-Length: %d\r\n\r\n" % len(body) + body
        cases = [
            (framed(b"{not json"), -32700),
            (b"Content-Type: application/json\r\n\r\n", -32600),
            (b"Content-Length: x9\r\n\r\n", -32600),
            (framed(b"[]"), -32600),
            (framed(b'{"jsonrpc":"2.0"}'), -32600),
            (framed(b'{"jsonrpc":"2.0","id":{},"method":"shutdown"}'), -32600),
            (b"Content-Length: 20000000\r\n\r\n" + b" " * 20000000, -32600),
        ]
        for data, code in cases:
            with self.subTest(data=data[:40]):
                session.send_bytes(data)
                reply = session.read()
                self.assert_error(reply, code)
                self.assertIsNone(reply["id"])
        # Each bad message cost one reply: the next request is answered as usual.
        self.assertIn("result", session.request("shutdown"))

    def test_requests_out_of_turn(self):
        session = self.session
        self.assert_error(session.request("textDocument/hover", {}), -32002)
        self.assertEqual(session.initialize()["result"]["serverInfo"]["name"], "q7ls")
        self.assert_error(session.request("initialize", {"capabilities": {}}), -32600)
        self.assert_error(session.request("no/such/method", {}), -32601)
        self.assert_error(session.request("textDocument/hover", {"position": {"line": 0}}), -32602)
        session.notify("no/such/notification", {})
        self.assertIsNone(session.request("shutdown")["result"])
        self.assert_error(session.request("textDocument/hover", {}), -32600)
        session.notify("exit", {})
        self.assertEqual(session.end(), 0)

    def test_command_line(self):
        cases = [
            (["--version"], 0, "q7ls ", ""),
            (["--help"], 0, "usage: q7ls [--stdio]", ""),
            (["--port", "1"], 2, "", "q7ls: error: unknown option --port (usage: q7ls [--stdio])\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                run = subprocess.run([SERVER] + args, capture_output=True, text=True, timeout=PATIENCE)
                self.assertEqual(run.returncode, status)
                self.assertTrue(run.stdout.startswith(out), run.stdout)
                self.assertEqual(run.stderr, err)

    def test_exit_without_shutdown_ends_with_status_1(self):
        self.session.initialize()
        self.session.notify("exit", {})
        self.assertEqual(self.session.end(), 1)

    def test_a_client_that_closes_its_end_ends_the_server(self):
        self.session.initialize()
        self.session.process.stdin.close()
        self.assertEqual(self.session.end(), 1)

    def test_a_client_process_that_dies_ends_the_server(self):
        client = subprocess.Popen(["sleep", "600"])
        self.session.request("initialize", {"processId": client.pid, "capabilities": {}})
        client.kill()
        client.wait()
        self.assertEqual(self.session.end(), 1)

    def test_folders_come_from_the_options_or_the_configuration(self):
        # helper.q7 lies in mods/, where only the settings send the search.
        os.makedirs(os.path.join(self.folder, "mods"))
        self.write("mods/helper.q7", "MODULE helper\nSUB help RET\nEND\n")
        text = "MODULE m\nSUB main help; RET\nUSE helper;\nEND\n"
        path = self.write("m.q7", text)
        cases = [
            ({}, None, "cann't load library (helper)"),
            ({"moduleDirs": ["mods"]}, None, None),
            ({}, "module\nmods\n", None),
            ({"config": "other.cfg"}, None, None),
            ({"config": "missing.cfg"}, None, "missing.cfg"),
        ]
        self.write("other.cfg", "module\nmods\n")
        for options, cfg, problem in cases:
            with self.subTest(options=options, cfg=cfg):
                self.write("q7x86.cfg", cfg or "library\n%s\n" % LIBRARIES)
                session = Session(self.folder, options)
                self.addCleanup(session.close)
                session.initialize()
                self.open_in(session, path, text)
                messages = [d["message"] for d in session.diagnostics_for(path)]
                if problem:
                    self.assertEqual(len(messages), 1, messages)
                    self.assertIn(problem, messages[0])
                else:
                    self.assertEqual(messages, [])
                session.process.stdin.close()
                self.assertEqual(session.end(), 1)

    def test_a_used_source_is_checked_with_the_program_that_uses_it(self):
        session = self.session
        session.initialize()
        helper_text = "MODULE helper\nSUB help RET\nEND\n"
        helper = self.write("helper.q7", helper_text)
        main_text = "MODULE m\nSUB main help; RET\nUSE helper;\nEND\n"
        main = self.write("m.q7", main_text)
        # Alone it is a program without main.
        self.open(helper, helper_text)
        self.assertIn("subroutine main must be defined", session.diagnostics_for(helper)[0]["message"])
        # Once the program that uses it is open, it is part of that program.
        self.open(main, main_text)
        self.assertEqual(session.diagnostics_for(helper), [])
        session.notify("textDocument/didChange", {"textDocument": {"uri": uri(helper), "version": 2},
                                                  "contentChanges": [{"text": "MODULE helper\nSUB help nosuch; RET\nEND\n"}]})
        diagnostics = session.diagnostics_for(helper)
        self.assertEqual([d["message"] for d in diagnostics], ["unknown identifier nosuch"])
        self.assertEqual(diagnostics[0]["range"]["start"], {"line": 1, "character": 9})

    def test_a_warning_comes_with_its_notes_as_related_information(self):
        self.session.initialize()
        text = ("MODULE m\nUSE std;\nSUB main\n  greet 'Bob';\nRET\n"
                "SUB greet VAR who*;\n  puts who;\nRET\nEND\n")
        path = self.write("m.q7", text)
        self.open(path, text)
        diagnostics = self.session.diagnostics_for(path)
        self.assertEqual(len(diagnostics), 1, diagnostics)
        warning = diagnostics[0]
        self.assertEqual((warning["severity"], warning["code"]), (2, "forward-argument"))
        self.assertEqual(warning["range"]["start"], {"line": 3, "character": 8})
        self.assertEqual(warning["relatedInformation"], [{
            "location": {"uri": uri(path), "range": {"start": {"line": 5, "character": 0},
                                                     "end": {"line": 5, "character": 3}}},
            "message": "greet is defined here with 1 parameter marked *"}])

    def test_semantic_tokens_tell_the_kinds_of_names_apart(self):
        session = self.session
        legend = session.initialize()["result"]["capabilities"]["semanticTokensProvider"]["legend"]
        text = "MODULE m\nUSE std;\nCONST k = 3;\nVAR v;\nSUB f VAR p*; putn(p + k); RET\nSUB main f(v); RET\nEND\n"
        path = self.write("m.q7", text)
        self.open(path, text)
        data = session.request("textDocument/semanticTokens/full", {"textDocument": {"uri": uri(path)}})["result"]["data"]
        lines = text.split("\n")
        tokens, line, start = [], 0, 0
        for i in range(0, len(data), 5):
            delta_line, delta_start, length, kind, modifiers = data[i:i + 5]
            line += delta_line
            start = start + delta_start if delta_line == 0 else delta_start
            names = [m for bit, m in enumerate(legend["tokenModifiers"]) if modifiers & (1 << bit)]
            tokens.append((line, lines[line][start:start + length], legend["tokenTypes"][kind], names))
        expected = [
            (2, "k", "macro", ["declaration"]),
            (3, "v", "variable", ["declaration"]),
            (4, "f", "function", ["declaration"]),
            (4, "p", "parameter", ["declaration"]),
            (4, "putn", "function", ["defaultLibrary"]),
            (4, "p", "parameter", []),
            (4, "k", "macro", []),
            (5, "main", "function", ["declaration"]),
            (5, "f", "function", []),
            (5, "v", "variable", []),
        ]
        self.assertEqual(tokens, expected)

    def test_diagnostics_follow_incremental_changes(self):
        session = self.session
        session.initialize()
        # The comment's characters take one and two UTF-16 units: the error's
        # column counts units, not bytes.
        text = "MODULE m\nUSE std;\nSUB main\n  { \u00e9\U0001D11E } putn(nosuch);\nRET\nEND\n"
        path = self.write("m.q7", text)
        self.open(path, text)
        diagnostics = session.diagnostics_for(path)
        self.assertEqual(len(diagnostics), 1, diagnostics)
        self.assertEqual(diagnostics[0]["severity"], 1)
        self.assertIn("unknown identifier nosuch", diagnostics[0]["message"])
        self.assertEqual(diagnostics[0]["range"]["start"], {"line": 3, "character": 15})
        # Replace "nosuch" by "7", then break the last line.
        edits = [
            {"range": {"start": {"line": 3, "character": 15}, "end": {"line": 3, "character": 21}}, "text": "7"},
        ]
        session.notify("textDocument/didChange", {"textDocument": {"uri": uri(path), "version": 2},
                                                  "contentChanges": edits})
        self.assertEqual(session.diagnostics_for(path), [])
        session.notify("textDocument/didChange", {"textDocument": {"uri": uri(path), "version": 3},
                                                  "contentChanges": [{"text": "MODULE m\nSUB main\n"}]})
        diagnostics = session.diagnostics_for(path)
        self.assertEqual(len(diagnostics), 1, diagnostics)
        self.assertIn("unexpected end of file", diagnostics[0]["message"])
        session.notify("textDocument/didClose", {"textDocument": {"uri": uri(path)}})
        self.assertEqual(session.diagnostics_for(path), [])


if __name__ == "__main__":
    unittest.main()
