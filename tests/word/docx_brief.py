"""Word documents for the end-to-end tests, made and read with python-docx.

  docx_brief.py make OUT.docx LAYOUT.json   writes a document
  docx_brief.py dump IN.docx              prints what a reader sees, as JSON

LAYOUT: {"paragraphs": [P, ...], "table": [[P, ...], ...], "footnotes": [P, ...],
       "endnotes": [P, ...]}
where P is a text or a list of runs [text, {"bold": true, "italic": true}].
The note references are appended to the first paragraph.

The dump lists every body paragraph (table cells included, in document order)
and every footnote and endnote with its text and its hyperlinks: the text
under the link, its target as stored in the relationship, its run colour and
underline, and whether the runs carry the "Hyperlink" style.
"""
import json
import sys

from docx import Document
from docx.opc.constants import RELATIONSHIP_TYPE as RT
from docx.opc.packuri import PackURI
from docx.opc.part import Part
from docx.oxml import parse_xml
from docx.oxml.ns import qn

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NOTE_TYPES = {
    "footnotes": (RT.FOOTNOTES, "footnote",
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"),
    "endnotes": (RT.ENDNOTES, "endnote",
                 "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml"),
}


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def runs_of(layout):
    return [[layout, {}]] if isinstance(layout, str) else layout


def run_xml(text, props):
    rpr = ""
    if props.get("bold"):
        rpr += "<w:b/>"
    if props.get("italic"):
        rpr += "<w:i/>"
    rpr = "<w:rPr>%s</w:rPr>" % rpr if rpr else ""
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (rpr, escape(text))


def fill_paragraph(paragraph, layout):
    for text, props in runs_of(layout):
        run = paragraph.add_run(text)
        run.bold = props.get("bold")
        run.italic = props.get("italic")


def add_notes(document, kind, notes, anchor):
    if not notes:
        return
    reltype, tag, content_type = NOTE_TYPES[kind]
    body = ('<w:%s w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:%s>'
            '<w:%s w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/>'
            '</w:r></w:p></w:%s>') % (tag, tag, tag, tag)
    for number, layout in enumerate(notes, start=1):
        runs = "".join(run_xml(text, props) for text, props in runs_of(layout))
        body += '<w:%s w:id="%d"><w:p>%s</w:p></w:%s>' % (tag, number, runs, tag)
        anchor._p.append(parse_xml(
            '<w:r xmlns:w="%s"><w:%sReference w:id="%d"/></w:r>' % (W, tag, number)))
    xml = '<w:%s xmlns:w="%s" xmlns:r="%s">%s</w:%s>' % (kind, W, R, body, kind)
    part = Part(PackURI("/word/%s.xml" % kind), content_type, xml.encode("utf-8"),
                document.part.package)
    document.part.relate_to(part, reltype)


def make(out, layout):
    document = Document()
    first = None
    for paragraph_layout in layout.get("paragraphs", []):
        paragraph = document.add_paragraph()
        fill_paragraph(paragraph, paragraph_layout)
        first = first or paragraph
    rows = layout.get("table")
    if rows:
        table = document.add_table(rows=len(rows), cols=len(rows[0]))
        for r, row in enumerate(rows):
            for c, cell_layout in enumerate(row):
                fill_paragraph(table.cell(r, c).paragraphs[0], cell_layout)
    if first is None:
        first = document.add_paragraph()
    add_notes(document, "footnotes", layout.get("footnotes"), first)
    add_notes(document, "endnotes", layout.get("endnotes"), first)
    document.save(out)


def text_of(element):
    parts = []
    for node in element.iter():
        if node.tag == qn("w:t"):
            parts.append(node.text or "")
        elif node.tag == qn("w:tab"):
            parts.append("\t")
    return "".join(parts)


def links_of(paragraph, part):
    links = []
    for link in paragraph.iter(qn("w:hyperlink")):
        rid = link.get(qn("r:id"))
        target = part.rels[rid].target_ref if rid else None
        run_props = link.find(".//" + qn("w:rPr"))
        color = underline = style = None
        if run_props is not None:
            node = run_props.find(qn("w:color"))
            color = node.get(qn("w:val")) if node is not None else None
            node = run_props.find(qn("w:u"))
            underline = node.get(qn("w:val")) if node is not None else None
            node = run_props.find(qn("w:rStyle"))
            style = node.get(qn("w:val")) if node is not None else None
        links.append({"text": text_of(link), "target": target, "color": color,
                      "underline": underline, "style": style,
                      "tooltip": link.get(qn("w:tooltip"))})
    return links


def dump(path):
    document = Document(path)
    items = []
    body = document.element.body
    for number, paragraph in enumerate(body.iter(qn("w:p")), start=1):
        items.append({"location": "Paragraph %d" % number, "text": text_of(paragraph),
                      "links": links_of(paragraph, document.part)})
    for kind, (reltype, tag, _) in NOTE_TYPES.items():
        for rel in document.part.rels.values():
            if rel.reltype != reltype:
                continue
            part = rel.target_part
            root = parse_xml(part.blob) if not hasattr(part, "element") else part.element
            number = 0
            for note in root.iter(qn("w:" + tag)):
                if note.get(qn("w:type")) in ("separator", "continuationSeparator"):
                    continue
                number += 1
                items.append({"location": "%s %d" % (tag.capitalize(), number),
                              "text": "".join(text_of(p) for p in note.iter(qn("w:p"))),
                              "links": sum((links_of(p, part) for p in note.iter(qn("w:p"))), [])})
    base = None
    for rel in document.part.package.rels.values():
        if rel.reltype == RT.EXTENDED_PROPERTIES:
            root = parse_xml(rel.target_part.blob)
            for node in root.iter():
                if node.tag.endswith("}HyperlinkBase"):
                    base = node.text or ""
    print(json.dumps({"items": items, "hyperlink_base": base}, ensure_ascii=False))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        with open(sys.argv[3], encoding="utf-8") as layout_file:
            make(sys.argv[2], json.load(layout_file))
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        sys.exit("usage: docx_brief.py make OUT LAYOUT | dump IN")
