#pragma once

#include "export/export_document.h"
#include "export/export_report.h"
#include "platform/captured_children.h"

#include <initializer_list>
#include <vector>

namespace quintaro {

// Stops the run, with a message naming the path and the position, when the path has no element at
// index i ("what" names the owner, e.g. "del profesor").
void requireElement(const ExportDocument& doc, const char* path, size_t index, const QString& what);

// The text of the element at index i, without leading and trailing characters at or below 32: as
// the document holds it (UTF-8), or as a string.
QByteArrayView trimmedBytes(const ExportDocument& doc, const char* path, size_t index, const QString& what);
// The same on a path's list selected beforehand, for loops over many elements.
QByteArrayView trimmedBytes(const CapturedList& list, const char* path, size_t index, const QString& what);
QString trimmedText(const ExportDocument& doc, const char* path, size_t index, const QString& what);

// An owner's child as a step reads it: the first one, empty when there is none. A missing child
// and a repeated one are noted in the report, naming the owner ("sesión 305143", "profesor 'ANA'").
QByteArrayView ownChild(const OwnChildren& children, size_t owner, ExportReport& report, const QString& ownerName,
                        const QString& sesion = {});

// `value` as a whole number of 32 bits; otherwise a RunError that says where it stands and what
// it is: "<where>: <name> 'tres' no es un número entero" (raised by notWholeNumber).
int wholeNumber(const QString& value, const QString& where, const QString& name);
[[noreturn]] void notWholeNumber(const QString& value, const QString& where, const QString& name);

} // namespace quintaro
