#!/usr/bin/python3
"""Schools no timetable can hold, and schools that only look so, through comprobar, fet and
resolver with the real fet-cl: a teacher with more hours than their frame's periods is named
before FET is asked; the halves of a split group that list the same subject first still go at one
time, each with the other's subject; options with one teacher for both are said, and solved; a
subject asked in blocks comes back in consecutive hours, and a teacher over the hours a day allowed
is named before FET."""
import os
import tempfile
import xml.etree.ElementTree as ET

from cli_harness import check, finish, run
from small_school import school_xml

WEEK = ["Lectiva"] * 3 + ["Recreo"] + ["Lectiva"] * 3  # 6 teaching periods a day, 30 a week
FRAMES = {"M": (8, WEEK), "T": (15, WEEK)}
TEACHERS = {"ANA": "Ana Ruiz", "BEA": "Beatriz Gil", "CRU": "Cruz Soto"}
GROUPS = {"1º ESO A": "M", "2º ESO B": "M", "1º BACH": "T",
          "1º ESO A · Grupo 1": "M", "1º ESO A · Grupo 2": "M"}


def write(folder, lessons):
    doc = os.path.join(folder, "instituto.xml")
    open(doc, "w", encoding="utf-8").write(school_xml(lessons, TEACHERS, GROUPS, FRAMES))
    return doc


# Who teaches too much for their frames, and who only looks so.
CASES = [
    ("32 hours in a morning of 30 periods", [(1, "Lengua", ["ANA"], ["1º ESO A"], 16),
                                             (2, "Lengua", ["ANA"], ["2º ESO B"], 16)],
     "Ana Ruiz (ANA) tiene 32 horas de clase a la semana, y el marco horario de sus grupos tiene solo 30 tramos"),
    ("a co-teacher counts too", [(1, "Lengua", ["BEA", "ANA"], ["1º ESO A"], 16),
                                 (2, "Lengua", ["ANA"], ["2º ESO B"], 16)],
     "Ana Ruiz (ANA) tiene 32 horas"),
    ("32 hours over two frames fit", [(1, "Lengua", ["ANA"], ["1º ESO A"], 16),
                                      (2, "Lengua", ["ANA"], ["1º BACH"], 16)], None),
]
for what, lessons, error in CASES:
    with tempfile.TemporaryDirectory() as tmp:
        doc = write(tmp, lessons)
        p = run("comprobar", doc, "--marcos", "M,T", code=1 if error else 0)
        if error:
            check(error in p.stdout and "sin errores" not in p.stdout, f"{what}: comprobar names it: {p.stdout}")
            p = run("resolver", doc, "--marcos", "M,T", "--segundos", "30", code=1)
            check(error in p.stderr and "FET dice" not in p.stderr, f"{what}: resolver says it before FET: {p.stderr}")
            check(not os.path.exists(os.path.join(tmp, "ResultadoZentarinstituto.xml")), f"{what}: no result")
        else:
            check("sin errores" in p.stdout and "tiene 32 horas" not in p.stdout, f"{what}: {p.stdout}")

HALVES = [(1, "Lengua", ["CRU"], ["1º ESO A"], 4),
          (2, "Inglés", ["ANA"], ["1º ESO A · Grupo 1"], 3), (3, "Tecnología", ["BEA"], ["1º ESO A · Grupo 1"], 3),
          (4, "Inglés", ["ANA"], ["1º ESO A · Grupo 2"], 3), (5, "Tecnología", ["BEA"], ["1º ESO A · Grupo 2"], 3)]
with tempfile.TemporaryDirectory() as tmp:
    doc = write(tmp, HALVES)
    run("fet", doc, "--marcos", "M,T")
    root = ET.parse(os.path.join(tmp, "instituto.fet")).getroot()
    lesson_of = {a.findtext("Id"): a.findtext("Comments") for a in root.iter("Activity")}
    blocks = {tuple(sorted(lesson_of[i.text] for i in c.findall("Activity_Id")))
              for c in root.iter("ConstraintActivitiesSameStartingTime")}
    check(blocks == {("sesión 2", "sesión 5"), ("sesión 3", "sesión 4")},
          f"each half's English goes with the other half's Technology: {blocks}")
    p = run("resolver", doc, "--marcos", "M,T", "--segundos", "60")
    check("Horas escritas en el documento [tramo]: 16" in p.stdout, "the split group is solved: " + p.stdout + p.stderr)

ONE_TEACHER = [(1, "Lengua", ["CRU"], ["1º ESO A"], 4),
               (2, "Inglés", ["ANA"], ["1º ESO A · Grupo 1"], 3), (4, "Francés", ["ANA"], ["1º ESO A · Grupo 2"], 3)]
with tempfile.TemporaryDirectory() as tmp:
    doc = write(tmp, ONE_TEACHER)
    said = ("sesión 2 (Inglés, 1º ESO A · Grupo 1, Ana Ruiz) y sesión 4 (Francés, 1º ESO A · Grupo 2, Ana Ruiz) "
            "tienen el mismo profesor, Ana Ruiz")
    p = run("comprobar", doc, "--marcos", "M,T")
    check("Aviso: " + said in p.stdout, "comprobar warns of the options of one teacher: " + p.stdout)
    p = run("resolver", doc, "--marcos", "M,T", "--segundos", "60")
    check("Horas escritas en el documento [tramo]: 10" in p.stdout and said in p.stdout,
          "the options of one teacher are solved one after the other, and said: " + p.stdout + p.stderr)

# A teachers-only last period ("Exclusiva"): said when unknown; with --no-lectivos no class goes
# there, and the playground duty goes to the Recreo, never to that other non-teaching period.
EXCLUSIVA = {"M": (8, ["Lectiva"] * 3 + ["Recreo"] + ["Lectiva"] * 3 + ["Exclusiva"])}
DUTY = [(1, "Lengua", ["CRU"], ["1º ESO A"], 4), (2, "Matemáticas", ["ANA"], ["1º ESO A"], 4),
        (3, "Lengua", ["CRU"], ["2º ESO B"], 4), (4, "Matemáticas", ["BEA"], ["2º ESO B"], 4),
        (5, "Guardia de recreo", ["ANA"], [], 3), (6, "Guardia de recreo", ["BEA"], [], 2)]
with tempfile.TemporaryDirectory() as tmp:
    doc = os.path.join(tmp, "instituto.xml")
    open(doc, "w", encoding="utf-8").write(
        school_xml(DUTY, TEACHERS, {"1º ESO A": "M", "2º ESO B": "M"}, EXCLUSIVA, ["Guardia de recreo"],
                   {"Guardia de recreo": "Guardia de"}))
    p = run("comprobar", doc)
    check("Aviso: El Tipo de tramo 'Exclusiva' (5 tramos) no es uno que Quintaro conozca y se toma como lectivo"
          in p.stdout and '--no-lectivos "Exclusiva"' in p.stdout, "an unknown Tipo is said: " + p.stdout)
    p = run("resolver", doc, "--no-lectivos", "Exclusiva", "--segundos", "30")
    check("no es uno que Quintaro conozca" not in p.stdout, "a Tipo given with --no-lectivos is known: " + p.stdout)
    root = ET.parse(os.path.join(tmp, "ResultadoZentarinstituto.xml")).getroot()
    kind = {(t.findtext("dia"), t.findtext("indice")): t.findtext("Tipo") for t in root.iter("tramo")
            if t.findtext("Tipo")}
    placed = [(int(s.text), kind[(t.get("dia"), t.get("indice"))]) for t in root.find("horario").iter("tramo")
              for s in t.iter("sesion")]
    check(len(placed) == 21, f"every hour placed: {len(placed)}")
    wrong = [(lesson, k) for lesson, k in placed if (k == "Recreo") != (lesson in (5, 6))]
    check(not wrong, f"classes in Lectiva periods, the playground duty in the Recreo: {wrong}")

# A workshop in blocks of two consecutive teaching hours (FET lets the Recreo stand between them),
# each block on its own day; a teacher whose week does not fit the hours a day allowed is named before FET runs.
BLOCKS = [(1, "Taller", ["CRU"], ["1º ESO A"], 4), (2, "Lengua", ["ANA"], ["1º ESO A"], 6),
          (3, "Taller", ["BEA"], ["2º ESO B"], 4), (4, "Lengua", ["ANA"], ["2º ESO B"], 6)]
with tempfile.TemporaryDirectory() as tmp:
    doc = os.path.join(tmp, "instituto.xml")
    open(doc, "w", encoding="utf-8").write(school_xml(BLOCKS, TEACHERS, {"1º ESO A": "M", "2º ESO B": "M"},
                                                      {"M": (8, WEEK)}))
    p = run("resolver", doc, "--bloques", "taller:2", "--segundos", "15")
    root = ET.parse(os.path.join(tmp, "ResultadoZentarinstituto.xml")).getroot()
    workshop = {}
    for t in root.find("horario").iter("tramo"):
        lesson = int(t.find("aula").findtext("sesion"))
        if lesson in (1, 3):
            workshop.setdefault(lesson, []).append((t.get("dia"), int(t.get("indice"))))
    for lesson, hours in workshop.items():
        days = {}
        for day, index in hours:
            days.setdefault(day, []).append(index)
        check(len(hours) == 4 and len(days) == 2
              and all(len(i) == 2 and 4 not in i and max(i) - min(i) == (2 if min(i) == 3 else 1) for i in days.values()),
              f"the workshop of lesson {lesson} in two blocks of two consecutive hours: {sorted(hours)}")
    p = run("resolver", doc, "--horas-dia-profesor", "2", "--segundos", "30", code=1)
    check("Ana Ruiz (ANA) tiene 12 horas de clase a la semana" in p.stderr and "--horas-dia-profesor" in p.stderr
          and "FET dice" not in p.stderr, "a teacher over the hours a day allowed, before FET: " + p.stderr)
finish()
