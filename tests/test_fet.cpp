// The FET file made from an export's tables, and FET's solution read back, on small schools made
// here as table rows.
#include "fet/fet_file.h"
#include "fet/fet_rules.h"
#include "fet/fet_solution.h"
#include "fet/school_fit.h"
#include "platform/error.h"
#include "platform/xml_document.h"
#include "tables/period_kinds.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quintaro;
using namespace quintaro::test;

namespace {
// Two days; frame "0" (M) with three periods a day, the second a break; frame "1" (T) with two.
// Group G1 in M, G2 in T; lesson 101 of 2 hours for G1 (teacher "?PN", written "ŞPN" in the
// document), lesson 102 of 1 hour for G2; one ordinary room and one generic.
tables::SchoolTables twoFrames()
{
    tables::SchoolTables s;
    for (int day = 1; day <= 2; ++day) {
        const QString name = day == 1 ? QStringLiteral("Lunes") : QStringLiteral("Martes");
        s.periods.push_back({day, 1, name, "08:00", "09:00", "0", "M", "Lectiva"});
        s.periods.push_back({day, 2, name, "09:00", "09:30", "0", "M", "Recreo"});
        s.periods.push_back({day, 3, name, "09:30", "10:30", "0", "M", "Lectiva"});
        s.periods.push_back({day, 1, name, "15:00", "16:00", "1", "T", "Lectiva"});
        s.periods.push_back({day, 2, name, "16:00", "17:00", "1", "T", ""});
    }
    s.groups = {{"G1", "ESO", "1", "A", "1º ESO A", "0"}, {"G2", "BACH", "1", "A", "1º Bachillerato A", "1"}};
    for (const auto& g : s.groups)
        s.frameOfGroup.insert(g.code, g.frame);
    s.teachers = {{"?PN", "Şenol Pınar"}, {"ANA", "Ana Ruiz"}};
    s.subjects = {{"Matemátic", "Matemáticas"}, {"Historia", "Historia"}};
    s.rooms = {{"Aula 1", "Aula 1", false}, {"Aula rupo1", "Aula de grupo", true}};
    s.lessons = {{"Matemátic", "?PN", "G1", "ESO", "1", "A", "", 2, 101}, {"Historia", "ANA", "G2", "BACH", "1", "A", "", 1, 102}};
    return s;
}

OriginalNames documentNames()
{
    OriginalNames names;
    names.teacherOfCode.insert(QStringLiteral("?PN"), QStringLiteral("ŞPN"));
    return names;
}

QStringList texts(const XmlDocument& doc, const QString& path)
{
    QStringList found;
    for (const XmlNode& n : doc.select(path))
        found << n.text().trimmed();
    return found;
}

// Day and hour pairs ("Lunes/M 2 09:00-09:30") under a constraint's element.
QStringList times(const XmlNode& constraint, const char* element)
{
    QStringList found;
    for (const XmlNode& t : constraint.children(element))
        found << t.firstChild("Day").text() + u'/' + t.firstChild("Hour").text();
    return found;
}
} // namespace

// Two frames: each day of the week is a FET day per frame, so that FET counts a teacher's gaps
// within each frame; one frame keeps the week's days and its own hours.
TEST(FetFile, EachFrameItsOwnDaysGroupsInTheirOwnFrameBreaksForEverybody)
{
    const fet::FetFile file = fet::writeFetFile(twoFrames(), documentNames(), {"escuela.xml", {"M", "T"}, {}, {}, {}});
    const XmlDocument doc = XmlDocument::parse(file.xml);
    EXPECT_EQ(texts(doc, "/fet/Days_List/Day/Name"), (QStringList{"Lunes M", "Lunes T", "Martes M", "Martes T"}));
    EXPECT_EQ(texts(doc, "/fet/Hours_List/Hour/Name"), (QStringList{"1ª", "2ª", "3ª"}));
    tables::SchoolTables morning = twoFrames();
    std::erase_if(morning.periods, [](const tables::PeriodRow& p) { return p.frame == u"1"; });
    const XmlDocument oneFrame = XmlDocument::parse(fet::writeFetFile(morning, documentNames(), {"e.xml", {"M"}, {}, {}, {}}).xml);
    EXPECT_EQ(texts(oneFrame, "/fet/Days_List/Day/Name"), (QStringList{"Lunes", "Martes"}));
    EXPECT_EQ(texts(oneFrame, "/fet/Hours_List/Hour/Name"), (QStringList{"M 1 08:00-09:00", "M 2 09:00-09:30", "M 3 09:30-10:30"}));
    // The teacher as the document wrote it, the whole name in the comments; the generic room left out.
    EXPECT_EQ(texts(doc, "/fet/Teachers_List/Teacher/Name"), (QStringList{"ŞPN", "ANA"}));
    EXPECT_EQ(texts(doc, "/fet/Teachers_List/Teacher/Comments"), (QStringList{"Şenol Pınar", "Ana Ruiz"}));
    EXPECT_EQ(texts(doc, "/fet/Rooms_List/Room/Name"), QStringList{"Aula 1"});
    EXPECT_EQ(texts(doc, "/fet/Students_List/Year/Name"), (QStringList{"Curso ESO 1", "Curso BACH 1"}));
    EXPECT_EQ(texts(doc, "/fet/Students_List/Year/Group/Name"), (QStringList{"1º ESO A", "1º Bachillerato A"}));
    // One activity per hour, a lesson's hours one group, its id in the comments.
    EXPECT_EQ(texts(doc, "/fet/Activities_List/Activity/Id"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(texts(doc, "/fet/Activities_List/Activity/Activity_Group_Id"), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(texts(doc, "/fet/Activities_List/Activity/Comments"), (QStringList{"sesión 101", "sesión 101", "sesión 102"}));
    EXPECT_EQ(texts(doc, "/fet/Activities_List/Activity/Teacher"), (QStringList{"ŞPN", "ŞPN", "ANA"}));
    EXPECT_EQ(file.lessonOfActivity, (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(fet::framesInComments(doc.root().firstChild("Comments").text()), (QStringList{"M", "T"}));

    // The break of frame M is nobody's time, and so is T's third hour, which T lacks; T's unnamed
    // kind counts as teaching.
    const XmlNodeList& breaks = doc.select("/fet/Time_Constraints_List/ConstraintBreakTimes");
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(times(breaks[0], "Break_Time"), (QStringList{"Lunes M/2ª", "Lunes T/3ª", "Martes M/2ª", "Martes T/3ª"}));
    // Each group is kept out of the other frame's teaching hours.
    const XmlNodeList& away = doc.select("/fet/Time_Constraints_List/ConstraintStudentsSetNotAvailableTimes");
    ASSERT_EQ(away.size(), 2u);
    EXPECT_EQ(away[0].firstChild("Students").text(), QStringLiteral("1º ESO A"));
    EXPECT_EQ(times(away[0], "Not_Available_Time"), (QStringList{"Lunes T/1ª", "Lunes T/2ª", "Martes T/1ª", "Martes T/2ª"}));
    EXPECT_EQ(times(away[1], "Not_Available_Time"), (QStringList{"Lunes M/1ª", "Lunes M/3ª", "Martes M/1ª", "Martes M/3ª"}));
    // A lesson's two hours on two days, as FET proposes (not compulsory).
    const XmlNodeList& spread = doc.select("/fet/Time_Constraints_List/ConstraintMinDaysBetweenActivities");
    ASSERT_EQ(spread.size(), 1u);
    EXPECT_EQ(spread[0].firstChild("Weight_Percentage").text(), QStringLiteral("95"));
}

TEST(FetFile, NamesFetWouldConfuseAreKeptApart)
{
    tables::SchoolTables s = twoFrames();
    // Two teachers the document calls alike, and a group named like a year.
    s.teachers = {{"JGM", "Jesús García"}, {"JGM1", "José Gil"}};
    OriginalNames names;
    names.teacherOfCode.insert(QStringLiteral("JGM1"), QStringLiteral("JGM"));
    s.groups[1].name = QStringLiteral("Curso ESO 1");
    const XmlDocument doc = XmlDocument::parse(fet::writeFetFile(s, names, {"x.xml", {"M"}, {}, {}, {}}).xml);
    EXPECT_EQ(texts(doc, "/fet/Teachers_List/Teacher/Name"), (QStringList{"JGM", "JGM (JGM1)"}));
    EXPECT_EQ(texts(doc, "/fet/Students_List/Year/Name"), (QStringList{"Curso ESO 1 (ESO 1)", "Curso BACH 1"}));
}

namespace {
// An activities file as fet-cl writes it: Id, Day, Hour, Room for each activity.
QString activitiesFile(const QString& folder, const QList<QStringList>& rows)
{
    QByteArray xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Activities_Timetable>\n";
    for (const QStringList& r : rows)
        xml += QStringLiteral("<Activity><Id>%1</Id><Day>%2</Day><Hour>%3</Hour><Room>%4</Room></Activity>\n")
                   .arg(r.value(0), r.value(1), r.value(2), r.value(3))
                   .toUtf8();
    xml += "</Activities_Timetable>\n";
    const QString path = QDir(folder).filePath(QStringLiteral("escuela_activities.xml"));
    writeFile(path, xml);
    return path;
}
} // namespace

TEST(FetSolution, PlacedAndUnplacedHoursAndWhatIsNotOfThisSchool)
{
    QTemporaryDir temp;
    const tables::SchoolTables school = twoFrames();
    const fet::FetFile file = fet::writeFetFile(school, {}, {"escuela.xml", {"M", "T"}, {}, {}, {}});
    const auto read = [&](const QList<QStringList>& rows) {
        return fet::readSolution(fet::findSolution(activitiesFile(temp.path(), rows)), school, file);
    };

    // FET's names for the frames' own days, or (a solution of a file written with one list of
    // hours) the week's days and the frames' hours.
    const fet::Solution solved = read({{"1", "Lunes M", "1ª", "Aula 1"},
                                       {"2", "", "", ""},
                                       {"3", "Martes", "T 2 16:00-17:00", ""}});
    ASSERT_EQ(solved.hours.size(), 3u);
    EXPECT_EQ(solved.unplaced, 1);
    EXPECT_FALSE(solved.lessonsChecked); // no data file beside it: the caller says so
    EXPECT_EQ(solved.hours[0].lesson, 0u);
    EXPECT_EQ(school.periods[size_t(solved.hours[0].period)].hour, 1);
    EXPECT_EQ(solved.hours[0].room, QStringLiteral("Aula 1")); // back to its AULAT code
    EXPECT_EQ(solved.hours[1].period, -1);
    const tables::PeriodRow& tuesday = school.periods[size_t(solved.hours[2].period)];
    EXPECT_EQ(std::tuple(tuesday.day, tuesday.hour, tuesday.frame), std::tuple(2, 2, QStringLiteral("1")));

    const struct {
        const char* name;
        QList<QStringList> rows;
        const char* said;
    } wrong[] = {
        {"fewer activities", {{"1", "Lunes", "M 1 08:00-09:00", ""}}, "la solución tiene 1 actividades y el documento da 3"},
        {"an unknown id", {{"1", "", "", ""}, {"2", "", "", ""}, {"9", "", "", ""}}, "actividad «9» desconocida"},
        {"an hour the grid lacks",
         {{"1", "Lunes", "M 9", ""}, {"2", "", "", ""}, {"3", "", "", ""}},
         "a la hora «M 9», que el documento no tiene"},
        // Edited in FET's window: G1's lesson moved to an evening hour. It is not taken as the
        // same period number of the morning.
        {"an hour of the other frame",
         {{"1", "Lunes T", "1ª", ""}, {"2", "", "", ""}, {"3", "", "", ""}},
         "está el «Lunes T» a la hora «1ª», que es de otro marco horario que el de su grupo"},
        {"an hour of the other frame, named as one list of hours",
         {{"1", "Lunes", "T 1 15:00-16:00", ""}, {"2", "", "", ""}, {"3", "", "", ""}},
         "está el «Lunes» a la hora «T 1 15:00-16:00», que es de otro marco horario que el de su grupo"},
        // Without FET's data beside it, activities in another order show as a teacher and a
        // group twice at once, which FET never does.
        {"lessons in another order",
         {{"1", "Lunes", "M 1 08:00-09:00", ""}, {"2", "Lunes", "M 1 08:00-09:00", ""}, {"3", "", "", ""}},
         "las actividades 1 y 2 ponen al profesor ?PN dos veces el «Lunes» a la hora «M 1 08:00-09:00»"},
    };
    for (const auto& c : wrong)
        EXPECT_TRUE(failsSaying([&] { read(c.rows); }, {QStringLiteral("no es de este documento"), QString::fromUtf8(c.said)}))
            << c.name;
    EXPECT_TRUE(failsSaying([&] { fet::findSolution(temp.filePath(QStringLiteral("nada"))); }, {QStringLiteral("No existe")}));
}

TEST(PeriodKinds, BreaksByTheirWordsWithoutCaseOrAccentsTeachingOtherwise)
{
    const tables::PeriodKinds usual;
    for (const char* teaching : {"", "Lectiva", "LECTIVA", "lectivo", "Clase", "Horas de clase", "Tutoría"})
        EXPECT_TRUE(usual.isTeaching(QString::fromUtf8(teaching))) << teaching;
    for (const char* pause : {"Recreo", "RECREO 2", "recreo-largo", "Descanso", "Patio", "Comida", "Almuerzo",
                              "Comedor", "Pausa", "No lectiva", "NO LECTIVO", "  Récreo  "})
        EXPECT_TRUE(usual.isBreak(QString::fromUtf8(pause))) << pause;
    // A school's own words for its breaks, as --no-lectivos gives them.
    const tables::PeriodKinds school({QStringLiteral("Cambio de clase"), QStringLiteral("TUTORÍA")});
    EXPECT_TRUE(school.isBreak(QStringLiteral("cambio de CLASE")));
    EXPECT_TRUE(school.isBreak(QStringLiteral("tutoria")));
    EXPECT_TRUE(school.isTeaching(QStringLiteral("Clase")));
}

TEST(PeriodKinds, KindsTakenAndGroupsThatCannotFit)
{
    tables::SchoolTables s = twoFrames(); // M: 2 teaching periods a day and a Recreo; T: 2 periods
    EXPECT_EQ(tables::kindsTaken(s.periods, tables::PeriodKinds()),
              (QStringList{"'Lectiva': lectivo, 6 tramos", "'Recreo': no lectivo, 2 tramos", "'': lectivo, 2 tramos"}));
    EXPECT_TRUE(tables::groupsOverTheirPeriods(s, tables::PeriodKinds()).isEmpty());
    // A school whose "Lectiva" periods are its breaks: G1's frame has none left; G2, 3 hours in its
    // frame's two periods without a Tipo.
    s.lessons[1].hours = 3;
    const QStringList problems = tables::groupsOverTheirPeriods(s, tables::PeriodKinds({QStringLiteral("Lectiva")}));
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("El grupo 1º ESO A no tiene ningún tramo lectivo"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("El grupo 1º Bachillerato A tiene 3 horas de clase a la semana y "
                                                      "su marco horario solo 2 tramos lectivos")))
        << problems[1].toStdString();
}

TEST(SchoolFit, TeachersCountedAgainstTheClockTimesOfTheirGroupsFrames)
{
    tables::SchoolTables s = twoFrames(); // M teaches 08:00-09:00 and 09:30-10:30 on each of 2 days
    // The afternoon frame moved to overlap the morning: 08:30-09:30 and 09:30-10:30.
    for (tables::PeriodRow& p : s.periods)
        if (p.frame == QLatin1StringView("1")) {
            p.from = p.hour == 1 ? QStringLiteral("08:30") : QStringLiteral("09:30");
            p.to = p.hour == 1 ? QStringLiteral("09:30") : QStringLiteral("10:30");
        }
    s.lessons = {{"Matemátic", "ANA", "G1", "ESO", "1", "A", "", 3, 101},
                 {"Historia", "?PN", "G2", "BACH", "1", "A", "", 2, 102}};
    OriginalNames names = documentNames();
    const tables::PeriodKinds kinds;
    EXPECT_TRUE(fet::schoolFit(s, names, kinds).errors.isEmpty()); // 3 of M's 4, 2 of T's 4
    // ANA also teaching lesson 102 beside its teacher: 5 hours, and only 4 periods a person can
    // be in (two a day, since the frames share their clock times).
    names.sharedLessons.insert(102, {{QStringLiteral("ANA")}, {}});
    EXPECT_EQ(fet::schoolFit(s, names, kinds).errors,
              QStringList{"Ana Ruiz (ANA) tiene 5 horas de clase a la semana, y los marcos horarios de sus grupos "
                          "tienen solo 4 tramos lectivos a horas distintas: quite horas a este profesor en Escolaria o "
                          "repártalas con otro"});
    // With at most one hour a day, Şenol Pınar's 2 hours still fit in the 2 days; Ana's 3 (alone) do not.
    names.sharedLessons.clear();
    EXPECT_EQ(fet::schoolFit(s, names, kinds, {1, {}}).errors,
              QStringList{"Ana Ruiz (ANA) tiene 3 horas de clase a la semana, y el marco horario de sus grupos tiene "
                          "solo 2 tramos lectivos a horas distintas con 1 al día como mucho (--horas-dia-profesor): "
                          "quite horas a este profesor en Escolaria o repártalas con otro"});
    // The school's FET rules keeping Ana from the first period of both days, named as FET names
    // them (a time the week does not have is no period).
    fet::FetFile file = fet::writeFetFile(s, names, {"e.xml", {"M", "T"}, {}, {}, {}});
    const auto away = fet::awayPeriods({{QStringLiteral("ANA"),
                                         {{QStringLiteral("Lunes"), QStringLiteral("M 1 08:00-09:00")},
                                          {QStringLiteral("Martes"), QStringLiteral("M 1 08:00-09:00")},
                                          {QStringLiteral("Domingo"), QStringLiteral("M 1 08:00-09:00")}}}},
                                       file, s);
    ASSERT_EQ(away.value(QStringLiteral("ANA")).size(), 2);
    for (size_t p : away.value(QStringLiteral("ANA")))
        EXPECT_EQ(s.periods[p].from, QStringLiteral("08:00"));
    EXPECT_TRUE(fet::schoolFit(s, names, kinds).errors.isEmpty()); // 3 of M's 4
    EXPECT_EQ(fet::schoolFit(s, names, kinds, {-1, away}).errors,
              QStringList{"Ana Ruiz (ANA) tiene 3 horas de clase a la semana, y el marco horario de sus grupos tiene "
                          "solo 2 tramos lectivos a horas distintas en que sus reglas de FET (--reglas) lo dejan (2 "
                          "menos): quite horas a este profesor en Escolaria o repártalas con otro"});
}

// Class every day, two hours at least: asked of a group whose week (its own hours and its
// lightest option's) has two for each day its frame teaches, and of no other.
TEST(FetFile, FullDaysWhereTheWeekHasTheHours)
{
    tables::SchoolTables s = twoFrames(); // two days; G1 in M (2 teaching periods a day), G2 in T (2)
    s.groups.push_back({"G1a", "ESO", "1", "A", "1º ESO A · Francés", "0"});
    s.groups.push_back({"G1b", "ESO", "1", "A", "1º ESO A · Alemán", "0"});
    for (const auto& g : s.groups)
        s.frameOfGroup.insert(g.code, g.frame);
    // G1: 2 own hours, options of 2 and 1: its lightest week has 3 of the 4 two full days need.
    s.lessons = {{"Matemátic", "?PN", "G1", "ESO", "1", "A", "", 2, 101},
                 {"Historia", "ANA", "G1a", "ESO", "1", "A", "", 2, 102},
                 {"Historia", "ANA", "G1b", "ESO", "1", "A", "", 1, 103},
                 {"Historia", "ANA", "G2", "BACH", "1", "A", "", 4, 104}};
    const auto minimumOf = [&](const tables::SchoolTables& school, bool asked) {
        fet::SchoolRules rules;
        rules.fullDays = asked;
        const XmlDocument doc = XmlDocument::parse(fet::writeFetFile(school, documentNames(), {"e.xml", {"M", "T"}, {}, rules, {}}).xml);
        // Each frame has days of its own, so the other frame's are empty for a group: each of
        // its own days asks its lessons (its options' too) to take two periods at least.
        QStringList found;
        for (const XmlNode& c : doc.select("/fet/Time_Constraints_List/ConstraintStudentsSetMinHoursDaily"))
            found << c.firstChild("Students").text() + u' ' + c.firstChild("Minimum_Hours_Daily").text() + u' '
                         + c.firstChild("Allow_Empty_Days").text() + u' ' + c.firstChild("Weight_Percentage").text();
        for (const XmlNode& c : doc.select("/fet/Time_Constraints_List/ConstraintActivitiesOccupyMinTimeSlotsFromSelection")) {
            QStringList ids;
            for (const XmlNode& id : c.children("Activity_Id"))
                ids << id.text();
            QStringList slots;
            for (const XmlNode& t : c.children("Selected_Time_Slot"))
                slots << t.firstChild("Selected_Day").text() + u'/' + t.firstChild("Selected_Hour").text();
            found << c.firstChild("Comments").text().section(u':', 0, 0) + u' ' + ids.join(u',') + u' ' + slots.join(u',')
                         + QStringLiteral(" ≥") + c.firstChild("Min_Number_of_Occupied_Time_Slots").text();
        }
        return found;
    };
    EXPECT_EQ(minimumOf(s, true), (QStringList{"1º Bachillerato A 2 true 100", "[Quintaro] 1º Bachillerato A 6,7,8,9 Lunes T/1ª,Lunes T/2ª ≥2",
                                               "[Quintaro] 1º Bachillerato A 6,7,8,9 Martes T/1ª,Martes T/2ª ≥2"}));
    s.lessons[2].hours = 2; // now each option's week has 4
    EXPECT_EQ(minimumOf(s, true),
              (QStringList{"1º ESO A 2 true 100", "1º Bachillerato A 2 true 100",
                           "[Quintaro] 1º ESO A 1,2,3,4,5,6 Lunes M/1ª,Lunes M/3ª ≥2",
                           "[Quintaro] 1º ESO A 1,2,3,4,5,6 Martes M/1ª,Martes M/3ª ≥2",
                           "[Quintaro] 1º Bachillerato A 7,8,9,10 Lunes T/1ª,Lunes T/2ª ≥2",
                           "[Quintaro] 1º Bachillerato A 7,8,9,10 Martes T/1ª,Martes T/2ª ≥2"}));
    EXPECT_TRUE(minimumOf(s, false).isEmpty());
    // A day with a single teaching period for T: no group of T can have two hours that day.
    std::erase_if(s.periods, [](const tables::PeriodRow& p) { return p.frame == u"1" && p.day == 2 && p.hour == 2; });
    EXPECT_EQ(minimumOf(s, true),
              (QStringList{"1º ESO A 2 true 100", "[Quintaro] 1º ESO A 1,2,3,4,5,6 Lunes M/1ª,Lunes M/3ª ≥2",
                           "[Quintaro] 1º ESO A 1,2,3,4,5,6 Martes M/1ª,Martes M/3ª ≥2"}));
}

TEST(SchoolRules, EasedOneStepAtATimeThenAskedBack)
{
    const fet::SchoolRules asked; // no student gaps, early starts, 3 teacher gaps, different days
    QString what;
    QStringList steps;
    fet::SchoolRules rules = asked;
    while (const auto eased = fet::easedOnce(rules, false, &what)) {
        rules = *eased;
        steps << what;
    }
    EXPECT_EQ(steps, (QStringList{"profesores con 4 huecos a la semana como mucho",
                                  "profesores con 5 huecos a la semana como mucho",
                                  "profesores con 6 huecos a la semana como mucho", "profesores sin límite de huecos",
                                  "grupos que pueden empezar después de su primer tramo",
                                  "grupos que pueden tener días de una hora o sin clase",
                                  "horas de una sesión que pueden caer el mismo día"}));
    EXPECT_EQ(rules.studentGaps, 0); // the students' gaps only when asked
    // Asking more: the rules given up come back first, then the teachers' gaps come down to none.
    steps.clear();
    while (const auto firmer = fet::tightenedOnce(rules, asked, true, &what)) {
        rules = *firmer;
        steps << what;
    }
    EXPECT_EQ(steps.mid(0, 4), (QStringList{"grupos que empiezan cada día en su primer tramo",
                                            "grupos con clase todos los días",
                                            "las horas de una sesión en días distintos",
                                            "profesores con 6 huecos a la semana como mucho"}));
    EXPECT_EQ(steps.last(), QStringLiteral("profesores sin huecos"));
    EXPECT_FALSE(fet::tightenedOnce(rules, asked, true, &what));
    // The different days firm, where the search asks for it, before the teachers' gaps.
    fet::SchoolRules firmWanted = asked;
    firmWanted.firmDays = true;
    ASSERT_TRUE(fet::tightenedOnce(asked, firmWanted, true, &what));
    EXPECT_EQ(what, QStringLiteral("las horas de una sesión siempre en días distintos"));
    fet::SchoolRules loose = asked;
    loose.teacherGaps = 2;
    EXPECT_FALSE(fet::tightenedOnce(loose, asked, false, &what)); // teachers' gaps no further
    const fet::RulesChange change = fet::rulesChange(asked, loose);
    EXPECT_EQ(change.firmer, QStringList{"profesores con 2 huecos a la semana como mucho"});
    EXPECT_TRUE(change.eased.isEmpty());
    loose.studentsEarly = false;
    loose.teacherGaps = -1;
    EXPECT_EQ(fet::rulesChange(asked, loose).eased,
              (QStringList{"profesores sin límite de huecos", "grupos que pueden empezar después de su primer tramo"}));
}

// The school's rules carried into a file written after changes in Escolaria: a lesson number now
// holding another subject, a teacher renamed, a day the week no longer has, a lesson with fewer hours.
TEST(FetRules, CarriedOnlyWhereTheyStillMeanTheSame)
{
    tables::SchoolTables before = twoFrames();
    before.lessons.push_back({"Historia", "ANA", "G1", "ESO", "1", "A", "", 2, 103}); // activities 4 and 5
    QByteArray xml = fet::writeFetFile(before, documentNames(), {"e.xml", {"M", "T"}, {}, {}, {}}).xml;
    const QByteArray rules = R"(
<ConstraintActivityPreferredStartingTime><Weight_Percentage>100</Weight_Percentage><Activity_Id>1</Activity_Id>
<Preferred_Day>Lunes</Preferred_Day><Preferred_Hour>M 1 08:00-09:00</Preferred_Hour><Permanently_Locked>false</Permanently_Locked>
<Active>true</Active><Comments>matemáticas a primera</Comments></ConstraintActivityPreferredStartingTime>
<ConstraintActivityPreferredStartingTime><Weight_Percentage>100</Weight_Percentage><Activity_Id>3</Activity_Id>
<Preferred_Day>Martes</Preferred_Day><Preferred_Hour>T 1 15:00-16:00</Preferred_Hour><Permanently_Locked>false</Permanently_Locked>
<Active>true</Active><Comments>historia el martes</Comments></ConstraintActivityPreferredStartingTime>
<ConstraintTeacherMaxDaysPerWeek><Weight_Percentage>100</Weight_Percentage><Teacher_Name>ANA</Teacher_Name>
<Max_Days_Per_Week>1</Max_Days_Per_Week><Active>true</Active><Comments></Comments></ConstraintTeacherMaxDaysPerWeek>
<ConstraintTeacherNotAvailableTimes><Weight_Percentage>100</Weight_Percentage><Teacher>ŞPN</Teacher>
<Number_of_Not_Available_Times>1</Number_of_Not_Available_Times><Not_Available_Time><Day>Miércoles</Day>
<Hour>M 1 08:00-09:00</Hour></Not_Available_Time><Active>true</Active><Comments></Comments></ConstraintTeacherNotAvailableTimes>
<ConstraintMinDaysBetweenActivities><Weight_Percentage>100</Weight_Percentage><Consecutive_If_Same_Day>true</Consecutive_If_Same_Day>
<Number_of_Activities>3</Number_of_Activities><Activity_Id>4</Activity_Id><Activity_Id>5</Activity_Id><Activity_Id>3</Activity_Id>
<MinDays>1</MinDays><Active>true</Active><Comments>repartidas</Comments></ConstraintMinDaysBetweenActivities>
)";
    xml.replace("</Time_Constraints_List>", rules + "</Time_Constraints_List>");
    QTemporaryDir temp;
    const QString previous = temp.filePath(QStringLiteral("anterior.fet"));
    QFile out(previous);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();

    tables::SchoolTables now = before;
    now.lessons[0].subject = QStringLiteral("Historia"); // lesson 101 is now another subject
    now.teachers[1] = {"ANB", "Ana Ruiz"}; // ANA's short name changed
    now.lessons[1].teacher = now.lessons[2].teacher = QStringLiteral("ANB");
    now.lessons[2].hours = 1; // lesson 103 down to one hour
    fet::FetFile file = fet::writeFetFile(now, documentNames(), {"e.xml", {"M", "T"}, {}, {}, {}});
    const fet::RulesCarried carried = fet::carryRules(file, previous);
    EXPECT_EQ(carried.leftOut,
              (QStringList{"ConstraintActivityPreferredStartingTime («matemáticas a primera»): la sesión 101 era "
                           "«Matemáticas» de «1º ESO A» y ahora es «Historia» de «1º ESO A»",
                           "ConstraintTeacherMaxDaysPerWeek: el profesor «ANA» ya no está (¿es ahora «ANB», que da sus "
                           "sesiones? Si es así, cambie el nombre en la regla en FET)",
                           "ConstraintTeacherNotAvailableTimes: el día «Miércoles» ya no está"}));
    EXPECT_EQ(carried.trimmed, QStringList{"ConstraintMinDaysBetweenActivities («repartidas»): recortada a las 2 "
                                           "actividades que quedan (sesión 103 tiene ahora menos horas)"});
    EXPECT_EQ(carried.kept, 2);
    // Written for one list of hours, the rule is the same time in the frames' own days.
    const XmlDocument doc = XmlDocument::parse(file.xml);
    const XmlNodeList& starts = doc.select("/fet/Time_Constraints_List/ConstraintActivityPreferredStartingTime");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].firstChild("Preferred_Day").text() + u'/' + starts[0].firstChild("Preferred_Hour").text(),
              QStringLiteral("Martes T/1ª"));
    const XmlNodeList& spread = doc.select("/fet/Time_Constraints_List/ConstraintMinDaysBetweenActivities");
    ASSERT_FALSE(spread.empty());
    const XmlNode& trimmed = spread[spread.size() - 1];
    EXPECT_EQ(trimmed.firstChild("Number_of_Activities").text(), QStringLiteral("2"));
    QStringList ids;
    for (const XmlNode& id : trimmed.children("Activity_Id"))
        ids << id.text();
    EXPECT_EQ(ids, (QStringList{"4", "3"}));
}

// With each frame's days apart, a lesson without a group (a guardia) may take either frame's
// periods: its hours one a day of the week (both frames of a day are one day), not FET's days.
TEST(FetFile, TaskHoursOneADayOfTheWeekWhenFramesHaveTheirOwnDays)
{
    tables::SchoolTables s = twoFrames();
    s.subjects.push_back({"Guardia", "Guardia"});
    s.lessons.push_back({"Guardia", "ANA", "", "", "", "", "GU", 2, 103}); // activities 4 and 5
    const XmlDocument doc = XmlDocument::parse(fet::writeFetFile(s, documentNames(), {"e.xml", {"M", "T"}, {}, {}, {}}).xml);
    QStringList oneADay;
    for (const XmlNode& c : doc.select("/fet/Time_Constraints_List/ConstraintActivitiesOccupyMaxTimeSlotsFromSelection")) {
        QStringList ids, slots;
        for (const XmlNode& id : c.children("Activity_Id"))
            ids << id.text();
        for (const XmlNode& t : c.children("Selected_Time_Slot"))
            slots << t.firstChild("Selected_Day").text() + u'/' + t.firstChild("Selected_Hour").text();
        oneADay << ids.join(u',') + u' ' + slots.join(u',') + u' ' + c.firstChild("Max_Number_of_Occupied_Time_Slots").text()
                       + u' ' + c.firstChild("Weight_Percentage").text();
    }
    EXPECT_EQ(oneADay, (QStringList{"4,5 Lunes M/1ª,Lunes M/2ª,Lunes M/3ª,Lunes T/1ª,Lunes T/2ª 1 100",
                                    "4,5 Martes M/1ª,Martes M/2ª,Martes M/3ª,Martes T/1ª,Martes T/2ª 1 100"}));
    // The group's lesson keeps FET's different days: its FET days are days of the week.
    const XmlNodeList& spread = doc.select("/fet/Time_Constraints_List/ConstraintMinDaysBetweenActivities");
    ASSERT_EQ(spread.size(), 1u);
    EXPECT_EQ(spread[0].firstChild("Activity_Id").text(), QStringLiteral("1"));
}

// A file written with one list of hours (one frame's days, "M 1 08:00-09:00"), carried into one
// where each frame has days of its own: its times renamed, a rule counting a teacher's days left
// out, since a day is now half of one.
TEST(FetRules, OneListFileIntoFramesOwnDays)
{
    tables::SchoolTables morning = twoFrames();
    std::erase_if(morning.periods, [](const tables::PeriodRow& p) { return p.frame == u"1"; });
    QByteArray xml = fet::writeFetFile(morning, documentNames(), {"e.xml", {"M"}, {}, {}, {}}).xml;
    xml.replace("</Time_Constraints_List>", R"(
<ConstraintTeacherNotAvailableTimes><Weight_Percentage>100</Weight_Percentage><Teacher>ŞPN</Teacher>
<Number_of_Not_Available_Times>1</Number_of_Not_Available_Times><Not_Available_Time><Day>Martes</Day>
<Hour>M 3 09:30-10:30</Hour></Not_Available_Time><Active>true</Active><Comments>martes a tercera</Comments></ConstraintTeacherNotAvailableTimes>
<ConstraintTeacherMaxDaysPerWeek><Weight_Percentage>100</Weight_Percentage><Teacher_Name>ŞPN</Teacher_Name>
<Max_Days_Per_Week>1</Max_Days_Per_Week><Active>true</Active><Comments>un día</Comments></ConstraintTeacherMaxDaysPerWeek>
</Time_Constraints_List>)");
    QTemporaryDir temp;
    const QString previous = temp.filePath(QStringLiteral("anterior.fet"));
    writeFile(previous, xml);

    fet::FetFile file = fet::writeFetFile(twoFrames(), documentNames(), {"e.xml", {"M", "T"}, {}, {}, {}});
    const fet::RulesCarried carried = fet::carryRules(file, previous);
    EXPECT_EQ(carried.kept, 1);
    EXPECT_EQ(carried.leftOut, QStringList{"ConstraintTeacherMaxDaysPerWeek («un día»): cuenta los días de un profesor, y "
                                           "con dos marcos cada marco de cada día es ahora un día de FET: póngala de nuevo "
                                           "en FET con los días nuevos"});
    const XmlDocument doc = XmlDocument::parse(file.xml);
    const XmlNodeList& away = doc.select("/fet/Time_Constraints_List/ConstraintTeacherNotAvailableTimes");
    ASSERT_EQ(away.size(), 1u);
    EXPECT_EQ(times(away[0], "Not_Available_Time"), QStringList{"Martes M/3ª"});
}

// A subject asked in blocks (--bloques): its hours consecutive, each block on its own day, and no
// different-days rule between the hours of one block; a subject the document lacks is said.
TEST(FetFile, BlocksOfConsecutiveHours)
{
    tables::SchoolTables s = twoFrames();
    s.lessons[0].hours = 4; // Matemáticas, 1º ESO A: activities 1 to 4
    const auto constraintsOf = [&](const std::vector<std::pair<QString, int>>& blocks) {
        fet::SchoolRules rules;
        rules.blocks = blocks;
        const XmlDocument doc = XmlDocument::parse(fet::writeFetFile(s, documentNames(), {"e.xml", {"M", "T"}, {}, rules, {}}).xml);
        QStringList found;
        for (const XmlNode& c : doc.select("/fet/Time_Constraints_List/ConstraintTwoActivitiesConsecutive"))
            found << QStringLiteral("seguidas %1-%2").arg(c.firstChild("First_Activity_Id").text(),
                                                           c.firstChild("Second_Activity_Id").text());
        for (const XmlNode& c : doc.select("/fet/Time_Constraints_List/ConstraintMinDaysBetweenActivities")) {
            QStringList ids;
            for (const XmlNode& id : c.children("Activity_Id"))
                ids << id.text();
            found << QStringLiteral("días distintos ") + ids.join(u',');
        }
        return found;
    };
    EXPECT_TRUE(constraintsOf({}).isEmpty()); // four hours do not fit four days of a two-day week
    EXPECT_EQ(constraintsOf({{"matemáticas", 2}}), (QStringList{"seguidas 1-2", "seguidas 3-4", "días distintos 1,3"}));
    EXPECT_EQ(constraintsOf({{"MATEMÁTIC", 0}}), (QStringList{"seguidas 1-2", "seguidas 2-3", "seguidas 3-4"}));
    EXPECT_TRUE(failsSaying([&] { constraintsOf({{"Matemátics", 2}}); },
                            {QStringLiteral("La materia «Matemátics» de --bloques no está")}));
    EXPECT_TRUE(failsSaying([&] { constraintsOf({{"Matemáticas", 2}, {"matemáticas", 3}}); },
                            {QStringLiteral("«Matemáticas:2» y «matemáticas:3»")}));
}
