#!/usr/bin/python3
"""Schools no timetable can hold, and schools that only look so, through comprobar, fet and
resolver with the real fet-cl: a teacher with more hours than their frame's periods is named
before FET is asked; the halves of a split group that list the same subject first still go at one
time, each with the other's subject; options with one teacher for both are said, and solved."""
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
finish()
