/*
 * Writes the horario section as UTF-8 markup text, one tramo per placed hour, escaping characters
 * the way libxml2 does, and reads the newest such section back from a captured document.
 * ScheduleSection takes one add per hour and then one finish, which closes the section and hands
 * over the bytes. readLastScheduleSection works on a capture that kept the paths of
 * scheduleSectionPaths. It trims what it reads, so surrounding spaces do not survive a round trip.
 */
#include "tables/schedule_section.h"

#include "platform/captured_children.h"
#include "platform/text.h"
#include "tables/document_paths.h"

namespace quintaro {

namespace {
// What libxml2 writes for a character of element text, or of an attribute value (which also
// protects its quotes and keeps its line breaks and tabs); nothing for one written as it is.
const char* replacement(char c, bool attribute)
{
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\r':
        // A carriage return is escaped in text and attributes alike, so XML line-end handling does
        // not drop it.
        return "&#13;";
    case '\n':
        // Within attributes, line breaks and tabs are escaped too, since attribute normalization
        // would turn them into spaces.
        return attribute ? "&#10;" : nullptr;
    case '\t':
        return attribute ? "&#9;" : nullptr;
    case '"':
        // Attributes are written in double quotes, so a quote needs escaping only there.
        return attribute ? "&quot;" : nullptr;
    default:
        return nullptr;
    }
}

void appendEscaped(std::string& out, char c, bool attribute)
{
    if (const char* escaped = replacement(c, attribute))
        out += escaped;
    else
        out += c;
}

// Appends `text` in UTF-8 with those replacements (only ASCII characters are ever replaced).
void appendEscaped(std::string& out, QStringView text, bool attribute)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // From the first non-ASCII character on, the rest goes through toUtf8 at once. Its
        // multi-byte sequences are bytes of 0x80 and up, which replacement never matches, while
        // ASCII after it is still escaped.
        if (c >= 0x80) { // the rest through the encoder: codes and names are mostly ASCII
            for (const char byte : text.sliced(i).toUtf8())
                appendEscaped(out, byte, attribute);
            // The whole tail has been written, so the loop ends here.
            return;
        }
        appendEscaped(out, char(c), attribute);
    }
}

// An element holding only text; an empty one is written as <name/>.
void appendTextElement(std::string& out, const char* name, const QString& text)
{
    out += '<';
    out += name;
    if (text.isEmpty()) {
        out += "/>";
        return;
    }
    out += '>';
    appendEscaped(out, text, false);
    out += "</";
    out += name;
    out += '>';
}
} // namespace

ScheduleSection::ScheduleSection(qsizetype expectedHours) : m_markup("<horario>")
{
    // Room for about 160 bytes per expected tramo.
    m_markup.reserve(size_t(expectedHours) * 160);
}

void ScheduleSection::add(const PlacedHour& hour)
{
    std::string& out = m_markup;
    // Each tramo goes on its own line, indented two spaces: <tramo dia="0" indice="2"
    // marco="M"><aula id="Lab"><sesion>101</sesion><profesor>MGL</profesor></aula></tramo>.
    out += "\n  <tramo dia=\"";
    out += std::to_string(hour.day);
    out += "\" indice=\"";
    out += std::to_string(hour.index);
    out += "\" marco=\"";
    appendEscaped(out, hour.frame, true);
    out += "\"><aula";
    // An unnamed room gives a bare <aula>; a generic one puts its name in anonima, and a named one
    // puts it in id.
    if (hour.room != PlacedHour::Room::Unnamed) {
        out += hour.room == PlacedHour::Room::Generic ? " anonima=\"" : " id=\"";
        appendEscaped(out, hour.roomName, true);
        out += '"';
    }
    out += '>';
    // An empty lesson or teacher becomes <sesion/> or <profesor/>.
    appendTextElement(out, "sesion", hour.lesson);
    appendTextElement(out, "profesor", hour.teacher);
    out += "</aula></tramo>";
}

QByteArray ScheduleSection::finish()
{
    m_markup += "\n</horario>";
    // The bytes are copied out, then the string is replaced to free its buffer, so finish comes
    // once, after every add.
    const QByteArray markup(m_markup.data(), qsizetype(m_markup.size()));
    m_markup = std::string();
    return markup;
}

const std::vector<CaptureRequest>& scheduleSectionPaths()
{
    using namespace paths;
    // readLastScheduleSection selects these five paths, and the children of tramo and aula, from
    // the capture.
    static const std::vector<CaptureRequest> kept = {{kHorario},
                                                     {kHorarioTramo, false, true},
                                                     {kHorarioAula, false, true},
                                                     {kHorarioSesion, true},
                                                     {kHorarioProfesor, true}};
    return kept;
}

std::optional<std::vector<PlacedHour>> readLastScheduleSection(const XmlCapture& capture)
{
    using namespace paths;
    const CapturedList& sections = capture.select(kHorario);
    // A document with no horario gives nothing; a horario with no tramo gives an empty list.
    if (sections.empty())
        return std::nullopt;
    const CapturedList& tramos = capture.select(kHorarioTramo);
    const CapturedList& aulas = capture.select(kHorarioAula);
    const OwnChildren aulaOf(capture, {kHorarioTramo, kHorarioAula});
    const OwnChildren sesion(capture, {kHorarioAula, kHorarioSesion});
    const OwnChildren profesor(capture, {kHorarioAula, kHorarioProfesor});
    const auto trimmed = [](std::optional<QByteArrayView> bytes) {
        return bytes ? QString::fromUtf8(*bytes).trimmed() : QString();
    };
    // Only tramos whose parent is the last horario are read, so earlier solutions are skipped.
    const qsizetype last = qsizetype(sections.size()) - 1;
    std::vector<PlacedHour> hours;
    for (size_t t = 0; t < tramos.size(); ++t) {
        if (tramos.parent(t) != last)
            continue;
        const auto day = text::parseInt(trimmed(tramos.attribute(t, "dia")));
        const auto index = text::parseInt(trimmed(tramos.attribute(t, "indice")));
        // A missing, unreadable or negative dia or indice drops the tramo.
        if (!day || !index || *day < 0 || *index < 0)
            continue;
        PlacedHour h;
        h.day = *day;
        h.index = *index;
        h.frame = trimmed(tramos.attribute(t, "marco"));
        // A tramo without its own aula keeps an unnamed room, an empty lesson and an empty
        // teacher.
        if (const qsizetype aula = aulaOf.position(t); aula >= 0) {
            // id wins when both id and anonima are present.
            if (const auto id = aulas.attribute(size_t(aula), "id")) {
                h.room = PlacedHour::Room::Named;
                h.roomName = trimmed(id);
            } else if (const auto anonima = aulas.attribute(size_t(aula), "anonima")) {
                h.room = PlacedHour::Room::Generic;
                h.roomName = trimmed(anonima);
            }
            // Element texts are trimmed like the attributes.
            h.lesson = QString::fromUtf8(sesion.raw(size_t(aula))).trimmed();
            h.teacher = QString::fromUtf8(profesor.raw(size_t(aula))).trimmed();
        }
        hours.push_back(std::move(h));
    }
    return hours;
}

} // namespace quintaro
