#!/usr/bin/python3
"""Every input is looked at for what it is before it is read, tried on the real quintaro-cli.

1. Special files and sizes: a FIFO, /dev/zero or /dev/urandom as the document of every command,
   as --reglas and inside a FET solution folder, and a sparse document of 600 MB: each is refused
   at once (no hang, no abort), said for what it is ("tubería", "dispositivo", its size), and not
   called missing (exit 1, not 3); nothing is written.
2. A damaged rules file: an element inside a rule's <Teacher>, a comment holding the list's end
   tag before a rule, 200 000 nested elements inside a rule's comments: the FET file written from
   it is well-formed, the good rules are carried and the broken one listed.
3. Cost that follows the input: 100 000 comments after the root and before it, imported and
   exported (a run that grew with the square of them would not end within the test's time).
4. A result document whose folder's sync fails after the rename (strace): the import finishes,
   exits 0 and says that the disk did not confirm the write; the new document is in place.
5. Periods with impossible times: comprobar calls them errors (exit 1), fet and resolver refuse.
6. A data sync that fails (strace): the sync of the new result document's temporary file alone,
   and every sync of a run (the import, horario --pdf, exportar --informe): the earlier file stays
   byte for byte, the run says so and does not exit 0.
7. A planted export record of 3 GB beside the tables: the import does not read it, goes on and warns.
"""
import os
import re
import shutil
import subprocess
import tempfile

from cli_harness import CLI, check, finish, run

SAMPLE = os.environ["QUINTARO_SAMPLE"]
FAKE_FET = os.environ["QUINTARO_FAKE_FET_CL"]


def quick(args, timeout=60):
    """quintaro-cli with these arguments, refusing to wait for ever."""
    try:
        return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        check(False, f"{args}: no terminó en {timeout} s")
        return None


def solved_sample(root, name):
    """The sample school copied into a folder of its own, exported and solved by the stand-in: the
    folder, the document and the working folder."""
    folder = os.path.join(root, name)
    os.makedirs(folder)
    doc = os.path.join(folder, "escuela.xml")
    shutil.copy(SAMPLE, doc)
    work = os.path.join(folder, "VTEMP")
    run("exportar", doc, "--marcos", "M,T", "--dir", work)
    run("velmora", "--dir", work)
    return folder, doc, work


def special_files(root):
    folder = os.path.join(root, "especiales")
    os.makedirs(folder)
    doc = os.path.join(folder, "escuela.xml")
    shutil.copy(SAMPLE, doc)
    fifo = os.path.join(folder, "tuberia.xml")
    os.mkfifo(fifo)
    sparse = os.path.join(folder, "enorme.xml")
    with open(sparse, "wb") as f:
        f.truncate(600 << 20)
    work = os.path.join(folder, "VTEMP")
    run("exportar", doc, "--marcos", "M,T", "--dir", work)
    run("velmora", "--dir", work)
    said = {fifo: "tubería", "/dev/zero": "dispositivo", "/dev/urandom": "dispositivo", sparse: "más de los 512 MB"}
    cases = []
    for bad, words in said.items():
        cases += [
            (["exportar", bad, "--marcos", "M,T", "--dir", work], words),
            (["importar", bad, "--dir", work], words),
            (["comprobar", bad, "--marcos", "M,T"], words),
            (["fet", bad, "--marcos", "M,T", "--salida", os.path.join(folder, "x.fet")], words),
            (["resolver", bad, "--marcos", "M,T", "--fet-cl", FAKE_FET], words),
            (["horario", bad, "--html", os.path.join(folder, "x.html")], words),
        ]
        if bad != sparse:
            cases.append((["fet", doc, "--marcos", "M,T", "--reglas", bad, "--salida", os.path.join(folder, "x.fet")],
                          words))
    # A solution folder whose files are not files.
    solution = os.path.join(folder, "solucion", "timetables", "escuela")
    os.makedirs(solution)
    os.mkfifo(os.path.join(solution, "escuela_activities.xml"))
    cases.append((["importar", doc, "--marcos", "M,T", "--fet", os.path.join(folder, "solucion")], "tubería"))
    os.symlink("/dev/zero", os.path.join(folder, "cero.xml"))
    cases.append((["exportar", os.path.join(folder, "cero.xml"), "--marcos", "M,T", "--dir", work], "dispositivo"))

    tables = {name: open(os.path.join(work, name), "rb").read() for name in os.listdir(work)
              if os.path.isfile(os.path.join(work, name))}
    for args, words in cases:
        p = quick(args)
        if p is None:
            continue
        check(p.returncode == 1, f"{args}: salida {p.returncode} (esperada 1)\n{p.stderr}")
        said = p.stdout + p.stderr  # comprobar lists what stops the export with its findings
        check(words in said, f"{args}: no dice «{words}»: {said}")
        check("no existe" not in said.lower(), f"{args}: lo llama inexistente: {said}")
    check(not any(os.path.exists(os.path.join(folder, n)) for n in ("x.fet", "x.html", "ResultadoZentartuberia.xml")),
          "especiales: se escribió una salida")
    check(all(open(os.path.join(work, n), "rb").read() == b for n, b in tables.items()),
          "especiales: cambió una tabla de la carpeta de trabajo")
    print(f"archivos especiales y tamaños: {len(cases)} casos")


# A rule of the school's in FET's own words, for the sample school's first teacher (MGL).
RULE = ("<ConstraintTeacherNotAvailableTimes><Weight_Percentage>100</Weight_Percentage>"
        "<Teacher>{teacher}</Teacher><Number_of_Not_Available_Times>1</Number_of_Not_Available_Times>"
        "<Not_Available_Time><Day>{day}</Day><Hour>{hour}</Hour></Not_Available_Time>"
        "<Active>true</Active><Comments>{comments}</Comments></ConstraintTeacherNotAvailableTimes>")


def damaged_rules(root):
    folder = os.path.join(root, "reglas")
    os.makedirs(folder)
    doc = os.path.join(folder, "escuela.xml")
    shutil.copy(SAMPLE, doc)
    clean = os.path.join(folder, "limpio.fet")
    run("fet", doc, "--marcos", "M,T", "--salida", clean)
    text = open(clean, encoding="utf-8").read()
    teacher = re.search(r"<Teacher>\s*<Name>([^<]*)</Name>", text).group(1)
    day = re.search(r"<Day>\s*<Name>([^<]*)</Name>", text).group(1)
    hour = re.search(r"<Hour>\s*<Name>([^<]*)</Name>", text).group(1)
    good = RULE.format(teacher=teacher, day=day, hour=hour, comments="buena")
    cases = {
        "elemento dentro de Teacher": (RULE.format(teacher=teacher + "<b>x</b>", day=day, hour=hour, comments="con elemento") + good, 2, 0),
        "comentario con la etiqueta de fin": ("<!-- </Time_Constraints_List> -->" + good, 1, 0),
        "200 000 elementos anidados": (RULE.format(teacher=teacher, day=day, hour=hour, comments="<a>" * 200000 + "</a>" * 200000) + good,
                                       1, 1),
    }
    for name, (rules, kept, left) in cases.items():
        old = os.path.join(folder, "anterior.fet")
        with open(old, "w", encoding="utf-8") as f:
            f.write(text.replace("<Time_Constraints_List>", "<Time_Constraints_List>" + rules, 1))
        out = os.path.join(folder, "nuevo.fet")
        p = quick(["fet", doc, "--marcos", "M,T", "--reglas", old, "--salida", out])
        if p is None:
            continue
        check(p.returncode == 0, f"{name}: salida {p.returncode}\n{p.stderr}")
        lint = subprocess.run(["xmllint", "--noout", out], capture_output=True, text=True)
        check(lint.returncode == 0, f"{name}: el archivo de FET escrito no es XML bien formado: {lint.stderr[:300]}")
        written = open(out, encoding="utf-8").read()
        check(written.count("<ConstraintTeacherNotAvailableTimes>") == kept,
              f"{name}: {written.count('<ConstraintTeacherNotAvailableTimes>')} reglas en el archivo, no {kept}")
        check(f"conservadas de {old}: {kept}" in p.stdout, f"{name}: no dice {kept} conservadas: {p.stdout}")
        check(("Reglas dejadas fuera (1)" in p.stdout) == (left == 1), f"{name}: lo dejado fuera: {p.stdout}")
        check("<!--" not in written, f"{name}: un comentario del archivo anterior pasó al nuevo")
    print(f"reglas dañadas: {len(cases)} casos")


def many_comments(root):
    folder = os.path.join(root, "comentarios")
    os.makedirs(folder)
    sample = open(SAMPLE, "rb").read()
    root_at = sample.index(b"<datosGHC")
    comments = b"<!-- nota -->\n" * 100000
    work = os.path.join(folder, "VTEMP")
    for name, content in (("despues.xml", sample.rstrip() + b"\n" + comments),
                          ("antes.xml", sample[:root_at] + comments + sample[root_at:])):
        doc = os.path.join(folder, name)
        with open(doc, "wb") as f:
            f.write(content)
        for args in (["exportar", doc, "--marcos", "M,T", "--dir", work], ["velmora", "--dir", work],
                     ["importar", doc, "--dir", work]):
            p = quick(args, timeout=120)
            check(p is not None and p.returncode == 0, f"{name} {args[0]}: {p and p.stderr}")
        result = open(os.path.join(folder, "ResultadoZentar" + name), "rb").read()
        check(result.count(b"<!-- nota -->") == 100000, f"{name}: el resultado no conserva los 100 000 comentarios")
    print("comentarios alrededor de la raíz: 2 documentos")


def unconfirmed_save(root):
    folder, doc, work = solved_sample(root, "sincronia")
    result = os.path.join(folder, "ResultadoZentarescuela.xml")
    # Which fsync is the one of the document's folder, after the result document's rename.
    log = os.path.join(root, "sincronia.trace")
    subprocess.run(["strace", "-f", "-qq", "-y", "-o", log, "-e", "trace=fsync", CLI, "importar", doc, "--dir", work],
                   capture_output=True)
    calls = [line for line in open(log) if re.search(r"\bfsync\(", line)]
    folder_syncs = [i + 1 for i, line in enumerate(calls) if re.search(r"fsync\(\d+<" + re.escape(folder) + r">\)", line)]
    check(bool(folder_syncs), "sincronía: no se ve la sincronización de la carpeta del documento")
    if not folder_syncs:
        return
    os.remove(result)
    p = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync",
                        "-e", f"inject=fsync:error=EIO:when={folder_syncs[-1]}", CLI, "importar", doc, "--dir", work],
                       capture_output=True, text=True)
    check(p.returncode == 0, f"sincronía: salida {p.returncode}, con el documento en su sitio\n{p.stderr}")
    check("Proceso finalizado" in p.stdout and "el disco no ha confirmado" in p.stdout,
          f"sincronía: no dice lo que pasó: {p.stdout}\n{p.stderr}")
    check("No se pudo guardar" not in p.stdout + p.stderr, "sincronía: dice que no se guardó")
    check(os.path.exists(result) and b"<horario" in open(result, "rb").read(), "sincronía: el documento no está")
    print("sincronía de la carpeta que falla: 1 caso")


def failed_data_sync(root):
    folder, doc, work = solved_sample(root, "datos")
    run("importar", doc, "--dir", work)
    result = os.path.join(folder, "ResultadoZentarescuela.xml")
    pdf = os.path.join(folder, "horario.pdf")
    report = os.path.join(folder, "informe.csv")
    for path in (pdf, report):
        with open(path, "wb") as f:
            f.write(b"anterior")
    # The one sync of the result's temporary file, found by its name.
    log = os.path.join(root, "datos.trace")
    subprocess.run(["strace", "-f", "-qq", "-y", "-o", log, "-e", "trace=fsync,fdatasync", CLI, "importar", doc,
                    "--dir", work], capture_output=True)
    calls = [line for line in open(log) if re.search(r"\b(fsync|fdatasync)\(", line)]
    temporary = [i + 1 for i, line in enumerate(calls) if "ResultadoZentarescuela.xml." in line and ".tmp>" in line]
    check(len(temporary) == 1, f"sincronía de datos: {len(temporary)} sincronizaciones del temporal del resultado")
    when = temporary[0] if temporary else 1
    cases = [(["importar", doc, "--dir", work], result, f"inject=fsync,fdatasync:error=EIO:when={when}")]
    cases += [(args, path, "inject=fsync,fdatasync:error=EIO") for args, path in (
        (["importar", doc, "--dir", work], result),
        (["horario", result, "--pdf", pdf], pdf),
        (["exportar", doc, "--marcos", "M,T", "--dir", work, "--informe", report], report))]
    for args, path, inject in cases:
        before = open(path, "rb").read()
        p = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync,fdatasync", "-e", inject,
                            CLI, *args], capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        check(p.returncode != 0, f"{args[0]} ({inject}): salida 0 con la sincronía fallida\n{p.stdout}")
        check(open(path, "rb").read() == before, f"{args[0]} ({inject}): el archivo anterior ha cambiado")
        said = p.stdout + p.stderr
        check("no ha confirmado" in said or "No se puede asegurar" in said,
              f"{args[0]} ({inject}): no dice que el disco no confirmó\n{said}")
        check(not [n for n in os.listdir(folder) if n.endswith(".tmp")], f"{args[0]}: deja temporales")
    print(f"sincronía de datos que falla: {len(cases)} casos")


def planted_record(root):
    folder, doc, work = solved_sample(root, "nota")
    with open(os.path.join(work, "QUINTARO_EXPORTACION.JSON"), "wb") as f:
        f.truncate(3 << 30)
    p = quick(["importar", doc, "--dir", work])
    check(p is not None and p.returncode == 0, f"nota enorme: {p and p.stdout + p.stderr}")
    check(p is not None and "nota de la última exportación" in p.stdout, f"nota enorme: no avisa: {p and p.stdout}")
    check(b"<horario" in open(os.path.join(folder, "ResultadoZentarescuela.xml"), "rb").read(), "nota enorme: sin resultado")
    print("nota de exportación plantada de 3 GB: 1 caso")


def impossible_times(root):
    folder = os.path.join(root, "horas")
    os.makedirs(folder)
    doc = os.path.join(folder, "escuela.xml")
    text = open(SAMPLE, encoding="utf-8").read()
    with open(doc, "w", encoding="utf-8") as f:
        f.write(text.replace("<horaEntrada>09:30</horaEntrada><horaSalida>10:25</horaSalida>",
                             "<horaEntrada>10:00</horaEntrada><horaSalida>09:00</horaSalida>", 1))
    p = run("comprobar", doc, "--marcos", "M,T", code=1)
    check("1 error que corregir" in p.stdout and "de «10:00» a «09:00»" in p.stdout, "comprobar: " + p.stdout)
    p = run("exportar", doc, "--marcos", "M,T", "--dir", os.path.join(folder, "VTEMP"))
    check("Tramos con horas imposibles" in p.stdout, "exportar no lo lista: " + p.stdout)
    for args in (["fet", doc, "--marcos", "M,T"], ["resolver", doc, "--marcos", "M,T", "--fet-cl", FAKE_FET]):
        p = run(*args, code=1)
        check("horas imposibles" in p.stderr and "de «10:00» a «09:00»" in p.stderr, f"{args[0]}: {p.stderr}")
    check(not os.path.exists(os.path.join(folder, "escuela.fet")), "fet escribió el archivo")
    print("horas imposibles: 4 órdenes")


def main():
    with tempfile.TemporaryDirectory() as root:
        special_files(root)
        damaged_rules(root)
        many_comments(root)
        unconfirmed_save(root)
        impossible_times(root)
        failed_data_sync(root)
        planted_record(root)
    finish()


main()
