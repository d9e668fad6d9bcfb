// The text source of a table file: an XML property list (FORMAT.md lists its keys) turned into
// the writer's TableFile.
#pragma once

#include <optional>
#include <string>

#include "devices/tables/writer/tv_writer.h"
#include "platform/cf/value.h"

namespace fennow::writer {

// Null and a reason naming the place in the source when anything is missing or out of range.
std::optional<TableFile> parseTableSource(const cf::Value& root, std::string* error = nullptr);
std::optional<TableFile> readTableSource(const std::string& path, std::string* error = nullptr);

}  // namespace fennow::writer
