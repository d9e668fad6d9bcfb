// ClXml: a one-pass, path-addressed reader and rewriter for the scanner's XML job documents.
//
// No tree is built. The caller names values by paths such as "cmd/ivec:contents/ivec:operation"
// or "cmd/ivec:contents/ivec:param_set servicetype" (an attribute request); one pass over the
// document records where each value lies (offset, length), and the writer replaces recorded values
// with new text. Element prefixes are normalised to the nicknames of clNsTable, so a document may
// bind the command namespaces to any prefix. Documents are read by their length only: no
// terminator is needed and nothing beyond the length is read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of a parse or write, and entry statuses.
static const int32_t kClXmlNoErr = 0;
static const int32_t kClXmlErrParam = -2;  // bad request, or a failed empty-value check at an end tag
static const int32_t kClXmlErrNoDeclaration = -3;
static const int32_t kClXmlErrLateDeclaration = -4;   // parse again from the restart offset
static const int32_t kClXmlErrShort = -5;             // too short, or cut off at its end
static const int32_t kClXmlErrMissingDelimiter = -6;  // ">", "<" or "]]>" missing
static const int32_t kClXmlErrBadMarkup = -7;
static const int32_t kClXmlErrBadAttribute = -8;
static const int32_t kClXmlErrNoPath = -9;
static const int32_t kClXmlErrEndTagMismatch = -10;
static const int32_t kClXmlErrMemory = -11;
static const int32_t kClXmlErrBufferTooSmall = -12;
static const int32_t kClXmlErrRoot = -13;
static const int32_t kClXmlStatusUnseen = 0;
static const int32_t kClXmlStatusFound = 1;
static const int32_t kClXmlStatusNotFound = -101;
static const int32_t kClXmlStatusEmptyAtEndTag = -102;  // start tag directly followed by its end tag
static const int32_t kClXmlStatusEmptyElement = -103;   // empty-element tag

static const uint32_t kClXmlFlagGeneric = 0x1000;  // any root element, no cross-prefix value match

typedef struct ClXmlNameSpace {
    const char* uri;
    const char* nickname;
    const char* prefix;  // the document's prefix for this URI (points into the document), or null
    uint32_t prefixLength;
} ClXmlNameSpace;

// Five entries: common "ivec", vendor "vpx", print "pktn", vendor 2010 "ikw", end of table.
extern const ClXmlNameSpace clNsTable[5];

typedef struct ClXmlRequestEntry {
    const char* path;
    uint32_t pathLength;
    uint32_t foundOffset;     // value in the document: text without trailing white space, or an
    uint32_t foundLength;     // attribute value with its double quotes
    const char* replacement;  // null when the entry is only read
    uint32_t outputOffset;    // value in the written document
    uint32_t replacementLength;
    int32_t status;
} ClXmlRequestEntry;

typedef struct ClXmlRequest {
    const char* document;
    uint32_t documentLength;
    char* output;
    uint32_t outputLength;  // capacity on entry; after a write the written or the needed length
    ClXmlRequestEntry* entries;
    uint32_t entryCount;
    uint32_t restartOffset;  // where the parse stopped, or where a late declaration stands
} ClXmlRequest;

typedef struct ClXmlListPair {
    uint32_t offset;
    uint32_t length;
} ClXmlListPair;

typedef struct ClXmlListEntry {
    const char* path;
    uint32_t pathLength;
    ClXmlListPair* pairs;  // every occurrence; freed by ClXmlRequestParameterListFree
    uint32_t pairCount;
    int32_t status;
} ClXmlListEntry;

typedef struct ClXmlListRequest {
    const char* document;
    uint32_t documentLength;
    ClXmlListEntry* entries;
    uint32_t entryCount;
    uint32_t restartOffset;
} ClXmlListRequest;

typedef struct ClXmlParserData ClXmlParserData;

int32_t ClXmlRequestParameter(ClXmlRequest* request);
int32_t ClComXmlRequestParameter(ClXmlRequest* request);  // generic documents
int32_t ClXmlRequestParameterList(ClXmlListRequest* request);
void ClXmlRequestParameterListFree(ClXmlListRequest* request);
int32_t ClXmlReplaceParameter(ClXmlRequest* request);  // parse, store, write
int32_t ClXmlWrite(ClXmlRequest* request);

// The pass in its parts; exactly one of request and listRequest is given.
int32_t ClXmlInitializeParserData(ClXmlParserData** parser, uint32_t flags, const ClXmlRequest* request,
                                  const ClXmlListRequest* listRequest);
int32_t ClXmlParse(ClXmlParserData* parser);
int32_t ClXmlStoreParserData(ClXmlParserData* parser, ClXmlRequest* request, ClXmlListRequest* listRequest);
void ClXmlUnInitializeParserData(ClXmlParserData* parser);

void* ClXmlMemAlloc(size_t size);  // zeroed
void ClXmlMemFree(void* p);
void ClXmlClearPath(ClXmlParserData* parser);
int32_t ClXmlInitializeNameSpaceTable(ClXmlNameSpace** table);  // 1 success, 0 failure
void ClXmlUnInitializeNameSpaceTable(ClXmlNameSpace* table);

#ifdef __cplusplus
}  // extern "C"
#endif
