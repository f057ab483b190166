#!/usr/bin/env python3
"""Counts the member functions (and signals) MainWindow declares in src/app/mainwindow.h."""
import re
import sys
from pathlib import Path

header = Path(sys.argv[1] if len(sys.argv) > 1 else "src/app/mainwindow.h").read_text(encoding="utf-8")
body = header[header.index("class MainWindow"):]
count = 0
for line in body.splitlines():
    text = line.strip()
    if not text or text.startswith("//"):
        continue
    match = re.search(r"([~\w]+)\s*\(", text)
    if not match or text.startswith(("connect", "return", "if", "for")):
        continue
    if re.search(r"=\s*nullptr|std::function<", text.split("(")[0]):
        continue
    count += 1
print(count)
