// The mail merge's state inside KVUTIL: the context SETMERGEINFO sets, shared by the
// source calls and the two dialogs.
#pragma once

#include <kvutil.h>

namespace kvutil {

struct MergeContext {
  MergeInfo* info = nullptr;
  DWORD* selected_count = nullptr;
  WORD* only_selected = nullptr;
  WORD* option = nullptr;
  char directory[KV_MERGE_NAME_BYTES] = {};  // with its final backslash
};

extern MergeContext g_merge;

}  // namespace kvutil
