// The records must match, byte for byte, what a source manager or an application built against
// the Linux TWAIN 2 headers puts in memory. Expected offsets are worked out by hand from 2-byte
// packing on a 64-bit target.
#include "platform/twain/twain.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

// One row pairs a measured number with the one it must equal. The text in what is the label
// printed on a mismatch, as the rows are compared in a loop and share one source line.
struct Expect {
    const char* what;
    size_t actual;
    size_t expected;
};

// The record and field names are turned into text as well as measured: OFF(TW_FRAME, Top, 4) gives
// {"TW_FRAME.Top", offsetof(TW_FRAME, Top), 4}.
#define OFF(rec, field, expected) \
    { #rec "." #field, offsetof(rec, field), expected }
// Sizes are checked besides offsets because padding after the last field moves no offset, yet it
// changes what sizeof reports and how much a copy of the record moves.
#define SIZE(rec, expected) \
    { "sizeof " #rec, sizeof(rec), expected }

// Natural alignment would break these numbers wherever a wide field follows a narrow one.
// TW_ENTRYPOINT shows it: a 4-byte start and five 8-byte pointers give 4 + 5 x 8 = 44, with the
// first pointer at 4, while natural alignment would put that pointer at 8 and end at 48. TW_EVENT
// likewise is 8 + 2 = 10 and not 16.
TEST(TwainLayout, RecordSizesAndFieldOffsets) {
    // For the containers the offset of ItemList matters more than the size. TW_ARRAY is 8 bytes
    // with its list at 6, so three 2-byte items need 6 + 3 x 2 = 12 bytes, and starting from
    // sizeof would give 14. In TW_PENDINGXFERS, EOJ and Reserved are both expected at 2, since
    // they share the same storage.
    const Expect rows[] = {
        SIZE(TW_STR32, 34),
        SIZE(TW_STR64, 66),
        SIZE(TW_STR128, 130),
        SIZE(TW_STR255, 256),
        SIZE(TW_FIX32, 4),
        OFF(TW_FIX32, Whole, 0),
        OFF(TW_FIX32, Frac, 2),
        SIZE(TW_FRAME, 16),
        OFF(TW_FRAME, Left, 0),
        OFF(TW_FRAME, Top, 4),
        OFF(TW_FRAME, Right, 8),
        OFF(TW_FRAME, Bottom, 12),
        SIZE(TW_VERSION, 42),
        OFF(TW_VERSION, MinorNum, 2),
        OFF(TW_VERSION, Language, 4),
        OFF(TW_VERSION, Country, 6),
        OFF(TW_VERSION, Info, 8),
        // A 32-bit Id, the 42-byte version, two 16-bit protocol numbers, the groups at 50 with
        // no padding, then three 34-byte strings.
        SIZE(TW_IDENTITY, 156),
        OFF(TW_IDENTITY, Id, 0),
        OFF(TW_IDENTITY, Version, 4),
        OFF(TW_IDENTITY, ProtocolMajor, 46),
        OFF(TW_IDENTITY, ProtocolMinor, 48),
        OFF(TW_IDENTITY, SupportedGroups, 50),
        OFF(TW_IDENTITY, Manufacturer, 54),
        OFF(TW_IDENTITY, ProductFamily, 88),
        OFF(TW_IDENTITY, ProductName, 122),
        SIZE(TW_CAPABILITY, 12),
        OFF(TW_CAPABILITY, ConType, 2),
        OFF(TW_CAPABILITY, hContainer, 4),
        SIZE(TW_ONEVALUE, 6),
        OFF(TW_ONEVALUE, Item, 2),
        SIZE(TW_RANGE, 22),
        OFF(TW_RANGE, MinValue, 2),
        OFF(TW_RANGE, MaxValue, 6),
        OFF(TW_RANGE, StepSize, 10),
        OFF(TW_RANGE, DefaultValue, 14),
        OFF(TW_RANGE, CurrentValue, 18),
        // Containers are allocated as the items' offset plus count x item size.
        SIZE(TW_ARRAY, 8),
        OFF(TW_ARRAY, NumItems, 2),
        OFF(TW_ARRAY, ItemList, 6),
        SIZE(TW_ENUMERATION, 16),
        OFF(TW_ENUMERATION, NumItems, 2),
        OFF(TW_ENUMERATION, CurrentIndex, 6),
        OFF(TW_ENUMERATION, DefaultIndex, 10),
        OFF(TW_ENUMERATION, ItemList, 14),
        SIZE(TW_USERINTERFACE, 12),
        OFF(TW_USERINTERFACE, ModalUI, 2),
        OFF(TW_USERINTERFACE, hParent, 4),
        SIZE(TW_PENDINGXFERS, 6),
        OFF(TW_PENDINGXFERS, EOJ, 2),
        OFF(TW_PENDINGXFERS, Reserved, 2),
        SIZE(TW_SETUPMEMXFER, 12),
        OFF(TW_SETUPMEMXFER, MaxBufSize, 4),
        OFF(TW_SETUPMEMXFER, Preferred, 8),
        SIZE(TW_SETUPFILEXFER, 260),
        OFF(TW_SETUPFILEXFER, Format, 256),
        OFF(TW_SETUPFILEXFER, VRefNum, 258),
        SIZE(TW_SETUPFILEXFER2, 18),
        OFF(TW_SETUPFILEXFER2, FileNameType, 8),
        OFF(TW_SETUPFILEXFER2, Format, 10),
        OFF(TW_SETUPFILEXFER2, VRefNum, 12),
        OFF(TW_SETUPFILEXFER2, parID, 14),
        SIZE(TW_IMAGEINFO, 42),
        OFF(TW_IMAGEINFO, YResolution, 4),
        OFF(TW_IMAGEINFO, ImageWidth, 8),
        OFF(TW_IMAGEINFO, ImageLength, 12),
        OFF(TW_IMAGEINFO, SamplesPerPixel, 16),
        OFF(TW_IMAGEINFO, BitsPerSample, 18),
        OFF(TW_IMAGEINFO, BitsPerPixel, 34),
        OFF(TW_IMAGEINFO, Planar, 36),
        OFF(TW_IMAGEINFO, PixelType, 38),
        OFF(TW_IMAGEINFO, Compression, 40),
        SIZE(TW_IMAGELAYOUT, 28),
        OFF(TW_IMAGELAYOUT, DocumentNumber, 16),
        OFF(TW_IMAGELAYOUT, PageNumber, 20),
        OFF(TW_IMAGELAYOUT, FrameNumber, 24),
        SIZE(TW_MEMORY, 16),
        OFF(TW_MEMORY, Length, 4),
        OFF(TW_MEMORY, TheMem, 8),
        SIZE(TW_IMAGEMEMXFER, 42),
        OFF(TW_IMAGEMEMXFER, BytesPerRow, 2),
        OFF(TW_IMAGEMEMXFER, Columns, 6),
        OFF(TW_IMAGEMEMXFER, Rows, 10),
        OFF(TW_IMAGEMEMXFER, XOffset, 14),
        OFF(TW_IMAGEMEMXFER, YOffset, 18),
        OFF(TW_IMAGEMEMXFER, BytesWritten, 22),
        OFF(TW_IMAGEMEMXFER, Memory, 26),
        SIZE(TW_STATUS, 4),
        OFF(TW_STATUS, Reserved, 2),
        SIZE(TW_EVENT, 10),
        OFF(TW_EVENT, TWMessage, 8),
        SIZE(TW_CALLBACK, 14),
        OFF(TW_CALLBACK, RefCon, 8),
        OFF(TW_CALLBACK, Message, 12),
        SIZE(TW_ENTRYPOINT, 44),
        OFF(TW_ENTRYPOINT, DSM_Entry, 4),
        OFF(TW_ENTRYPOINT, DSM_MemAllocate, 12),
        OFF(TW_ENTRYPOINT, DSM_MemFree, 20),
        OFF(TW_ENTRYPOINT, DSM_MemLock, 28),
        OFF(TW_ENTRYPOINT, DSM_MemUnlock, 36),
    };
    // EXPECT_EQ does not stop the loop, so a packing mistake shows up as the full list of fields
    // it moved.
    for (const Expect& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;
}

// Every container operation sizes items by their type code: codes 0 to 12 in this order.
TEST(TwainLayout, ItemSizesByType) {
    // The position in this array is the type code, so the order of the entries is part of the
    // test: TW_FIX32 stands at index 7 because TWTY_FIX32 must be 7.
    const size_t sizeByType[] = {
        sizeof(TW_INT8),   sizeof(TW_INT16),  sizeof(TW_INT32),  sizeof(TW_UINT8), sizeof(TW_UINT16),
        sizeof(TW_UINT32), sizeof(TW_BOOL),   sizeof(TW_FIX32),  sizeof(TW_FRAME), sizeof(TW_STR32),
        sizeof(TW_STR64),  sizeof(TW_STR128), sizeof(TW_STR255),
    };
    // These rows follow the same order as sizeByType and must stay as many, because the loop takes
    // its bound from this array alone and indexes both.
    const struct {
        int type;
        size_t size;
    } expected[] = {
        {TWTY_INT8, 1},   {TWTY_INT16, 2},    {TWTY_INT32, 4},    {TWTY_UINT8, 1},  {TWTY_UINT16, 2},
        {TWTY_UINT32, 4}, {TWTY_BOOL, 2},     {TWTY_FIX32, 4},    {TWTY_FRAME, 16}, {TWTY_STR32, 34},
        {TWTY_STR64, 66}, {TWTY_STR128, 130}, {TWTY_STR255, 256},
    };
    // The first check proves that the row index is the type code, and the second relies on it when
    // it looks up sizeByType[i]. At i = 8 it confirms that TWTY_FRAME is 8 and that
    // sizeof(TW_FRAME) is 16, four 4-byte TW_FIX32 values.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(static_cast<size_t>(expected[i].type), i) << "type code of row " << i;
        EXPECT_EQ(sizeByType[i], expected[i].size) << "item size of type " << i;
    }
}

// An identity a manager wrote as bytes is read back field by field: a C-string name of 33
// characters fills the field up to its NUL.
TEST(TwainLayout, IdentityBytesFromAnotherModule) {
    // The buffer is as long as TW_IDENTITY and starts zeroed. Fields that get no bytes below
    // therefore read as zero or as empty strings, and the names get their terminating NUL from
    // here.
    unsigned char bytes[156] = {};
    // Four different bytes make a shifted or partial read of the field visible. The value is
    // copied in the machine's own byte order, so the test does not depend on endianness.
    const TW_UINT32 id = 0x11223344U;
    std::memcpy(bytes, &id, 4);
    // The four numbers fill bytes 4 to 11: major, minor, language and country. MinorNum thus lies
    // at 4 + 2 = 6 of the identity, and the Info string from byte 12 stays empty.
    const TW_UINT16 version[] = {2, 5, TWLG_USA, TWCY_USA};
    std::memcpy(bytes + 4, version, sizeof version);
    // The version record ends at 4 + 42 = 46, where the two protocol numbers start. They take 4
    // bytes and end at 50.
    const TW_UINT16 protocol[] = {2, 4};
    std::memcpy(bytes + 46, protocol, sizeof protocol);
    // Offset 50 is not a multiple of 4, so this is the field that a naturally aligned record would
    // move, to 52. Reading it back is the sharpest test of the packing here.
    const TW_UINT32 groups = DG_CONTROL | DG_IMAGE | DF_DS2;
    std::memcpy(bytes + 50, &groups, 4);
    // Six bytes are five letters and the NUL of the literal.
    std::memcpy(bytes + 54, "Maker", 6);
    // The letters fill bytes 122 to 154. Byte 155, the last of the 34-byte field and of the whole
    // record, keeps its zero and ends the string.
    std::memset(bytes + 122, 'N', 33);

    TW_IDENTITY identity;
    // The copy takes its length from the record and not from the buffer, so it depends on
    // sizeof(TW_IDENTITY) being 156, which RecordSizesAndFieldOffsets checks.
    std::memcpy(&identity, bytes, sizeof identity);
    // The unary plus makes a temporary out of the field. EXPECT_EQ takes its arguments by
    // reference, and a reference should not be bound to a packed field that may lie at an address
    // too loosely aligned for its type.
    EXPECT_EQ(+identity.Id, id);
    EXPECT_EQ(identity.Version.MinorNum, 5);
    EXPECT_EQ(identity.Version.Country, TWCY_USA);
    EXPECT_EQ(+identity.ProtocolMajor, 2);
    EXPECT_EQ(+identity.ProtocolMinor, 4);
    // DF_DS2 | DG_IMAGE | DG_CONTROL is 0x40000000 + 2 + 1.
    EXPECT_EQ(+identity.SupportedGroups, 0x40000003u);
    EXPECT_STREQ(identity.Manufacturer, "Maker");
    // A length of 33 shows that the name was neither cut short nor run on past its field.
    EXPECT_EQ(std::strlen(identity.ProductName), 33u);
}

// Numbers that the data source, the manager and the applications exchange, as TWAIN 2 numbers them.
TEST(TwainLayout, StandardNumbers) {
    // The expected values are written as literals so that a changed constant in the header fails
    // here instead of changing both sides. NUM also keeps the constant's name for the message and
    // casts to unsigned long, which gives constants of different types one type to compare.
    const struct {
        const char* name;
        unsigned long value;
        unsigned long expected;
    } rows[] = {
#define NUM(name, expected) {#name, static_cast<unsigned long>(name), expected}
        NUM(TWON_ARRAY, 3),
        NUM(TWON_ENUMERATION, 4),
        NUM(TWON_ONEVALUE, 5),
        NUM(TWON_RANGE, 6),
        NUM(TWON_PROTOCOLMAJOR, 2),
        NUM(TWRC_SUCCESS, 0),
        NUM(TWRC_FAILURE, 1),
        NUM(TWRC_CANCEL, 3),
        NUM(TWRC_NOTDSEVENT, 5),
        NUM(TWRC_XFERDONE, 6),
        NUM(TWRC_ENDOFLIST, 7),
        NUM(TWCC_BUMMER, 1),
        NUM(TWCC_OPERATIONERROR, 5),
        NUM(TWCC_BADPROTOCOL, 9),
        NUM(TWCC_BADVALUE, 10),
        NUM(TWCC_SEQERROR, 11),
        NUM(TWCC_BADDEST, 12),
        NUM(DG_CONTROL, 1),
        NUM(DG_IMAGE, 2),
        NUM(DG_AUDIO, 4),
        NUM(DF_DSM2, 0x10000000),
        NUM(DF_APP2, 0x20000000),
        NUM(DF_DS2, 0x40000000),
        NUM(DAT_NULL, 0),
        NUM(DAT_CAPABILITY, 1),
        NUM(DAT_EVENT, 2),
        NUM(DAT_IDENTITY, 3),
        NUM(DAT_PARENT, 4),
        NUM(DAT_PENDINGXFERS, 5),
        NUM(DAT_SETUPMEMXFER, 6),
        NUM(DAT_STATUS, 8),
        NUM(DAT_USERINTERFACE, 9),
        NUM(DAT_XFERGROUP, 10),
        NUM(DAT_CALLBACK, 0x10),
        NUM(DAT_IMAGEINFO, 0x101),
        NUM(DAT_IMAGELAYOUT, 0x102),
        NUM(DAT_IMAGEMEMXFER, 0x103),
        NUM(DAT_IMAGENATIVEXFER, 0x104),
        NUM(DAT_IMAGEFILEXFER, 0x105),
        NUM(DAT_SETUPFILEXFER2, 0x301),
        NUM(DAT_ENTRYPOINT, 0x403),
        NUM(MSG_GET, 1),
        NUM(MSG_GETDEFAULT, 3),
        NUM(MSG_SET, 6),
        NUM(MSG_RESET, 7),
        NUM(MSG_XFERREADY, 0x101),
        NUM(MSG_CLOSEDSREQ, 0x102),
        NUM(MSG_CLOSEDSOK, 0x103),
        NUM(MSG_DEVICEEVENT, 0x104),
        NUM(MSG_OPENDSM, 0x301),
        NUM(MSG_CLOSEDSM, 0x302),
        NUM(MSG_OPENDS, 0x401),
        NUM(MSG_CLOSEDS, 0x402),
        NUM(MSG_USERSELECT, 0x403),
        NUM(MSG_DISABLEDS, 0x501),
        NUM(MSG_ENABLEDS, 0x502),
        NUM(MSG_ENABLEDSUIONLY, 0x503),
        NUM(MSG_PROCESSEVENT, 0x601),
        NUM(MSG_ENDXFER, 0x701),
        NUM(MSG_REGISTER_CALLBACK, 0x902),
        NUM(MSG_INVOKE_CALLBACK, 0x903),
        NUM(TWMF_APPOWNS, 1),
        NUM(TWMF_POINTER, 8),
        NUM(TWMF_HANDLE, 0x10),
        NUM(TWTY_STR1024, 13),
        NUM(TWSX_NATIVE, 0),
        NUM(TWSX_MEMORY, 2),
        NUM(TWSX_FILE2, 3),
        NUM(TWFF_BMP, 2),
        NUM(TWFF_SPIFF, 8),
        NUM(TWUN_PIXELS, 5),
        NUM(TWDX_2PASSDUPLEX, 2),
        NUM(TWLP_TRANSMISSIVE, 1),
        NUM(CAP_XFERCOUNT, 0x0001),
        NUM(ICAP_XFERMECH, 0x0103),
        NUM(CAP_AUTHOR, 0x1000),
        NUM(CAP_SUPPORTEDCAPS, 0x1005),
        NUM(CAP_INDICATORS, 0x100b),
        NUM(CAP_DUPLEXENABLED, 0x1013),
        NUM(ICAP_BRIGHTNESS, 0x1101),
        NUM(ICAP_IMAGEFILEFORMAT, 0x110c),
        NUM(ICAP_FRAMES, 0x1114),
        NUM(ICAP_YRESOLUTION, 0x1119),
        NUM(ICAP_PLANARCHUNKY, 0x1120),
        NUM(ICAP_YSCALING, 0x1125),
        NUM(ICAP_BITDEPTH, 0x112b),
        NUM(CCAP_COLORMATCHING, 0x83ed),
        NUM(CCAP_OUTPUTPROFILE, 0x8423),
        NUM(CCAP_ORIENTATION, 0x842c),
        NUM(CCAP_MULTIPAGE, 0x8437),
        NUM(CCAP_AUTOROTATEIMAGE, 0x843f),
#undef NUM
    };
    // The name is the sole clue to which constant differs, because many rows share the same
    // number.
    for (const auto& row : rows) EXPECT_EQ(row.value, row.expected) << row.name;
}

// These checks run at compile time and need no definition of the entry points, as decltype does
// not evaluate its operand. A changed parameter or return type in either the declaration or the
// function pointer type stops the build.
static_assert(std::is_same_v<decltype(&DS_Entry), DSENTRYPROC>);
static_assert(std::is_same_v<decltype(&DSM_Entry), DSMENTRYPROC>);
static_assert(std::is_same_v<TW_HANDLE, void*> && std::is_same_v<TW_MEMREF, void*>);
// Fixed 4-byte widths underlie the offsets above. A type such as long would be 8 bytes on 64-bit
// Linux and shift the fields after it.
static_assert(sizeof(TW_INT32) == 4 && sizeof(TW_UINT32) == 4);

}  // namespace
