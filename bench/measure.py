#!/usr/bin/python3
"""Times the export, the Velmora stand-in and the import beside xmllint parsing the same document
and re-saving the result document, and checks the targets as ratios, in wall time and in CPU time.

The commands of one scale run in turn, round after round, so that whatever else the machine does
weighs on all of them alike; each figure is the median over the rounds. CPU time (user + system)
and peak memory are each run's own, from wait4, also as medians: a machine where fresh pages are
slow to fill makes xmllint's wall time long, and its system time; its user time alone, also
printed, is what a machine with cheap pages would show.

Then, on the largest scale's result document, the timetable's own cost (horario as HTML and as
PDF), and, where fet-cl is installed, a FET run's overhead outside fet-cl: the whole resolver less
the time of each fet-cl run it made, taken by a wrapper that stands in for fet-cl; then what
resolver reaches in 60 s on three schools (the teachers' gaps, the whole run's time) and how many
hours a one-hour change moves, against their targets.

  measure.py BIN WORK ROUNDS SCALE...
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

BIN, WORK, ROUNDS, SCALES = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
TARGETS = [  # (what, ratio of two measures, at most)
    ("exportar / xmllint --noout, tiempo", ("export", "t"), ("noout", "t"), 0.9),
    ("exportar / xmllint --noout, CPU", ("export", "c"), ("noout", "c"), 0.9),
    ("exportar / xmllint --noout, CPU de usuario", ("export", "u"), ("noout", "u"), 0.9),
    ("exportar / xmllint --noout, memoria", ("export", "m"), ("noout", "m"), 0.4),
    ("importar / xmllint --output, tiempo", ("import", "t"), ("output", "t"), 0.9),
    ("importar / xmllint --output, CPU", ("import", "c"), ("output", "c"), 0.9),
    ("importar / xmllint --output, CPU de usuario", ("import", "u"), ("output", "u"), 0.9),
    ("importar / xmllint --output, memoria", ("import", "m"), ("output", "m"), 0.6),
]
# The runs of Quintaro, whose reads of the document are counted (QUINTARO_BYTES_LEIDOS).
QUINTARO_RUNS = ("export", "import")
GROWTH_LIMIT = 11  # scale 100 against scale 10


def run(command, env=None):
    """Wall seconds, peak resident MiB and CPU seconds of one run; a failed run stops the benchmark."""
    # What the previous run left for the disk to write is written first, so that it does not weigh
    # on this run (the import syncs its result document; xmllint leaves its copy to the system).
    os.sync()
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{' '.join(command)}: salida {child.returncode}\n{child.stderr.read().decode(errors='replace')}")
    return elapsed, usage.ru_maxrss / 1024, usage.ru_utime + usage.ru_stime, usage.ru_utime


def measure(scale):
    doc = os.path.join(WORK, f"escala{scale}.xml")
    subprocess.run([os.path.join(BIN, "quintaro-generate-school"), scale, "42", doc], check=True)
    vtemp = os.path.join(WORK, f"vtemp{scale}")
    cli = os.path.join(BIN, "quintaro-cli")
    result = os.path.join(WORK, f"ResultadoZentarescala{scale}.xml")
    commands = {
        "export": [cli, "exportar", doc, "--marcos", "M,T", "--dir", vtemp],
        "standin": [cli, "velmora", "--dir", vtemp],
        "import": [cli, "importar", doc, "--dir", vtemp],
        "noout": ["xmllint", "--noout", doc],
        "output": ["xmllint", "--output", os.path.join(WORK, "copia.xml"), result],
    }
    runs = {name: [] for name in commands}
    read = {}  # bytes of the document each of Quintaro's runs read, in its last round
    counter = os.path.join(WORK, "bytes_leidos")
    for round_ in range(ROUNDS + 1):  # the first round only warms up (and makes the result document)
        for name, command in commands.items():
            env = dict(os.environ, QUINTARO_BYTES_LEIDOS=counter) if name in QUINTARO_RUNS else None
            measured = run(command, env)
            if env:
                with open(counter) as f:
                    read[name] = int(f.read())
            if round_ > 0:
                runs[name].append(measured)
    figures = {name: {"t": statistics.median(t for t, _, _, _ in r), "m": statistics.median(m for _, m, _, _ in r),
                      "c": statistics.median(c for _, _, c, _ in r), "u": statistics.median(u for *_, u in r)}
               for name, r in runs.items()}
    figures["result"] = result
    figures["mb"] = os.path.getsize(doc) / 1048576
    figures["reads"] = {name: bytes_ / os.path.getsize(doc) for name, bytes_ in read.items()}
    return figures


def machine():
    """The processor and its cores, for the figures to say which machine showed them."""
    model = "procesador desconocido"
    try:
        with open("/proc/cpuinfo") as f:
            model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), model)
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} núcleos"


def main():
    print(f"Máquina: {machine()}\n")
    results = {scale: measure(scale) for scale in SCALES}
    print("| escala | XML MB | exportar s | sustituto s | importar s | xmllint --noout s | xmllint --output s "
          "| exportar/noout | importar/output | exportar MiB | importar MiB | noout MiB | output MiB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for scale, f in results.items():
        print(f"| {scale} | {f['mb']:.1f} | {f['export']['t']:.3f} | {f['standin']['t']:.3f} | {f['import']['t']:.3f} "
              f"| {f['noout']['t']:.3f} | {f['output']['t']:.3f} | {f['export']['t'] / f['noout']['t']:.2f} "
              f"| {f['import']['t'] / f['output']['t']:.2f} | {f['export']['m']:.0f} | {f['import']['m']:.0f} "
              f"| {f['noout']['m']:.0f} | {f['output']['m']:.0f} |")
    print("\n| escala | exportar CPU s | importar CPU s | xmllint --noout CPU s | xmllint --output CPU s "
          "| exportar/noout | importar/output |")
    print("|---|---|---|---|---|---|---|")
    for scale, f in results.items():
        print(f"| {scale} | {f['export']['c']:.3f} | {f['import']['c']:.3f} | {f['noout']['c']:.3f} "
              f"| {f['output']['c']:.3f} | {f['export']['c'] / f['noout']['c']:.2f} "
              f"| {f['import']['c'] / f['output']['c']:.2f} |")
    # User time alone: what a machine where fresh pages are cheap to fill would show as CPU time
    # (xmllint fills hundreds of MiB of them, and on this machine that is most of its system time).
    print("\n| escala | exportar usuario s | importar usuario s | noout usuario s | output usuario s "
          "| exportar/noout | importar/output |")
    print("|---|---|---|---|---|---|---|")
    for scale, f in results.items():
        print(f"| {scale} | {f['export']['u']:.3f} | {f['import']['u']:.3f} | {f['noout']['u']:.3f} "
              f"| {f['output']['u']:.3f} | {f['export']['u'] / f['noout']['u']:.2f} "
              f"| {f['import']['u'] / f['output']['u']:.2f} |")
    print("\n| escala | documento leído por exportar | por importar |")
    print("|---|---|---|")
    twice = []
    for scale, f in results.items():
        print(f"| {scale} | {f['reads']['export']:.2f} veces | {f['reads']['import']:.2f} veces |")
        twice += [f"{name} (escala {scale})" for name, times in f["reads"].items() if times > 1.0]
    if twice:
        print("\nLEEN EL DOCUMENTO MÁS DE UNA VEZ: " + ", ".join(twice))
    largest = results[SCALES[-1]]
    print(f"\n| objetivo (escala {SCALES[-1]}) | medido | límite | |")
    print("|---|---|---|---|")
    for what, (a, ma), (b, mb), limit in TARGETS:
        ratio = largest[a][ma] / largest[b][mb]
        print(f"| {what} | {ratio:.2f} | {limit} | {'cumple' if ratio <= limit else 'NO CUMPLE'} |")
    if "10" in results and "100" in results:
        for run_ in ("export", "import"):
            growth = results["100"][run_]["t"] / results["10"][run_]["t"]
            print(f"| {run_} escala 100 / escala 10 | {growth:.1f} | {GROWTH_LIMIT} "
                  f"| {'cumple' if growth <= GROWTH_LIMIT else 'NO CUMPLE'} |")
    # The timetable's own cost, reported and not a target, on the largest result document.
    cli = os.path.join(BIN, "quintaro-cli")
    print(f"\n| horario (escala {SCALES[-1]}) | s | CPU s | MiB |")
    print("|---|---|---|---|")
    for what, option in (("HTML", "--html"), ("PDF", "--pdf")):
        seconds, mib, cpu, _ = run([cli, "horario", largest["result"], option, os.path.join(WORK, "horario." + what.lower())],
                                dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        print(f"| {what} | {seconds:.2f} | {cpu:.2f} | {mib:.0f} |")
    if shutil.which("fet-cl"):
        # FET's time, reported and not a target: a solvable school of 40 groups, solved once; what
        # Quintaro adds is the whole less each fet-cl run, timed by a wrapper in fet-cl's place.
        doc = os.path.join(WORK, "resoluble1.xml")
        subprocess.run([os.path.join(BIN, "quintaro-generate-school"), "1", "42", doc, "--resoluble"], check=True)
        times = os.path.join(WORK, "fet-cl-tiempos")
        wrapper = os.path.join(WORK, "fet-cl")
        with open(wrapper, "w") as f:
            f.write(f"""#!/usr/bin/python3
import signal, subprocess, sys, time
signal.signal(signal.SIGTERM, lambda *_: None)  # fet-cl, in the same group, gets it; its time is still written
start = time.perf_counter()
code = subprocess.call(["{shutil.which('fet-cl')}"] + sys.argv[1:])
with open("{times}", "a") as out:
    out.write(f"{{time.perf_counter() - start}}\\n")
sys.exit(code)
""")
        os.chmod(wrapper, 0o755)
        seconds, *_ = run([cli, "resolver", doc, "--marcos", "M,T", "--segundos", "600", "--fet-cl", wrapper])
        with open(times) as f:
            fet = sum(float(line) for line in f if line.strip())
        print(f"\nresolver con FET, escala 1 resoluble (40 grupos, 1 160 horas): {seconds:.1f} s en total, "
              f"{fet:.1f} s de fet-cl; Quintaro fuera de fet-cl: {seconds - fet:.2f} s")
        fet_targets(cli, doc)


def teacher_gaps(said):
    """The teachers' gaps in all of resolver's quality line."""
    if "ningún profesor tiene huecos" in said:
        return 0
    found = re.search(r"los profesores tienen (\d+) huecos?", said)
    return int(found.group(1)) if found else None


def fet_targets(cli, resoluble):
    """What a school gets from resolver in 60 s, against its targets: the teachers' gaps on three
    schools, each whole run within 90 s, and how many hours a one-hour change moves."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
    import primary_school
    import school_maker
    secondary = os.path.join(WORK, "secundaria66.xml")
    with open(secondary, "w", encoding="utf-8") as out:
        out.write(school_maker.school_xml(school_maker.make_school()))
    primary = os.path.join(WORK, "primaria.xml")
    with open(primary, "w", encoding="utf-8") as out:
        out.write(primary_school.make_primary())
    schools = [("escala 1 resoluble: 40 grupos, 1 160 horas, dos marcos", resoluble, ["--marcos", "M,T"], 60),
               ("66 profesores, 16 grupos, dos marcos (tests/school_maker.py)", secondary, ["--marcos", "M,T"], 15),
               ("primaria: 12 grupos con mitades, una hora «Exclusiva» (tests/primary_school.py)", primary,
                ["--no-lectivos", "Exclusiva"], 30)]
    print("\n| resolver --segundos 60 | huecos de profesores | objetivo | s (export, búsqueda, import) | objetivo |")
    print("|---|---|---|---|---|")
    for name, doc, options, most in schools:
        start = time.perf_counter()
        done = subprocess.run([cli, "resolver", doc, *options, "--segundos", "60"], capture_output=True, text=True)
        seconds = time.perf_counter() - start
        gaps = teacher_gaps(done.stdout) if done.returncode == 0 else None
        print(f"| {name} | {gaps if gaps is not None else 'sin horario'} | ≤ {most} "
              f"{'cumple' if gaps is not None and gaps <= most else 'NO CUMPLE'} | {seconds:.1f} | ≤ 90 "
              f"{'cumple' if seconds <= 90 else 'NO CUMPLE'} |")
    # One more hour for one lesson of the 66-teacher school, solved again from its result.
    changed = os.path.join(WORK, "secundaria66b.xml")
    with open(secondary, encoding="utf-8") as f:
        text = re.sub(r"<numSesiones>(\d+)</numSesiones>", lambda m: f"<numSesiones>{int(m.group(1)) + 1}</numSesiones>",
                      f.read(), count=1)
    with open(changed, "w", encoding="utf-8") as out:
        out.write(text)
    done = subprocess.run([cli, "resolver", changed, "--marcos", "M,T", "--segundos", "60", "--partir-de",
                           os.path.join(WORK, "ResultadoZentarsecundaria66.xml")], capture_output=True, text=True)
    kept = re.search(r"se conservan (\d+) de (\d+) horas", done.stdout)
    if kept:
        moved, asked = int(kept.group(2)) - int(kept.group(1)), int(kept.group(2))
        print(f"\nUna hora más en una sesión de la escuela de 66 profesores, desde su horario: cambian de sitio {moved} "
              f"de {asked} horas ({100 * moved / asked:.1f} %, objetivo ≤ 5 %: "
              f"{'cumple' if moved * 20 <= asked else 'NO CUMPLE'})")
    else:
        print("\nUna hora más en una sesión de la escuela de 66 profesores: NO CUMPLE, " + (done.stderr or done.stdout)[-300:])


main()
