// The usage log: the keeper's record, its XML file in the user's cache folder, and the hand-over to
// the usage-survey bundle.
#include "twain_source/entry/ds_alm_data.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/sys/library_calls.h"
#include "twain_source/entry/ds_file_mgr.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

namespace {

using namespace alm;

// A usage log is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxLogBytes = 1 << 20;

constexpr char kRoot[] = "Application";
constexpr char kNAME[] = "NAME";
constexpr char kLangID[] = "LangID";
constexpr char kFirstTime[] = "FirstTime";
constexpr char kVersion[] = "Version";
constexpr char kDevID[] = "DevID";
constexpr std::string_view kExtension = ".xml";

// The counters in the file's order (the two sizes, written in decimal, come first).
const std::vector<Counter>& fileOrder() {
    // Built once, on first use. Writer and reader both walk this list, so a counter that is
    // neither here nor one of the two sizes is not written and not read back.
    static const std::vector<Counter> order = [] {
        std::vector<Counter> o = {IF_USB11,
                                  IF_USB20,
                                  IF_LAN,
                                  IF_WireLessLAN,
                                  App_DravensholmeEX,
                                  App_Pstudio,
                                  App_FileKAKU,
                                  App_PageManager,
                                  App_YomiKAKU,
                                  App_OPSE,
                                  App_RosettaStone,
                                  App_Photoshop,
                                  App_Office,
                                  App_ImageCapture,
                                  App_Other,
                                  Launch,
                                  Scan,
                                  SimpleScan,
                                  SimplePhotoColor,
                                  SimpleMagazineColor,
                                  SimpleNewspaperGray,
                                  SimpleDocumentColor,
                                  SimpleDocumentGray};
        // Both ends of each range are included, and the casts rely on the enum being consecutive
        // between them.
        for (int c = SimpleNegaFilmColor; c <= MonitorGammaOther; ++c) o.push_back(static_cast<Counter>(c));
        for (int c = DataSize100MBAndUnder; c <= FilmSize120Format; ++c) o.push_back(static_cast<Counter>(c));
        return o;
    }();
    return order;
}

// Guards surveyPath(). Survey::load takes it while its callers already hold ALM_DATA_LOCK, so code
// holding this lock must not go on to take ALM_DATA_LOCK.
std::mutex& pathLock() {
    static std::mutex lock;
    return lock;
}
std::string& surveyPath() {
    static std::string path(ds::alm::kSurveyBundlePath);
    return path;
}

// ---- strings ----

// The longest prefix of `s` of at most `max` bytes that does not split a UTF-8 sequence.
std::string_view utf8Prefix(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte dropped. While it is a continuation byte the cut lies inside a
    // sequence, so it moves back. With the bytes 61 E2 82 AC and max 3, n goes 3, 2, 1 and stops
    // at E2, leaving just 61.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// The text before an embedded zero byte, which would end the field anyway.
std::string_view beforeZero(std::string_view s) { return s.substr(0, s.find('\0')); }

// N is deduced from the array, so a plain pointer will not compile here. `value` must not point
// into `field`, which is cleared before the copy.
template <std::size_t N>
void setField(char (&field)[N], std::string_view value) {
    // N - 1 leaves room for the terminating zero; clearing the whole field first also removes the
    // tail of a longer earlier value.
    const std::string_view cut = utf8Prefix(beforeZero(value), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    // The length is bounded by N, so a field without a terminating zero is not read past its end.
    return std::string(field, strnlen(field, N));
}

// ---- the XML document ----

// The XML library, opened on the first use of a log: a scan that writes none loads neither it nor
// the Unicode libraries it brings. Null when it or one of its calls is missing.
struct XmlCalls {
    // decltype takes each signature from the library's header without calling the function or
    // linking to it; the addresses are filled in by xmlLibrary().
    decltype(&xmlInitParser) initParser = nullptr;
    decltype(&xmlNewDoc) newDoc = nullptr;
    decltype(&xmlFreeDoc) freeDoc = nullptr;
    decltype(&xmlNewNode) newNode = nullptr;
    decltype(&xmlDocSetRootElement) setRoot = nullptr;
    decltype(&xmlDocGetRootElement) root = nullptr;
    decltype(&xmlNewTextChild) newTextChild = nullptr;
    decltype(&xmlNewProp) newProp = nullptr;
    decltype(&xmlGetProp) getProp = nullptr;
    decltype(&xmlNodeGetContent) content = nullptr;
    decltype(&xmlBufferCreate) bufferCreate = nullptr;
    decltype(&xmlBufferFree) bufferFree = nullptr;
    decltype(&xmlBufferContent) bufferContent = nullptr;
    decltype(&xmlBufferLength) bufferLength = nullptr;
    decltype(&xmlSaveToBuffer) saveToBuffer = nullptr;
    decltype(&xmlSaveTree) saveTree = nullptr;
    decltype(&xmlSaveClose) saveClose = nullptr;
    decltype(&xmlReadMemory) readMemory = nullptr;
    // xmlFree is a variable that holds a function pointer, so the symbol looked up is the address
    // of that pointer and a call needs one more dereference: (*x.freeMemory)(p).
    xmlFreeFunc* freeMemory = nullptr;  // the library's own variable
};

const XmlCalls* xmlLibrary() {
    // The static is initialised once, even with several threads arriving together. A null result
    // is kept as well, so a failed opening is not tried again in this process.
    static const XmlCalls* const calls = []() -> const XmlCalls* {
        sys::LibraryCalls library("libxml2.so.2");
        if (!library.opened()) return nullptr;
        static XmlCalls c;
        const auto take = [&](auto& slot, const char* name) { library.take(slot, name); };
        take(c.initParser, "xmlInitParser");
        take(c.newDoc, "xmlNewDoc");
        take(c.freeDoc, "xmlFreeDoc");
        take(c.newNode, "xmlNewNode");
        take(c.setRoot, "xmlDocSetRootElement");
        take(c.root, "xmlDocGetRootElement");
        take(c.newTextChild, "xmlNewTextChild");
        take(c.newProp, "xmlNewProp");
        take(c.getProp, "xmlGetProp");
        take(c.content, "xmlNodeGetContent");
        take(c.bufferCreate, "xmlBufferCreate");
        take(c.bufferFree, "xmlBufferFree");
        take(c.bufferContent, "xmlBufferContent");
        take(c.bufferLength, "xmlBufferLength");
        take(c.saveToBuffer, "xmlSaveToBuffer");
        take(c.saveTree, "xmlSaveTree");
        take(c.saveClose, "xmlSaveClose");
        take(c.readMemory, "xmlReadMemory");
        take(c.freeMemory, "xmlFree");
        // The order matters: freeMemory may be dereferenced only after complete() has passed. The
        // parser is then initialised before any caller receives the table.
        if (!library.complete() || !*c.freeMemory) return nullptr;
        c.initParser();
        return &c;
    }();
    return calls;
}

// A document exists only where the library was opened.
struct DocFree {
    // Frees the whole tree, so nodes obtained through root() or child() are valid only while their
    // Doc lives.
    void operator()(xmlDoc* d) const { xmlLibrary()->freeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Looks at direct children only and returns the first match, so a repeated element is ignored
// after its first appearance. Whitespace between elements forms text nodes, which the type test
// skips.
const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && n->name && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0)
            return n;
    return nullptr;
}

// Nullopt means the element is absent, while an empty element gives an empty string. The reader
// depends on the difference: it refuses a log without a DevID element but accepts an empty one.
std::optional<std::string> contentOf(const xmlNode* node) {
    if (!node) return std::nullopt;
    const XmlCalls& x = *xmlLibrary();
    xmlChar* text = x.content(node);
    // The library hands over an allocated copy, which must be copied into `s` before it is freed
    // with the library's own function.
    std::string s = text ? reinterpret_cast<const char*>(text) : "";
    (*x.freeMemory)(text);
    return s;
}

// The cast loses nothing only because lo and hi both fit in 32 bits; callers must keep to that.
std::int32_t clamp(long long v, long long lo, long long hi) { return static_cast<std::int32_t>(std::clamp(v, lo, hi)); }

// A missing or unreadable number reads as 0.
std::int32_t numberOf(const xmlNode* root, std::string_view name, int base, long long max) {
    const auto text = contentOf(child(root, std::string(name).c_str()));
    if (!text) return 0;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this number's.
    errno = 0;
    // Parsing stops at the first character that is not a digit of the base: in base 16 "1f" gives
    // 31, in base 10 "12x" gives 12, and text without digits gives 0. Negative numbers are raised
    // to 0 by the clamp.
    const long long v = std::strtoll(text->c_str(), nullptr, base);
    if (errno == ERANGE) return v > 0 ? static_cast<std::int32_t>(max) : 0;
    return clamp(v, 0, max);
}

// "%04d-%02d-%02d" as local midnight; 0 when it is not a date.
std::int64_t dateOf(const std::string& text) {
    int y = 0, m = 0, d = 0;
    // The day is checked only against 31; mktime carries any excess into the next month, so
    // 2023-02-31 becomes 3 March 2023.
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || y < 1900 || m < 1 || m > 12 || d < 1 || d > 31)
        return 0;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // -1 lets mktime work out whether daylight saving applies on that day. A fixed value would be
    // an hour off for part of the year in zones that change their clocks.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // A result of 0 also means "not set" to updateALMInfoByDS, which then puts in the current
    // time.
    return t == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(t);
}

// Only the local calendar day is kept: a first use at 15:30 is read back by dateOf as midnight of
// the same day.
std::string dateText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // dateOf turns this text back into 0, since its year is below 1900.
    if (!localtime_r(&t, &tm)) return "0000-00-00";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

// The whole file, or nullopt when it cannot be opened or read (a link is not followed).
std::optional<std::string> readFile(const std::string& path, bool& tooLarge) {
    tooLarge = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    // The type and size are taken from the open descriptor, so they describe the very file that is
    // read, even if the name is pointed elsewhere meanwhile.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A file of exactly 1048576 bytes is still accepted.
        if (static_cast<std::uint64_t>(st.st_size) > kMaxLogBytes) {
            tooLarge = true;
        } else {
            std::string bytes;
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxLogBytes) bytes.append(buffer, n);
            if (n == 0 && bytes.size() <= kMaxLogBytes)
                out = std::move(bytes);
            else if (n == 0)
                tooLarge = true;
        }
    }
    ::close(fd);
    return out;
}

// Writes `text` beside `path` under a private temporary name and renames it over `path`: a link
// at `path` is replaced, never followed, and a failure leaves the old file as it was.
bool writeAtomically(const std::string& path, const std::string& text) {
    // The temporary file must be in the same folder, because rename replaces a file in one step
    // only within one file system. A path without a slash is refused.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    std::string temporary = path.substr(0, slash + 1) + ".alm-XXXXXX";
    // mkostemp overwrites the XXXXXX in place, so from here on `temporary` holds the real name
    // that rename and unlink need.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // 0600, O_EXCL
    if (fd < 0) return false;
    // Sets the mode exactly, since the umask may have removed bits when the file was created.
    bool ok = fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        // write may accept fewer bytes than it was offered, so the loop goes on from `done`. An
        // interrupted call has written nothing and is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the log's name
    // on an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed. An error reported by close also prevents the rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// Makes a folder that only the user may enter; false when it is anything else (a link included).
bool makePrivateFolder(const std::string& path) {
    // An existing entry is not an error yet; the checks below decide whether it will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat describes a link itself and not its target, so a link fails the folder test. A folder
    // of another user is refused as well.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // The mask includes the setuid, setgid and sticky bits, so 0755 and 2700 are both changed to
    // 0700.
    return (st.st_mode & 07777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

// An absolute XDG_CACHE_HOME wins and is used as it stands; a relative one is ignored. Next come
// HOME and the account's home folder, each with "/.cache" added: "/home/u/" gives
// "/home/u/.cache". An empty result means there is no usable folder, and callers must test for it.
std::string cacheFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return xdg;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else {
        std::vector<char> buffer(16384);
        passwd pw{};
        passwd* found = nullptr;
        // getpwuid_r also returns 0 when the user has no entry, which shows only in `found` being
        // null. pw_dir points into `buffer`, so it is copied to `home` before the buffer goes.
        if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && pw.pw_dir &&
            pw.pw_dir[0] == '/')
            home = pw.pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home.empty() || home == "/") return {};
    return home + "/.cache";
}

// The cache folder (0700 when it is made here), the two maker folders, then the log folder 0700.
bool createLogFolders(const std::string& folder) {
    const std::string cache = cacheFolder();
    // `folder` must begin with the current cache folder, because the steps below build the folders
    // in between from `cache` and not from `folder`.
    if (cache.empty() || folder.compare(0, cache.size(), cache) != 0) return false;
    struct stat st {};
    // A cache folder that already exists keeps its mode and may be a link, since stat follows
    // links.
    if (stat(cache.c_str(), &st) != 0 && !makePrivateFolder(cache)) return false;
    const DSFileMgr_KV582N_180100 mgr;
    const std::string_view tail = ds::alm::kLogFolder;  // "/Pelva/VURuvorur/ALMData"
    // The search starts at 1 to pass the leading slash. For the tail shown above, the slashes at 6
    // and 16 give "/Pelva/" and "/Pelva/VURuvorur/"; the last part has no slash after it and is
    // left to makePrivateFolder.
    for (std::size_t at = tail.find('/', 1); at != std::string_view::npos; at = tail.find('/', at + 1))
        if (!mgr.createDirectory(cache + std::string(tail.substr(0, at)) + "/", 0)) return false;
    return makePrivateFolder(folder);
}

// ---- the survey bundle ----

bool writableByOthers(const std::string& path) {
    struct stat st {};
    // An item that cannot be examined counts as writable, so a missing one also stops the bundle
    // from loading.
    return stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The survey bundle's executable, loaded for one call and unloaded with the object.
class Survey {
public:
    // Each failure gives null, which callers treat like a bundle that lacks the function.
    static std::unique_ptr<Survey> load() {
        std::string path;
        {
            // The path is copied under the lock, which is released before the slower work of
            // opening the bundle.
            std::lock_guard<std::mutex> guard(pathLock());
            path = surveyPath();
        }
        const auto bundle = cf::Bundle::open(path);
        if (!bundle) return nullptr;
        const auto executable = bundle->executablePath();
        if (!executable) return nullptr;
        // Code that another account could have replaced is not run.
        for (const std::string& item :
             {path, path + "/Contents", path + "/Contents/Info.plist", path + "/Contents/Linux", *executable})
            if (writableByOthers(item)) return nullptr;
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
        // RTLD_LOCAL keeps the bundle's symbols from being used by libraries loaded after it.
        void* handle = dlopen(executable->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        return std::unique_ptr<Survey>(new Survey(handle));
    }
    // Function pointers obtained from this object are dead once it is destroyed, so callers hold
    // the Survey in a local variable until the call has returned.
    ~Survey() { dlclose(handle_); }
    // A copy would close the same handle a second time.
    Survey(const Survey&) = delete;
    Survey& operator=(const Survey&) = delete;

    // Null when the executable has no such symbol; the caller must test before calling.
    ALMSurveyIsSupported isSupported() const {
        return reinterpret_cast<ALMSurveyIsSupported>(dlsym(handle_, ds::alm::kSurveyIsSupported));
    }
    ALMSurveyWriteAppInfo writeAppInfo() const {
        return reinterpret_cast<ALMSurveyWriteAppInfo>(dlsym(handle_, ds::alm::kSurveyWriteAppInfo));
    }

private:
    explicit Survey(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace

// ---- the file ----

std::string ALMInfoToXMLText(const ALMInfo& info) {
    // An empty string is the sign of failure throughout, since a successful conversion contains at
    // least the root element.
    const XmlCalls* library = xmlLibrary();
    if (!library) return {};
    const XmlCalls& x = *library;
    Doc doc(x.newDoc(nullptr));
    if (!doc) return {};
    xmlNode* root = x.newNode(nullptr, BAD_CAST kRoot);
    if (!root) return {};
    // From here the document owns the root and everything added below it, so freeing `doc` frees
    // them all.
    x.setRoot(doc.get(), root);
    const auto element = [&](std::string_view name, const std::string& text) {
        // xmlNewTextChild escapes special characters, so a device name such as "A&B" reads back
        // unchanged.
        x.newTextChild(root, nullptr, BAD_CAST std::string(name).c_str(), BAD_CAST text.c_str());
    };
    x.newProp(root, BAD_CAST kNAME, BAD_CAST fieldText(info.NAME).c_str());
    element(kLangID, fieldText(info.LangID));
    element(kFirstTime, dateText(info.FirstTime));
    element(kVersion, fieldText(info.Version));
    element(kDevID, fieldText(info.DevID));
    // Counters of 0 are left out, because numberOf reads a missing element as 0.
    for (Counter c : {Size_Width, Size_Height})
        if (info.counter[c] != 0) element(kCounterNames[c], std::to_string(info.counter[c]));
    for (Counter c : fileOrder()) {
        const std::int32_t v = info.counter[c];
        if (v == 0) continue;
        char text[16];
        // Written in hexadecimal, so 26 becomes "1a". ALM_CnvtXMLToALMInfo must read the same
        // counters in base 16 and the two sizes in base 10.
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(std::min(v, kALMCounterMax)));
        element(kCounterNames[c], text);
    }

    std::string out;
    xmlBuffer* buffer = x.bufferCreate();
    if (!buffer) return {};
    if (xmlSaveCtxt* save = x.saveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL)) {
        const bool saved = x.saveTree(save, root) >= 0;
        // saveClose runs whatever saveTree returned, because it frees the context. It also flushes
        // the output, so the buffer is read only afterwards.
        if (x.saveClose(save) >= 0 && saved)
            out.assign(reinterpret_cast<const char*>(x.bufferContent(buffer)), x.bufferLength(buffer));
    }
    x.bufferFree(buffer);
    return out;
}

std::int32_t ALM_WiteALMInfoToXMLFile(const ALMInfo* info, const std::string& path, std::int32_t) {
    if (!info) return -1;
    // The text is complete before the file is touched, so a failed conversion leaves an existing
    // log alone.
    const std::string text = ALMInfoToXMLText(*info);
    return !text.empty() && writeAtomically(path, text) ? 0 : -1;
}

// Returns 0 when the record has been filled; no other result promises a complete one. The name and
// the four text elements are required, the counters are not.
std::int32_t ALM_CnvtXMLToALMInfo(ALMInfo* info, const std::string& path, std::int32_t) {
    if (!info) return -1;
    bool tooLarge = false;
    const auto bytes = readFile(path, tooLarge);
    // A file whose size is over the limit gives -1; one that cannot be opened or is not a regular
    // file gives -2. `info` is unchanged in both cases.
    if (!bytes) return tooLarge ? -1 : -2;
    const XmlCalls* library = xmlLibrary();
    if (!library) return -1;
    const XmlCalls& x = *library;
    // Recover mode: a damaged log still gives what can be read of it.
    Doc doc(x.readMemory(bytes->data(), static_cast<int>(bytes->size()), nullptr, nullptr,
                         XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return -1;
    const xmlNode* root = x.root(doc.get());
    if (!root) return -1;
    xmlChar* name = x.getProp(root, BAD_CAST kNAME);
    if (!name) return -1;
    setField(info->NAME, reinterpret_cast<const char*>(name));
    (*x.freeMemory)(name);

    const auto text = [&](const char* element) { return contentOf(child(root, element)); };
    auto lang = text(kLangID);
    if (!lang) return -1;
    setField(info->LangID, *lang);
    auto first = text(kFirstTime);
    if (!first) return -1;
    info->FirstTime = dateOf(*first);
    auto version = text(kVersion);
    if (!version) return -1;
    setField(info->Version, *version);
    auto dev = text(kDevID);
    if (!dev) return -1;
    setField(info->DevID, *dev);

    // Reached only when the required texts were found. Each counter in the file's order is
    // assigned, so one missing from the log becomes 0 and does not keep an earlier value.
    for (Counter c : {Size_Width, Size_Height}) info->counter[c] = numberOf(root, kCounterNames[c], 10, INT32_MAX);
    for (Counter c : fileOrder()) info->counter[c] = numberOf(root, kCounterNames[c], 16, kALMCounterMax);
    return 0;
}

// ---- the keeper ----

DSALMData_KV582N_180100::DSALMData_KV582N_180100() : myALMInfo(std::make_unique<ALMInfo>()) {
    std::memset(myALMInfo.get(), 0, sizeof(ALMInfo));
}

DSALMData_KV582N_180100::~DSALMData_KV582N_180100() = default;

void DSALMData_KV582N_180100::setSurveyBundlePathForTesting(std::string path) {
    std::lock_guard<std::mutex> guard(pathLock());
    // Takes effect at the next Survey::load; a bundle already loaded is not affected.
    surveyPath() = std::move(path);
}

std::string DSALMData_KV582N_180100::logFolder() {
    const std::string cache = cacheFolder();
    return cache.empty() ? std::string() : cache + std::string(ds::alm::kLogFolder);
}

// Makes one plain file name from a device name: slashes and leading dots become underscores, so
// "..a/b" gives "__a_b.xml" and the result can neither leave the folder nor be hidden.
std::string DSALMData_KV582N_180100::logFileName(std::string_view deviceName) {
    std::string name(beforeZero(deviceName));
    std::replace(name.begin(), name.end(), '/', '_');
    for (char& c : name) {
        if (c != '.') break;
        c = '_';
    }
    if (name.empty()) name = "_";
    // NAME_MAX counts bytes and includes the extension, so the name is cut first and ".xml" always
    // survives.
    return std::string(utf8Prefix(name, NAME_MAX - kExtension.size())) + std::string(kExtension);
}

ALMInfo DSALMData_KV582N_180100::record() {
    // This is a plain std::mutex, so methods that take it must not call one another while holding
    // it. The caller gets a copy that later updates do not change.
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    return *myALMInfo;
}

bool DSALMData_KV582N_180100::isSupported() {
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    const auto survey = Survey::load();
    // False covers a bundle that does not load, a missing function and an answer of 0.
    const ALMSurveyIsSupported answer = survey ? survey->isSupported() : nullptr;
    return answer && answer(nullptr) != 0;
}

std::int32_t DSALMData_KV582N_180100::readAppLogInfo(const std::string& deviceName) {
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    const std::string folder = logFolder();
    if (folder.empty()) return 0;
    // The sense is turned round: 1 means the log was read, while ALM_CnvtXMLToALMInfo reports
    // success with 0.
    return ALM_CnvtXMLToALMInfo(myALMInfo.get(), folder + "/" + logFileName(deviceName), 0) == 0 ? 1 : 0;
}

// The file comes first and the survey receives the same text afterwards. A false result can
// therefore also mean that the log is on disk but the survey did not take it.
bool DSALMData_KV582N_180100::writeAppLogInfo() {
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    const std::string folder = logFolder();
    if (folder.empty() || !createLogFolders(folder)) return false;
    const std::string text = ALMInfoToXMLText(*myALMInfo);
    if (text.empty() || !writeAtomically(folder + "/" + logFileName(myALMInfo->DevID), text)) return false;
    const auto survey = Survey::load();
    const ALMSurveyWriteAppInfo write = survey ? survey->writeAppInfo() : nullptr;
    if (!write) return false;
    const std::string name = std::string(ds::alm::kApplicationName) + "_" + fieldText(myALMInfo->DevID);
    return write(text.c_str(), name.c_str(), nullptr) != 0;
}

void DSALMData_KV582N_180100::updateALMInfoByDS(const cf::Dictionary& parameters) {
    if (!parameters) return;
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    ALMInfo& info = *myALMInfo;
    setField(info.NAME, ds::alm::kApplicationName);
    const auto copy = [&](auto& field, std::string_view key) {
        const cf::Value value = parameters.get(key);
        // A missing value or one that is not a string leaves the field as it was.
        if (const std::string* text = value.string()) setField(field, *text);
    };
    copy(info.LangID, ds::alm::kLangId);
    // Set only once: a date already read from the log stays the date of first use.
    if (info.FirstTime == 0) info.FirstTime = static_cast<std::int64_t>(std::time(nullptr));
    copy(info.Version, ds::alm::kQLVersion);
    copy(info.DevID, ds::alm::kDeviceName);

    const std::int64_t lld = parameters.get(ds::alm::kLLD_IF).intValue();
    // Relies on four consecutive interface counters in the enum: 1 selects IF_USB11 and 3 selects
    // IF_USB11 + 2. Other values count no interface.
    if (lld >= 1 && lld <= 4) ALMIncrement(info, static_cast<Counter>(IF_USB11 + (lld - 1)));
    const std::int64_t app = parameters.get(ds::alm::kTwainAppName).intValue();
    // Values 1 to 10 map to consecutive counters from App_DravensholmeEX, and 11 is handled apart.
    // For other values no application is counted, but the launch still is.
    if (app >= 1 && app <= 10)
        ALMIncrement(info, static_cast<Counter>(App_DravensholmeEX + (app - 1)));
    else if (app == 11)
        ALMIncrement(info, App_ImageCapture);
    ALMIncrement(info, Launch);
}

void DSALMData_KV582N_180100::updateALMInfoByUI(const cf::Dictionary& userInfo) {
    if (!userInfo) return;
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    ALMInfo& info = *myALMInfo;
    const auto size = [&](const char* key, Counter c) {
        const cf::Value v = userInfo.get(key);
        // Sizes replace the previous value, unlike the counters, which add up. A value that is not
        // a number changes nothing.
        if (v.isNumber()) info.counter[c] = clamp(v.intValue(), INT32_MIN, INT32_MAX);
    };
    size(ds::alm::kSIZE_WIDTH, Size_Width);
    size(ds::alm::kSIZE_HEIGHT, Size_Height);
    switch (userInfo.get(ds::alm::kHELP).intValue()) {
    case 1: ALMIncrement(info, SimpleHelp); break;
    case 2: ALMIncrement(info, AdvancedHelp); break;
    case 3:
    case 4: ALMIncrement(info, AutoHelp); break;
    default: break;
    }
}

void DSALMData_KV582N_180100::updateALMInfoBySM(const cf::Dictionary& report) {
    std::lock_guard<std::mutex> guard(ALM_DATA_LOCK);
    ALMInfo& info = *myALMInfo;
    update_ALMInfo_by_ScanDic(report, &info);
    // Added in 64 bits, since four 32-bit counters could overflow. Scan is recomputed from the
    // four modes on each report, so 3, 2, 1 and 0 give 6; anything else stored in it is
    // overwritten.
    const std::int64_t sum = std::int64_t{info.counter[SimpleScan]} + info.counter[AdvancedScan] +
                             info.counter[AutoScan] + info.counter[UIOffScan];
    info.counter[Scan] = static_cast<std::int32_t>(std::min<std::int64_t>(sum, kALMCounterMax));
}

// ---- the data source's side ----

void QLTWAIN_KV582N_180100::uiAlmNotify(const ns::Notification& notification) {
    // dsCloseALMData releases the keeper, so a notification that arrives later finds null and is
    // ignored.
    if (myALMData) myALMData->updateALMInfoByUI(notification.userInfo);
}

void QLTWAIN_KV582N_180100::smAlmNotify(const ns::Notification& notification) {
    const cf::Dictionary& report = notification.userInfo;
    if (!report) return;
    // A report that ended in an error waits: a later successful one of the same scan replaces it.
    // The kept report is its own flag (mALMsmErrorNumber): present while it waits to be counted.
    if (report.get(scaninfo::kLastError).intValue() != 0) {
        // Only the latest failed report is kept. It is counted in dsCloseALMData if no successful
        // one follows.
        myAlmDic = report;
        return;
    }
    if (myALMData) myALMData->updateALMInfoBySM(report);
    // Dropping the waiting report here keeps a failed attempt from being counted on top of the
    // success that replaced it.
    myAlmDic = cf::Dictionary::null();
}

// The result says whether the survey is supported, not whether the log was written.
bool dsCloseALMData(QLTWAIN_KV582N_180100& source) {
    if (!source.myALMData) return false;
    bool supported = false;
    if (source.mModelYear > 2009 && source.mCalledEnableDsCmd != 0) {
        supported = source.myALMData->isSupported();
        if (supported) {
            // The waiting report must be counted before the write, or it would be missing from the
            // file.
            if (source.myAlmDic) source.myALMData->updateALMInfoBySM(source.myAlmDic);
            source.myALMData->writeAppLogInfo();
        }
    }
    // Runs on each path past the first test, so a second call finds no keeper and returns false
    // without counting or writing again.
    source.myALMData.reset();
    return supported;
}
