#pragma once

#include "platform/xml_capture.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quintaro {

// One tramo of the result document's horario section: a lesson's hour at a day and period of a
// frame, with its teacher and room, as the section says it.
struct PlacedHour {
    enum class Room { Unnamed, Generic, Named }; // no attribute, anonima="…", id="…"

    int day = 0; // dia: 0 for Monday
    int index = 0; // indice: the period
    QString frame; // marco: the document's frame, empty when none matched
    Room room = Room::Unnamed;
    QString roomName;
    QString lesson; // sesion: the lesson's id, empty when no lesson matched
    QString teacher; // profesor, as the document writes them
};

// The horario section of the result document, written as markup while SOLUC is read instead of
// built as a tree: one tramo per placed hour, each on a line of its own. The markup is exactly
// what the XML library writes for the same elements (UTF-8; the document's own encoding is
// applied when the section is spliced in).
class ScheduleSection {
public:
    // `expectedHours`: room made for that many.
    explicit ScheduleSection(qsizetype expectedHours = 0);

    void add(const PlacedHour& hour);

    // The whole section, closed.
    QByteArray finish();

private:
    std::string m_markup;
};

// The placed hours of a document's last horario section (the newest solution), read back in the
// same words, in the section's order; a tramo without a readable day or period is left out.
// Nothing when the document has no horario section. `capture` keeps scheduleSectionPaths().
std::optional<std::vector<PlacedHour>> readLastScheduleSection(const XmlCapture& capture);
const std::vector<CaptureRequest>& scheduleSectionPaths();

} // namespace quintaro
