// Record images exchanged with callers: the record without its deletion byte, each field
// at the sum of the widths before it, number fields with the decimal sign of the
// international settings where the file holds ".".
#include "decimal_sign.h"
#include "record_buffer.h"

#include <cstring>

namespace kvdbw {

namespace {

void swap_points(const DBTABLESLOT& slot, char* image, char from, char to) {
  if (from == to) return;
  size_t at = 0;
  for (unsigned i = 0; i < slot.fieldCount; ++i) {
    const DBFIELDDEF& f = slot.fields[i];
    if (f.type == 'N')
      for (size_t k = at; k < at + f.width; ++k)
        if (image[k] == from) image[k] = to;
    at += f.width;
  }
}

}  // namespace

void record_to_image(const DBTABLESLOT& slot, const BYTE* record, LPSTR image, BYTE* deleted) {
  if (deleted) *deleted = record[0] != ' ' ? 1 : 0;
  if (!image) return;
  std::memcpy(image, record + 1, size_t(slot.recordLength - 1));
  swap_points(slot, image, '.', decimal_sign());
}

void image_to_record(const DBTABLESLOT& slot, LPSTR image, BYTE* record) {
  swap_points(slot, image, decimal_sign(), '.');
  record[0] = ' ';
  std::memcpy(record + 1, image, size_t(slot.recordLength - 1));
}

}  // namespace kvdbw
