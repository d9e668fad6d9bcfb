// The parser's working data and the steps of its pass. The steps are exported by name like the
// rest of the parser; callers outside the parser use clxml.h.
#pragma once

#include "devices/lld/xml/clxml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ClXmlMatch {
    uint32_t serial;  // element serial of the match
    uint32_t offset;
    uint32_t length;
    int32_t status;
} ClXmlMatch;

typedef struct ClXmlTarget {
    char* path;  // own copy, or null when the entry has none
    uint32_t pathLength;
    int32_t attributeRequest;   // the last step names an attribute without a value
    const char* attributeName;  // points into path
    uint32_t attributeNameLength;
    ClXmlMatch* matches;
    uint32_t matchCount;
    uint32_t matchCapacity;
    int32_t status;
} ClXmlTarget;

typedef struct ClXmlDocument {
    const char* text;
    uint32_t length;
    uint32_t stop;
} ClXmlDocument;

// One attribute of the start tag being parsed; offsets into the document.
typedef struct ClXmlAttribute {
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t valueOffset;  // the value with its double quotes
    uint32_t valueLength;
    int32_t hasValue;
    int32_t ordinary;         // appended to the path (not a namespace declaration)
    uint32_t pathNameOffset;  // the normalised name inside the current path
    uint32_t pathNameLength;
} ClXmlAttribute;

struct ClXmlParserData {
    uint32_t flags;
    uint32_t serial;  // incremented for every start tag
    char* path;       // current path text
    uint32_t pathLength;
    uint32_t pathCapacity;
    ClXmlNameSpace* nsTable;  // private copy; declared prefixes point into the document
    ClXmlDocument* document;
    ClXmlTarget* targets;
    uint32_t targetCount;
    // State of the pass.
    uint32_t position;   // next byte to look at
    uint32_t markupEnd;  // the ">" of the markup at position
    ClXmlAttribute* attributes;
    uint32_t attributeCount;
    uint32_t attributeCapacity;
    int32_t rootClosed;
};

typedef struct ClXmlQName {
    const char* prefix;  // null when the value has no ":"
    uint32_t prefixLength;
    const char* local;
    uint32_t localLength;
} ClXmlQName;

typedef struct ClXmlEmptyTag {
    uint32_t begin;  // the "<"
    uint32_t slash;  // the "/" before the tag end
    uint32_t end;    // the ">"
    uint32_t nameOffset;
    uint32_t nameLength;
} ClXmlEmptyTag;

int32_t ClXmlSearchStartPoint(ClXmlParserData* parser);
int32_t ClXmlCheckElement(ClXmlParserData* parser);
int32_t ClXmlPrsStartElement(ClXmlParserData* parser);
int32_t ClXmlPrsEndElement(ClXmlParserData* parser);
int32_t ClXmlPrsParameter(ClXmlParserData* parser);
int32_t ClXmlExtractAttribute(ClXmlParserData* parser, ClXmlAttribute* attribute);
int32_t ClXmlPickupNamespace(ClXmlParserData* parser, const char* prefix, uint32_t prefixLength, const char* uri,
                             uint32_t uriLength);
int32_t ClXmlAddPath(ClXmlParserData* parser, char separator, const char* name, uint32_t nameLength);
int32_t ClXmlRemovePath(ClXmlParserData* parser, const char* endName, uint32_t endNameLength, int32_t* wasRoot);
int32_t ClXmlStoreValue(ClXmlParserData* parser, uint32_t offset, uint32_t length);
int32_t ClXmlStoreAttValue(ClXmlParserData* parser);
int32_t ClXmlChkTargetPathOnly(ClXmlParserData* parser, int32_t status, uint32_t offset);
int32_t ClXmlChkTargetPathRequestAttValue(ClXmlParserData* parser, const ClXmlTarget* target, uint32_t* offset,
                                          uint32_t* length);
int32_t ClXmlStoreValuePathCompare(ClXmlParserData* parser, const char* target, uint32_t targetLength,
                                   const char* current, uint32_t currentLength);
uint32_t ClXmlFirstElementLengthOfPath(ClXmlParserData* parser, const char* path, uint32_t pathLength);
int32_t ClXmlSplit_Element(ClXmlParserData* parser, uint32_t begin, uint32_t end, uint32_t* nameLength);
void ClXmlSplit_QName(ClXmlParserData* parser, const char* value, uint32_t length, ClXmlQName* out);
void ClXmlPare_AttValue(ClXmlParserData* parser, const char* value, uint32_t length, const char** out,
                        uint32_t* outLength);
int32_t ClXmlCompare_Tag(ClXmlParserData* parser, const char* a, uint32_t aLength, const char* b, uint32_t bLength);
int32_t ClXmlCompare_Attribute(ClXmlParserData* parser, const char* targetStep, uint32_t targetLength,
                               const char* currentStep, uint32_t currentLength);
int32_t ClXmlCompare_AttValue(ClXmlParserData* parser, const char* a, uint32_t aLength, const char* b,
                              uint32_t bLength);
int32_t ClXmlCompare_Uri(ClXmlParserData* parser, const char* a, uint32_t aLength, const char* b, uint32_t bLength);
int32_t ClXmlIsKnownNicknameNs(ClXmlParserData* parser, const char* prefix, uint32_t prefixLength);
// Writer steps, on the request's document.
int32_t ClXmlCheckEmptyTagSpec(const char* document, uint32_t documentLength, uint32_t offset, ClXmlEmptyTag* tag);
uint32_t ClXmlExpandEmptyElement(const char* document, const ClXmlEmptyTag* tag, const char* value,
                                 uint32_t valueLength, char* out, uint32_t outCapacity);

#ifdef __cplusplus
}  // extern "C"
#endif
