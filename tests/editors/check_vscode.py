"""The VS Code extension of editors/vscode holds together: its manifest names
files that exist, the grammar is the one of editors/textmate, the language
configuration comments as Q7 does, and the client's code is valid JavaScript
that hands the server only the settings it reads.

check_vscode.py REPO_ROOT
"""
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = sys.argv[1]
EXTENSION = os.path.join(ROOT, "editors/vscode")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


manifest = json.load(open(os.path.join(EXTENSION, "package.json")))
check(os.path.isfile(os.path.join(EXTENSION, manifest["main"])), "main names no file")
language = manifest["contributes"]["languages"][0]
check(language["id"] == "q7" and ".q7" in language["extensions"], "the language is not q7 for .q7 files")
configuration = json.load(open(os.path.join(EXTENSION, language["configuration"])))
check(configuration["comments"] == {"blockComment": ["{", "}"]}, "comments are not { ... }")
re.compile(configuration["wordPattern"].replace("\\u", "\\\\u").encode().decode("unicode_escape"))

grammar = manifest["contributes"]["grammars"][0]
path = os.path.join(EXTENSION, grammar["path"])
textmate = os.path.join(ROOT, "editors/textmate/q7.tmLanguage.json")
check(os.path.isfile(path) and os.path.samefile(path, textmate), "the grammar is not editors/textmate's")
check(json.load(open(textmate))["scopeName"] == grammar["scopeName"], "the grammar's scope name differs")

client = open(os.path.join(EXTENSION, manifest["main"])).read()
# The options the client sends are those the server documents.
tools = open(os.path.join(ROOT, "docs/tools.md")).read()
documented = set(re.findall(r"^\| `(\w+)` \| ", tools.split("## q7ls")[1].split("\n## ")[0], re.M))
sent = set(re.findall(r"initializationOptions\.(\w+)", client)) | set(
    re.findall(r"^\s+(\w+): settings\.get", client, re.M))
check(sent and sent <= documented, "the client sends %s; the server reads %s" % (sorted(sent), sorted(documented)))
settings = set(manifest["contributes"]["configuration"]["properties"])
read = {"q7." + name for name in re.findall(r"settings\.get\('([\w.]+)'", client)}
check(read == settings, "the client reads %s; the manifest offers %s" % (sorted(read), sorted(settings)))

node = shutil.which("node")
if node:
    syntax = subprocess.run([node, "--check", os.path.join(EXTENSION, manifest["main"])], capture_output=True, text=True)
    check(syntax.returncode == 0, "extension.js: " + syntax.stderr)

if failures:
    print("\n".join(failures))
    sys.exit(1)
