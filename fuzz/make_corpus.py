#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz harnesses into fuzz/corpus/NAME/.

Each seed is small (a few KB) and shows the harness one kind of structure it
must get through: citations in runs, notes, tables, fields and existing
links for .docx; shared and inline strings, formulas and hyperlinks for
.xlsx; Word-style file links, indirect objects and object streams for PDF;
exhibit, Bates and page citations for the scan; outlines that loop or nest
too deep, page labels, destinations, active content and broken page trees
for the filing PDF. Each package comes as an
archive and in the text form that the harnesses pack themselves
(fuzz_support.h). The archives are written with fixed time stamps, so
running the script again changes nothing.

Usage: fuzz/make_corpus.py   (needs only Python and the qpdf program)
"""
import os
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
FIXED_TIME = (1980, 1, 1, 0, 0, 0)

XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
DOC_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
OFFICE = "application/vnd.openxmlformats-officedocument."


def write_package(path, parts):
    """Writes the package twice: as an archive at `path`, and in the text form
    the harnesses pack themselves ("--- NAME" lines) at `path` + ".parts"."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    text = "\n".join(f"--- {name}\n{data}" for name, data in parts)
    with open(path + ".parts", "w", encoding="utf-8", newline="") as f:
        f.write(text)


def relationships(entries):
    body = "".join(
        f'<Relationship Id="{rid}" Type="{kind if kind.startswith("http") else DOC_RELS + "/" + kind}" Target="{target}"'
        + (' TargetMode="External"' if external else "")
        + "/>"
        for rid, kind, target, external in entries
    )
    return f'{XML}<Relationships xmlns="{PACKAGE_RELS}">{body}</Relationships>'


def content_types(overrides):
    body = "".join(f'<Override PartName="/{part}" ContentType="{kind}"/>' for part, kind in overrides)
    return (
        f'{XML}<Types xmlns="{CONTENT_TYPES}">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        f"{body}</Types>"
    )


# --- .docx -------------------------------------------------------------------

W_NS = f'xmlns:w="{W}" xmlns:r="{DOC_RELS}"'
STYLES = f'{XML}<w:styles {W_NS}><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style></w:styles>'
APP = f'{XML}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>Seed</Application></Properties>'


def p(*runs):
    return "<w:p>" + "".join(runs) + "</w:p>"


def r(text, props=""):
    return f'<w:r>{props}<w:t xml:space="preserve">{text}</w:t></w:r>'


def docx(path, body, notes=None, styles=True, app=True, extra_rels=(), extra_parts=()):
    overrides = [("word/document.xml", OFFICE + "wordprocessingml.document.main+xml")]
    package = [("rId1", "officeDocument", "word/document.xml", False)]
    document = list(extra_rels)
    parts = [("word/document.xml", f"{XML}<w:document {W_NS}><w:body>{body}</w:body></w:document>")]
    if styles:
        overrides.append(("word/styles.xml", OFFICE + "wordprocessingml.styles+xml"))
        document.append(("rIdS", "styles", "styles.xml", False))
        parts.append(("word/styles.xml", STYLES))
    if app:
        overrides.append(("docProps/app.xml", OFFICE + "extended-properties+xml"))
        package.append(("rId2", "extended-properties", "docProps/app.xml", False))
        parts.append(("docProps/app.xml", APP))
    for kind, items in (notes or {}).items():
        overrides.append((f"word/{kind}s.xml", OFFICE + f"wordprocessingml.{kind}s+xml"))
        document.append((f"rId{kind}", f"{kind}s", f"{kind}s.xml", False))
        separator = f'<w:{kind} w:type="separator" w:id="-1">{p("<w:r><w:separator/></w:r>")}</w:{kind}>'
        normal = "".join(f'<w:{kind} w:id="{i + 1}">{xml}</w:{kind}>' for i, xml in enumerate(items))
        parts.append((f"word/{kind}s.xml", f"{XML}<w:{kind}s {W_NS}>{separator}{normal}</w:{kind}s>"))
    for name, kind, data in extra_parts:
        overrides.append((name, kind))
        parts.append((name, data))
    parts = [
        ("[Content_Types].xml", content_types(overrides)),
        ("_rels/.rels", relationships(package)),
        ("word/_rels/document.xml.rels", relationships(document)),
    ] + parts
    write_package(path, parts)


def docx_seeds(folder):
    docx(
        os.path.join(folder, "plain.docx"),
        p(r("See Ex. 5 at p. 3 and Exhibit 12A, then Ex_C.")) + p(r("No citation here.")) + p(),
    )
    docx(
        os.path.join(folder, "split_runs.docx"),
        p(r("As shown in "), r("Ex", "<w:rPr><w:b/></w:rPr>"), r(". 7", "<w:rPr><w:i/></w:rPr>"), r(" and Ex. 8.")),
    )
    docx(
        os.path.join(folder, "notes.docx"),
        p(r("Body with a note"), '<w:r><w:footnoteReference w:id="1"/></w:r>', r(" and Ex. 2.")),
        notes={
            "footnote": [p(r("See Exhibit 4 at 12.")) + p(r("Second paragraph, Ex. 9B."))],
            "endnote": [p(r("Endnote citing Ex_D."))],
        },
    )
    field = (
        '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> REF Ex. 3 </w:instrText></w:r>'
        '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + r("Ex. 3") + '<w:r><w:fldChar w:fldCharType="end"/></w:r>'
    )
    docx(
        os.path.join(folder, "structures.docx"),
        p(r("Linked "), '<w:hyperlink r:id="rIdH">' + r("Ex. 1") + "</w:hyperlink>", r(" and a field "), field)
        + p('<w:fldSimple w:instr=" PAGE ">' + r("Ex. 6") + "</w:fldSimple>", r(" simple field, "),
            '<w:smartTag w:uri="urn:x" w:element="place">' + r("Ex. 10") + "</w:smartTag>",
            '<w:customXml w:element="cite">' + r(" Exhibit 11") + "</w:customXml>")
        + p('<w:ins w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z">' + r("Ex. 12") + "</w:ins>",
            '<w:del w:id="2" w:author="A" w:date="2024-01-01T00:00:00Z"><w:r><w:delText>Ex. 13</w:delText></w:r></w:del>',
            '<w:r><w:tab/><w:t>Ex.</w:t><w:br/><w:t>14</w:t><w:sym w:font="Symbol" w:char="F0B7"/></w:r>')
        + '<w:sdt><w:sdtPr/><w:sdtContent>' + p(r("Content control with Ex. 15.")) + "</w:sdtContent></w:sdt>"
        + "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + p(r("Table cell Ex. 16")) + "</w:tc><w:tc>" + p(r("Exhibit 17")) + "</w:tc></w:tr></w:tbl>",
        extra_rels=[("rIdH", "hyperlink", "Ex.%201.pdf", True)],
    )
    docx(
        os.path.join(folder, "bare.docx"),
        p(r("No styles part and no properties: Exhibit 21.")),
        styles=False,
        app=False,
    )
    docx(
        os.path.join(folder, "unicode.docx"),
        p(r("Exhibit\u00a03 \u2013 \u201cquoted\u201d \u00dcbersicht, Ex. 4B; \u65e5\u672c Ex.\u20095")),
    )
    docx(
        os.path.join(folder, "macros.docx"),
        p(r("A macro document citing Ex. 22.")),
        extra_rels=[("rIdV", "http://schemas.microsoft.com/office/2006/relationships/vbaProject", "vbaProject.bin", False)],
        extra_parts=[("word/vbaProject.bin", "application/vnd.ms-office.vbaProject", "VBA")],
    )


# --- .xlsx -------------------------------------------------------------------

S_NS = f'xmlns="{S}" xmlns:r="{DOC_RELS}"'


def xlsx(path, sheets, shared=None, active=0, styles=True, workbook_pr="", sheet_rels=None):
    overrides = [("xl/workbook.xml", OFFICE + "spreadsheetml.sheet.main+xml")]
    book_rels = []
    sheet_list = ""
    parts = []
    for i, (name, xml) in enumerate(sheets, start=1):
        overrides.append((f"xl/worksheets/sheet{i}.xml", OFFICE + "spreadsheetml.worksheet+xml"))
        book_rels.append((f"rId{i}", "worksheet", f"worksheets/sheet{i}.xml", False))
        sheet_list += f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>'
        parts.append((f"xl/worksheets/sheet{i}.xml", xml))
        if sheet_rels and i in sheet_rels:
            parts.append((f"xl/worksheets/_rels/sheet{i}.xml.rels", relationships(sheet_rels[i])))
    if shared is not None:
        overrides.append(("xl/sharedStrings.xml", OFFICE + "spreadsheetml.sharedStrings+xml"))
        book_rels.append(("rIdSS", "sharedStrings", "sharedStrings.xml", False))
        items = "".join(f"<si>{item}</si>" for item in shared)
        parts.append(("xl/sharedStrings.xml", f'{XML}<sst {S_NS} count="{len(shared)}" uniqueCount="{len(shared)}">{items}</sst>'))
    if styles:
        overrides.append(("xl/styles.xml", OFFICE + "spreadsheetml.styles+xml"))
        book_rels.append(("rIdST", "styles", "styles.xml", False))
        parts.append((
            "xl/styles.xml",
            f'{XML}<styleSheet {S_NS}><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>'
            '<cellXfs count="2"><xf/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>',
        ))
    workbook = (
        f"{XML}<workbook {S_NS}>{workbook_pr}<bookViews><workbookView activeTab=\"{active}\"/></bookViews>"
        f"<sheets>{sheet_list}</sheets></workbook>"
    )
    parts = [
        ("[Content_Types].xml", content_types(overrides)),
        ("_rels/.rels", relationships([("rId1", "officeDocument", "xl/workbook.xml", False)])),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", relationships(book_rels)),
    ] + parts
    write_package(path, parts)


def sheet(rows, after="", prefix="", ns=S_NS):
    return f"{XML}<{prefix}worksheet {ns}><{prefix}sheetData>{rows}</{prefix}sheetData>{after}</{prefix}worksheet>"


def xlsx_seeds(folder):
    xlsx(
        os.path.join(folder, "shared_strings.xlsx"),
        [("Exhibits", sheet(
            '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
            '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2"><v>5</v></c></row>'
            '<row r="3"><c r="A3" t="s"><v>3</v></c><c r="B3" t="b"><v>1</v></c></row>'
            '<row r="4"><c r="A4" t="s"><v>4</v></c><c r="B4" s="1"><v>45000</v></c></row>'
            '<row r="5"><c r="A5"><v>12</v></c><c r="B5" t="e"><v>#N/A</v></c></row>'))],
        shared=["<t>Exhibit</t>", "<t>Description</t>", "<t>Ex. 1</t>",
                "<r><t>Exhibit </t></r><r><rPr><b/></rPr><t>12A</t></r>", "<t>Ex_C at p. 4</t>"],
    )
    xlsx(
        os.path.join(folder, "formulas.xlsx"),
        [("Sheet1", sheet(
            '<row r="1"><c r="A1" t="inlineStr"><is><t>Exhibit</t></is></c><c r="B1"><v>1</v></c></row>'
            '<row r="2"><c r="A2" t="inlineStr"><is><t>Ex. 5 &quot;quoted&quot;</t></is></c>'
            '<c r="B2"><f t="shared" ref="B2:B4" si="0">A1*2</f><v>2</v></c></row>'
            '<row r="3"><c r="A3" t="str"><f>"Ex. "&amp;6</f><v>Ex. 6</v></c><c r="B3"><f t="shared" si="0"/><v>4</v></c></row>'
            '<row r="4"><c r="A4" t="inlineStr"><is><t>Ex. 7</t></is></c><c r="B4"><f t="shared" si="0"/><v>6</v></c>'
            '<c r="C4"><f t="array" ref="C4:C5">B2:B3*2</f><v>4</v></c></row>'
            '<row r="5"><c r="A5" t="str"><f>HYPERLINK("Ex.%208.pdf","Ex. 8")</f><v>Ex. 8</v></c><c r="C5"><v>8</v></c></row>'))],
        styles=False,
    )
    xlsx(
        os.path.join(folder, "hyperlinks.xlsx"),
        [("Links", sheet(
            '<row r="1"><c r="A1" t="inlineStr"><is><t>Exhibit</t></is></c></row>'
            '<row r="2"><c r="A2" t="inlineStr"><is><t>Ex. 9</t></is></c></row>'
            '<row r="3"><c r="A3" t="inlineStr"><is><t>Ex. 10</t></is></c></row>'
            '<row r="4"><c r="A4" t="inlineStr"><is><t>Exhibit 11</t></is></c></row>',
            after='<hyperlinks><hyperlink ref="A2" r:id="rIdL1"/><hyperlink ref="A3:A4" location="Links!A1"/></hyperlinks>'))],
        sheet_rels={1: [("rIdL1", "hyperlink", "Ex.%209.pdf", True)]},
    )
    xlsx(
        os.path.join(folder, "second_sheet_active.xlsx"),
        [("Cover", sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>Cover</t></is></c></row>')),
         ("Exhibits", sheet('<row r="3"><c r="B3" t="inlineStr"><is><t>Ex. 13</t></is></c></row>'
                            '<row r="9"><c r="D9" t="inlineStr"><is><t>Exhibit B</t></is></c></row>'))],
        active=1,
        workbook_pr='<workbookPr date1904="1"/>',
    )
    xlsx(
        os.path.join(folder, "prefixed.xlsx"),
        [("Sheet1", sheet(
            '<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>Exhibit</x:t></x:is></x:c></x:row>'
            '<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>Ex. 14</x:t></x:is></x:c></x:row>'
            '<x:row r="3"><x:c r="A3" t="inlineStr"><x:is><x:t>Ex. 15</x:t></x:is></x:c></x:row>',
            prefix="x:", ns=f'xmlns:x="{S}" xmlns:r="{DOC_RELS}"'))],
    )


# --- PDF ---------------------------------------------------------------------


def pdf(path, objects):
    """Writes a PDF whose objects 1.. are the given bodies, object 1 the catalog."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as f:
        f.write(out)


def link(uri):
    return b"<< /Type /Annot /Subtype /Link /Rect [72 700 144 720] /Border [0 0 0] /A << /S /URI /URI (" + uri + b") >> >>"


def page(annots=b""):
    return b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R" + annots + b" >>"


TEXT = b"BT /F1 12 Tf 72 712 Td (See Ex. 5) Tj ET\n"
CONTENT = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(TEXT), TEXT)


def pdf_seeds(folder):
    word_links = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>",
        CONTENT,
        page(b" /Annots [" + link(b"file:///home/user/Matter/Exhibits/Ex.%205.pdf%23page=12") + b" "
             + link(b"file:///home/user/Matter/Exhibits/Ex.%2012A.pdf") + b"]"),
        page(b" /Annots [" + link(b"https://example.com/a%23page=2") + b" "
             + link(b"file:///tmp/Ex_C.pdf%23page=3 file:///tmp/Ex_D.pdf") + b"]"),
    ]
    pdf(os.path.join(folder, "word_links.pdf"), word_links)
    pdf(os.path.join(folder, "no_links.pdf"), [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        CONTENT,
        page(),
    ])
    pdf(os.path.join(folder, "indirect.pdf"), [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        CONTENT,
        page(b" /Annots 5 0 R"),
        b"[6 0 R null]",
        b"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A 7 0 R >>",
        b"<< /S /URI /URI 8 0 R >>",
        b"(file:///home/user/Ex.%207.pdf%23page=4)",
    ])
    pdf(os.path.join(folder, "relative_already.pdf"), [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        CONTENT,
        page(b" /Annots [" + link(b"../Exhibits/Ex.%205.pdf#page=12") + b"]"),
    ])
    # The same links inside object streams, as many producers write them.
    with tempfile.TemporaryDirectory() as scratch:
        plain = os.path.join(scratch, "plain.pdf")
        pdf(plain, word_links)
        subprocess.run(["qpdf", "--object-streams=generate", "--deterministic-id", plain,
                        os.path.join(folder, "object_streams.pdf")], check=True)


# --- filing ------------------------------------------------------------------

JS = b"<< /S /JavaScript /JS (app.alert\\(1\\)) >>"


def filing_page(extra=b""):
    return b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R" + extra + b" >>"


def annotation(rest):
    return b"<< /Type /Annot /Rect [72 600 144 620] " + rest + b" >>"


def one_page(catalog, objects, page_extra=b""):
    """Objects 1-4: the catalog (with `catalog`), the page tree, the content,
    the page (with `page_extra`); `objects` are 5, 6, ..."""
    return [b"<< /Type /Catalog /Pages 2 0 R " + catalog + b" >>",
            b"<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
            CONTENT,
            filing_page(page_extra)] + objects


def filing_seeds(folder):
    # Three pages: bookmarks through an explicit and a named destination,
    # page labels, an internal link, a web link and the link the harness's
    # document role follows.
    plain = [
        b"<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R /Names << /Dests 10 0 R >> "
        b"/PageLabels << /Nums [0 << /S /r >> 2 << /P (App. ) /S /D /St 4 >>] >> >>",
        b"<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
        CONTENT,
        filing_page(b" /Annots [" + link(b"Ex.%202.pdf#page=2") + b" "
                    + annotation(b"/Subtype /Link /Dest (last)") + b" " + link(b"https://example.com/") + b"]"),
        filing_page(),
        filing_page(b" /Annots [" + annotation(b"/Subtype /Link /Dest [4 0 R /XYZ 0 792 0]") + b"]"),
        b"<< /Type /Outlines /First 8 0 R /Last 9 0 R /Count 2 >>",
        b"<< /Title (Intro) /Parent 7 0 R /Next 9 0 R /Dest [4 0 R /XYZ 0 792 null] >>",
        b"<< /Title (Last page) /Parent 7 0 R /Prev 8 0 R /A << /S /GoTo /D (last) >> >>",
        b"<< /Names [(last) [6 0 R /Fit]] >>",
    ]
    pdf(os.path.join(folder, "plain.pdf"), plain)
    # A /Next chain that loops, and an item that is its own first kid.
    pdf(os.path.join(folder, "cyclic_outline.pdf"), one_page(b"/Outlines 5 0 R", [
        b"<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2 >>",
        b"<< /Title (First) /Parent 5 0 R /Dest [4 0 R /Fit] /Next 7 0 R /First 8 0 R /Last 8 0 R >>",
        b"<< /Title (Second) /Parent 5 0 R /Prev 6 0 R /Dest [4 0 R /Fit] /Next 6 0 R >>",
        b"<< /Title (Child) /Parent 6 0 R /Dest [4 0 R /Fit] /First 8 0 R /Last 8 0 R >>",
    ]))
    # Sixty levels, ten past the reading's limit.
    levels = 60
    items = [b"<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>"]
    for level in range(1, levels + 1):
        number = 5 + level
        item = b"<< /Title (Level %d) /Parent %d 0 R /Dest [4 0 R /XYZ 0 792 0]" % (level, number - 1)
        if level < levels:
            item += b" /First %d 0 R /Last %d 0 R /Count 1" % (number + 1, number + 1)
        items.append(item + b" >>")
    pdf(os.path.join(folder, "deep_outline.pdf"), one_page(b"/Outlines 5 0 R", items))
    # Every kind of active content, in the document and on the page.
    pdf(os.path.join(folder, "active_content.pdf"), one_page(
        b"/OpenAction " + JS + b" /AA << /WC " + JS + b" >> /Names << /JavaScript 5 0 R /EmbeddedFiles 6 0 R >> "
        b"/AcroForm << /Fields [12 0 R] >>",
        [
            b"<< /Names [(hello) " + JS + b"] >>",
            b"<< /Names [(tool.exe) 7 0 R] >>",
            b"<< /Type /Filespec /F (tool.exe) /EF << /F 14 0 R >> >>",
            annotation(b"/Subtype /Link /A " + JS),
            annotation(b"/Subtype /Link /A << /S /Launch /F (calc.exe) >>"),
            annotation(b"/Subtype /Link /A << /S /URI /URI (https://example.com/) /Next << /S /Launch /F (cmd.exe) >> >>"),
            annotation(b"/Subtype /Widget /Parent 12 0 R /A " + JS + b" /AA << /D " + JS + b" >>"),
            b"<< /FT /Btn /T (Go) /Kids [11 0 R] /AA << /K " + JS + b" >> >>",
            annotation(b"/Subtype /FileAttachment /FS 7 0 R"),
            b"<< /Length 3 >>\nstream\nMZ!\nendstream",
        ],
        page_extra=b" /AA << /O " + JS + b" >> /Annots [8 0 R 9 0 R 10 0 R 11 0 R 13 0 R]"))
    # A page tree that holds itself, a page twice, something that is no
    # page, and a count that is wrong.
    pdf(os.path.join(folder, "broken_page_tree.pdf"), [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [4 0 R 2 0 R 5 0 R] /Count 7 >>",
        CONTENT,
        filing_page(),
        b"<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 6 0 R] /Count 1 >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ])
    # The three-page one inside object streams.
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "plain.pdf")
        pdf(source, plain)
        subprocess.run(["qpdf", "--object-streams=generate", "--deterministic-id", source,
                        os.path.join(folder, "object_streams.pdf")], check=True)


# --- scan --------------------------------------------------------------------

# Lines: Bates prefix, example page citation, its page, then the text.
SCAN_SEEDS = {
    "exhibits.txt": "\n\n\nSee Ex. 5A at p. 3; Exhibit 12 at 4; Ex.12; Ex_C; Ex 3 and Exhibit B.\nEx. 1, Ex. 10.",
    "bates.txt": "VORNA_\n\n\nVORNA_000001, VORNA_000075 and vorna_000050; VORNA_ alone; VORNA_99999999999999999999.",
    "page_at_p.txt": "\nEx. 5 at p. 12\n12\nSee Ex. 1 at p. 7, Ex. 10 at p. 3 and Exhibit 7 at pp. 4-5.",
    "page_bare.txt": "\nExhibit 7, 22\n22\nExhibit 7, 9; Ex. 5A, 14. Exhibit B page 3.",
    "unicode.txt": "BATES\u00a0\n\n\nEx.\u00a05 and Exhibit\u2009B, \u00c9x. 6, Ex. 7\u0301; BATES\u00a0000001",
    "excel_cells.txt": "(ABC)+\n\n\n5.0",
}


def scan_seeds(folder):
    for name, text in SCAN_SEEDS.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


def main():
    for name, make in (("docx", docx_seeds), ("xlsx", xlsx_seeds), ("pdf", pdf_seeds), ("scan", scan_seeds),
                       ("filing", filing_seeds)):
        folder = os.path.join(CORPUS, name)
        os.makedirs(folder, exist_ok=True)
        make(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
