// The exported operations: open the file, query, close. Nothing survives a call but the table
// that TVGetTable hands out, and the descrambled blocks of the tables read last (kept by the
// file's bytes, which every call reads again, so each answer is the one the file gives now).
#include "devices/tables/fennow.h"

#include <sys/types.h>

#include <cstring>
#include <list>
#include <memory>
#include <utility>
#include <mutex>
#include <new>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_block.h"
#include "devices/tables/tv_query.h"

namespace {

constexpr int32_t kOpenForReading = 0;

class OpenFile {
public:
    OpenFile(const char* name, const char* folder) : file_(ZRVSOpenFile(folder, name, kOpenForReading)) {}
    ~OpenFile() {
        if (file_)
            ZRVSCloseFile(file_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

size_t capacityOf(int32_t capacity) {
    return capacity > 0 ? static_cast<size_t>(capacity) : 0;
}

// A file's bytes, read without first clearing the room for them.
struct Bytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

// A table read before: its bytes, a stream over them and the blocks descrambled from it so far.
// A driver opening a device asks a few dozen questions of one table, most of them through the
// same header, directories and data blocks.
class KeptTable {
public:
    explicit KeptTable(Bytes&& bytes)
        : bytes_(std::move(bytes)), memory_(fmemopen(bytes_.data.get(), bytes_.size, "rb")), source_(memory_) {}
    ~KeptTable() {
        if (memory_)
            std::fclose(memory_);
    }
    KeptTable(const KeptTable&) = delete;
    KeptTable& operator=(const KeptTable&) = delete;

    bool usable() const { return memory_ != nullptr; }
    bool holds(const Bytes& bytes) const {
        return bytes_.size == bytes.size && std::memcmp(bytes_.data.get(), bytes.data.get(), bytes.size) == 0;
    }
    fennow::BlockSource& source() { return source_; }

private:
    Bytes bytes_;
    FILE* memory_;
    fennow::BlockSource source_;
};

// Device tables are some kilobytes; a larger file is read block by block as it stands, so that
// what is kept stays within a few megabytes.
constexpr off_t kKeptBytesMax = 256 << 10;
// A process opens one model at a time, rarely a handful.
constexpr size_t kKeptTablesMax = 4;

bool readWhole(FILE* file, Bytes& bytes) {
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t size = ftello(file);
    if (size <= 0 || size > kKeptBytesMax || fseeko(file, 0, SEEK_SET) != 0)
        return false;
    bytes.size = static_cast<size_t>(size);
    bytes.data.reset(new uint8_t[bytes.size]);
    return std::fread(bytes.data.get(), 1, bytes.size, file) == bytes.size && std::fgetc(file) == EOF;
}

std::mutex gKeptMutex;
std::list<KeptTable>& keptTables() {
    static std::list<KeptTable>* kept = new std::list<KeptTable>;  // left to the exit, like the lock
    return *kept;
}

// The kept blocks of a table with these bytes, made on the first query of them; the newest first.
// Called with gKeptMutex held.
fennow::BlockSource* keptFor(Bytes&& bytes) {
    std::list<KeptTable>& kept = keptTables();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->holds(bytes)) {
            kept.splice(kept.begin(), kept, it);
            return &kept.front().source();
        }
    }
    kept.emplace_front(std::move(bytes));
    if (!kept.front().usable()) {
        kept.pop_front();
        return nullptr;
    }
    if (kept.size() > kKeptTablesMax)
        kept.pop_back();
    return &kept.front().source();
}

// Runs the query over the kept blocks of the open file's bytes, or over the file itself when they
// cannot be kept (a file too large, no memory).
template <class Query>
auto withBlocks(FILE* file, Query query) -> decltype(query(std::declval<fennow::BlockSource&>())) {
    try {
        Bytes bytes;
        if (readWhole(file, bytes)) {
            std::lock_guard lock(gKeptMutex);
            if (fennow::BlockSource* kept = keptFor(std::move(bytes)))
                return query(*kept);
        }
    } catch (const std::bad_alloc&) {
    }
    fennow::BlockSource plain(file);
    return query(plain);
}

}  // namespace

extern "C" {

int32_t TVGetTableFormatType(const char* name, const char* folder) {
    OpenFile f(name, folder);
    if (!f.get())
        return kTVErrOpen;
    return withBlocks(f.get(), [](fennow::BlockSource& s) { return fennow::queryFormatType(s); });
}

int32_t TVGetMainInfoN(const char* name, const char* folder, tagTVCommonS* strings, tagTVCommonV* numbers,
                       uint16_t* stringCount, uint16_t* numberCount, int32_t stringCapacity, int32_t numberCapacity) {
    if (stringCount)
        *stringCount = 0;
    if (numberCount)
        *numberCount = 0;
    OpenFile f(name, folder);
    if (!f.get())
        return kTVErrOpen;
    return withBlocks(f.get(), [&](fennow::BlockSource& s) {
        return fennow::queryMainInfo(s, strings, capacityOf(stringCapacity), numbers, capacityOf(numberCapacity),
                                     stringCount, numberCount);
    });
}

int32_t TVGetMainInfo(const char* name, const char* folder, tagTVCommonS* strings, tagTVCommonV* numbers,
                      uint16_t* stringCount, uint16_t* numberCount) {
    return TVGetMainInfoN(name, folder, strings, numbers, stringCount, numberCount, kTVMainInfoMax, kTVMainInfoMax);
}

int32_t TVGetCategoryInfoVN(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                            tagTVCommonV* entries, int32_t conditionCount, int32_t entryCapacity) {
    OpenFile f(name, folder);
    if (!f.get())
        return kTVErrOpen;
    return withBlocks(f.get(), [&](fennow::BlockSource& s) {
        return fennow::queryCategoryV(s, categoryId, conditions, conditionCount, entries, capacityOf(entryCapacity));
    });
}

int32_t TVGetCategoryInfoV(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                           tagTVCommonV* entries, int32_t conditionCount) {
    return TVGetCategoryInfoVN(name, folder, categoryId, conditions, entries, conditionCount, kTVCategoryMaxV);
}

int32_t TVGetCategoryInfoSN(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                            tagTVCommonS* entries, int32_t conditionCount, int32_t entryCapacity) {
    OpenFile f(name, folder);
    if (!f.get())
        return kTVErrOpen;
    return withBlocks(f.get(), [&](fennow::BlockSource& s) {
        return fennow::queryCategoryS(s, categoryId, conditions, conditionCount, entries, capacityOf(entryCapacity));
    });
}

int32_t TVGetCategoryInfoS(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                           tagTVCommonS* entries, int32_t conditionCount) {
    return TVGetCategoryInfoSN(name, folder, categoryId, conditions, entries, conditionCount, kTVCategoryMaxS);
}

void* TVGetTable(const char* name, const char* folder, int32_t tableId, const tagTVCommonV* conditions,
                 int32_t conditionCount) {
    OpenFile f(name, folder);
    if (!f.get())
        return nullptr;
    return withBlocks(f.get(), [&](fennow::BlockSource& s) {
        return fennow::queryTable(s, tableId, conditions, conditionCount);
    });
}

void TVFreeTable(void* table) {
    ZRVSDisposePTR(table);
}

}  // extern "C"
