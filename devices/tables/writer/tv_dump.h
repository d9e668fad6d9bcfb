// What the framework's operations answer for a table file, as text: the format type, the main
// information, every category and table query that the file's own keys suggest, and each table.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

namespace fennow::writer {

// False (and a reason) only when the file cannot be opened; query failures are printed. The
// queries are those that the exported operations run once they have opened the file.
bool dumpTableFile(const std::string& path, std::ostream& out, std::string* error = nullptr);
void dumpTable(FILE* file, std::ostream& out);
// One of the steps of dumpTable, chosen by `choice`: its low two bits pick the main information, the
// number categories, the string categories or the tables, the rest which of those queries (modulo
// their count). The fuzz target runs one query per input this way.
void dumpOneQuery(FILE* file, std::ostream& out, unsigned choice);

// One packed table, indented; each table is read in the byte order that its magic tells.
void dumpPackedTable(const void* table, std::ostream& out, int indent = 0);

}  // namespace fennow::writer
