// The horario section of a district's result document written two ways: by the import's own
// writer (ScheduleSection) and by libxml2 building the same elements as a tree and dumping it.
// Prints each one's time and whether both wrote the same bytes.
//   quintaro-bench-section [HOURS]      (default 100 000, about a scale-100 school's)

#include "tables/schedule_section.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quintaro;

namespace {
std::vector<PlacedHour> someHours(int count)
{
    std::vector<PlacedHour> hours;
    hours.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        PlacedHour h;
        h.day = i % 5;
        h.index = 1 + i % 7;
        h.frame = i % 3 ? QStringLiteral("M") : QStringLiteral("Tarde");
        h.room = i % 4 ? PlacedHour::Room::Named : PlacedHour::Room::Generic;
        h.roomName = QStringLiteral("Aula %1 · Química & Física").arg(i % 97);
        h.lesson = QString::number(100000 + i);
        h.teacher = QStringLiteral("Profesora Núñez %1").arg(i % 311);
        hours.push_back(h);
    }
    return hours;
}

const xmlChar* x(const QByteArray& bytes) { return reinterpret_cast<const xmlChar*>(bytes.constData()); }

// Builds the same section as a libxml2 tree and dumps only the horario element, so no XML
// declaration is written. Text nodes hold the layout: "\n  " before each tramo and a final "\n"
// before the closing tag. The dump is asked for no formatting of its own.
QByteArray throughTree(const std::vector<PlacedHour>& hours)
{
    xmlDocPtr doc = xmlNewDoc(x("1.0"));
    doc->encoding = xmlStrdup(x("UTF-8")); // characters as they are, not as references
    xmlNodePtr horario = xmlNewDocNode(doc, nullptr, x("horario"), nullptr);
    xmlDocSetRootElement(doc, horario);
    for (const PlacedHour& h : hours) {
        xmlAddChild(horario, xmlNewDocText(doc, x("\n  ")));
        xmlNodePtr tramo = xmlNewDocNode(doc, nullptr, x("tramo"), nullptr);
        xmlAddChild(horario, tramo);
        xmlNewProp(tramo, x("dia"), x(QByteArray::number(h.day)));
        xmlNewProp(tramo, x("indice"), x(QByteArray::number(h.index)));
        xmlNewProp(tramo, x("marco"), x(h.frame.toUtf8()));
        xmlNodePtr aula = xmlNewChild(tramo, nullptr, x("aula"), nullptr);
        // A Generic room puts its name in anonima and a Named room puts it in id; any other kind
        // leaves aula with no attribute.
        if (h.room != PlacedHour::Room::Unnamed)
            xmlNewProp(aula, x(h.room == PlacedHour::Room::Generic ? "anonima" : "id"), x(h.roomName.toUtf8()));
        xmlNewTextChild(aula, nullptr, x("sesion"), x(h.lesson.toUtf8()));
        xmlNewTextChild(aula, nullptr, x("profesor"), x(h.teacher.toUtf8()));
    }
    xmlAddChild(horario, xmlNewDocText(doc, x("\n")));
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, horario, 0, 0);
    // The bytes are copied into the QByteArray before the buffer and the document are freed below.
    const QByteArray markup(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    xmlFreeDoc(doc);
    return markup;
}

// ScheduleSection is given the hour count up front, then every hour in the vector's order, and
// finish() returns its markup.
QByteArray throughSection(const std::vector<PlacedHour>& hours)
{
    ScheduleSection section(qsizetype(hours.size()));
    for (const PlacedHour& h : hours)
        section.add(h);
    return section.finish();
}
} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::vector<PlacedHour> hours = someHours(count);
    // Each writer runs five rounds and the fastest counts, in milliseconds (nanoseconds / 1e6), so
    // one slow round does not skew the figure. `out` keeps the bytes of the last round.
    const auto timed = [&](QByteArray (*write)(const std::vector<PlacedHour>&), QByteArray& out) {
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            out = write(hours);
            best = std::min(best, clock.nsecsElapsed() / 1e6);
        }
        return best;
    };
    QByteArray own, tree;
    const double ownMs = timed(throughSection, own), treeMs = timed(throughTree, tree);
    std::printf("%d horas: ScheduleSection %.1f ms, libxml2 (árbol y volcado) %.1f ms; mismos bytes: %s (%lld bytes)\n",
                count, ownMs, treeMs, own == tree ? "sí" : "NO", static_cast<long long>(own.size()));
    // Walks both outputs to the first differing byte and prints up to 80 bytes of each, starting
    // 40 before it. If one output is a prefix of the other, `at` stops at the shorter size.
    if (own != tree) {
        qsizetype at = 0;
        while (at < own.size() && at < tree.size() && own[at] == tree[at])
            ++at;
        std::printf("primera diferencia en el byte %lld:\n%s\n%s\n", static_cast<long long>(at),
                    own.mid(std::max<qsizetype>(0, at - 40), 80).constData(),
                    tree.mid(std::max<qsizetype>(0, at - 40), 80).constData());
    }
    // The exit status is 0 only when both writers produced identical bytes.
    return own == tree ? 0 : 1;
}
