#!/usr/bin/env python3
"""Replays a harness on its seed corpus, keeping every output it checked with
its input, and opens both with an independent reader: python-docx for a
.docx, openpyxl for a .xlsx. Fails when the replay fails, when it kept no
output, or when the reader reads an input but not the output made of it
(an input it cannot read, such as a damaged seed, proves nothing).

Usage: read_outputs.py REPLAY CORPUS
"""
import os
import subprocess
import sys
import tempfile

import docx
import openpyxl


def read_docx(path):
    document = docx.Document(path)
    texts = [paragraph.text for paragraph in document.paragraphs]
    for table in document.tables:
        texts += [cell.text for row in table.rows for cell in row.cells]
    links = [rel.target_ref for rel in document.part.rels.values() if rel.reltype.endswith("/hyperlink")]
    if any(not target for target in links):
        raise ValueError("a hyperlink without a target")


def read_xlsx(path):
    book = openpyxl.load_workbook(path)
    for row in book.active.iter_rows():
        for cell in row:
            _ = cell.value, cell.hyperlink


READERS = {".docx": read_docx, ".xlsx": read_xlsx}


def readable(reader, path):
    try:
        reader(path)
        return None
    except Exception as error:  # whatever the reader raises is its verdict
        return f"{type(error).__name__}: {error}"


def main(replay, corpus):
    with tempfile.TemporaryDirectory(prefix="parvello-fuzz-outputs-") as kept:
        environment = dict(os.environ, PARVELLO_FUZZ_KEEP_OUTPUTS=kept)
        subprocess.run([replay, corpus], env=environment, check=True)
        outputs = sorted(name for name in os.listdir(kept) if "-output." in name)
        if not outputs:
            print("The replay kept no output", file=sys.stderr)
            return 1
        read = 0
        for name in outputs:
            reader = READERS[os.path.splitext(name)[1]]
            if readable(reader, os.path.join(kept, name.replace("-output.", "-input."))) is not None:
                continue
            error = readable(reader, os.path.join(kept, name))
            if error is not None:
                print(f"{name}: {error}", file=sys.stderr)
                return 1
            read += 1
        print(f"{read} outputs read again ({len(outputs) - read} of unreadable inputs left out)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
