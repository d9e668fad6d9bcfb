// The exported operations: open the file, query, close. Nothing survives a call but the table
// that TVGetTable hands out, and a table image, which is its caller's.
#include "devices/tables/fennow.h"

#include <new>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_query.h"

namespace {

// Each operation by name and folder opens the table through OpenFile, hands the raw file to one
// fennow query and returns what the query answers, so the file is closed on every way out. The
// forms without a capacity forward to their N forms with the fixed limits. The image operations
// run the same queries on the blocks member of a TVTableImage, which owns its file from
// TVOpenTableImage to TVCloseTableImage. A file that cannot be opened gives kTVErrOpen, or null
// where a pointer is returned.
constexpr int32_t kOpenForReading = 0;

// Ties the file to the scope of one operation. The destructor runs after the return expression has
// been evaluated, so a query in that expression still has an open file.
class OpenFile {
public:
    // ZRVSOpenFile takes the folder first, the exported operations take the name first. Both are
    // const char*, so a swap would compile.
    OpenFile(const char* name, const char* folder) : file_(ZRVSOpenFile(folder, name, kOpenForReading)) {}
    ~OpenFile() {
        if (file_) ZRVSCloseFile(file_);
    }
    // A copy would close the same file twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// A negative capacity cast directly to size_t would become a huge one: -1 turns into 0 here, while
// 10 stays 10.
size_t capacityOf(int32_t capacity) { return capacity > 0 ? static_cast<size_t>(capacity) : 0; }

}  // namespace

// Takes over an open file, which must not be null, because the destructor closes it without a
// test. It sits outside the unnamed namespace since the header declares the type for callers, who
// only hold pointers to it.
struct TVTableImage {
    explicit TVTableImage(FILE* f) : file(f), blocks(f) {}
    // This body runs before the members are destroyed, so blocks must not need the file while it
    // goes away.
    ~TVTableImage() { ZRVSCloseFile(file); }
    TVTableImage(const TVTableImage&) = delete;
    TVTableImage& operator=(const TVTableImage&) = delete;
    FILE* file;
    fennow::TableImage blocks;
};

extern "C" {

int32_t TVGetTableFormatType(const char* name, const char* folder) {
    OpenFile f(name, folder);
    return f.get() ? fennow::queryFormatType(f.get()) : kTVErrOpen;
}

int32_t TVGetMainInfoN(const char* name, const char* folder, tagTVCommonS* strings, tagTVCommonV* numbers,
                       uint16_t* stringCount, uint16_t* numberCount, int32_t stringCapacity, int32_t numberCapacity) {
    // Cleared before the open, so the counts read 0 after a failed open too. Either pointer may be
    // null here.
    if (stringCount) *stringCount = 0;
    if (numberCount) *numberCount = 0;
    OpenFile f(name, folder);
    if (!f.get()) return kTVErrOpen;
    return fennow::queryMainInfo(f.get(), strings, capacityOf(stringCapacity), numbers, capacityOf(numberCapacity),
                                 stringCount, numberCount);
}

int32_t TVGetMainInfo(const char* name, const char* folder, tagTVCommonS* strings, tagTVCommonV* numbers,
                      uint16_t* stringCount, uint16_t* numberCount) {
    return TVGetMainInfoN(name, folder, strings, numbers, stringCount, numberCount, kTVMainInfoMax, kTVMainInfoMax);
}

int32_t TVGetCategoryInfoVN(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                            tagTVCommonV* entries, int32_t conditionCount, int32_t entryCapacity) {
    OpenFile f(name, folder);
    if (!f.get()) return kTVErrOpen;
    return fennow::queryCategoryV(f.get(), categoryId, conditions, conditionCount, entries, capacityOf(entryCapacity));
}

int32_t TVGetCategoryInfoV(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                           tagTVCommonV* entries, int32_t conditionCount) {
    return TVGetCategoryInfoVN(name, folder, categoryId, conditions, entries, conditionCount, kTVCategoryMaxV);
}

int32_t TVGetCategoryInfoSN(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                            tagTVCommonS* entries, int32_t conditionCount, int32_t entryCapacity) {
    OpenFile f(name, folder);
    if (!f.get()) return kTVErrOpen;
    return fennow::queryCategoryS(f.get(), categoryId, conditions, conditionCount, entries, capacityOf(entryCapacity));
}

int32_t TVGetCategoryInfoS(const char* name, const char* folder, int32_t categoryId, const tagTVCommonV* conditions,
                           tagTVCommonS* entries, int32_t conditionCount) {
    return TVGetCategoryInfoSN(name, folder, categoryId, conditions, entries, conditionCount, kTVCategoryMaxS);
}

void* TVGetTable(const char* name, const char* folder, int32_t tableId, const tagTVCommonV* conditions,
                 int32_t conditionCount) {
    OpenFile f(name, folder);
    // The table outlives the file, which closes on return. Null stands for a failed open as well
    // as a failed query.
    return f.get() ? fennow::queryTable(f.get(), tableId, conditions, conditionCount) : nullptr;
}

// The table is released through the runtime library, so callers must come here and not use free or
// delete.
void TVFreeTable(void* table) { ZRVSDisposePTR(table); }

TVTableImage* TVOpenTableImage(const char* name, const char* folder) {
    // A plain handle and not an OpenFile, because the file has to stay open after this call
    // returns.
    FILE* file = ZRVSOpenFile(folder, name, kOpenForReading);
    if (!file) return nullptr;
    // With nothrow, an allocation failure gives null instead of an exception. No image owns the
    // file then, so it is closed here.
    auto* image = new (std::nothrow) TVTableImage(file);
    if (!image) ZRVSCloseFile(file);
    return image;
}

void TVCloseTableImage(TVTableImage* image) { delete image; }

int32_t TVGetTableFormatTypeOfImage(TVTableImage* image) {
    return image ? fennow::queryFormatType(image->blocks) : kTVErrOpen;
}

int32_t TVGetMainInfoOfImage(TVTableImage* image, tagTVCommonS* strings, tagTVCommonV* numbers, uint16_t* stringCount,
                             uint16_t* numberCount, int32_t stringCapacity, int32_t numberCapacity) {
    // Cleared before the image is tested, so a null image also leaves counts of 0.
    if (stringCount) *stringCount = 0;
    if (numberCount) *numberCount = 0;
    if (!image) return kTVErrOpen;
    return fennow::queryMainInfo(image->blocks, strings, capacityOf(stringCapacity), numbers,
                                 capacityOf(numberCapacity), stringCount, numberCount);
}

int32_t TVGetCategoryInfoVOfImage(TVTableImage* image, int32_t categoryId, const tagTVCommonV* conditions,
                                  tagTVCommonV* entries, int32_t conditionCount, int32_t entryCapacity) {
    if (!image) return kTVErrOpen;
    return fennow::queryCategoryV(image->blocks, categoryId, conditions, conditionCount, entries,
                                  capacityOf(entryCapacity));
}

int32_t TVGetCategoryInfoSOfImage(TVTableImage* image, int32_t categoryId, const tagTVCommonV* conditions,
                                  tagTVCommonS* entries, int32_t conditionCount, int32_t entryCapacity) {
    if (!image) return kTVErrOpen;
    return fennow::queryCategoryS(image->blocks, categoryId, conditions, conditionCount, entries,
                                  capacityOf(entryCapacity));
}

}  // extern "C"
