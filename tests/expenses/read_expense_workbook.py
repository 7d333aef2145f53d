#!/usr/bin/env python3
"""Prints every sheet of a workbook as JSON: its cells' values, kinds, fonts, fills and alignment,
its merged ranges and its column widths. Used by the expense workbook test to read back what the
program wrote with an independent reader."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = {}
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            fill = cell.fill.fgColor.rgb if cell.fill and cell.fill.fill_type == "solid" else ""
            color = cell.font.color.rgb if cell.font and cell.font.color is not None else ""
            cells[cell.coordinate] = {
                "value": cell.value,
                "type": cell.data_type,
                "bold": bool(cell.font.bold),
                "size": float(cell.font.size or 0),
                "align": cell.alignment.horizontal or "",
                "fill": fill if isinstance(fill, str) else "",
                "color": color if isinstance(color, str) else "",
            }
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
    sheets[sheet.title] = {
        "cells": cells,
        "merges": sorted(str(r) for r in sheet.merged_cells.ranges),
        "widths": widths,
    }
print(json.dumps({"names": book.sheetnames, "sheets": sheets}, ensure_ascii=False))
