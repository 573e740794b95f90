// The document converters' interface: the entry point `_CONVERT` of KVRTF, KVRVK and KVRTY,
// the messages a converter sends to its word-processing host, and the records they
// exchange. Records are byte layouts shared with the host (little-endian, packed).
#pragma once

#include <kvutil.h>  // FaceRecord, the record the host hands the writer for each font
#include <w16/wintypes.h>

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#endif

// _CONVERT messages.
#define CV_GETNAME 1024
#define CV_IMPORT 1025
#define CV_EXPORT 1026
#define CV_GETEXTENSION 1027

// Import results.
#define CV_DONE 0            // read to the end (KVRTF: the file ended before its last brace)
#define CV_UNREADABLE 1      // KVRVK, KVRTY: not readable; KVRTF: the outermost group closed
#define CV_GROUP_CLOSED 1
#define CV_WRITE_FAILED 2    // export: a write failed
#define CV_NO_TOKENS 6       // KVRTF: its token resources could not be loaded
#define CV_NOT_RTF 14        // KVRTF: not RTF, or text before \rtf

// Host messages of an import.
#define HM_DEFINEFONT 1028
#define HM_DEFINESTYLE 1029
#define HM_DEFINETABS 1030
#define HM_PARAEND 1031
#define HM_PARAPROP 1032
#define HM_CHARFORMAT 1033
#define HM_CHARATTR 1034
#define HM_TEXT 1035
#define HM_APPLYSTYLE 1036
#define HM_PAGESIZE 1037
#define HM_MARGINS 1039
#define HM_RESETPARA 1043

// Host messages of an export (KVRTF).
#define HM_ENUMFACES 1024
#define HM_ENUMSTYLES 1025
#define HM_ENUMTABS 1026
#define HM_ENUMBODY 1027
#define HM_FIRSTSTYLE 1041

// HM_PARAEND's long.
#define PARAEND_PARAGRAPH 0
#define PARAEND_PAGE 4

// HM_CHARFORMAT's word.
#define CF_FONT 0
#define CF_SIZE 1

// Paragraph properties.
#define PP_TABSET 8
#define PP_LEFTINDENT 9
#define PP_RIGHTINDENT 10
#define PP_FIRSTINDENT 11
#define PP_ALIGN 13
#define PP_COLUMNS 14
#define PP_COLUMNGAP 15
#define PP_BORDERSTYLE 17
#define PP_BORDERSIDES 18
#define PP_LINESPACING 21
#define PP_SPACEBEFORE 23
#define PP_SPACEAFTER 24

// Character attributes.
#define CA_BOLD 2
#define CA_ITALIC 3
#define CA_UNDERLINE 4
#define CA_CAPS 5
#define CA_POSITION 6

// Font families of HM_DEFINEFONT.
#define FAMILY_DONTCARE 0
#define FAMILY_ROMAN 16
#define FAMILY_SWISS 32
#define FAMILY_MODERN 48
#define FAMILY_SCRIPT 64
#define FAMILY_DECORATIVE 80

// The attribute byte of a style (StyleBits).
#define SB_RAISED 0x01
#define SB_LOWERED 0x02
#define SB_BOLD 0x04
#define SB_ITALIC 0x08
#define SB_CARRIED 0x10
#define SB_UNDERLINE 0x20
#define SB_WORDUNDERLINE 0x40
#define SB_CAPS 0x80

// Body items of the export enumeration.
#define BODY_FORMAT 16
#define BODY_PARAPROP 17
#define BODY_CHARATTR 22
#define BODY_TEXT 255
// Flags in the low byte of a paragraph end's data.
#define BODY_LINEBREAK 8
#define BODY_PAGEBREAK 4

#pragma pack(push, 1)
typedef struct StyleRecord {
  int16_t next_style;     // style of the following paragraph, -1 none
  char name[28];          // at most 27 characters and a NUL
  BYTE font;              // the host's font id
  BYTE point_size;
  BYTE attributes;        // SB_ bits
  BYTE unused;
  int16_t alignment;      // 0 left, 1 centre, 2 right, 3 justified
  int16_t left_indent;    // twips
  int16_t right_indent;
  int16_t first_indent;
  int16_t tab_set;        // the host's tab-set id
  int16_t host_44;        // host fields: carried with their defaults
  int16_t host_46;
  int16_t host_48;
  int16_t space_before;   // percent of the point size
  int16_t space_after;
  BYTE host_54;
  BYTE border_style;      // line style number
  BYTE border_sides;      // 1 box, 2 top, 3 bottom, 5 left, 6 right
  BYTE host_57;
  BYTE host_58;
  int16_t line_spacing;   // percent, 120 single
  BYTE host_61;
  int16_t host_62;
  int16_t host_64;
  int16_t host_66;
} StyleRecord;

typedef struct TabStop {
  int16_t position;  // twips
  int16_t type;      // 0 left, 1 centre, 2 right, 3 decimal
} TabStop;

typedef struct PageSizeRecord {
  int16_t height;  // twips
  int16_t width;
  int16_t landscape;
} PageSizeRecord;

typedef struct MarginRecord {
  int16_t left;  // twips
  int16_t top;
  int16_t right;
  int16_t bottom;
} MarginRecord;

#pragma pack(pop)

// The host's callback. hostData is what the host gave _CONVERT (during an export the file
// handle, sign-extended, stands in its place); value is a 32-bit value or a pointer.
typedef int16_t (*ConverterHostProc)(WORD context, WORD message, void* host_data, int16_t word,
                                     LPARAM value);

// The entry point of each converter.
typedef int16_t (*ConvertProc)(WORD context, WORD message, int16_t word, void* pointer,
                               ConverterHostProc host);

// KVRTF's export callbacks, handed to the host with the enumeration messages.
typedef int16_t (*EnumFacesProc)(HFILE file, int16_t font_number, const FaceRecord* face);
typedef int16_t (*EnumStylesProc)(HFILE file, int16_t style_number, const StyleRecord* style);
typedef int16_t (*EnumTabsProc)(HFILE file, int16_t tab_set, int16_t count, const TabStop* stops);
typedef int16_t (*EnumBodyProc)(HFILE file, int16_t paragraph_end, int16_t item_type, int16_t code,
                                const void* data);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(StyleRecord) == 68);
static_assert(offsetof(StyleRecord, name) == 2);
static_assert(offsetof(StyleRecord, font) == 30);
static_assert(offsetof(StyleRecord, point_size) == 31);
static_assert(offsetof(StyleRecord, attributes) == 32);
static_assert(offsetof(StyleRecord, alignment) == 34);
static_assert(offsetof(StyleRecord, left_indent) == 36);
static_assert(offsetof(StyleRecord, right_indent) == 38);
static_assert(offsetof(StyleRecord, first_indent) == 40);
static_assert(offsetof(StyleRecord, tab_set) == 42);
static_assert(offsetof(StyleRecord, host_44) == 44);
static_assert(offsetof(StyleRecord, space_before) == 50);
static_assert(offsetof(StyleRecord, space_after) == 52);
static_assert(offsetof(StyleRecord, host_54) == 54);
static_assert(offsetof(StyleRecord, border_style) == 55);
static_assert(offsetof(StyleRecord, border_sides) == 56);
static_assert(offsetof(StyleRecord, line_spacing) == 59);
static_assert(offsetof(StyleRecord, host_61) == 61);
static_assert(offsetof(StyleRecord, host_62) == 62);
static_assert(offsetof(StyleRecord, host_66) == 66);
static_assert(sizeof(TabStop) == 4);
static_assert(sizeof(PageSizeRecord) == 6);
static_assert(sizeof(MarginRecord) == 8);
static_assert(sizeof(FaceRecord) == 30);
static_assert(offsetof(FaceRecord, pitch_and_family) == 28);
static_assert(offsetof(FaceRecord, char_set) == 29);
#endif
