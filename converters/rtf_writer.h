// KVRTF's export: the host's document written as RTF, from the host's enumeration of its
// fonts, styles, tab sets and body into the library's exported callbacks.
#pragma once

#include <kvconverter.h>

namespace kvrtf {

// Writes the document to the open, empty file; CV_DONE, or CV_WRITE_FAILED after a
// write that fell short.
int16_t export_rtf(HINSTANCE instance, WORD context, HFILE file, ConverterHostProc host);

}  // namespace kvrtf

// KVRTF's exported callbacks, handed to the host with the enumeration messages; each
// answers 1 to go on and 0 once a write failed (the tab callback always 1).
extern "C" {
int16_t _ENUMFACESCALLBACK(HFILE file, int16_t font_number, const FaceRecord* face);
int16_t _ENUMSTYLESCALLBACK(HFILE file, int16_t style_number, const StyleRecord* style);
int16_t _ENUMTABSCALLBACK(HFILE file, int16_t tab_set, int16_t count, const TabStop* stops);
int16_t _ENUMBODYTEXTCALLBACK(HFILE file, int16_t paragraph_end, int16_t item_type, int16_t code,
                              const void* data);
}
