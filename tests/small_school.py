"""Small schools written as the tests need them: each frame's periods with their Tipo, teachers,
groups (an option's named "1º ESO A · Francés"), tasks and lessons of several teachers and groups."""
from xml.sax.saxutils import escape as e


def school_xml(lessons, teachers, groups, frames, tasks=(), task_code=None):
    """`frames`: frame -> (first hour, [Tipo of each period of a day]); `lessons`: (id, subject,
    [teachers], [groups], hours); `task_code`: a task's code as Escolaria writes it in <tarea>."""
    task_code = task_code or {}
    out = ["<?xml version='1.0' encoding='UTF-8'?>\n<datosGHC><materias>"]
    out += [f"<materia>{e(m)}</materia>" for m in sorted({l[1] for l in lessons} - set(tasks))]
    out += ["</materias><tareas>"] + [f"<tarea>{e(t)}</tarea>" for t in tasks] + ["</tareas><profesores>"]
    out += [f"<profesor><nombre>{e(c)}</nombre><nombreCompleto>{e(n)}</nombreCompleto></profesor>"
            for c, n in teachers.items()]
    out += ["</profesores><aulas><aula><nombre>Laboratorio</nombre></aula></aulas><marcosDeHorario>"]
    for frame, (start, kinds) in frames.items():
        out.append(f'<marcoHorario id="{frame}">')
        for dia in range(5):
            for indice, kind in enumerate(kinds, 1):
                h = start * 60 + (indice - 1) * 55
                times = f"{h // 60:02}:{h % 60:02}", f"{(h + 55) // 60:02}:{(h + 55) % 60:02}"
                out.append(f"<tramo><submarco>{frame}</submarco><dia>{dia}</dia><indice>{indice}</indice>"
                           f"<horaEntrada>{times[0]}</horaEntrada><horaSalida>{times[1]}</horaSalida>"
                           f"<Tipo>{e(kind)}</Tipo></tramo>")
        out.append("</marcoHorario>")
    out.append("</marcosDeHorario><grupos>")
    for name, frame in groups.items():
        out.append(f'<grupo submarco="{frame}"><nombre>{e(name)}</nombre><nivel>ESO</nivel><curso>1</curso>'
                   f'<unidad>A</unidad></grupo>')
    out.append("</grupos><sesionesLectivas>")
    for lesson_id, subject, who, to, hours in lessons:
        out.append(f'<sesion id="{lesson_id}"><materia>{e(subject)}</materia>'
                   + "".join(f"<profesor>{e(t)}</profesor>" for t in who)
                   + ("".join(f"<grupo>{e(g)}</grupo>" for g in to) or "<grupo/>")
                   + f"<distribucionSemanal><distribucionVariable><numSesiones>{hours}</numSesiones>"
                   f"</distribucionVariable></distribucionSemanal><tarea>{e(task_code.get(subject, ''))}</tarea></sesion>")
    out.append("</sesionesLectivas></datosGHC>\n")
    return "".join(out)
