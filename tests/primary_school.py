#!/usr/bin/python3
"""A primary school of our own making, for the FET search's figures: one frame of five days, three
teaching periods, the Recreo, two more and a teachers-only last hour ("Exclusiva", given to
resolver with --no-lectivos); twelve groups (1º A to 6º B), each with its tutor for most of its 25
hours and specialists for English, PE and music, and halves for Religión and Valores at one time;
18 teachers, fifteen of whom take a playground duty.

  primary_school.py OUT.xml
"""
import sys

from small_school import school_xml

WEEK = ["Lectiva"] * 3 + ["Recreo"] + ["Lectiva"] * 2 + ["Exclusiva"]
TUTOR_PLAN = [("Lengua", 5), ("Matemáticas", 5), ("Ciencias Naturales", 2), ("Ciencias Sociales", 2), ("Plástica", 1),
              ("Tutoría", 1)]
SPECIALISTS = {"REL": "Rosa Elena Lago", "EN1": "Emma Núñez", "EN2": "Enrique Nieto", "EF1": "Fátima Iglesias",
               "EF2": "Félix Ibáñez", "MUS": "Marta Urquijo"}
ON_DUTY = ["TU1", "TU2", "TU3", "TU4", "TU5", "TU6", "EN1", "EN2", "EF1", "EF2", "MUS", "REL", "TU7", "TU8", "TU9"]


def make_primary():
    groups, teachers, lessons = {}, {}, []

    def lesson(subject, who, to, hours):
        lessons.append((len(lessons) + 1, subject, who, to, hours))

    for i, group in enumerate(f"{course}º {line}" for course in range(1, 7) for line in "AB"):
        for name in (group, group + " · Religión", group + " · Valores"):
            groups[name] = "M"
        tutor = f"TU{i + 1}"
        teachers[tutor] = f"Tutora de {group}"
        for subject, hours in TUTOR_PLAN:
            lesson(subject, [tutor], [group], hours)
        lesson("Valores", [tutor], [group + " · Valores"], 2)
        lesson("Religión", ["REL"], [group + " · Religión"], 2)
        lesson("Inglés", ["EN1" if i < 6 else "EN2"], [group], 3)
        lesson("Educación Física", ["EF1" if i < 6 else "EF2"], [group], 3)
        lesson("Música", ["MUS"], [group], 1)
    teachers.update(SPECIALISTS)
    for teacher in ON_DUTY:
        lesson("Guardia de recreo", [teacher], [], 1)
    return school_xml(lessons, teachers, groups, {"M": (9, WEEK)}, ["Guardia de recreo"],
                      {"Guardia de recreo": "Guardia de"})


if __name__ == "__main__":
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(make_primary())
