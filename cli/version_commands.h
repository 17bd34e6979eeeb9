#pragma once

#include <QCommandLineParser>
#include <QTextStream>

namespace quintaro::cli {

// quintaro-cli versiones DOC.xml: the timetables kept of the document's result, with their quality.
int versiones(const QCommandLineParser& p, QTextStream& out, QTextStream& err);

// quintaro-cli recuperar DOC.xml VERSIÓN: puts a kept timetable back in place.
int recuperar(const QCommandLineParser& p, QTextStream& out, QTextStream& err);

} // namespace quintaro::cli
