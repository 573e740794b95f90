// Metafile DCs: the calls made on them recorded as Windows metafile records, with the
// metafile's object table (the objects selected get the lowest free slots, and a deleted
// object frees its slot), and the records played back on any DC.
#pragma once

#include "gdi/gdi_objects.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace w16::gdi {

struct MetaRecorder {
  std::vector<uint8_t> records;  // after the header, without the end record
  std::string host_path;         // empty for a memory metafile
  std::vector<HGDIOBJ> slots;    // the object table; 0 marks a free slot
  uint32_t max_record = 3;       // words
};

inline bool recording(const Dc& d) { return d.kind == DcKind::Metafile; }

inline uint16_t lo_word(uint32_t v) { return uint16_t(v & 0xFFFF); }
inline uint16_t hi_word(uint32_t v) { return uint16_t(v >> 16); }

// One record of 16-bit parameters, in the order they are stored.
void meta_record(Dc& d, uint16_t function, std::initializer_list<int> words);
void meta_record_words(Dc& d, uint16_t function, const std::vector<uint16_t>& words);
// SelectObject: the object's creation record when it is not in the table yet, then the
// selection. False for objects a metafile cannot hold.
bool meta_select(Dc& d, HGDIOBJ h);
void meta_object_deleted(HGDIOBJ h);
void meta_text(Dc& d, int x, int y, UINT options, const RECT* rect, const char* text, int count,
               const int* widths, bool ext);
void meta_poly(Dc& d, uint16_t function, const POINT* points, const int* counts, int polygons);
// BitBlt and StretchBlt: the source pixels go into the record as a 24-bit DIB.
bool meta_blt(Dc& d, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
              bool stretch);

// A metafile's bytes made whole (header and end record); the header type is 1 or 2.
std::vector<uint8_t> meta_finish(MetaRecorder& r);
// Checks a metafile's header and records; false when a size or count does not hold.
bool meta_valid(const std::vector<uint8_t>& bytes);

}  // namespace w16::gdi
