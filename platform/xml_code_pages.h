#pragma once

// libxml2 built without iconv (the Windows build) reads only UTF-8, UTF-16 and the ISO-8859 sets;
// a document declared "windows-1252", as Spanish Windows programs often write, was refused there
// while Linux read it. The 8-bit sets Quintaro already converts for its tables are given to
// libxml2 under their usual names wherever it has no converter of its own for them.
namespace quintaro::xml {

// Registers them, once, before the first parse; the names libxml2 already knows keep its own.
void registerCodePages();

} // namespace quintaro::xml
