"""Writes the workbooks the Excel tests work on into the folder given.

realworld.xlsx  what Excel users send: several sheets (the second one
                active), merged cells, rich text, formulas, dates, comments,
                defined names, a chart, an existing hyperlink, booleans and
                error-like texts in the exhibit column (column A of
                "Exhibits").
minimal.xlsx    written by hand the way small producers write: inline
                strings, no shared strings, no styles, an "x:" prefix.
macro.xlsm      a macro-enabled workbook with a VBA project.
"""
import datetime
import io
import sys
import zipfile

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.workbook.defined_name import DefinedName


def rewrite(path, edit):
    """Rewrites a zip archive, passing each part's bytes through edit(name, data)."""
    with zipfile.ZipFile(path) as source:
        items = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in items:
            data = edit(info.filename, data)
            if data is not None:
                target.writestr(info.filename, data)
        extra = edit(None, None)
        for name, data in (extra or {}).items():
            target.writestr(name, data)


def realworld(path):
    wb = openpyxl.Workbook()
    cover = wb.active
    cover.title = "Cover"
    cover["A1"] = "Exhibit index"
    cover.merge_cells("A1:C1")
    cover["A2"] = datetime.datetime(2024, 3, 1)
    cover["A2"].comment = Comment("Filed on this day", "Clerk")

    ws = wb.create_sheet("Exhibits")
    ws.append(["Exhibit", "Description", "Date", "Amount"])
    rows = [
        (5, "Letter", datetime.date(2023, 1, 15), 1250.5),
        ("Ex. 6", "Memo", datetime.date(2023, 2, 1), 10),
        ("Exhibit 7 at p. 3", "Contract", datetime.date(2023, 3, 9), None),
        ("Ex. 8", "Rich text citation", None, 3),
        ("#N/A", "error-like text", None, None),
        ("None", "None typed as text", None, None),
        (None, "blank exhibit cell", None, None),
        ("Exhibit", "a heading word", None, None),
        (12.0, "a float", None, True),
        ("Ex. 99", "no such file", None, False),
        ("Ex. 6", "already linked elsewhere", None, None),
    ]
    for row in rows:
        ws.append(list(row))
    for r in range(2, 2 + len(rows)):
        ws.cell(row=r, column=5, value='=CONCATENATE("Row ",ROW())')
    ws["B8"].comment = Comment("Blank on purpose", "Clerk")
    ws.merge_cells("F2:G3")
    ws["F2"] = "merged note"
    ws["A12"].hyperlink = "http://example.com/old"
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=4, min_row=1, max_row=5), titles_from_data=True)
    ws.add_chart(chart, "I2")
    wb.defined_names.append(DefinedName("Amounts", attr_text="Exhibits!$D$2:$D$12"))
    wb.active = 1
    wb.save(path)

    # openpyxl writes inline strings; Excel writes shared strings. Two cells of
    # the exhibit column move to a shared-strings part, Ex. 8 as rich text in
    # two runs, the first bold.
    shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
              '<si><r><rPr><b/></rPr><t>Ex.</t></r><r><t xml:space="preserve"> 8</t></r></si>'
              '<si><t>Ex. 6</t></si></sst>')

    def edit(name, data):
        if name is None:
            return {"xl/sharedStrings.xml": shared}
        text = data.decode("utf-8", "replace")
        if name == "xl/worksheets/sheet2.xml":
            for cell, index in (("A5", 0), ("A12", 1)):
                before = text
                start = text.index('<c r="%s" t="inlineStr">' % cell)
                end = text.index("</c>", start) + 4
                text = text[:start] + '<c r="%s" t="s"><v>%d</v></c>' % (cell, index) + text[end:]
                assert text != before
            return text.encode("utf-8")
        if name == "xl/_rels/workbook.xml.rels":
            return text.replace("</Relationships>",
                                '<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/'
                                'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
                                "</Relationships>").encode("utf-8")
        if name == "[Content_Types].xml":
            return text.replace("</Types>",
                                '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                                'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'
                                ).encode("utf-8")
        return data
    rewrite(path, edit)


MINIMAL_PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<x:sheets><x:sheet name="Data" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<x:dimension ref="A1:B4"/><x:sheetData>'
        '<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>Ref</x:t></x:is></x:c>'
        '<x:c r="B1" t="inlineStr"><x:is><x:t>Note</x:t></x:is></x:c></x:row>'
        '<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>Ex. 5</x:t></x:is></x:c>'
        '<x:c r="B2"><x:v>42</x:v></x:c></x:row>'
        '<x:row r="3"><x:c r="A3"><x:v>6</x:v></x:c>'
        '<x:c r="B3" t="b"><x:v>1</x:v></x:c></x:row>'
        '<x:row r="4"><x:c r="A4" t="inlineStr"><x:is><x:r><x:t>Exhibit</x:t></x:r>'
        '<x:r><x:t xml:space="preserve"> 7</x:t></x:r></x:is></x:c>'
        '<x:c r="B4" t="e"><x:v>#N/A</x:v></x:c></x:row>'
        '</x:sheetData></x:worksheet>',
}


def minimal(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in MINIMAL_PARTS.items():
            z.writestr(name, text)


def macro(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Refs"
    ws.append(["Exhibit"])
    ws.append(["Ex. 5"])
    ws.append([6])
    wb.save(path)
    vba_rel = ('<Relationship Id="rIdVba" '
               'Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" '
               'Target="vbaProject.bin"/>')
    sig_rel = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" '
               'Type="http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature" '
               'Target="vbaProjectSignature.bin"/></Relationships>')

    def edit(name, data):
        if name is None:
            return {"xl/vbaProject.bin": b"VBA" + bytes(range(256)) * 4,
                    "xl/vbaProjectSignature.bin": b"SIG" + bytes(64),
                    "xl/_rels/vbaProject.bin.rels": sig_rel}
        if name == "[Content_Types].xml":
            text = data.decode("utf-8")
            text = text.replace("sheet.main+xml", "DUMMY")
            text = text.replace("application/vnd.openxmlformats-officedocument.spreadsheetml.DUMMY",
                                "application/vnd.ms-excel.sheet.macroEnabled.main+xml")
            text = text.replace("<Default ", '<Default Extension="bin" '
                                'ContentType="application/vnd.ms-office.vbaProject"/><Default ', 1)
            text = text.replace("</Types>", '<Override PartName="/xl/vbaProjectSignature.bin" '
                                'ContentType="application/vnd.ms-office.vbaProjectSignature"/></Types>')
            return text.encode("utf-8")
        if name == "xl/_rels/workbook.xml.rels":
            return data.decode("utf-8").replace("</Relationships>", vba_rel + "</Relationships>").encode("utf-8")
        return data
    rewrite(path, edit)


if __name__ == "__main__":
    folder = sys.argv[1]
    realworld(folder + "/realworld.xlsx")
    minimal(folder + "/minimal.xlsx")
    macro(folder + "/macro.xlsm")
