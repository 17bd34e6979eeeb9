// The solved timetable as grids, read from a small result document with two faults in it: a
// lesson one hour short and a teacher in two places at once.
#include "platform/error.h"
#include "test_support.h"
#include "platform/whole_file.h"
#include "timetable/calendar.h"
#include "timetable/timetable.h"
#include "timetable/overview.h"
#include "timetable/week_changes.h"
#include "timetable/timetable_html.h"
#include "timetable/quality.h"
#include "timetable/sheets_ahead.h"
#include "tables/placed_timetable.h"
#include "tables/timetable_quality.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quintaro;
using namespace quintaro::test;
using timetable::Grid;

namespace {
QString lesson(const char* id, const char* subject, const char* teacher, const char* group, int hours)
{
    return QStringLiteral("<sesion id=\"%1\"><materia>%2</materia><profesor>%3</profesor><grupo>%4</grupo>"
                          "<distribucionSemanal><distribucionVariable><numSesiones>%5</numSesiones>"
                          "</distribucionVariable></distribucionSemanal><tarea/></sesion>")
        .arg(QString::fromUtf8(id), QString::fromUtf8(subject), QString::fromUtf8(teacher), QString::fromUtf8(group))
        .arg(hours);
}

QString slot(int day, int index, const char* room, const char* id, const char* teacher)
{
    return QStringLiteral("<tramo dia=\"%1\" indice=\"%2\" marco=\"M\"><aula %3><sesion>%4</sesion>"
                          "<profesor>%5</profesor></aula></tramo>")
        .arg(day)
        .arg(index)
        .arg(QString::fromUtf8(room), QString::fromUtf8(id), QString::fromUtf8(teacher));
}

// Lesson 101 placed one hour of two; ANA given 102 and 103 on Tuesday at period 2, both of 1º B.
QString faultyResult(const QString& folder)
{
    QString periods;
    for (int day = 0; day < 5; ++day)
        for (int index = 1; index <= 2; ++index)
            periods += QStringLiteral("<tramo><submarco>M</submarco><dia>%1</dia><indice>%2</indice>"
                                      "<horaEntrada>0%3:00</horaEntrada><horaSalida>0%3:55</horaSalida>"
                                      "<Tipo>Lectiva</Tipo></tramo>")
                           .arg(day)
                           .arg(index)
                           .arg(7 + index);
    const QString xml
        = QStringLiteral("<datosGHC><materias/><profesores>"
                         "<profesor><nombre>ANA</nombre><nombreCompleto>Ana Ruiz</nombreCompleto></profesor>"
                         "<profesor><nombre>ŞPN</nombre><nombreCompleto>Şenol Pınar</nombreCompleto></profesor>"
                         "</profesores><aulas><aula><nombre>Aula π</nombre></aula></aulas>"
                         "<marcosDeHorario><marcoHorario nombre=\"Mañana\" id=\"M\">%1</marcoHorario></marcosDeHorario>"
                         "<grupos><grupo submarco=\"M\"><nombre>1º A</nombre></grupo>"
                         "<grupo submarco=\"M\"><nombre>1º B</nombre></grupo></grupos><sesionesLectivas>%2%3%4"
                         "</sesionesLectivas><horario>%5%6%7</horario></datosGHC>")
              .arg(periods, lesson("101", "Matemáticas", "ANA", "1º A", 2), lesson("102", "Historia", "ANA", "1º B", 1),
                   lesson("103", "Física", "ŞPN", "1º B", 1), slot(0, 1, "id=\"Aula π\"", "101", "ANA"),
                   slot(1, 2, "anonima=\"Aula de grupo\"", "102", "ANA"),
                   slot(1, 2, "anonima=\"Aula de grupo\"", "103", "ANA"));
    const QString path = QDir(folder).filePath(QStringLiteral("ResultadoZentarx.xml"));
    writeFile(path, xml.toUtf8());
    return path;
}

Grid gridOf(const timetable::Timetable& t, Grid::Kind kind, const QString& name)
{
    for (const Grid& g : t.grids)
        if (g.kind == kind && g.name == name)
            return g;
    throw std::runtime_error("no grid");
}
} // namespace

TEST(Timetable, GridsPerGroupTeacherAndRoomWithBothFaultsMarked)
{
    QTemporaryDir temp;
    const timetable::Timetable t = timetable::readTimetable(faultyResult(temp.path()));
    QStringList titles;
    for (const Grid& g : t.grids)
        titles << g.title;
    // Every group, teacher and named room with a slot, nobody without one (ŞPN has none).
    EXPECT_EQ(titles, (QStringList{"Grupo 1º A", "Grupo 1º B", "Profesor Ana Ruiz (ANA)", "Aula Aula π"}));
    EXPECT_EQ(t.days, (QStringList{"Lunes", "Martes", "Miércoles", "Jueves", "Viernes"}));

    ASSERT_EQ(t.hoursProblems.size(), 1u);
    EXPECT_EQ(t.hoursProblems[0].lesson, QStringLiteral("101"));
    EXPECT_EQ(std::pair(t.hoursProblems[0].placed, t.hoursProblems[0].hours), std::pair(qint64(1), qint64(2)));
    EXPECT_TRUE(t.clashes.contains(
        QStringLiteral("el profesor ANA está en 2 sitios a la vez el martes, hora 2 (marco M): sesión 102, sesión 103")));
    EXPECT_TRUE(t.clashes.contains(
        QStringLiteral("el grupo 1º B está en 2 sitios a la vez el martes, hora 2 (marco M): sesión 102, sesión 103")));

    // In ANA's grid, Tuesday's second period holds both lessons, each marked; Monday's first the
    // short lesson, marked for its hours, in its room.
    const Grid ana = gridOf(t, Grid::Kind::Teacher, QStringLiteral("ANA"));
    ASSERT_EQ(ana.rows.size(), 2u);
    EXPECT_EQ(std::tuple(ana.rows[1].index, ana.rows[1].from, ana.rows[1].to), std::tuple(2, QString("09:00"), QString("09:55")));
    const auto& tuesday = ana.cells[1][1];
    ASSERT_EQ(tuesday.size(), 2u);
    EXPECT_TRUE(tuesday[0].clash && tuesday[1].clash);
    EXPECT_EQ(tuesday[0].other, QStringLiteral("1º B"));
    const auto& monday = ana.cells[0][0];
    ASSERT_EQ(monday.size(), 1u);
    EXPECT_TRUE(monday[0].wrongHours);
    EXPECT_FALSE(monday[0].clash);
    EXPECT_EQ(monday[0].room, QStringLiteral("Aula π"));
    EXPECT_EQ(ana.problems, (QStringList{"En dos sitios a la vez el martes, hora 2 (marco M).",
                                         "Sesión 101 (Matemáticas): 1 de 2 horas colocadas."}));
    // A group's grid names the teacher in full.
    EXPECT_EQ(gridOf(t, Grid::Kind::Group, QStringLiteral("1º A")).cells[0][0][0].other, QStringLiteral("Ana Ruiz"));

    const QString html = timetable::timetableHtml(t);
    // ANA's two and 1º B's two in their grids, and 1º B's cell in the groups' overview (ANA, the
    // only teacher, has none).
    EXPECT_EQ(html.count(QStringLiteral("class=\"sesion choque\"")), 5);
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"sesion horas\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<li>Sesión 101 (Matemáticas): 1 de 2 horas colocadas.</li>")));
}

TEST(Timetable, OneGridByNameAndWhatIsNotAResult)
{
    QTemporaryDir temp;
    timetable::Timetable t = timetable::readTimetable(faultyResult(temp.path()));
    timetable::keepOnly(t, {Grid::Kind::Room, QStringLiteral("Aula π")});
    ASSERT_EQ(t.grids.size(), 1u);
    EXPECT_EQ(t.grids[0].title, QStringLiteral("Aula Aula π"));
    EXPECT_TRUE(failsSaying([&] { timetable::keepOnly(t, {Grid::Kind::Teacher, QStringLiteral("ŞPN")}); },
                            {QStringLiteral("no tiene profesor «ŞPN»")}));

    const QString chosen = temp.filePath(QStringLiteral("escuela.xml"));
    QFile::copy(sampleSchool(), chosen);
    EXPECT_TRUE(failsSaying([&] { timetable::readTimetable(chosen); },
                            {QStringLiteral("no tiene sección horario"), QStringLiteral("ResultadoZentar")}));
}

// Gaps are free teaching periods between two lessons of a day within one frame: a break between
// them is no gap, nor are a teacher's morning and evening. An option's students are counted with
// their whole group's lessons, and the whole group split into options only through them.
TEST(Timetable, QualityCountsEachSetOfStudentsOnThePlacedHours)
{
    PlacedTimetable placed;
    for (int day = 0; day < 2; ++day) {
        for (int index = 1; index <= 5; ++index)
            placed.addPeriod("M", day, index, -1, -1, index == 3 ? QStringLiteral("Recreo") : QString());
        for (int index = 1; index <= 2; ++index)
            placed.addPeriod("T", day, index, -1, -1);
    }
    placed.setOptionGroups({{QStringLiteral("1º B"), {QStringLiteral("1º B · Fr"), QStringLiteral("1º B · Al")}}});
    QualityNames names;
    names.groupOrder = QStringList{"1º A", "1º B", "1º B · Fr", "1º B · Al", "2º C"};
    names.frameOfGroup = {{QStringLiteral("2º C"), QStringLiteral("T")}};
    names.teacherLabel = [](const QString& t) { return t == "PAB" ? QStringLiteral("Pablo (PAB)") : t; };
    // Lesson ids: the subject, a dot and a number; who: the teacher, then the groups.
    const auto place = [&](const char* frame, int day, int index, const char* lesson, const char* teacher,
                           const char* group) {
        names.subjectOfLesson.insert(QString::fromUtf8(lesson), QString::fromUtf8(lesson).section(u'.', 0, 0));
        const std::vector<int> who{placed.teacherNumber(QString::fromUtf8(teacher)),
                                   placed.groupNumber(QString::fromUtf8(group))};
        placed.place({day, index, QString::fromUtf8(frame), PlacedHour::Room::Unnamed, {}, QString::fromUtf8(lesson), {}},
                     who, QString::fromUtf8(lesson), false);
    };
    // 1º A: Monday Mat, free, break, Len (1 gap); Tuesday Mat, Len, break, Mat (Mat twice).
    place("M", 0, 1, "Mat.1", "ANA", "1º A");
    place("M", 0, 4, "Len.1", "LUI", "1º A");
    place("M", 1, 1, "Mat.1", "ANA", "1º A");
    place("M", 1, 2, "Len.1", "LUI", "1º A");
    place("M", 1, 4, "Mat.1", "ANA", "1º A");
    // 1º B on Monday: the whole group's Len, then Francés at 2 and Alemán at 5 (2 gaps for
    // Alemán's students); no class on Tuesday.
    place("M", 0, 1, "Len.2", "PAB", "1º B");
    place("M", 0, 2, "Fr.1", "LUI", "1º B · Fr");
    place("M", 0, 5, "Al.1", "PAB", "1º B · Al");
    // 2º C in the evening frame, one hour on Monday; ANA teaches it (two shifts: no gap).
    place("T", 0, 2, "Mat.2", "ANA", "2º C");

    const TimetableQuality q = measureQuality(placed, names);
    EXPECT_EQ(q.studentGaps, 3);
    EXPECT_EQ(q.groupsWithGaps, 2);
    EXPECT_EQ(q.subjectTwiceInADay, 1);
    EXPECT_EQ(q.repeats, QStringList{"Mat en 1º A el martes"});
    EXPECT_EQ(q.shortDays, (QStringList{"1º B · Fr el martes sin clase", "1º B · Al el martes sin clase",
                                        "2º C el lunes con 1 hora"}));
    // ANA: Tuesday 1, break, 4 (1 gap); PAB: Monday 1 and 5 (2); LUI: none.
    EXPECT_EQ(q.teacherGaps, 3);
    EXPECT_EQ(q.mostTeacherGaps, 2);
    EXPECT_EQ(q.teacherWithMost, QStringLiteral("Pablo (PAB)"));
    EXPECT_EQ(timetable::qualityLine(q),
              QStringLiteral("Calidad: 3 horas libres entre clases en 2 grupos; los profesores tienen 3 huecos en total "
                             "(quien más, Pablo (PAB), con 2); 1 vez un grupo tiene dos horas de una materia el mismo "
                             "día (Mat en 1º A el martes); 3 días de grupos sin clase o con una sola hora (1º B · Fr el "
                             "martes sin clase; 1º B · Al el martes sin clase; 2º C el lunes con 1 hora)."));
    EXPECT_EQ(timetable::qualityLine({}), QStringLiteral("Calidad: ningún grupo tiene horas libres entre sus clases; "
                                                         "ningún profesor tiene huecos; ningún grupo tiene dos horas de "
                                                         "una materia el mismo día; todos los grupos tienen dos horas de "
                                                         "clase o más cada día."));
}

// The grids mark their free periods by the same rule: a break between two lessons is no gap.
TEST(Timetable, GridsMarkTheirGaps)
{
    Grid g;
    for (int index = 1; index <= 4; ++index)
        g.rows.push_back({QStringLiteral("M"), index, {}, {}, index != 3, {}});
    g.cells.assign(4, std::vector<std::vector<timetable::Entry>>(2));
    for (const auto& [row, day] : {std::pair(0, 0), std::pair(3, 0), std::pair(0, 1), std::pair(1, 1), std::pair(3, 1)})
        g.cells[size_t(row)][size_t(day)].push_back({});
    timetable::markGridGaps(g);
    EXPECT_EQ(g.gaps, (std::vector<std::vector<bool>>{{false, false}, {true, false}, {false, false}, {false, false}}));
    EXPECT_TRUE(timetable::gridHtml(g, {"Lunes", "Martes"}).contains(QStringLiteral("class=\"hueco\"")));
}

// A co-taught lesson, an option block of 1º A and a Recreo: the second teacher has the lesson in
// their grid, the options clash with their whole group's lesson but not with each other, a class
// in the Recreo is told (a guardia there is not), and the break row is named as the school names it.
TEST(Timetable, SecondTeachersOptionsAndBreaks)
{
    QTemporaryDir temp;
    const auto tramo = [](int index, const char* from, const char* kind) {
        return QStringLiteral("<tramo><submarco>M</submarco><dia>0</dia><indice>%1</indice><horaEntrada>%2</horaEntrada>"
                              "<horaSalida>%2</horaSalida><Tipo>%3</Tipo></tramo>")
            .arg(index)
            .arg(QString::fromUtf8(from), QString::fromUtf8(kind));
    };
    const QString task = QStringLiteral("<sesion id=\"204\"><materia>Guardia de recreo</materia><profesor>BEA</profesor>"
                                        "<grupo/><distribucionSemanal><distribucionVariable><numSesiones>1</numSesiones>"
                                        "</distribucionVariable></distribucionSemanal><tarea>Guardia de</tarea></sesion>");
    const QString xml
        = QStringLiteral("<datosGHC><profesores>"
                         "<profesor><nombre>ANA</nombre><nombreCompleto>Ana Ruiz</nombreCompleto></profesor>"
                         "<profesor><nombre>BEA</nombre><nombreCompleto>Bea Gil</nombreCompleto></profesor>"
                         "</profesores><marcosDeHorario><marcoHorario id=\"M\">%1%2</marcoHorario></marcosDeHorario>"
                         "<grupos><grupo submarco=\"M\"><nombre>1º A</nombre></grupo>"
                         "<grupo submarco=\"M\"><nombre>1º A · Francés</nombre></grupo>"
                         "<grupo submarco=\"M\"><nombre>1º A · Alemán</nombre></grupo></grupos>"
                         "<sesionesLectivas>%3%4%5%6</sesionesLectivas><horario>%7%8%9</horario></datosGHC>")
              .arg(tramo(1, "08:00", "Lectiva"), tramo(2, "09:00", "Recreo"),
                   QString(lesson("201", "Matemáticas", "ANA", "1º A", 1))
                       .replace("<profesor>ANA</profesor>", "<profesor>ANA</profesor><profesor>BEA</profesor>"),
                   lesson("202", "Francés", "FRA", "1º A · Francés", 2), lesson("203", "Alemán", "ALE", "1º A · Alemán", 1),
                   task, slot(0, 1, "anonima=\"Aula de grupo\"", "201", "ANA") + slot(0, 1, "anonima=\"Aula de grupo\"", "202", "FRA"),
                   slot(0, 1, "anonima=\"Aula de grupo\"", "203", "ALE") + slot(0, 2, "anonima=\"Aula de grupo\"", "202", "FRA"),
                   slot(0, 2, "anonima=\"Aula de grupo\"", "204", "BEA"));
    const QString path = temp.filePath(QStringLiteral("ResultadoZentarx.xml"));
    writeFile(path, xml.toUtf8());
    const timetable::Timetable t = timetable::readTimetable(path);

    EXPECT_EQ(t.clashes, (QStringList{"el grupo 1º A · Francés está en 2 sitios a la vez el lunes, hora 1 (marco M): "
                                      "sesión 201, sesión 202",
                                      "el grupo 1º A · Alemán está en 2 sitios a la vez el lunes, hora 1 (marco M): "
                                      "sesión 201, sesión 203"}));
    // The import's sentence: one check for both.
    EXPECT_EQ(t.inBreaks, (QStringList{"sesión 202 está en un tramo que no es lectivo («Recreo»): el lunes, "
                                       "hora 2 (marco M)"}));
    const Grid bea = gridOf(t, Grid::Kind::Teacher, QStringLiteral("BEA"));
    ASSERT_EQ(bea.rows.size(), 2u);
    EXPECT_EQ(bea.cells[0][0].at(0).lesson, QStringLiteral("201"));
    EXPECT_EQ(bea.cells[1][0].at(0).subject, QStringLiteral("Guardia de recreo"));
    EXPECT_TRUE(bea.problems.isEmpty()) << bea.problems.join(u'\n').toStdString();
    EXPECT_EQ(gridOf(t, Grid::Kind::Group, QStringLiteral("1º A")).cells[0][0].at(0).other, QStringLiteral("Ana Ruiz, Bea Gil"));
    // The whole group's grid shows its options' hours, each saying whose it is; no room is written.
    QStringList subjects;
    const Grid group = gridOf(t, Grid::Kind::Group, QStringLiteral("1º A"));
    for (const timetable::Entry& e : group.cells[0][0]) {
        subjects << e.subject;
        EXPECT_TRUE(e.room.isEmpty());
    }
    EXPECT_EQ(subjects, (QStringList{"Matemáticas", "Francés (1º A · Francés)", "Alemán (1º A · Alemán)"}));
    const QString html = timetable::timetableHtml(t);
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Recreo<br>09:00–09:00</th>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Aula de grupo")));
    EXPECT_TRUE(html.contains(QStringLiteral("clases en recreos: 1")));
}

// The school at a glance: short names with their key, a row per teacher, a column per teaching
// period of the frame's week, split past kOverviewRows rows.
TEST(Timetable, OverviewsShortenNamesAndSplitPages)
{
    const struct {
        const char* name;
        const char* brief;
    } names[] = {{"1º ESO A", "1ºEA"}, {"Lengua Castellana y Literatura", "LCyL"}, {"Latín", "Latín"},
                 {"Guardia de patio", "GdP"}, {"  2º   BACH  B ", "2ºBB"}};
    for (const auto& n : names)
        EXPECT_EQ(timetable::shortName(QString::fromUtf8(n.name)), QString::fromUtf8(n.brief)) << n.name;

    timetable::Timetable t;
    t.days = QStringList{"Lunes", "Martes"};
    const auto teacher = [&](int n) {
        Grid g;
        g.kind = Grid::Kind::Teacher;
        g.name = QStringLiteral("T%1").arg(n);
        g.label = QStringLiteral("Teacher %1").arg(n);
        g.rows = {{"M", 1, "08:00", "09:00", true, {}}, {"M", 2, "09:00", "09:30", false, "Recreo"},
                  {"M", 3, "09:30", "10:30", true, {}}};
        g.cells.assign(3, std::vector<std::vector<timetable::Entry>>(2));
        timetable::Entry e;
        e.lesson = QString::number(n);
        e.subject = e.baseSubject = QStringLiteral("Matemáticas");
        // The last, alone on the second page, teaches another group.
        e.other = size_t(n) < timetable::kOverviewRows ? QStringLiteral("1º ESO A") : QStringLiteral("2º ESO B");
        g.cells[n % 2 == 0 ? 0 : 2][1].push_back(e);
        return g;
    };
    for (size_t n = 0; n < timetable::kOverviewRows + 1; ++n)
        t.grids.push_back(teacher(int(n)));
    const timetable::SummarySheets summary(t);
    // Two overview pages, then a cover sheet per day.
    ASSERT_EQ(summary.size(), 2u + 2u);
    const std::vector<timetable::Sheet> sheets{summary[0], summary[1]};
    EXPECT_EQ(sheets[0].title, QStringLiteral("Profesores, marco M (1 de 2)"));
    EXPECT_EQ(sheets[0].columns, (QStringList{"Lu 1", "Lu 3", "Ma 1", "Ma 3"})); // the Recreo is no column
    EXPECT_EQ(sheets[0].rows.size(), timetable::kOverviewRows);
    EXPECT_EQ(sheets[1].rows.size(), 1u);
    EXPECT_EQ(sheets[0].rows[1].first, QStringLiteral("Teacher 1"));
    ASSERT_EQ(sheets[0].cells[1][3].blocks.size(), 1u); // Teacher 1: Tuesday's third period
    EXPECT_EQ(sheets[0].cells[1][3].blocks[0].plain, QStringLiteral("1ºEA"));
    EXPECT_TRUE(sheets[0].cells[1][2].blocks.empty());
    // Each page's key says what its own short names stand for, and no more.
    EXPECT_EQ(sheets[0].key, QStringLiteral("Clave: 1ºEA: 1º ESO A"));
    EXPECT_EQ(sheets[1].key, QStringLiteral("Clave: 2ºEB: 2º ESO B"));
}

// Sheets made on another thread come in order, more of them than it makes ahead; a failure in
// making one is raised where the next is asked for, after those made before it; and a run left
// half-read stops.
TEST(Timetable, SheetsMadeAheadComeInOrderAndCarryTheirFailure)
{
    const auto titled = [](size_t n) {
        timetable::Sheet sheet;
        sheet.title = QString::number(n);
        return sheet;
    };
    {
        timetable::SheetsAhead ahead(20, titled);
        for (size_t n = 0; n < 20; ++n)
            EXPECT_EQ(ahead.next().title, QString::number(n));
    }
    {
        timetable::SheetsAhead ahead(20, [&](size_t n) {
            if (n == 2)
                throw RunError(QStringLiteral("sin memoria"));
            return titled(n);
        });
        EXPECT_EQ(ahead.next().title, QStringLiteral("0"));
        EXPECT_EQ(ahead.next().title, QStringLiteral("1"));
        EXPECT_THROW(ahead.next(), RunError);
    }
    timetable::SheetsAhead halfRead(1000, titled);
    EXPECT_EQ(halfRead.next().title, QStringLiteral("0"));
}

// Calendars' file names: what Windows forbids replaced, letter case aside (as Windows compares
// names), cut to what every file system takes; each calendar its own file, all written, the same
// UIDs on every run.
TEST(Timetable, CalendarsEachTheirOwnFileWhateverTheirNames)
{
    QTemporaryDir temp;
    const QString longName(300, u'L');
    const QStringList teachers{QStringLiteral("J:PR"), QStringLiteral("J?PR"), QStringLiteral("ana"), QStringLiteral("ANA"),
                               longName};
    QString people, lessons, slots;
    for (qsizetype i = 0; i < teachers.size(); ++i) {
        const QByteArray name = teachers[i].toUtf8();
        const QByteArray id = QByteArray::number(201 + i);
        people += QStringLiteral("<profesor><nombre>%1</nombre></profesor>").arg(teachers[i]);
        lessons += lesson(id.constData(), "Historia", name.constData(), "1º A", 1);
        slots += slot(int(i), 1, "anonima=\"Aula de grupo\"", id.constData(), name.constData());
    }
    QString periods;
    for (int day = 0; day < 5; ++day)
        periods += QStringLiteral("<tramo><submarco>M</submarco><dia>%1</dia><indice>1</indice><horaEntrada>08:00"
                                  "</horaEntrada><horaSalida>08:55</horaSalida><Tipo>Lectiva</Tipo></tramo>")
                       .arg(day);
    const QString path = temp.filePath(QStringLiteral("ResultadoZentarx.xml"));
    writeFile(path, QStringLiteral("<datosGHC><materias/><profesores>%1</profesores><aulas/><marcosDeHorario>"
                                   "<marcoHorario nombre=\"Mañana\" id=\"M\">%2</marcoHorario></marcosDeHorario><grupos>"
                                   "<grupo submarco=\"M\"><nombre>1º A</nombre></grupo></grupos><sesionesLectivas>%3"
                                   "</sesionesLectivas><horario>%4</horario></datosGHC>")
                        .arg(people, periods, lessons, slots)
                        .toUtf8());
    const timetable::Timetable table = timetable::readTimetable(path);
    const timetable::CalendarSpan span{QDate(2026, 9, 14), QDate(2027, 6, 22), QDate(2026, 9, 1)};
    for (int round = 0; round < 2; ++round) {
        const QString folder = temp.filePath(QStringLiteral("ics%1").arg(round));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList names;
        const timetable::CalendarsWritten written = timetable::writeCalendars(table, span, [&](const QString& name, const QByteArray& content) {
            names << name;
            ASSERT_FALSE(writeWholeFile(QDir(folder).filePath(name), content).has_value()) << name.toStdString();
        });
        EXPECT_EQ(written.files, 6); // five teachers and the group
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6) << names.join(u'|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("profesor J_PR.ics")) && names.contains(QStringLiteral("profesor J_PR (2).ics")))
            << names.join(u'|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("profesor ana.ics")) && names.contains(QStringLiteral("profesor ANA (2).ics")))
            << names.join(u'|').toStdString();
        for (const QString& name : names)
            EXPECT_LE(name.toUtf8().size(), 200) << name.toStdString();
    }
    for (const QString& name : QDir(temp.filePath(QStringLiteral("ics0"))).entryList(QDir::Files))
        EXPECT_EQ(readFile(temp.filePath(QStringLiteral("ics0/") + name)), readFile(temp.filePath(QStringLiteral("ics1/") + name)))
            << name.toStdString();
}

// Whose week changed: one lesson moved from Monday 1st to Friday 2nd changes its teacher's and
// its group's week and nobody else's.
TEST(Timetable, WeekChangesNameWhoseWeekMoved)
{
    QTemporaryDir temp;
    const QString before = faultyResult(temp.path());
    const QString after = temp.filePath(QStringLiteral("ResultadoZentary.xml"));
    QByteArray moved = readFile(before);
    moved.replace(slot(0, 1, "id=\"Aula π\"", "101", "ANA").toUtf8(), slot(4, 2, "id=\"Aula π\"", "101", "ANA").toUtf8());
    writeFile(after, moved);
    const QStringList lines
        = timetable::weekChangeLines(timetable::weekChanges(timetable::readTimetable(before), timetable::readTimetable(after)));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Ana Ruiz (ANA): lunes 1ª → viernes 2ª"),
                                  QStringLiteral("1º A: lunes 1ª → viernes 2ª")}));
    EXPECT_TRUE(timetable::weekChanges(timetable::readTimetable(before), timetable::readTimetable(before)).empty());
}
