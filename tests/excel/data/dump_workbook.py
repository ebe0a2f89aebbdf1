"""Prints what openpyxl sees in a workbook, as JSON: the active sheet's name
and, for every sheet, each cell's value (formulas as their text, dates in
ISO form), each cell's look (font, cell style, number format), each
hyperlink's target and tooltip, and the page setup. Exits non-zero when
openpyxl cannot load the file."""
import datetime
import json
import sys

import openpyxl


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def style_name(cell):
    # openpyxl numbers named styles by their place among the workbook's
    # cellStyles, not by their xfId; a workbook whose cellStyleXfs have no
    # name each (LibreOffice writes such) sends it past the end of its list.
    try:
        return cell.style
    except IndexError:
        return None


def main(path):
    wb = openpyxl.load_workbook(path)
    names = sorted(d.name for d in wb.defined_names.definedName)
    out = {"active": wb.active.title, "sheets": {}, "defined_names": names}
    for ws in wb.worksheets:
        cells = {}
        links = {}
        tooltips = {}
        fonts = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.hyperlink is not None:
                    links[cell.coordinate] = cell.hyperlink.target or ("#" + (cell.hyperlink.location or ""))
                    if cell.hyperlink.tooltip:
                        tooltips[cell.coordinate] = cell.hyperlink.tooltip
                if cell.value is None:
                    continue
                cells[cell.coordinate] = plain(cell.value)
                color = cell.font.color.rgb if cell.font and cell.font.color is not None else None
                fonts[cell.coordinate] = {"color": color if isinstance(color, str) else None,
                                          "underline": cell.font.underline, "bold": bool(cell.font.b),
                                          "style": style_name(cell), "number_format": cell.number_format}
        margins = ws.page_margins
        out["sheets"][ws.title] = {"cells": cells, "hyperlinks": links, "tooltips": tooltips, "fonts": fonts,
                                   "merged": sorted(str(r) for r in ws.merged_cells.ranges),
                                   "orientation": ws.page_setup.orientation,
                                   "fit_width": ws.page_setup.fitToWidth,
                                   "fit_height": ws.page_setup.fitToHeight,
                                   "margins": [margins.left, margins.right, margins.top, margins.bottom]}
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main(sys.argv[1])
