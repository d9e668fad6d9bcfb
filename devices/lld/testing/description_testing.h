// Test helpers of the scanner description: driver contexts as the device opening makes them, the
// simulated models' tables, and edited copies of their sources written with the table writer.
#pragma once

#include <memory>
#include <string>

#include "devices/lld/driver/lld_context.h"
#include "platform/cf/value.h"
#include "platform/testing/temp_folder.h"

namespace description_testing {

std::string modelSource(const std::string& model);  // resources/models/<model>/<model>.tv.plist
std::string modelTable(const std::string& model);   // the table the build made of it

struct ContextFree {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using Context = std::unique_ptr<LLDContext, ContextFree>;

// A context with its sub-records, reading the tables at tablePath.
Context newContext(const std::string& tablePath, const char* deviceName = "SIM");

// Opens the context's table reader on its table path's folder and name, as the device's opening
// does: true when the reader took the table.
bool initializeTables(LLDContext* c);

// A model's source, to be edited and written as a table file into a folder of its own.
class EditedTable {
public:
    explicit EditedTable(const std::string& model);
    EditedTable(const EditedTable&) = delete;
    EditedTable& operator=(const EditedTable&) = delete;

    cf::Dictionary root;

    // The records of block `block` of a number ("NumberCategories") or string category.
    cf::Array records(const char* kind, int category, std::size_t block = 0) const;
    // The main numbers: drop every entry with the id, or add one.
    void removeMainNumber(int id) const;
    void addMainNumber(int id, int value) const;
    void setMainString(int id, const std::string& text) const;
    // The entries of a packed table whose Match list is `match`.
    cf::Array tableEntries(std::initializer_list<int> match) const;

    // Writes the table file and answers its path ("" with a test failure when it cannot).
    std::string write() const;
    std::string folder() const { return dir_.path(); }

private:
    ql_testing::TempFolder dir_{"description_test"};
};

// A record of integers (a "*" key is -32768 in a source; use it as an integer here).
cf::Value record(std::initializer_list<long long> values);
cf::Value stringRecord(std::initializer_list<long long> keys, long long id, const std::string& text, long long flag);

}  // namespace description_testing
