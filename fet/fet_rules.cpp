#include "fet/fet_rules.h"

#include "platform/error.h"
#include "platform/input_file.h"

#include <QDir>
#include <QHash>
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
    QSet<QString> teachers, students, subjects, rooms, tags;
    QHash<qint64, QString> lessonOfActivity; // Id -> "sesión N#k": the k-th hour of lesson N
    QHash<QString, qint64> activityOfLesson; // and back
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

enum class Refers { Nothing, Activity, Teacher, Students, Subject, Room, Tag };

Refers refersTo(QStringView element)
{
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

// `node` of an old constraint in the new file: its activities renumbered, every name checked (a
// name is the element's text; anything else put inside it is not FET's and goes). False, with
// `why`, when something it names is no longer there.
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
        if (!now.activityOfLesson.contains(lesson)) {
            *why = QStringLiteral("la %1 (actividad %2) ya no está, o tiene menos horas").arg(lesson.section(u'#', 0, 0), value);
            return false;
        }
        node.text = QString::number(now.activityOfLesson.value(lesson));
        return true;
    }
    case Refers::Teacher:
        return now.teachers.contains(value) || missing("el profesor");
    case Refers::Students:
        return now.students.contains(value) || missing("el grupo");
    case Refers::Subject:
        return now.subjects.contains(value) || missing("la materia");
    case Refers::Room:
        return now.rooms.contains(value) || missing("el aula");
    case Refers::Tag:
        return now.tags.contains(value) || missing("la etiqueta de actividad");
    case Refers::Nothing:
        break;
    }
    return true;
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

    std::vector<Node> time, space;
    for (auto& [list, into] : {std::pair{&before.timeConstraints, &time}, std::pair{&before.spaceConstraints, &space}})
        for (Node& constraint : *list) {
            const QString comments = constraint.childText(u"Comments");
            if (comments.startsWith(kOwnConstraintMark.trimmed()))
                continue; // written by Quintaro, and written again
            QString why;
            if (constraint.tooDeep)
                why = QStringLiteral("anida elementos a más profundidad de la que usa FET");
            else
                carryNode(constraint, before, now, &why);
            if (!why.isEmpty()) {
                result.leftOut << QStringLiteral("%1%2: %3")
                                      .arg(constraint.name,
                                           comments.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(comments), why);
                continue;
            }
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
