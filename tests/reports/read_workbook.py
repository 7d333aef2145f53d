#!/usr/bin/env python3
"""Prints a workbook's first sheet as JSON: its name, every cell's text with its font and
alignment, and the merged ranges. Used by the report workbook tests to read back what the
program wrote with an independent reader."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        cells[cell.coordinate] = {
            "value": cell.value,
            "type": cell.data_type,
            "bold": bool(cell.font.bold),
            "size": float(cell.font.size or 0),
            "align": cell.alignment.horizontal or "",
        }
print(json.dumps({
    "sheets": book.sheetnames,
    "cells": cells,
    "merges": sorted(str(r) for r in sheet.merged_cells.ranges),
    "max_row": sheet.max_row,
}, ensure_ascii=False))
