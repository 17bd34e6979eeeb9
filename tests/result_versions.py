#!/usr/bin/python3
"""Nothing handed out is lost: every run that replaces a result document keeps the one in place,
byte for byte, among the earlier timetables, and `recuperar` puts any of them back.

1. A second import (the Velmora stand-in) keeps the first result; `versiones` lists it as Velmora's.
2. With the real fet-cl (Linux): a FET run and a run from the earlier timetable keep theirs, named
   by what made them, and after a one-hour change the run names whose week changed; a FET run stopped by Ctrl+C after FET found a timetable leaves the result in
   place untouched, keeps what it found aside and says how to put it in place.
3. `recuperar` by number and by file puts a version back byte for byte, keeping the one replaced.
4. `--conservar N` keeps the N newest.
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile

from cli_harness import CLI, WINDOWS, check, finish, run, sample_round_trip

FOLDER = "Horarios anteriores de ResultadoZentarescuela"


def versions(folder):
    path = os.path.join(folder, FOLDER)
    return sorted(n for n in os.listdir(path) if n.endswith(".xml")) if os.path.isdir(path) else []


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    with tempfile.TemporaryDirectory() as tmp:
        doc, vtemp, result = sample_round_trip(tmp)
        check(versions(tmp) == [], f"a first result keeps nothing: {versions(tmp)}")
        first = read(result)
        # A second import: the first result is kept as Velmora's.
        run("importar", doc, "--dir", vtemp)
        kept = versions(tmp)
        check(len(kept) == 1 and kept[0].endswith(" Velmora.xml"), f"the first result kept as Velmora's: {kept}")
        if kept:
            check(read(os.path.join(tmp, FOLDER, kept[0])) == first, "kept byte for byte")
        p = run("versiones", doc)
        check("1. " in p.stdout and "Velmora" in p.stdout and "huecos" in p.stdout,
              "versiones lists it with its quality: " + p.stdout)

        expected = {}  # version name: its bytes
        for name in versions(tmp):
            expected[name] = read(os.path.join(tmp, FOLDER, name))
        if shutil.which("fet-cl") and not WINDOWS:
            before = read(result)
            run("resolver", doc, "--marcos", "M,T", "--segundos", "5")
            new = [n for n in versions(tmp) if n not in expected]
            check(len(new) == 1 and read(os.path.join(tmp, FOLDER, new[0])) == before,
                  f"a FET run keeps the Velmora result: {new}")
            expected.update({n: read(os.path.join(tmp, FOLDER, n)) for n in new})
            earlier = os.path.join(tmp, "anterior.xml")
            shutil.copy(result, earlier)
            before = read(result)
            # One hour more for one lesson of Ana Martín Sáez (AMS): the message names her week.
            with open(doc, encoding="utf-8") as f:
                text = f.read()
            lesson = ('<sesion id="103"><materia>Inglés</materia><profesor>AMS</profesor><grupo>1º ESO A</grupo>'
                      '<distribucionSemanal><distribucionVariable><numSesiones>3</numSesiones>')
            check(lesson in text, "the sample's lesson 103")
            with open(doc, "w", encoding="utf-8") as f:
                f.write(text.replace(lesson, lesson.replace("<numSesiones>3<", "<numSesiones>4<")))
            p = run("resolver", doc, "--marcos", "M,T", "--segundos", "5", "--partir-de", result)
            check("Cambia la semana de" in p.stdout and "Ana Martín Sáez (AMS): " in p.stdout
                  and "1º ESO A: " in p.stdout, "whose week changed: " + p.stdout)
            new = [n for n in versions(tmp) if n not in expected]
            check(len(new) == 1 and new[0].endswith(" FET.xml") and read(os.path.join(tmp, FOLDER, new[0])) == before,
                  f"a run from the earlier timetable keeps it, as FET's: {new}")
            expected.update({n: read(os.path.join(tmp, FOLDER, n)) for n in new})

            # Stopped after FET found a timetable: the result stays, the timetable found goes aside.
            before = read(result)
            # On a terminal the run tells how it goes: Ctrl+C once it says it has a timetable and
            # looks for a better one.
            master, slave = pty.openpty()
            proc = subprocess.Popen([CLI, "resolver", doc, "--marcos", "M,T", "--segundos", "120"],
                                    stdout=slave, stderr=subprocess.PIPE, text=True)
            os.close(slave)
            said = b""
            while b"se busca uno mejor" not in said:
                ready, _, _ = select.select([master], [], [], 60)
                chunk = os.read(master, 4096) if ready else b""
                if not chunk:
                    break
                said += chunk
            proc.send_signal(signal.SIGINT)
            err = proc.communicate(timeout=120)[1]
            os.close(master)
            check(b"se busca uno mejor" in said, "the run said it looks for a better timetable: " + said.decode())
            check(proc.returncode == 130, f"a stopped run does not end as finished: {proc.returncode}\n{err}")
            check(read(result) == before, "a stopped run leaves the result in place as it was")
            check("se ha guardado aparte" in err and "quintaro-cli recuperar" in err, "it says where it went: " + err)
            stopped = [n for n in versions(tmp) if n not in expected]
            check(len(stopped) == 1 and stopped[0].endswith(" FET detenido.xml"), f"the timetable found: {stopped}")
            if stopped:
                run("recuperar", doc, os.path.join(tmp, FOLDER, stopped[0]))
                check(read(result) == read(os.path.join(tmp, FOLDER, stopped[0])), "recuperar puts it in place")
                kept_now = [n for n in versions(tmp) if n not in expected and n != stopped[0]]
                check(len(kept_now) == 1 and read(os.path.join(tmp, FOLDER, kept_now[0])) == before,
                      f"and keeps the one it replaced: {kept_now}")
                expected.update({n: read(os.path.join(tmp, FOLDER, n)) for n in stopped + kept_now})

        # Every version is still what it was; recuperar by number brings back the oldest.
        for name, data in expected.items():
            check(read(os.path.join(tmp, FOLDER, name)) == data, f"{name} unchanged")
        count = len(versions(tmp))
        oldest = sorted(expected)[0]
        run("recuperar", doc, str(count))
        check(read(result) == expected[oldest], "recuperar N puts the N-th newest back byte for byte")
        p = run("recuperar", doc, "99", code=1)
        check("No hay una versión 99" in p.stderr, "a number not listed: " + p.stderr)
        run("versiones", doc, "--conservar", "2")
        check(len(versions(tmp)) == 2, f"--conservar 2 keeps two: {versions(tmp)}")
    finish()


main()
