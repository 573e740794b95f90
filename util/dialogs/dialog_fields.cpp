// Dialog edit fields that show and read lengths, whole numbers and percentages, with the
// standard complaints. A complaint leaves the focus on the field, its text selected.
#include "core/library_strings.h"
#include "core/library_text.h"
#include "core/message_box.h"
#include "dialogs/field_values.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>

namespace {

constexpr int kWorkBlock = 20;  // the field's text: at most 19 characters

// When dialog_item finds no control, nothing is written.
void set_field(HWND dialog, int control, const std::string& text) {
  if (HWND item = kvutil::dialog_item(dialog, control)) SetWindowText(item, text.c_str());
}

// Longer text is cut to 19 characters and the NUL. With no control found the result is empty, and
// the readers get the same as for an empty field.
std::string field(HWND dialog, int control) {
  char text[kWorkBlock] = {};
  if (HWND item = kvutil::dialog_item(dialog, control)) GetWindowText(item, text, sizeof text);
  return text;
}

// Shows the outcome's complaint, if any, and stores an accepted value.
BOOL settle(const kvutil::FieldOutcome& outcome, LPCSTR caption, HWND dialog, int control,
            int* result) {
  using kvutil::FieldRead;
  // Tested apart from the read result: unless store is set, *result keeps the caller's value.
  if (outcome.store) *result = outcome.value;
  if (outcome.read == FieldRead::Stored) return TRUE;
  // An out-of-range outcome brings its own finished text; the other complaints are named by a
  // string number.
  if (outcome.read == FieldRead::OutOfRange) {
    kvutil::show_message_box(dialog, outcome.complaint.c_str(), caption, MB_ICONEXCLAMATION);
  } else {
    UINT id = outcome.read == FieldRead::InvalidNumber ? IDS_INVALID_NUMBER : IDS_INVALID_INTEGER;
    _PRINTERROR(dialog, kvutil::library_instance(), caption, id, MB_ICONEXCLAMATION);
  }
  // Comes after the message box, which takes the focus while it is open.
  kvutil::focus_and_select(dialog, control);
  return FALSE;
}

}  // namespace

void _SETDLGITEMLOGICAL(HWND dialog, int control, int twips, int decimals, int unit) {
  set_field(dialog, control, kvutil::length_text(twips, decimals, unit));
}

// Gives the same text as _SETDLGITEMLOGICAL, but into the caller's buffer, which must have room
// for it and the NUL, since no size is passed.
LPSTR _FLOGICALSTRING(int twips, int decimals, int unit, LPSTR buffer) {
  std::string text = kvutil::length_text(twips, decimals, unit);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// field() fetches the text, read_length judges it with the default and the limits, and settle
// stores or complains. TRUE means the value was accepted; after FALSE the user has been shown a
// message and the field is selected again.
BOOL _GETDLGITEMLOGICAL(LPCSTR caption, HWND dialog, int control, int* twips, int decimals,
                        int default_unit, int default_value, int minimum, int maximum) {
  return settle(kvutil::read_length(field(dialog, control), decimals, default_unit, default_value,
                                    minimum, maximum),
                caption, dialog, control, twips);
}

void _SETDLGITEMINT(HWND dialog, int control, int value, int unit) {
  set_field(dialog, control, kvutil::whole_number_text(value, unit));
}

// The same steps as for lengths, with read_whole_number as the judge.
BOOL _GETDLGITEMINT(LPCSTR caption, HWND dialog, int control, int* result, int unit,
                    int default_value, int minimum, int maximum) {
  return settle(kvutil::read_whole_number(field(dialog, control), unit, default_value, minimum,
                                          maximum),
                caption, dialog, control, result);
}

void _SETDLGITEMPERCENTAGE(HWND dialog, int control, int value, int base, int decimals) {
  set_field(dialog, control, kvutil::percentage_text(value, base, decimals));
}

// Again the same steps; base goes along to read_percentage, as it goes to percentage_text when the
// field is set.
BOOL _GETDLGITEMPERCENTAGE(LPCSTR caption, HWND dialog, int control, int base, int* result,
                           int decimals, int default_value, int minimum, int maximum) {
  return settle(kvutil::read_percentage(field(dialog, control), base, decimals, default_value,
                                        minimum, maximum),
                caption, dialog, control, result);
}
