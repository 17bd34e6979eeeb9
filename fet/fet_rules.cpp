#include "fet/fet_rules.h"

#include "platform/error.h"
#include "platform/input_file.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace quintaro::fet {

namespace {
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Deeper than this, an element is not FET's (its deepest constraints nest three levels below the
// root): it is dropped, and the constraint it is in left out.
constexpr int kMostDepth = 24;

// An element of a FET file read as data: its name, the text directly inside it, its elements.
// Comments and processing instructions are not kept, so nothing in them can reach the new file.
struct Node {
    QString name;
    QString text;
    std::vector<Node> children;
    bool tooDeep = false; // something inside was deeper than kMostDepth and was dropped

    const Node* child(QStringView wanted) const
    {
        for (const Node& c : children)
            if (c.name == wanted)
                return &c;
        return nullptr;
    }
    QString childText(QStringView wanted) const
    {
        const Node* c = child(wanted);
        return c ? c->text.trimmed() : QString();
    }
};

// Skips the element the reader stands on, whatever it holds, without recursion.
void skipElement(QXmlStreamReader& r)
{
    for (qint64 depth = 1; depth > 0 && !r.atEnd();) {
        r.readNext();
        if (r.isStartElement())
            ++depth;
        else if (r.isEndElement())
            --depth;
    }
}

// The element the reader stands on, read to its end.
Node readNode(QXmlStreamReader& r, int depth)
{
    Node node{r.name().toString(), {}, {}, false};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (depth >= kMostDepth) {
                skipElement(r);
                node.tooDeep = true;
                continue;
            }
            node.children.push_back(readNode(r, depth + 1));
            node.tooDeep = node.tooDeep || node.children.back().tooDeep;
        } else if (r.isCharacters()) {
            node.text += r.text();
        } else if (r.isEndElement()) {
            break;
        }
    }
    return node;
}

// `node` written as FET reads it: the text of an element without elements, the elements of one
// with them.
void writeNode(QXmlStreamWriter& w, const Node& node)
{
    if (node.children.empty()) {
        w.writeTextElement(node.name, node.text);
        return;
    }
    w.writeStartElement(node.name);
    for (const Node& c : node.children)
        writeNode(w, c);
    w.writeEndElement();
}

QByteArray written(const std::vector<Node>& nodes)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    for (const Node& n : nodes)
        writeNode(w, n);
    return out;
}

// What a FET file names: its teachers, students (years, groups, subgroups), subjects, rooms and
// activity tags, its activities' lessons, its rooms and buildings and its constraints.
struct Names {
    QSet<QString> teachers, students, subjects, rooms, tags, days, hours;
    QHash<qint64, QString> lessonOfActivity; // Id -> "sesión N#k": the k-th hour of lesson N
    QHash<QString, qint64> activityOfLesson; // and back
    QHash<QString, QString> whatOfLesson; // "sesión N" -> "«Francés» de «1º ESO A»"
    QHash<QString, QStringList> lessonsOfTeacher; // teacher -> "sesión N", in the file's order
    QHash<QString, QStringList> teachersOfLesson; // "sesión N" -> its teachers
    std::vector<Node> roomNodes, buildingNodes;
    std::vector<Node> timeConstraints, spaceConstraints;
};

void namesOfList(const Node& list, const char* item, QSet<QString>& into)
{
    for (const Node& n : list.children)
        if (n.name == QLatin1StringView(item))
            into.insert(n.childText(u"Name"));
}

// Years, their groups and those groups' subgroups.
void namesOfStudents(const Node& set, QSet<QString>& into)
{
    into.insert(set.childText(u"Name"));
    for (const Node& n : set.children)
        if (n.name == u"Group" || n.name == u"Subgroup")
            namesOfStudents(n, into);
}

Names readNames(const QByteArray& xml, const QString& where)
{
    QXmlStreamReader r(xml);
    Node root;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            root = readNode(r, 1);
            break;
        }
    }
    while (!r.atEnd() && !r.hasError())
        r.readNext(); // what follows the root must be well-formed too
    if (r.hasError())
        throw RunError(QStringLiteral("%1 no se puede leer como archivo de FET: no es XML bien formado (línea %2, "
                                      "columna %3); ábralo y guárdelo de nuevo con FET")
                           .arg(native(where))
                           .arg(r.lineNumber())
                           .arg(r.columnNumber()));
    if (root.name != u"fet")
        throw RunError(QStringLiteral("%1 no es un archivo de FET: su elemento raíz es «%2», no «fet»")
                           .arg(native(where), root.name));
    Names n;
    QHash<QString, int> hoursSeen;
    for (Node& list : root.children) {
        if (list.name == u"Teachers_List")
            namesOfList(list, "Teacher", n.teachers);
        else if (list.name == u"Subjects_List")
            namesOfList(list, "Subject", n.subjects);
        else if (list.name == u"Activity_Tags_List")
            namesOfList(list, "Activity_Tag", n.tags);
        else if (list.name == u"Days_List")
            namesOfList(list, "Day", n.days);
        else if (list.name == u"Hours_List")
            namesOfList(list, "Hour", n.hours);
        else if (list.name == u"Students_List") {
            for (const Node& year : list.children)
                if (year.name == u"Year")
                    namesOfStudents(year, n.students);
        } else if (list.name == u"Activities_List") {
            for (const Node& activity : list.children) {
                if (activity.name != u"Activity")
                    continue;
                const qint64 id = activity.childText(u"Id").toLongLong();
                const QString lesson = activity.childText(u"Comments");
                const QString key = lesson + u'#' + QString::number(hoursSeen[lesson]++);
                n.lessonOfActivity.insert(id, key);
                n.activityOfLesson.insert(key, id);
                if (n.whatOfLesson.contains(lesson))
                    continue;
                QStringList students, teachers;
                for (const Node& c : activity.children)
                    if (c.name == u"Students")
                        students << c.text.trimmed();
                    else if (c.name == u"Teacher")
                        teachers << c.text.trimmed();
                n.whatOfLesson.insert(lesson, students.isEmpty()
                                                  ? QStringLiteral("«%1»").arg(activity.childText(u"Subject"))
                                                  : QStringLiteral("«%1» de «%2»")
                                                        .arg(activity.childText(u"Subject"), students.join(QStringLiteral(", "))));
                n.teachersOfLesson.insert(lesson, teachers);
                for (const QString& t : teachers)
                    n.lessonsOfTeacher[t] << lesson;
            }
        } else if (list.name == u"Rooms_List" || list.name == u"Buildings_List") {
            const bool rooms = list.name == u"Rooms_List";
            for (Node& item : list.children)
                if (item.name == (rooms ? u"Room" : u"Building")) {
                    if (rooms)
                        n.rooms.insert(item.childText(u"Name"));
                    (rooms ? n.roomNodes : n.buildingNodes).push_back(std::move(item));
                }
        } else if (list.name == u"Time_Constraints_List") {
            n.timeConstraints = std::move(list.children);
        } else if (list.name == u"Space_Constraints_List") {
            n.spaceConstraints = std::move(list.children);
        }
    }
    return n;
}

enum class Refers { Nothing, Activity, Teacher, Students, Subject, Room, Tag, Day, Hour };

// How FET names the day and the hour of a time, wherever it puts one: Day and Hour with one of
// these in front (not a count such as "Max_…_Hour").
constexpr const char* kTimePrefixes[] = {"", "Preferred_", "Preferred_Starting_", "Selected_"};

Refers refersTo(QStringView element)
{
    for (const char* prefix : kTimePrefixes) {
        const QString p = QString::fromLatin1(prefix);
        if (element == QString(p + QStringLiteral("Day")))
            return Refers::Day;
        if (element == QString(p + QStringLiteral("Hour")))
            return Refers::Hour;
    }
    if (element == u"Activity_Id" || element.endsWith(u"_Activity_Id") || element.startsWith(u"Activity_Id_"))
        return Refers::Activity;
    if (element == u"Teacher" || element == u"Teacher_Name")
        return Refers::Teacher;
    if (element == u"Students" || element == u"Students_Name")
        return Refers::Students;
    if (element == u"Subject" || element == u"Subject_Name")
        return Refers::Subject;
    if (element == u"Room" || element == u"Room_Name" || element == u"Preferred_Room" || element == u"Real_Room")
        return Refers::Room;
    if (element == u"Activity_Tag" || element == u"Activity_Tag_Name")
        return Refers::Tag;
    return Refers::Nothing;
}

// The teacher of the new file most likely to be `gone` renamed: one the old file did not have,
// who now gives at least half of the lessons `gone` gave.
QString likelyRename(const QString& gone, const Names& before, const Names& now)
{
    const QStringList lessons = before.lessonsOfTeacher.value(gone);
    QHash<QString, int> share;
    for (const QString& lesson : lessons)
        for (const QString& t : now.teachersOfLesson.value(lesson))
            if (!before.teachers.contains(t))
                ++share[t];
    QString best;
    for (auto it = share.cbegin(); it != share.cend(); ++it)
        if (2 * it.value() >= lessons.size() && (best.isEmpty() || it.value() > share.value(best)))
            best = it.key();
    return best;
}

// `node` of an old constraint in the new file: its activities renumbered, every name checked (a
// name is the element's text; anything else put inside it is not FET's and goes). False, with
// `why`, when something it names is no longer there, or a lesson it names is now another.
bool carryNode(Node& node, const Names& before, const Names& now, QString* why)
{
    const Refers refers = refersTo(node.name);
    if (refers == Refers::Nothing) {
        for (Node& c : node.children)
            if (!carryNode(c, before, now, why))
                return false;
        return true;
    }
    node.children.clear();
    node.text = node.text.trimmed();
    const QString& value = node.text;
    const auto missing = [&](const char* what) {
        *why = QStringLiteral("%1 «%2» ya no está").arg(QString::fromUtf8(what), value);
        return false;
    };
    switch (refers) {
    case Refers::Activity: {
        const QString lesson = before.lessonOfActivity.value(value.toLongLong());
        if (lesson.isEmpty()) {
            *why = QStringLiteral("la actividad %1 no está en el archivo anterior").arg(value);
            return false;
        }
        const QString lessonName = lesson.section(u'#', 0, 0);
        if (!now.activityOfLesson.contains(lesson)) {
            *why = QStringLiteral("la %1 (actividad %2) ya no está, o tiene menos horas").arg(lessonName, value);
            return false;
        }
        // The same number may now be another lesson: a rule for Francés never lands on Valores.
        if (const QString was = before.whatOfLesson.value(lessonName), is = now.whatOfLesson.value(lessonName);
            was != is) {
            *why = QStringLiteral("la %1 era %2 y ahora es %3").arg(lessonName, was, is);
            return false;
        }
        node.text = QString::number(now.activityOfLesson.value(lesson));
        return true;
    }
    case Refers::Teacher:
        if (now.teachers.contains(value))
            return true;
        if (const QString renamed = likelyRename(value, before, now); !renamed.isEmpty()) {
            *why = QStringLiteral("el profesor «%1» ya no está (¿es ahora «%2», que da sus sesiones? Si es así, "
                                  "cambie el nombre en la regla en FET)")
                       .arg(value, renamed);
            return false;
        }
        return missing("el profesor");
    case Refers::Students:
        return now.students.contains(value) || missing("el grupo");
    case Refers::Subject:
        return now.subjects.contains(value) || missing("la materia");
    case Refers::Room:
        return now.rooms.contains(value) || missing("el aula");
    case Refers::Tag:
        return now.tags.contains(value) || missing("la etiqueta de actividad");
    case Refers::Day:
        return now.days.contains(value) || missing("el día");
    case Refers::Hour:
        return now.hours.contains(value) || missing("la hora");
    case Refers::Nothing:
        break;
    }
    return true;
}

// The times (a day and an hour side by side) of a constraint written for one list of hours, named
// as the new file names them when its frames have days of their own; a time the new file has is
// left as it is.
void renameOneListTimes(Node& node, const Names& now, const QHash<QPair<QString, QString>, QPair<QString, QString>>& times)
{
    if (times.isEmpty())
        return;
    for (const char* prefix : kTimePrefixes) {
        Node *day = nullptr, *hour = nullptr;
        for (Node& c : node.children)
            if (c.name == QString::fromLatin1(prefix) + QStringLiteral("Day"))
                day = &c;
            else if (c.name == QString::fromLatin1(prefix) + QStringLiteral("Hour"))
                hour = &c;
        if (!day || !hour || (now.days.contains(day->text.trimmed()) && now.hours.contains(hour->text.trimmed())))
            continue;
        if (const auto it = times.constFind(qMakePair(day->text.trimmed(), hour->text.trimmed())); it != times.cend()) {
            day->text = it->first;
            hour->text = it->second;
        }
    }
    for (Node& c : node.children)
        renameOneListTimes(c, now, times);
}

// A constraint over several activities (its Number_of_Activities) whose lessons now have fewer
// hours keeps the hours that remain, when two or more do; what was trimmed is said in `trimmed`.
// With fewer left it stays whole, and carryNode says which hours are gone.
void trimToHoursLeft(Node& constraint, const Names& before, const Names& now, QString* trimmed)
{
    if (!constraint.child(u"Number_of_Activities"))
        return;
    QStringList fewer; // the lessons with fewer hours
    const auto gone = [&](const Node& c) {
        if (c.name != u"Activity_Id")
            return false;
        const QString lesson = before.lessonOfActivity.value(c.text.trimmed().toLongLong());
        const QString lessonName = lesson.section(u'#', 0, 0);
        if (lesson.isEmpty() || now.activityOfLesson.contains(lesson)
            || !now.activityOfLesson.contains(lessonName + QStringLiteral("#0")))
            return false;
        if (!fewer.contains(lessonName))
            fewer << lessonName;
        return true;
    };
    qsizetype left = 0;
    for (const Node& c : constraint.children)
        left += !gone(c) && c.name == u"Activity_Id";
    if (fewer.isEmpty() || left < 2)
        return;
    std::erase_if(constraint.children, gone);
    for (Node& c : constraint.children)
        if (c.name == u"Number_of_Activities")
            c.text = QString::number(left);
    *trimmed = QStringLiteral("recortada a las %1 actividades que quedan (%2 tiene ahora menos horas)")
                   .arg(left)
                   .arg(fewer.join(QStringLiteral(", ")));
}

// Puts `fragment` at the end of the list `name` ("Rooms_List") of the file Quintaro wrote, where
// the list is written empty ("<Rooms_List/>") or not. The file holds no comments and escapes
// every text, so the list's end tag stands there once.
void appendToList(QByteArray& xml, const QByteArray& name, const QByteArray& fragment)
{
    if (fragment.isEmpty())
        return;
    const QByteArray closing = "</" + name + '>', empty = '<' + name + "/>";
    if (const qsizetype at = xml.indexOf(closing); at >= 0)
        xml.insert(at, fragment);
    else if (const qsizetype at = xml.indexOf(empty); at >= 0)
        xml.replace(at, empty.size(), '<' + name + '>' + fragment + closing);
}
} // namespace

RulesCarried carryRules(FetFile& file, const QString& previous)
{
    Names before = readNames(readInput(previous, kMaxFetFileBytes, QStringLiteral("el archivo de FET con las reglas del centro")),
                             previous);
    Names now = readNames(file.xml, QStringLiteral("el archivo nuevo"));

    RulesCarried result;
    // Rooms and buildings the school added in FET come along, so that its rules can name them.
    std::vector<Node> rooms, buildings;
    QSet<QString> buildingsNow;
    for (const Node& b : now.buildingNodes)
        buildingsNow.insert(b.childText(u"Name"));
    for (Node& b : before.buildingNodes)
        if (!b.tooDeep && !buildingsNow.contains(b.childText(u"Name")))
            buildings.push_back(std::move(b));
    for (Node& room : before.roomNodes) {
        const QString name = room.childText(u"Name");
        if (!room.tooDeep && !now.rooms.contains(name)) {
            rooms.push_back(std::move(room));
            now.rooms.insert(name);
            ++result.rooms;
        }
    }

    // A file of one list of hours carried into one where each frame has days of its own: a
    // teacher's rule that counts days now counts each frame's half of a day as one, which is not
    // what the school asked.
    const bool daysNowHalved = file.framesSplit && !before.days.isEmpty() && !before.days.intersects(now.days);
    static const QRegularExpression countsDays(QStringLiteral("^ConstraintTeachers?[A-Za-z]*(Days|Daily|PerDay|Resting)"));

    std::vector<Node> time, space;
    for (auto& [list, into] : {std::pair{&before.timeConstraints, &time}, std::pair{&before.spaceConstraints, &space}})
        for (Node& constraint : *list) {
            const QString comments = constraint.childText(u"Comments");
            if (comments.startsWith(kOwnConstraintMark.trimmed()))
                continue; // written by Quintaro, and written again
            QString why, trimmed;
            if (constraint.tooDeep) {
                why = QStringLiteral("anida elementos a más profundidad de la que usa FET");
            } else if (daysNowHalved && countsDays.match(constraint.name).hasMatch()) {
                why = QStringLiteral("cuenta los días de un profesor, y con dos marcos cada marco de cada día es ahora un "
                                     "día de FET: póngala de nuevo en FET con los días nuevos");
            } else {
                renameOneListTimes(constraint, now, file.timeOfOneListNames);
                trimToHoursLeft(constraint, before, now, &trimmed);
                carryNode(constraint, before, now, &why);
            }
            if (!why.isEmpty()) {
                result.leftOut << QStringLiteral("%1%2: %3")
                                      .arg(constraint.name,
                                           comments.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(comments), why);
                continue;
            }
            if (!trimmed.isEmpty())
                result.trimmed << QStringLiteral("%1%2: %3")
                                      .arg(constraint.name,
                                           comments.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(comments),
                                           trimmed);
            if (constraint.name == u"ConstraintTeacherNotAvailableTimes"
                && constraint.childText(u"Weight_Percentage") == u"100" && constraint.childText(u"Active") != u"false")
                for (const Node& time : constraint.children)
                    if (time.name == u"Not_Available_Time")
                        result.teacherAway[constraint.childText(u"Teacher")].insert(
                            {time.childText(u"Day"), time.childText(u"Hour")});
            into->push_back(std::move(constraint));
            ++result.kept;
        }
    appendToList(file.xml, "Buildings_List", written(buildings));
    appendToList(file.xml, "Rooms_List", written(rooms));
    appendToList(file.xml, "Time_Constraints_List", written(time));
    appendToList(file.xml, "Space_Constraints_List", written(space));
    return result;
}

} // namespace quintaro::fet
