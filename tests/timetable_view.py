#!/usr/bin/python3
"""The timetable of the sample school as a person sees it: the HTML in a real browser (Debian's
headless Chromium: its DOM read back and a picture taken) and the PDF read back with pdftotext and
drawn with pdftoppm. Every group, teacher and named room that has a slot has its grid, each
group's subjects on its own page, which the grid fills; each page says the school, the document
and its number; the cover sheets say who is free and on duty, as computed here from the result.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from collections import defaultdict

from cli_harness import check, finish, run, sample_round_trip





class CoverTables(html.parser.HTMLParser):
    """The cover sheets of a DOM: for each one, its rows as [label, free, on duty] texts."""

    def __init__(self):
        super().__init__()
        self.sheets, self.inside, self.row, self.cell = [], 0, None, None

    def handle_starttag(self, tag, attrs):
        if tag == "br" and self.cell is not None:
            self.cell += " "
        elif tag == "div" and (dict(attrs).get("id") or "").startswith("guardias-"):
            self.sheets.append([])
            self.inside = 1
        elif self.inside and tag == "div":
            self.inside += 1
        elif self.inside and tag == "tr":
            self.row = []
        elif self.inside and tag in ("td", "th") and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if self.inside and tag == "div":
            self.inside -= 1
        elif self.inside and tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None
        elif self.inside and tag == "tr" and self.row is not None:
            self.sheets[-1].append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def expected_cover(root, day):
    """Who is free at school and who is on duty at each period of `day` ("0"), from the result's
    own slots: a teacher is at school from their first to their last hour of the day, counted in
    their frames' periods one frame after another."""
    frames = [m.get("nombre") or m.findtext("nombre") for m in root.iter("marcoDeHorario")]
    frames = [f for f in frames if f] or ["M", "T"]
    indices = defaultdict(set)  # frame -> its periods' indices
    for tramo in root.find("marcosDeHorario").iter("tramo"):
        indices[tramo.findtext("submarco")].add(int(tramo.findtext("indice")))
    order = sorted(indices, key=lambda f: frames.index(f) if f in frames else len(frames))
    lesson = {s.get("id"): s for s in root.iter("sesion") if s.get("id")}
    full = {}
    for teacher in root.findall("profesores/profesor"):
        full.setdefault(teacher.findtext("nombre"), teacher.findtext("nombreCompleto"))
    busy = defaultdict(dict)  # teacher -> (frame, index) -> [duty?]
    for tramo in root.find("horario").iter("tramo"):
        if tramo.get("dia") != day:
            continue
        aula = tramo.find("aula")
        teacher, session = aula.findtext("profesor"), lesson[aula.findtext("sesion")]
        duty = bool(session.findtext("tarea")) and "guardia" in session.findtext("materia").lower()
        busy[teacher].setdefault((tramo.get("marco"), int(tramo.get("indice"))), []).append(duty)
    free, on_duty = defaultdict(set), defaultdict(set)
    for teacher, hours in busy.items():
        label = f"{full[teacher]} ({teacher})" if full.get(teacher) else teacher
        rows = [(f, i) for f in order if any(h[0] == f for h in hours) for i in sorted(indices[f])]
        placed = [n for n, row in enumerate(rows) if row in hours]
        for row in rows[placed[0]:placed[-1] + 1]:
            if row not in hours:
                free[f"{row[0]} {row[1]}"].add(label)
            elif all(hours[row]):
                on_duty[f"{row[0]} {row[1]}"].add(label)
    return free, on_duty


class Sections(html.parser.HTMLParser):
    """The h2 of each grid's section in a DOM, and whether every element that opened also closed."""

    def __init__(self):
        super().__init__()
        self.titles, self.open, self.in_h2, self.depth = [], [], False, 0

    def handle_starttag(self, tag, attrs):
        if tag in ("br", "meta", "link", "img"):
            return
        self.open.append(tag)
        self.in_h2 = tag == "h2"
        if self.in_h2:
            self.titles.append("")

    def handle_endtag(self, tag):
        if tag in self.open:
            while self.open and self.open.pop() != tag:
                pass
        self.in_h2 = False

    def handle_data(self, data):
        if self.in_h2:
            self.titles[-1] += data


browser = shutil.which("chromium") or shutil.which("chromium-browser")
if not browser or not shutil.which("pdftotext"):
    sys.exit("Faltan chromium o pdftotext: ./test.sh instala chromium y poppler-utils")

with tempfile.TemporaryDirectory() as tmp:
    doc, vtemp, result = sample_round_trip(tmp)

    # What has a slot, from the result document itself.
    root = ET.parse(result).getroot()
    group_of = {s.get("id"): s.findtext("grupo") for s in root.iter("sesion") if s.get("id")}
    subject_of = {s.get("id"): s.findtext("materia") for s in root.iter("sesion") if s.get("id")}
    full = {}
    for teacher in root.findall("profesores/profesor"):  # a short name two share is the first's
        full.setdefault(teacher.findtext("nombre"), teacher.findtext("nombreCompleto"))
    groups, teachers, rooms = set(), set(), set()
    subjects_of_group = defaultdict(set)
    for tramo in root.find("horario").iter("tramo"):
        aula = tramo.find("aula")
        lesson = aula.findtext("sesion")
        groups.add(group_of[lesson])
        subjects_of_group[group_of[lesson]].add(subject_of[lesson])
        if aula.findtext("profesor"):
            teachers.add(aula.findtext("profesor"))
        if aula.get("id"):
            rooms.add(aula.get("id"))
    grids = {f"Grupo {g}" for g in groups} | {f"Aula {r}" for r in rooms} | {
        f"Profesor {full[t]} ({t})" if full.get(t) else f"Profesor {t}" for t in teachers}
    days = ["Lunes", "Martes", "Miércoles", "Jueves", "Viernes"]
    expected = grids | {f"Guardias y profesores libres: {d}" for d in days}

    page, pdf = os.path.join(tmp, "horario.html"), os.path.join(tmp, "horario.pdf")
    p = run("horario", result, "--html", page, "--pdf", pdf, "--centro", "IES Río Claro")
    lint = subprocess.run(["xmllint", "--html", "--noout", page], capture_output=True, text=True)
    check(lint.returncode == 0 and not lint.stderr, "the HTML is well-formed: " + lint.stderr)
    with open(page, encoding="utf-8") as f:
        source = f.read()
    check("<script" not in source and "http" not in source.replace("http-equiv", ""),
          "the HTML is self-contained (no scripts, nothing from outside)")

    flags = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", f"--user-data-dir={tmp}/perfil"]
    dom = subprocess.run([browser, *flags, "--dump-dom", "file://" + page], capture_output=True, text=True, timeout=120)
    check(dom.returncode == 0 and "<h2>" in dom.stdout, "Chromium renders the page: " + dom.stderr[-500:])
    sections = Sections()
    sections.feed(dom.stdout)
    titles = [t.strip() for t in sections.titles]
    overviews = [t for t in titles if re.fullmatch(r"(Profesores|Grupos|Aulas), marco \w+( \(\d+ de \d+\))?", t)]
    check("Profesores, marco M" in overviews and "Grupos, marco M" in overviews,
          f"the overviews of teachers and groups: {overviews}")
    check(set(titles) - set(overviews) == expected and len(titles) == len(expected) + len(overviews),
          f"one grid for every group, teacher and room with a slot: {sorted((set(titles) - set(overviews)) ^ expected)}")
    # The cover sheet of Monday, period by period, as this test computes it from the slots.
    covers = CoverTables()
    covers.feed(dom.stdout)
    check(len(covers.sheets) == len(days), f"a cover sheet a day: {len(covers.sheets)}")
    free, on_duty = expected_cover(root, "0")
    monday = {row[0].split()[0] + " " + row[0].split()[1]: row[1:] for row in covers.sheets[0][1:]}
    for label, (shown_free, shown_duty) in monday.items():
        names = lambda text: {n.strip() for n in text.split(", ") if n.strip()}
        check(names(shown_free) == free[label], f"free on Monday at {label}: {shown_free!r}, not {sorted(free[label])}")
        check(names(shown_duty) == on_duty[label], f"on duty on Monday at {label}: {shown_duty!r}")
    check(any(free.values()) and len(monday) >= 6, f"the cover sheet has periods and free teachers: {monday}")
    check("IES Río Claro" in source and "Lunes" in source, "the page says the school")
    check(re.search(r"\d+ horas de clase", source) is not None, "each week in figures")

    picture = os.path.join(tmp, "horario.png")
    subprocess.run([browser, *flags, f"--screenshot={picture}", "--window-size=1200,1600", "file://" + page],
                   capture_output=True, timeout=120)
    check(os.path.isfile(picture) and os.path.getsize(picture) > 20000, "Chromium draws the page")

    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    pages = [re.sub(r"\s+", " ", page_text) for page_text in text.split("\f")]
    count = len(pages) - 1  # pdftotext ends each page with a form feed
    check(count == len(grids) + len(overviews) + len(days),
          f"a page per grid, per overview and per day's cover sheet: {count}")
    for n, page_text in enumerate(pages[:count], 1):
        check("IES Río Claro" in page_text and f"página {n} de {count}" in page_text
              and "ResultadoZentarescuela.xml" in page_text and "hueco" in page_text,
              f"page {n} says the school, the document, its number and the legend: {page_text[:200]}")
    # The grid fills its page: drawn small and read back, the table's rules (rows inked across
    # nine tenths of the page's width) reach over most of its height, not just the top.
    subprocess.run(["pdftoppm", "-gray", "-r", "40", "-f", "1", "-l", "1", pdf, os.path.join(tmp, "pagina")], check=True)
    drawn = os.path.join(tmp, [f for f in os.listdir(tmp) if f.startswith("pagina") and f.endswith(".pgm")][0])
    with open(drawn, "rb") as f:
        data = f.read()
    magic, width, height, _ = data.split(maxsplit=4)[:4]
    width, height = int(width), int(height)
    pixels = data[-width * height:]
    rules = [y for y in range(height) if sum(pixels[y * width + x] < 245 for x in range(width)) > 0.9 * width]
    check(magic == b"P5" and width > height and rules and rules[-1] - rules[0] > 0.7 * height,
          f"the grid fills its landscape page: its rules from {rules[:1]} to {rules[-1:]} of {height} rows")
    for group, subjects in subjects_of_group.items():
        own = [t for t in pages if f"Grupo {group} " in t]
        check(len(own) == 1, f"the PDF has one page for {group}: {len(own)}")
        for subject in subjects:
            # A long name may wrap in its cell: its first word is enough to find it.
            check(any(subject.split()[0] in t for t in own), f"{group}'s page shows {subject}")

    # Every grid on one page of its own, however tall: the same slots placed six times over stack
    # six lessons in every cell, and each grid is drawn smaller to fit.
    tall = os.path.join(tmp, "ResultadoZentaralto.xml")
    with open(result, encoding="utf-8") as f:
        content = f.read()
    start, end = content.rindex("<horario"), content.rindex("</horario>")
    body = content[content.index(">", start) + 1:end]
    with open(tall, "w", encoding="utf-8") as f:
        f.write(content[:end] + body * 5 + content[end:])
    tall_pdf = os.path.join(tmp, "alto.pdf")
    p = run("horario", tall, "--pdf", tall_pdf)
    info = subprocess.run(["pdfinfo", tall_pdf], capture_output=True, text=True).stdout
    pages_of_tall = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    text = subprocess.run(["pdftotext", tall_pdf, "-"], capture_output=True, text=True).stdout
    titles = [t for t in text.split("\f") if re.search(r"(Grupo|Profesor|Aula) ", t) and ", marco " not in t]
    check(pages_of_tall == count and len(titles) == len(grids),
          f"a tall grid takes one page: {pages_of_tall} pages, {len(titles)} with a title, {len(grids)} grids")

    # The calendars: one per teacher and group, read back by a calendar library; each hour of
    # 1º ESO A a weekly event from the first such weekday of the course at its period's times.
    import icalendar
    folder = os.path.join(tmp, "calendarios")
    p = run("horario", result, "--ics", folder, "--inicio", "2026-09-14", "--fin", "2027-06-22")
    files = sorted(os.listdir(folder))
    check(len(files) == len(groups) + len(teachers) and "grupo 1º ESO A.ics" in files, f"a calendar each: {files}")
    times = {(t.findtext("submarco"), t.findtext("dia"), t.findtext("indice")): t.findtext("horaEntrada")
             for t in root.find("marcosDeHorario").iter("tramo")}
    wanted = sorted((int(t.get("dia")), times[(t.get("marco"), t.get("dia"), t.get("indice"))])
                    for t in root.find("horario").iter("tramo")
                    if group_of[t.find("aula").findtext("sesion")] == "1º ESO A")
    with open(os.path.join(folder, "grupo 1º ESO A.ics"), "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    events = [e for e in calendar.walk("VEVENT")]
    got = sorted((e.decoded("DTSTART").weekday(), e.decoded("DTSTART").strftime("%H:%M")) for e in events)
    check(got == wanted, f"1º ESO A's hours as events: {got[:3]}… not {wanted[:3]}…")
    check(all(e.decoded("DTSTART").date().isoformat() >= "2026-09-14" and e.decoded("DTSTART").day - 14 < 7
              and e["RRULE"]["FREQ"] == ["WEEKLY"] and e["RRULE"]["UNTIL"][0].date().isoformat() == "2027-06-22"
              for e in events), "each a weekly event from the course's first week to its last day")
    check(len({str(e["UID"]) for e in events}) == len(events), "each event its own UID")
    p = run("horario", result, "--ics", folder, code=2)
    check("--inicio" in p.stderr, "--ics without the course's first day is a usage error: " + p.stderr)
    p = run("horario", result, "--ics", folder, "--inicio", "9999-09-14", code=2)
    check("curso escolar" in p.stderr, "a date no course has is refused: " + p.stderr)

    # Names that would break the calendars: a CR and a DEL in a subject, a line break in a lesson id,
    # two teachers whose names become one file name, one of 300 characters.
    with open(result, encoding="utf-8") as f:
        content = f.read()
    for old, new in ((">JPR<", ">J:PR<"), (">AMS<", ">J?PR<"), (">LFC<", ">" + "L" * 300 + "<"),
                     (">Inglés<", ">Ing&#13;lés&#127;<"), ('id="101"', 'id="101&#10;END:VEVENT"'),
                     ("<sesion>101</sesion>", "<sesion>101&#10;END:VEVENT</sesion>")):
        check(old in content, f"the sample has {old}")
        content = content.replace(old, new)
    hostile = os.path.join(tmp, "hostil.xml")
    with open(hostile, "w", encoding="utf-8") as f:
        f.write(content)
    folder = os.path.join(tmp, "calendarios_hostiles")
    p = run("horario", hostile, "--ics", folder, "--inicio", "2026-09-14", "--fin", "2027-06-22")
    files = sorted(os.listdir(folder))
    said = re.search(r"Escritos (\d+) calendarios", p.stdout)
    check(said and int(said.group(1)) == len(files) == len(groups) + len(teachers),
          f"every calendar its own file: {len(files)} files, {len(groups) + len(teachers)} calendars; {p.stdout}")
    check("profesor J_PR.ics" in files and "profesor J_PR (2).ics" in files, f"J:PR and J?PR: {files}")
    check(all(len(name.encode()) <= 255 for name in files), "file names every file system takes")
    uids = set()
    for name in files:
        with open(os.path.join(folder, name), "rb") as f:
            raw = f.read()
        lines = raw.split(b"\r\n")
        check(not any(b"\r" in line or b"\n" in line or b"\x7f" in line for line in lines),
              f"{name}: a control character written raw")
        check(raw.count(b"END:VEVENT\r\n") == raw.count(b"BEGIN:VEVENT\r\n"), f"{name}: an event ended early")
        try:
            events = icalendar.Calendar.from_ical(raw).walk("VEVENT")
        except ValueError as e:
            check(False, f"{name}: python-icalendar refuses it: {e}")
            continue
        uids |= {str(e["UID"]) for e in events}
        for e in events:
            check(all(c.isalnum() or c in "@-." for c in str(e["UID"])), f"{name}: UID {e['UID']!r}")
    with open(os.path.join(folder, "grupo 1º ESO A.ics"), "rb") as f:
        summaries = [str(e["SUMMARY"]) for e in icalendar.Calendar.from_ical(f.read()).walk("VEVENT")]
    check("Ing\nlés " in summaries, f"the CR as a line break, the DEL as a space: {sorted(set(summaries))}")
    # The same hours give the same UIDs on the next run.
    again = os.path.join(tmp, "calendarios_otra_vez")
    run("horario", hostile, "--ics", again, "--inicio", "2026-09-14", "--fin", "2027-06-22")
    same = set()
    for name in os.listdir(again):
        with open(os.path.join(again, name), "rb") as f:
            same |= {str(e["UID"]) for e in icalendar.Calendar.from_ical(f.read()).walk("VEVENT")}
    check(same == uids, "UIDs kept from one run to the next")

    # One grid alone, and a name that is not there.
    p = run("horario", result, "--grupo", "1º ESO A", "--html", page)
    with open(page, encoding="utf-8") as f:
        check(f.read().count("<h2>") == 1, "--grupo keeps one grid")
    p = run("horario", result, "--profesor", "NADIE", code=1)
    check("no tiene profesor «NADIE»" in p.stderr and "MGL" in p.stderr, "an unknown teacher lists who is there: " + p.stderr)
    p = run("horario", doc, code=1)
    check("no tiene sección horario" in p.stderr, "the chosen document is not a result: " + p.stderr)
    p = run("horario", os.path.join(tmp, "noexiste.xml"), code=3)
    check("No existe" in p.stderr, "a missing result document, as a missing document: " + p.stderr)
    p = run("horario", result, "--html", os.path.join(tmp, "nocarpeta", "x.html"), code=1)
    check("no existe la carpeta" in p.stderr and "nocarpeta" in p.stderr, "a missing folder said as such: " + p.stderr)

finish()
