#include "tables/schedule_section.h"

#include "platform/text.h"
#include "platform/xml_document.h"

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
        return "&#13;";
    case '\n':
        return attribute ? "&#10;" : nullptr;
    case '\t':
        return attribute ? "&#9;" : nullptr;
    case '"':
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
        if (c >= 0x80) { // the rest through the encoder: codes and names are mostly ASCII
            for (const char byte : text.sliced(i).toUtf8())
                appendEscaped(out, byte, attribute);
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
    m_markup.reserve(size_t(expectedHours) * 160);
}

void ScheduleSection::add(const PlacedHour& hour)
{
    std::string& out = m_markup;
    out += "\n  <tramo dia=\"";
    out += std::to_string(hour.day);
    out += "\" indice=\"";
    out += std::to_string(hour.index);
    out += "\" marco=\"";
    appendEscaped(out, hour.frame, true);
    out += "\"><aula";
    if (hour.room != PlacedHour::Room::Unnamed) {
        out += hour.room == PlacedHour::Room::Generic ? " anonima=\"" : " id=\"";
        appendEscaped(out, hour.roomName, true);
        out += '"';
    }
    out += '>';
    appendTextElement(out, "sesion", hour.lesson);
    appendTextElement(out, "profesor", hour.teacher);
    out += "</aula></tramo>";
}

QByteArray ScheduleSection::finish()
{
    m_markup += "\n</horario>";
    const QByteArray markup(m_markup.data(), qsizetype(m_markup.size()));
    m_markup = std::string();
    return markup;
}

std::vector<PlacedHour> readScheduleSection(const XmlNode& section)
{
    const auto trimmedText = [](const XmlNode& node) { return node.isNull() ? QString() : node.text().trimmed(); };
    const auto number = [](const XmlNode& node, const char* name) {
        return text::parseInt(node.attribute(name).value_or(QString()).trimmed());
    };
    std::vector<PlacedHour> hours;
    for (const XmlNode& t : section.children("tramo")) {
        const auto day = number(t, "dia"), index = number(t, "indice");
        if (!day || !index || *day < 0 || *index < 0)
            continue;
        const XmlNode aula = t.firstChild("aula");
        PlacedHour h;
        h.day = *day;
        h.index = *index;
        h.frame = t.attribute("marco").value_or(QString()).trimmed();
        if (const auto id = aula.attribute("id")) {
            h.room = PlacedHour::Room::Named;
            h.roomName = id->trimmed();
        } else if (const auto anonima = aula.attribute("anonima")) {
            h.room = PlacedHour::Room::Generic;
            h.roomName = anonima->trimmed();
        }
        h.lesson = trimmedText(aula.firstChild("sesion"));
        h.teacher = trimmedText(aula.firstChild("profesor"));
        hours.push_back(std::move(h));
    }
    return hours;
}

} // namespace quintaro
