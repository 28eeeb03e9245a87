"""Writes the attachment fixtures into the folder given as the only argument."""
import os
import sys
import zipfile

import docx
import openpyxl
from openpyxl.chart import BarChart, Reference
from reportlab.lib.pagesizes import A4
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas
from PIL import Image

out = sys.argv[1]


def path(name):
    return os.path.join(out, name)


book = openpyxl.Workbook()
first = book.active
first.title = "Inputs"
first["C3"] = "a"
first["D3"] = 1
first["C4"] = "b"
first["D4"] = 2
second = book.create_sheet("Outputs")
second["A1"] = "Q0"
chart_sheet = book.create_chartsheet("Chart")
chart = BarChart()
chart.add_data(Reference(first, min_col=4, min_row=3, max_row=4))
chart_sheet.add_chart(chart)
book.save(path("Report.XLSX "))
book.save(path("old.xls"))
book.save(path("OLD.XLS"))

document = docx.Document()
paragraph = document.add_paragraph()
paragraph.add_run("Hel")
paragraph.add_run("lo")
document.add_paragraph("")
table = document.add_table(rows=1, cols=2)
table.cell(0, 0).text = "A"
cell = table.cell(0, 1)
cell.text = "x"
cell.add_paragraph("y")
document.save(path("spec.docx"))

with zipfile.ZipFile(path("broken.docx"), "w") as archive:
    archive.writestr("word/other.xml", "<x/>")
with zipfile.ZipFile(path("bomb.docx"), "w", compression=zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("word/document.xml", b"\0" * (65 * 1024 * 1024))

picture = Image.new("RGB", (40, 40), (200, 30, 30))
picture_path = path("picture.png")
picture.save(picture_path)


def pdf(name, text_pages, image_pages, encrypt=None):
    page_canvas = canvas.Canvas(path(name), pagesize=A4, encrypt=encrypt)
    for number in range(1, text_pages + image_pages + 1):
        if number <= text_pages:
            page_canvas.drawString(72, 720, "Text of page %d" % number)
        else:
            page_canvas.drawImage(ImageReader(picture_path), 72, 600, 100, 100)
        page_canvas.showPage()
    page_canvas.save()


pdf("scanned.pdf", 2, 8)
pdf("mostly_text.pdf", 3, 7)
pdf("locked.pdf", 1, 0, encrypt="secret")

with open(path("dos.txt"), "wb") as text:
    text.write(b"one\r\ntwo\r\n")

plant = openpyxl.Workbook()
motors = plant.active
motors.title = "Motors"
motors.append(["Tag", "Power kW", "Speed rpm"])
motors.append(["M1", 7.5, 1450])
motors.append(["M2", 11, 2900])
valves = plant.create_sheet("Valves")
valves.append(["Tag", "Size"])
valves.append(["V1", "DN50"])
plant.save(path("plant.xlsx"))

# Two cells at the corners of the largest sheet: a used range of 17 billion cells.
far = openpyxl.Workbook()
far.active.title = "Far"
far.active["A1"] = "first"
far.active["XFD1048576"] = "last"
far.save(path("far.xlsx"))
