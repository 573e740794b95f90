// A converter's calls to its host during one import: the context and host data given to
// _CONVERT go with every message.
#pragma once

#include <kvconverter.h>

namespace kvconv {

struct HostCalls {
  WORD context;
  void* host_data;
  ConverterHostProc proc;

  int16_t operator()(WORD message, int16_t word, LPARAM value) const {
    return proc(context, message, host_data, word, value);
  }
  template <class T>
  int16_t with(WORD message, int16_t word, const T* pointer) const {
    return proc(context, message, host_data, word, reinterpret_cast<LPARAM>(pointer));
  }
};

}  // namespace kvconv
