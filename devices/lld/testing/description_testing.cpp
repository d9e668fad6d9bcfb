/*
 * Builds what the description tests start from: driver contexts, paths of the simulated models'
 * tables, and table files made from an edited source. An EditedTable loads a model's property list
 * into root, the test changes it through the edit methods or the arrays they return, and write()
 * turns the result into a file whose path can go to newContext and then initializeTables. Problems
 * in the helpers are reported as non-fatal test failures, and the caller gets an empty or partial
 * value back.
 */
#include "devices/lld/testing/description_testing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "devices/lld/description/fennow_reader.h"
#include "devices/tables/writer/tv_source.h"
#include "platform/cf/plist.h"

namespace description_testing {

std::string modelSource(const std::string& model) {
    return std::string(QL_SOURCE_DIR) + "/resources/models/" + model + "/" + model + ".tv.plist";
}

std::string modelTable(const std::string& model) {
    return std::string(QL_BINARY_DIR) + "/resources/models/" + model + "/" + model + ".tbl";
}

// After a failure the context returned may be null or lack sub-records, so a caller that goes on
// must check it. A device name too long for its field is cut off and still terminated.
Context newContext(const std::string& tablePath, const char* deviceName) {
    Context c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get())) {
        ADD_FAILURE() << "no context";
        return c;
    }
    c->tablePath = tablePath;
    std::snprintf(c->deviceName, sizeof c->deviceName, "%s", deviceName);
    return c;
}

bool initializeTables(LLDContext* c) {
    char* name = getFennowTblName(c);
    char* folder = getFennowTblDir(c);
    // The && chain keeps a null name or folder from reaching TV_Initialize. Both strings belong to
    // this function and are freed on every path; free accepts null.
    const bool taken = name && folder && TV_Initialize(c, name, folder) == 1;
    std::free(name);
    std::free(folder);
    return taken;
}

EditedTable::EditedTable(const std::string& model) {
    std::string error;
    auto source = cf::readPlistFile(modelSource(model), &error);
    if (!source) {
        ADD_FAILURE() << modelSource(model) << ": " << error;
        // An empty dictionary stands in for the unreadable source.
        root = cf::Dictionary();
        return;
    }
    root = source->dictionary();
}

// The array returned shares its contents with root, so changing it edits the source. The const
// edit methods below rely on the same sharing.
cf::Array EditedTable::records(const char* kind, int category, std::size_t block) const {
    for (const cf::Value& c : root.get(kind).array()) {
        const cf::Dictionary d = c.dictionary();
        // The default of −1 keeps an entry without a category from matching category 0.
        if (d && d.get("Category").intValue(-1) == category)
            return d.get("Blocks").array().at(block).dictionary().get("Records").array();
    }
    ADD_FAILURE() << kind << " " << category << " not in the source";
    return cf::Array();
}

void EditedTable::removeMainNumber(int id) const {
    const cf::Array numbers = root.get("MainNumbers").array();
    // Runs from the end so that a removal does not shift entries still to be visited; the test
    // before the decrement stops the unsigned index at 0.
    for (std::size_t i = numbers.size(); i-- > 0;)
        if (numbers.at(i).array().at(0).intValue() == id) numbers.remove(i);
}

void EditedTable::addMainNumber(int id, int value) const {
    root.get("MainNumbers").array().push_back(record({id, value, 1}));
}

void EditedTable::setMainString(int id, const std::string& text) const {
    const cf::Array strings = root.get("MainStrings").array();
    // Replaces each string with this id by the record id, text, 1. An id that is not there is
    // neither added nor reported.
    for (std::size_t i = 0; i < strings.size(); ++i)
        if (strings.at(i).array().at(0).intValue() == id) strings.set(i, stringRecord({}, id, text, 1));
}

cf::Array EditedTable::tableEntries(std::initializer_list<int> match) const {
    for (const cf::Value& t : root.get("Tables").array()) {
        const cf::Array m = t.dictionary().get("Match").array();
        // The sizes are compared first, and a false result stops later at() calls, so m is not
        // read past its end.
        bool same = m.size() == match.size();
        std::size_t i = 0;
        for (int v : match) same = same && m.at(i++).intValue() == v;
        if (same) return t.dictionary().get("Entries").array();
    }
    ADD_FAILURE() << "no such table";
    return cf::Array();
}

std::string EditedTable::write() const {
    std::string error;
    // The edited source is parsed in full before a file is created, so an edit the writer cannot
    // accept ends here with the reason.
    auto file = fennow::writer::parseTableSource(cf::Value(root), &error);
    if (!file) {
        ADD_FAILURE() << error;
        return "";
    }
    // The name is fixed, so a second write() answers the same path with the new contents.
    const std::string path = dir_ / "edited.tbl";
    if (!fennow::writer::writeTableFile(*file, path, &error)) {
        ADD_FAILURE() << error;
        return "";
    }
    return path;
}

cf::Value record(std::initializer_list<long long> values) {
    cf::Array a;
    for (long long v : values) a.push_back(cf::Value(v));
    return cf::Value(a);
}

// The keys come first, then id, text and flag: keys {1, 2}, id 7, text "x" and flag 1 give 1, 2,
// 7, "x", 1. Without keys the id is at index 0, where setMainString looks for it.
cf::Value stringRecord(std::initializer_list<long long> keys, long long id, const std::string& text, long long flag) {
    cf::Array a;
    for (long long k : keys) a.push_back(cf::Value(k));
    a.push_back(cf::Value(id));
    a.push_back(cf::Value(text));
    a.push_back(cf::Value(flag));
    return cf::Value(a);
}

}  // namespace description_testing
