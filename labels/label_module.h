// The label maker's state (one job, one document window) and the routines its files share.
#pragma once

#include <kvutil.h>
#include <w16/windows.h>

#include <string>

#include "job_record.h"

namespace labels {

enum View : int { kEditing = 0, kEnteringPreview = 2, kPage = 3, kTemplatePreview = 4, kOneLabel = 5, kChecking = -1 };

struct ModuleState {
  HINSTANCE module_instance = 0;
  HINSTANCE frame_instance = 0;
  HWND frame_window = 0;
  WORD module_index = 0;
  HDC printer = 0;
  char program_directory[80] = {};
  char data_directory[80] = {};
  char caption[40] = {};
  char title[40] = {};
  char label_name[16] = {};     // "Label"
  char envelope_name[16] = {};  // "Envelope"
  HMENU menu = 0;
  HACCEL accelerators = 0;
  HWND palette = 0;
  HWND status = 0;
  HWND strip = 0;
  WORD started = 0;
  HWND window = 0;
  int current_line = 0;
  HWND last_edit = 0;
  int view = kEditing;
  bool saved = false;
  char job_name[81] = {};
  int name_counter = 0;
  LabelJobRecord job;
  std::array<uint8_t, kRecordBytes> copy{};  // the file form when the job was loaded or saved
  DWORD help_context = 8000;
  int char_width = 8, row_height = 16, text_height = 12;
  int status_height = 20;
  bool boxes_filled = false;
  int copies = 1;
  HBRUSH brush = 0;
};

ModuleState& state();

// Texts of the module's string table.
std::string text(UINT id);
// The caption's message box with one of the module's strings.
int message(HWND owner, UINT id, UINT flags, const char* caption = nullptr);

// Lines: the fields into the job, the job into the fields.
void readJobLines();
void showJobLines();
HWND lineField(int line);
// The job's copy taken now: the job is unchanged until edited.
void takeCopy();
bool jobChanged();
// The save question: 0 nothing to save or No, 1 saved, -1 cancelled (or not saved).
int querySaveJob(HWND owner);
// After a job was loaded, reset or saved under a new name, given the mode before.
void modeStep(int old_mode);
void setLabelTitle(const char* name);
void nextJobName();
std::string dataFileOf(const char* source, int type);
void updateFontCombos();
void repaintStatus();
void setViewMenuState(bool editing);
void setMergeMenuState();
bool isCommandEnabled(UINT command);
void runCommand(UINT command, LPARAM lParam);

// Job files and their commands.
bool readJobFile(const char* name, bool template_file);
bool writeJobFile(const char* path);
bool commandNew();
bool commandOpen();
bool commandSaveAs();
bool commandSave();
void commandDelete();
bool commandSetDatabase();
void commandInsertField();
void chooseFirstJob();

// Parts built beside these files: layout and fonts, merge, preview and printing.
int runLabelLayoutDialog(HWND owner);
bool chooseLineFont(HWND window);
void faceBoxCommand(HWND box, WORD notification);
void sizeBoxCommand(HWND box, WORD notification);
void commandPrint();
void enterPreview();
void leavePreview();
void zoom(int view);
void paintPreviewWindow();
void showPreviewStrip();
void releaseMergeFields();
void drawTemplateBox(HDC dc, const RECT& box, bool with_template);
bool templatePreviewLoaded();
bool& templatePaperWarned();
bool checkJobHeader(HFILE file, const char* path);
int sourceTypeOf(const char* path, WORD filter_index);
// The edit strip's creation record, its texts loaded.
StripCreateRecord* editStripRecord();

}  // namespace labels
